/*
 * Follows the mouse on one keyboard key, keeps its pressed, prominent and dark states, and paints
 * its cap. The mouse handlers replace those of QAbstractButton without calling them: they set the
 * tracking flag, change the pressed state and call the onPress callbacks. State changes go through
 * recolor, which renews the stored colors, passes the text colors to the glyph view and asks for a
 * repaint. Painting uses those stored colors for the shadow, fill, border and symbol, while text
 * is left to the glyph view lying on top as a child.
 */
#include "keyboard/MacKeyCapControl.h"

#include "keyboard/MacKeyCapGlyphView.h"
#include "ui/Icons.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QMouseEvent>
#include <QPainter>

namespace quillo::keyboard {

namespace {

// Symbols are drawn at the size of a 16-point symbol.
constexpr qreal kSymbolSize = 19;

} // namespace

MacKeyCapControl::MacKeyCapControl(const KeyKind &kind, QWidget *parent)
    : QAbstractButton(parent), m_kind(kind), m_glyphView(new MacKeyCapGlyphView(this))
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    m_glyphView->setCharacterKey(kind.type == KeyKind::Type::character);
    // Assistive technology presses the key as one whole click.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The mouse handlers here do not emit clicked(), so it comes from a programmed click. One
        // that arrives during a mouse press is dropped, or the key would act twice.
        if (m_tracking)
            return;
        if (onPressDown)
            onPressDown();
        if (onPressUpInside)
            onPressUpInside();
    });
    // Fills the stored colors before the first paint.
    recolor();
}

MacKeyCapControl::~MacKeyCapControl() = default;

void MacKeyCapControl::setSymbol(const QString &symbolName)
{
    if (symbolName == m_symbolName)
        return;
    m_symbolName = symbolName;
    // The glyph view is only hidden, so its text is there again once the symbol is emptied.
    m_glyphView->setVisible(m_symbolName.isEmpty());
    update();
}

void MacKeyCapControl::setProminent(bool prominent)
{
    if (prominent == m_isProminent)
        return;
    m_isProminent = prominent;
    recolor();
}

bool MacKeyCapControl::isDarkAppearance() const
{
    // The test is whether a value is present, so a forced false means light whatever the palette
    // says.
    return m_forcedDark ? *m_forcedDark : ui::Theme::isDark(this);
}

void MacKeyCapControl::setForcedAppearance(std::optional<bool> dark)
{
    m_forcedDark = dark;
    recolor();
}

void MacKeyCapControl::recolor()
{
    m_colors = keyCapColors(isSpecialKey(), m_isPressed, m_isProminent, isDarkAppearance());
    m_glyphView->setColors(m_colors.title, m_colors.hint);
    update();
}

void MacKeyCapControl::setPressed(bool pressed)
{
    if (pressed == m_isPressed)
        return;
    m_isPressed = pressed;
    // Keeps the base class's down state in step with the key's own flag; setDown emits neither
    // pressed() nor released().
    setDown(pressed);
    recolor();
}

bool MacKeyCapControl::hitButton(const QPoint &position) const
{
    // The whole rectangle takes the mouse, the rounded corners and the shadow's strip included, as
    // in the handlers below.
    return rect().contains(position);
}

void MacKeyCapControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_tracking = true;
    setPressed(true);
    if (onPressDown)
        onPressDown();
    event->accept();
}

void MacKeyCapControl::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_tracking) {
        event->ignore();
        return;
    }
    const bool inside = rect().contains(event->position().toPoint());
    // Only crossing the edge does anything. Leaving calls onPressCancel; coming back only
    // highlights and does not call onPressDown again. Press, leave, return and release thus give
    // down, cancel, up inside.
    if (inside != m_isPressed) {
        setPressed(inside);
        if (!inside && onPressCancel)
            onPressCancel();
    }
    event->accept();
}

void MacKeyCapControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_tracking || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Cleared before the callbacks run, so they find the press already over.
    m_tracking = false;
    const bool inside = rect().contains(event->position().toPoint());
    setPressed(false);
    if (inside) {
        if (onPressUpInside)
            onPressUpInside();
    } else if (onPressCancel) {
        // Called even if leaving the cap has already reported the cancel, so a handler has to bear
        // a second one.
        onPressCancel();
    }
    event->accept();
}

void MacKeyCapControl::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        recolor();
    // A disabled widget gets no mouse release, so a press under way is ended here; otherwise the
    // key would stay highlighted and tracking.
    if (event->type() == QEvent::EnabledChange && !isEnabled() && m_tracking) {
        m_tracking = false;
        setPressed(false);
        if (onPressCancel)
            onPressCancel();
    }
    QAbstractButton::changeEvent(event);
}

void MacKeyCapControl::resizeEvent(QResizeEvent *event)
{
    m_glyphView->setGeometry(rect());
    QAbstractButton::resizeEvent(event);
}

void MacKeyCapControl::paintEvent(QPaintEvent *)
{
    if (width() <= 1 || height() <= 2)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The cap sits one point above its bottom edge, where its shadow shows.
    const QRectF cap = QRectF(rect()).adjusted(0, 0, 0, -1);
    const QPainterPath shape = ui::continuousRoundedRect(cap, cornerRadius);
    painter.setPen(Qt::NoPen);
    // 22 percent black: 0.22 * 255 + 0.5 = 56.6, cut to an alpha of 56.
    painter.setBrush(QColor(0, 0, 0, int(0.22 * 255 + 0.5)));
    // The shadow is the cap's shape one point lower. It is painted first, so the fill covers all
    // but its lower edge.
    painter.drawPath(shape.translated(0, 1));
    painter.setBrush(m_colors.background);
    painter.drawPath(shape);
    // A hairline border inside the cap's edge.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(m_colors.border, 0.5));
    // Half the pen's width is taken off each side to keep the stroke within the cap, and off the
    // radius too (7 becomes 6.75), so both curves run parallel.
    painter.drawPath(ui::continuousRoundedRect(cap.adjusted(0.25, 0.25, -0.25, -0.25), cornerRadius - 0.25));
    if (!m_symbolName.isEmpty()) {
        QRectF symbol(0, 0, kSymbolSize, kSymbolSize);
        symbol.moveCenter(cap.center());
        ui::Icons::paint(painter, m_symbolName, symbol, m_colors.title);
    }
}

} // namespace quillo::keyboard
