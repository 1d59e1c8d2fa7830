/*
 * Draws a titled segmented control and keeps one filter chosen. Clicks, the arrow keys caught by
 * the event filter and setFilter() all end in choose(), which checks one segment, moves the thumb
 * and emits filterChanged() only when the filter differs. The segments are child buttons that
 * paint just their label and focus ring; the picker paints the title, track and thumb beneath
 * them. A segment's index, its filter's place in allTodoFilters() and the thumb position share one
 * scale, so m_segments has to keep the order of that list.
 */
#include "browse/TodoFilterPicker.h"

#include "model/Palette.h"
#include "ui/FocusReason.h"
#include "ui/Shapes.h"
#include "ui/Spring.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace quillo::browse {

namespace {

constexpr int kHeight = 30;
constexpr qreal kTrackRadius = 9;
constexpr qreal kThumbInset = 2;
constexpr int kSegmentPadding = 14;
constexpr int kTitleSpacing = 10;

QString pickerTitle()
{
    return QStringLiteral("Show");
}

QFont titleFont()
{
    return ui::Theme::font(ui::TextStyle::body);
}

int titleWidth()
{
    return qCeil(QFontMetricsF(titleFont()).horizontalAdvance(pickerTitle())) + kTitleSpacing;
}

QFont segmentFont(bool chosen)
{
    return ui::Theme::font(ui::TextStyle::body, chosen ? QFont::DemiBold : QFont::Normal);
}

// A segment's label; the picker paints the track and the thumb behind it.
class Segment : public QAbstractButton
{
public:
    Segment(const QString &label, QWidget *parent) : QAbstractButton(parent)
    {
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.setFont(segmentFont(isChecked()));
        QColor color = palette().color(QPalette::WindowText);
        if (isDown())
            color.setAlphaF(0.5f);
        painter.setPen(color);
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, text());
        if (hasFocus() && m_keyboardFocus) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.drawPath(
                ui::continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kTrackRadius - 1));
        }
    }

    // Remembers how the focus arrived, so that a mouse click leaves the segment without a ring.
    void focusInEvent(QFocusEvent *event) override
    {
        // Focus handed over by the picker itself (OtherFocusReason) shows the ring too.
        m_keyboardFocus =
            ui::isKeyboardFocusReason(event->reason()) || event->reason() == Qt::OtherFocusReason;
        QAbstractButton::focusInEvent(event);
    }

private:
    bool m_keyboardFocus = false;
};

} // namespace

TodoFilterPicker::TodoFilterPicker(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(pickerTitle());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMaximumWidth(maximumPickerWidth);
    const QList<TodoFilter> filters = allTodoFilters();
    for (int i = 0; i < filters.size(); ++i) {
        auto *segment = new Segment(displayName(filters[i]), this);
        segment->installEventFilter(this);
        // The index is captured by value and stays right because segments are only appended here
        // and never reordered.
        connect(segment, &QAbstractButton::clicked, this, [this, i] { choose(i, false); });
        m_segments.append(segment);
    }
    // m_filter starts at `active`, so this relies on allTodoFilters() listing `active` first. No
    // filterChanged() is sent for the initial choice.
    m_segments.first()->setChecked(true);
    m_animation = new QVariantAnimation(this);
    m_animation->setEasingCurve(ui::springEasing(ui::selectionSpring));
    m_animation->setDuration(ui::springDurationMs(ui::selectionSpring));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_thumbPosition = value.toReal();
        update();
    });
}

TodoFilterPicker::~TodoFilterPicker() = default;

QAbstractButton *TodoFilterPicker::segment(TodoFilter filter) const
{
    // A filter missing from the list gives index -1, for which value() returns a null pointer
    // instead of failing.
    return m_segments.value(allTodoFilters().indexOf(filter));
}

void TodoFilterPicker::setFilter(TodoFilter filter)
{
    choose(int(allTodoFilters().indexOf(filter)), false);
}

void TodoFilterPicker::choose(int index, bool moveFocus)
{
    if (index < 0 || index >= m_segments.size())
        return;
    // A click on the segment already chosen has just unchecked it, since a checkable button
    // toggles itself; this loop checks it again and clears the others.
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments[i]->setChecked(i == index);
    if (moveFocus)
        m_segments[index]->setFocus(Qt::OtherFocusReason);
    const TodoFilter filter = allTodoFilters().at(index);
    m_animation->stop();
    if (isVisible()) {
        // Starting from the present position lets a new choice made in mid-slide continue from
        // where the thumb is, without a jump.
        m_animation->setStartValue(m_thumbPosition);
        m_animation->setEndValue(qreal(index));
        m_animation->start();
    } else {
        m_thumbPosition = index;
        update();
    }
    // Comes after the checks and the thumb are settled, so choosing the same filter again still
    // restores them but sends no signal.
    if (filter == m_filter)
        return;
    // Stored before the signal, so that a receiver calling filter() reads the new value.
    m_filter = filter;
    Q_EMIT filterChanged(filter);
}

bool TodoFilterPicker::eventFilter(QObject *watched, QEvent *event)
{
    // Watches the segments, because the key press goes to the focused button and not to the
    // picker.
    if (event->type() == QEvent::KeyPress) {
        const int index = int(m_segments.indexOf(static_cast<QAbstractButton *>(watched)));
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        int step = 0;
        if (key->key() == Qt::Key_Right)
            step = rightToLeft ? -1 : 1;
        else if (key->key() == Qt::Key_Left)
            step = rightToLeft ? 1 : -1;
        if (index >= 0 && step != 0) {
            // Stops at the ends instead of wrapping: with three segments, a step right from index
            // 2 gives min(3, 2) = 2. The key is consumed even then, so the button's own arrow key
            // handling does not run.
            choose(qBound(0, index + step, int(m_segments.size()) - 1), true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QSize TodoFilterPicker::sizeHint() const
{
    // Measures each label in the heavier chosen font, so the width does not change when the choice
    // moves.
    qreal widest = 0;
    for (QAbstractButton *segment : m_segments)
        widest = qMax(widest, QFontMetricsF(segmentFont(true)).horizontalAdvance(segment->text()));
    const int width = titleWidth() + int(m_segments.size()) * (qCeil(widest) + 2 * kSegmentPadding);
    return QSize(qMax(width, maximumPickerWidth), kHeight);
}

QSize TodoFilterPicker::minimumSizeHint() const
{
    qreal widest = 0;
    for (QAbstractButton *segment : m_segments)
        widest = qMax(widest, QFontMetricsF(segmentFont(true)).horizontalAdvance(segment->text()));
    // For example, a widest label of 60.2 rounds up to 61 and takes 61 + 2 * 14 = 89 per segment,
    // or 267 for three, plus the title. Segments are equally wide, so the widest label sets them
    // all.
    return QSize(titleWidth() + int(m_segments.size()) * (qCeil(widest) + 2 * kSegmentPadding), kHeight);
}

QRectF TodoFilterPicker::trackRect() const
{
    const int title = titleWidth();
    // The title takes the leading end, so from right to left the track starts at 0 and leaves the
    // right end free.
    if (layoutDirection() == Qt::RightToLeft)
        return QRectF(0, 0, qMax(0, width() - title), height());
    return QRectF(title, 0, qMax(0, width() - title), height());
}

QRectF TodoFilterPicker::segmentRect(int index) const
{
    const QRectF track = trackRect();
    // With a track 300 wide and three segments, each is 100 wide; segment 0 starts at the track's
    // left edge, or 200 into it from right to left. The lower bound of 1 avoids a division by
    // zero.
    const qreal width = track.width() / qMax<qsizetype>(1, m_segments.size());
    const qreal left = layoutDirection() == Qt::RightToLeft ? track.right() - (index + 1) * width
                                                            : track.left() + index * width;
    return QRectF(left, 0, width, height());
}

void TodoFilterPicker::resizeEvent(QResizeEvent *)
{
    for (int i = 0; i < m_segments.size(); ++i)
        m_segments[i]->setGeometry(segmentRect(i).toAlignedRect());
}

void TodoFilterPicker::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    // Mirrors the segments' places; the handler ignores its argument, so null will do.
    if (event->type() == QEvent::LayoutDirectionChange)
        resizeEvent(nullptr);
    QWidget::changeEvent(event);
}

void TodoFilterPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = ui::Theme::isDark(this);
    painter.setFont(titleFont());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(rect()), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, pickerTitle());
    const QRectF track = trackRect();
    painter.fillPath(ui::continuousRoundedRect(track, kTrackRadius),
                     model::Palette::groupedBackground().resolved(dark));

    // The thumb between the segments it is passing.
    const int below = qBound(0, int(std::floor(m_thumbPosition)), int(m_segments.size()) - 1);
    // At position 1.25 the thumb lies between segments 1 and 2, a quarter of the way along. At the
    // last segment both neighbours are the same, so the thumb cannot move beyond it. Taking both
    // ends from segmentRect() makes the slide work in either layout direction.
    const int above = qMin(below + 1, int(m_segments.size()) - 1);
    const qreal fraction = m_thumbPosition - below;
    const QRectF from = segmentRect(below);
    const QRectF to = segmentRect(above);
    const QRectF thumbRect =
        QRectF(from.left() + (to.left() - from.left()) * fraction, from.top(), from.width(), from.height())
            .adjusted(kThumbInset, kThumbInset, -kThumbInset, -kThumbInset);
    // The radius shrinks by the inset, which keeps the thumb's corners parallel to the track's.
    const QPainterPath thumb = ui::continuousRoundedRect(thumbRect, kTrackRadius - kThumbInset);
    // A soft shadow under a raised thumb.
    QColor shadow(0, 0, 0, dark ? 90 : 28);
    painter.fillPath(thumb.translated(0, 1), shadow);
    const QColor thumbColor = dark ? model::Palette::groupedBackground().resolved(true).lighter(170)
                                   : model::Palette::cardBackground().light;
    painter.fillPath(thumb, thumbColor);
}

} // namespace quillo::browse
