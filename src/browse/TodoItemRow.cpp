/*
 * Paints a checklist item as a symbol beside one or two lines of text and describes it to
 * assistive technology. Data enters through setItem(), which measures the text and stores its
 * advance; that number then decides the line count for both the height and the painting, so the
 * two agree. A click does not alter the item here: it only emits the button's signal, and the new
 * done state appears when setItem() is called again. That call also starts the symbol's spring,
 * whose values drive repaints.
 */
#include "browse/TodoItemRow.h"

#include "model/Palette.h"
#include "ui/FocusReason.h"
#include "ui/Icons.h"
#include "ui/Shapes.h"
#include "ui/Spring.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>

#include <mutex>

namespace quillo::browse {

namespace {

// The symbol of a newly toggled item starts this small and springs to full size.
constexpr qreal kReplacedSymbolScale = 0.6;

// The row as one button element whose value is its done state.
class RowAccessible : public QAccessibleWidget
{
public:
    explicit RowAccessible(TodoItemRow *row) : QAccessibleWidget(row, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        const auto *row = static_cast<const TodoItemRow *>(widget());
        switch (t) {
        case QAccessible::Name:
            return row->item().text;
        case QAccessible::Value:
            return row->accessibleValue();
        case QAccessible::Help:
        case QAccessible::Description:
            return TodoItemRow::accessibleHint();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // Goes through click(), so that the owner's handler for a mouse click runs for assistive
        // technology too.
        if (name == pressAction() && widget()->isEnabled())
            static_cast<TodoItemRow *>(widget())->click();
    }
};

// Returning null for other objects leaves them to the remaining accessibility factories.
QAccessibleInterface *rowAccessibleFactory(const QString &, QObject *object)
{
    if (auto *row = qobject_cast<TodoItemRow *>(object))
        return new RowAccessible(row);
    return nullptr;
}

void installRowAccessibleFactory()
{
    // Every row's constructor gets here, but the factory is registered once for the whole process.
    static std::once_flag installed;
    std::call_once(installed, [] { QAccessible::installFactory(rowAccessibleFactory); });
}

} // namespace

TodoItemRow::TodoItemRow(QWidget *parent) : QAbstractButton(parent)
{
    installRowAccessibleFactory();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_symbolAnimation = new QVariantAnimation(this);
    m_symbolAnimation->setEasingCurve(ui::springEasing(ui::selectionSpring));
    m_symbolAnimation->setDuration(ui::springDurationMs(ui::selectionSpring));
    m_symbolAnimation->setStartValue(kReplacedSymbolScale);
    m_symbolAnimation->setEndValue(1.0);
    connect(m_symbolAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_symbolScale = value.toReal();
        update();
    });
}

TodoItemRow::~TodoItemRow() = default;

void TodoItemRow::setItem(const model::ChecklistItem &item)
{
    // Both location and text must match before a difference in the done state counts as a toggle.
    // A row reused for another item therefore neither announces a change nor springs.
    const bool sameItem = item.location == m_item.location && item.text == m_item.text;
    const bool doneChanged = sameItem && item.isDone != m_item.isDone;
    // Shaping text is costly, so it is measured again only when it differs. The initial advance of
    // 0 fits the initial empty text.
    if (item.text != m_item.text)
        m_advance = m_metrics.textAdvance(item.text);
    // Must come before the announcement below, since accessibleValue() reads m_item.
    m_item = item;
    setAccessibleName(item.text);
    if (doneChanged) {
        // The platform's selection feedback: assistive technology hears the new value.
        QAccessibleValueChangeEvent event(this, accessibleValue());
        QAccessible::updateAccessibility(&event);
        if (isVisible())
            m_symbolAnimation->start();
    }
    updateGeometry();
    update();
}

QString TodoItemRow::accessibleValue() const
{
    return m_item.isDone ? QStringLiteral("Done") : QStringLiteral("Not done");
}

QString TodoItemRow::accessibleHint()
{
    return QStringLiteral("Double-tap to toggle");
}

int TodoItemRow::lineCountFor(int width) const
{
    // The insets come off first: a row 280 wide has 280 - 2 * 6 = 268 for its content, from which
    // the metrics derive the text's width. paintEvent() makes the same subtraction.
    return TodoCardMetrics::lineCount(m_advance,
                                      m_metrics.rowTextWidth(width - 2 * TodoCardMetrics::rowInset));
}

int TodoItemRow::lineCount() const
{
    return lineCountFor(width());
}

int TodoItemRow::heightForWidth(int width) const
{
    // Rounded up, so that a fractional height does not cut off the last line.
    return qCeil(m_metrics.rowHeight(lineCountFor(width)));
}

QSize TodoItemRow::sizeHint() const
{
    return QSize(280, heightForWidth(280));
}

bool TodoItemRow::hitButton(const QPoint &position) const
{
    // The whole row, gaps included, is the target.
    return rect().contains(position);
}

void TodoItemRow::focusInEvent(QFocusEvent *event)
{
    // Only focus gained from the keyboard draws the ring.
    m_keyboardFocus = ui::isKeyboardFocusReason(event->reason());
    QAbstractButton::focusInEvent(event);
}

void TodoItemRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        // The metrics read the fonts once, so they are replaced first and the text is then
        // measured with the new ones.
        m_metrics = TodoCardMetrics();
        m_advance = m_metrics.textAdvance(m_item.text);
        updateGeometry();
    }
    if (event->type() == QEvent::PaletteChange)
        update();
    QAbstractButton::changeEvent(event);
}

void TodoItemRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    painter.setOpacity(isDown() ? TodoCardMetrics::pressedOpacity : 1.0);

    const qreal inset = TodoCardMetrics::rowInset;
    const qreal side = m_metrics.rowSymbolSide();
    const QRectF symbol(inset, m_metrics.rowSymbolTop(), side, side);
    painter.save();
    // Scales about the symbol's centre, so it grows in place: at 0.6 a symbol with side 20 is
    // drawn 12 wide around the same point. The save and restore around it keep the scaling off the
    // text.
    if (m_symbolScale != 1.0) {
        painter.translate(symbol.center());
        painter.scale(m_symbolScale, m_symbolScale);
        painter.translate(-symbol.center());
    }
    if (m_item.isDone)
        ui::Icons::paint(painter, QStringLiteral("checkmark.circle.fill"), symbol, model::Palette::skyBlue());
    else
        ui::Icons::paint(painter, QStringLiteral("circle"), symbol, model::Palette::coral(),
                         ui::Icons::Weight::semibold);
    painter.restore();

    const qreal left = inset + side + TodoCardMetrics::rowSpacing;
    const qreal textWidth = m_metrics.rowTextWidth(width() - 2 * inset);
    const qreal lineHeight = m_metrics.itemLineHeight();
    const QFont font = TodoCardMetrics::itemFont(m_item.isDone);
    painter.setFont(font);
    painter.setPen(m_item.isDone ? ui::Theme::secondaryText(palette())
                                 : palette().color(QPalette::WindowText));
    const int flags = Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine;
    QRectF line(left, m_metrics.rowTextTop(), textWidth, lineHeight);
    if (lineCountFor(width()) == 1) {
        painter.drawText(line, flags, m_item.text);
    } else {
        // The first line as the text breaks; the second holds the rest, cut off with an
        // ellipsis when it is longer still.
        QTextLayout layout(m_item.text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        // The width makes the layout choose its break; only after this does the line's length tell
        // how many characters fit.
        first.setLineWidth(textWidth);
        layout.endLayout();
        const int firstLength = first.isValid() ? first.textLength() : int(m_item.text.size());
        // Trimming drops the space at the break. If "Buy milk and bread" breaks after nine
        // characters, this draws "Buy milk" and the rest below is "and bread".
        painter.drawText(line, flags, m_item.text.left(firstLength).trimmed());
        line.translate(0, lineHeight);
        const QString rest = m_item.text.mid(firstLength).trimmed();
        painter.drawText(line, flags, QFontMetricsF(font).elidedText(rest, Qt::ElideRight, textWidth));
    }

    if (hasFocus() && m_keyboardFocus) {
        // Undoes the dimming of a pressed row, so that the ring keeps its full strength.
        painter.setOpacity(1);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawPath(ui::continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8));
    }
}

} // namespace quillo::browse
