/*
 * Lays segments out in a row with equal stretch and paints what lies behind them: track,
 * separators and thumb. Child widgets are drawn after their parent, so the symbols land on top of
 * the thumb.
 */
#include "ui/SegmentedControl.h"

#include "ui/PanelColors.h"
#include "ui/SegmentButton.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace quillo::ui {

using PanelColors::secondaryColor;

SegmentedControl::SegmentedControl(const QString &name, QWidget *parent) : QWidget(parent)
{
    setAccessibleName(name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(kInset, kInset, kInset, kInset);
    m_layout->setSpacing(0);
}

QAbstractButton *SegmentedControl::addSegment(const QString &symbol, const QString &name)
{
    auto *segment = new SegmentButton(symbol, name, this);
    m_layout->addWidget(segment, 1);
    m_segments.append(segment);
    // The thumb and separators belong to this widget, so a toggled segment must repaint its parent
    // too. qOverload<> picks the update() that takes no arguments.
    connect(segment, &QAbstractButton::toggled, this, qOverload<>(&QWidget::update));
    return segment;
}

void SegmentedControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = Theme::isDark(this);
    const QRectF bounds = QRectF(rect());
    painter.fillPath(ui::continuousRoundedRect(bounds, 9),
                     Theme::withAlphaScaled(secondaryColor(this), 0.12));
    // If several segments are checked, the last one gets the thumb; -1 means none is, and no thumb
    // is drawn.
    int checked = -1;
    for (int i = 0; i < m_segments.size(); ++i)
        if (m_segments.at(i)->isChecked())
            checked = i;
    // Hairlines between neighbouring segments that are not next to the thumb.
    const QColor separator = Theme::withAlphaScaled(secondaryColor(this), 0.35);
    for (int i = 1; i < m_segments.size(); ++i) {
        if (i == checked || i - 1 == checked)
            continue;
        const qreal x = m_segments.at(i)->geometry().left();
        painter.fillRect(QRectF(x - 0.5, bounds.top() + 8, 1, bounds.height() - 16), separator);
    }
    if (checked < 0)
        return;
    const QRectF thumb = QRectF(m_segments.at(checked)->geometry());
    // The radius is the track's 9 less the inset of 2, so the rim stays even around the corners.
    const QPainterPath thumbShape = ui::continuousRoundedRect(thumb, 7);
    // Painted before the thumb and one unit lower, so only a thin shadow shows beneath it.
    if (!dark)
        painter.fillPath(thumbShape.translated(0, 1), QColor(0, 0, 0, 22));
    painter.fillPath(thumbShape, dark ? QColor(255, 255, 255, 48) : QColor(Qt::white));
}

} // namespace quillo::ui
