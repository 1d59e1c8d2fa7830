/*
 * Shows the overall to-do figures on a rounded card: a progress ring with a percentage, two lines
 * of text and a button for a new list. setCounts() is the one way in for the figures; it derives
 * the ring, the texts and the accessible name from the same three numbers, so they agree. The text
 * helpers hold the wording and keep no state. Clicking the button only emits createRequested(),
 * leaving the creation to the receiver.
 */
#include "browse/TodoSummaryCard.h"

#include "browse/TodoProgressCard.h"
#include "model/Palette.h"
#include "ui/Icons.h"
#include "ui/PressableButton.h"
#include "ui/ProgressRing.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillo::browse {

namespace {

constexpr int kPadding = 20;
constexpr int kSpacing = 18;
constexpr int kLineSpacing = 4;
constexpr int kMinimumGap = 8;
constexpr int kRingSide = 72;
constexpr qreal kRingLineWidth = 9;
constexpr qreal kCornerRadius = 28;

// "New List" with a plus, in white on the coral gradient capsule.
class NewListButton : public ui::PressableButton
{
public:
    static constexpr qreal paddingX = 14;
    static constexpr qreal paddingY = 12;
    static constexpr qreal symbolSpacing = 6;

    explicit NewListButton(QWidget *parent) : PressableButton(parent)
    {
        setText(QStringLiteral("New List"));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        setFont(ui::Theme::font(ui::TextStyle::subheadline, QFont::DemiBold));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // With an ascent of 13 and text 56 wide this is 13 + 6 + 56 + 28 = 103. paintContent()
        // builds its content width from the same parts, so a change to one must be made in the
        // other.
        const qreal width = symbolSide() + symbolSpacing + metrics.horizontalAdvance(text()) + 2 * paddingX;
        return QSize(qCeil(width), qCeil(metrics.height() + 2 * paddingY));
    }
    // Never compressed.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintContent(QPainter &painter) override
    {
        const QRectF area(rect());
        const QPainterPath shape = ui::capsule(area);
        painter.fillPath(shape, model::Palette::coralGradient().on(area));
        const QFontMetricsF metrics(font());
        const qreal side = symbolSide();
        const qreal contentWidth = side + symbolSpacing + metrics.horizontalAdvance(text());
        // Symbol and text are centred as one group. At the suggested width of 103 with content 75
        // wide, left is 51.5 - 37.5 = 14, which is exactly the side padding.
        const qreal left = area.center().x() - contentWidth / 2;
        ui::Icons::paint(painter, QStringLiteral("plus"),
                         QRectF(left, area.center().y() - side / 2, side, side), Qt::white,
                         ui::Icons::Weight::semibold);
        painter.setFont(font());
        painter.setPen(Qt::white);
        painter.drawText(QRectF(left + side + symbolSpacing, area.top(),
                                metrics.horizontalAdvance(text()) + 1, area.height()),
                         Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, text());
        if (showsFocusRing())
            paintFocusRing(painter, ui::capsule(area.adjusted(1.5, 1.5, -1.5, -1.5)));
    }

private:
    // Tied to the font, so the plus grows with the text in both measuring and painting.
    qreal symbolSide() const { return QFontMetricsF(font()).ascent(); }
};

} // namespace

QString todoSummaryTitle(int done, int total)
{
    // Without the check on total, 0 of 0 would read "All Done"; it reads "0 to do" instead. 3 of 5
    // gives "2 to do".
    if (total >= 1 && done == total)
        return QStringLiteral("All Done");
    return QString::number(total - done) + QStringLiteral(" to do");
}

QString todoSummarySubtitle(int done, int listCount)
{
    // Only exactly one list takes the singular: "3 done · 1 list", but "0 done · 0 lists".
    return QString::number(done) + QStringLiteral(" done · ") + QString::number(listCount) +
           (listCount == 1 ? QStringLiteral(" list") : QStringLiteral(" lists"));
}

QString todoSummaryPercentText(int done, int total)
{
    // Shares its rounding with the progress card: 1 of 8 is 12.5 and shows as "13%".
    return QString::number(percentDone(done, total)) + QStringLiteral("%");
}

TodoSummaryCard::TodoSummaryCard(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(kSpacing);

    m_ring = new ui::ProgressRing(this);
    m_ring->setFixedSize(kRingSide, kRingSide);
    m_ring->setLineWidth(kRingLineWidth);
    m_percent = new QLabel;
    m_percent->setAlignment(Qt::AlignCenter);
    m_percent->setFont(ui::Theme::font(ui::TextStyle::subheadline, QFont::Bold));
    m_ring->setLabelWidget(m_percent);
    row->addWidget(m_ring, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(kLineSpacing);
    m_title = new QLabel(this);
    m_title->setFont(ui::Theme::font(ui::TextStyle::title2, QFont::Bold));
    m_subtitle = new QLabel(this);
    m_subtitle->setFont(ui::Theme::font(ui::TextStyle::subheadline));
    texts->addStretch();
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addStretch();
    row->addLayout(texts);
    // The flexible space: at least 8 points (spacing is not added around spacers).
    row->addSpacerItem(new QSpacerItem(kMinimumGap, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));

    auto *button = new NewListButton(this);
    connect(button, &QAbstractButton::clicked, this, [this] { Q_EMIT createRequested(); });
    m_newList = button;
    row->addWidget(button, 0, Qt::AlignVCenter);
    // Needs the ring and all three labels to exist, so it comes after they are built. Until real
    // figures arrive the card reads "0 to do", "0 done · 0 lists" and "0%".
    setCounts(0, 0, 0);
    refreshColors();
}

TodoSummaryCard::~TodoSummaryCard() = default;

void TodoSummaryCard::setCounts(int done, int total, int listCount)
{
    // The guard avoids dividing by zero, and the cast keeps the fraction: 3 of 5 is 0.6, where
    // integer division would give 0.
    m_ring->setProgress(total > 0 ? double(done) / total : 0.0);
    m_percent->setText(todoSummaryPercentText(done, total));
    m_title->setText(todoSummaryTitle(done, total));
    m_subtitle->setText(todoSummarySubtitle(done, listCount));
    // The ring is hidden from assistive technology; the card reads its texts together.
    setAccessibleName(m_title->text() + QStringLiteral(", ") + m_subtitle->text() + QStringLiteral(", ") +
                      m_percent->text());
}

QString TodoSummaryCard::title() const
{
    return m_title->text();
}

QString TodoSummaryCard::subtitle() const
{
    return m_subtitle->text();
}

QString TodoSummaryCard::percentText() const
{
    return m_percent->text();
}

void TodoSummaryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill is resolved on each paint, so a change of appearance needs only a repaint.
    painter.fillPath(ui::continuousRoundedRect(QRectF(rect()), kCornerRadius),
                     model::Palette::groupedBackground().resolved(ui::Theme::isDark(this)));
}

void TodoSummaryCard::refreshColors()
{
    // Only the text color is set on this fresh palette, so the label goes on inheriting its other
    // colors.
    QPalette secondary;
    secondary.setColor(QPalette::WindowText, ui::Theme::secondaryText(palette()));
    // Changing the label's palette notifies the label and not this card, so changeEvent() does not
    // call back into here.
    m_subtitle->setPalette(secondary);
    update();
}

void TodoSummaryCard::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        refreshColors();
    QWidget::changeEvent(event);
}
} // namespace quillo::browse
