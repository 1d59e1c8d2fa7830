/*
 * Draws the background and border behind a line edit that sits in its layout. The frame watches
 * the edit's focus events and repaints on each change, while painting reads the focus state
 * afresh, so no copy of it can go stale.
 */
#include "editor/SearchFieldFrame.h"

#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

namespace quillo::editor {

SearchFieldFrame::SearchFieldFrame(QLineEdit *edit, QWidget *parent) : QWidget(parent), m_edit(edit)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(focusRingWidth + 7, focusRingWidth + 4, focusRingWidth + 7,
                               focusRingWidth + 4);
    layout->addWidget(edit);
    edit->installEventFilter(this);
}

bool SearchFieldFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    // The base class returns false, so the edit still receives its focus event.
    return QWidget::eventFilter(watched, event);
}

void SearchFieldFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF field =
        QRectF(rect()).adjusted(focusRingWidth, focusRingWidth, -focusRingWidth, -focusRingWidth);
    const qreal radius = 6;
    painter.fillPath(ui::continuousRoundedRect(field, radius), palette().color(QPalette::Base));
    if (m_edit->hasFocus()) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.45f);
        painter.setPen(QPen(ring, focusRingWidth));
        // The path lies half the 3-pixel pen outside the field, so the ring covers 0 to 3 pixels
        // beyond its edge and ends exactly at the widget's border, unclipped.
        painter.drawPath(ui::continuousRoundedRect(field.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5));
    } else {
        const bool dark = ui::Theme::isDark(this);
        painter.setPen(QPen(dark ? QColor(255, 255, 255, 50) : QColor(0, 0, 0, 45), 1));
        // Moved in by half the pen width, the 1-pixel line stays within the filled field.
        painter.drawPath(ui::continuousRoundedRect(field.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5));
    }
}

} // namespace quillo::editor
