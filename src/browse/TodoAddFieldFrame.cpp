#include "browse/TodoAddFieldFrame.h"

#include "browse/TodoCardMetrics.h"
#include "model/Palette.h"
#include "ui/Icons.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

namespace quillo::browse {

TodoAddFieldFrame::TodoAddFieldFrame(QWidget *parent) : QWidget(parent)
{
    m_edit = new QLineEdit(this);
    m_edit->setFrame(false);
    m_edit->setFont(TodoCardMetrics::fieldFont());
    m_edit->setPlaceholderText(QStringLiteral("Add a to-do"));
    m_edit->setAccessibleName(QStringLiteral("Add a to-do"));
    // The capsule shows through; every other color comes from the card.
    QPalette transparent;
    transparent.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(transparent);
}

void TodoAddFieldFrame::resizeEvent(QResizeEvent *)
{
    const TodoCardMetrics metrics;
    // The text starts after the left padding, the symbol and one gap; paintEvent draws the symbol
    // at that same padding and side, so the two must change together.
    const qreal left =
        TodoCardMetrics::fieldPaddingX + metrics.fieldSymbolSide() + TodoCardMetrics::fieldSpacing;
    const qreal editHeight = metrics.fieldEditHeight();
    // Centered vertically: a 40-point frame with a 24-point edit puts its top at 8. The width
    // stops at zero when the frame is too narrow for the symbol and both paddings.
    m_edit->setGeometry(QRectF(left, (height() - editHeight) / 2,
                               qMax<qreal>(0, width() - left - TodoCardMetrics::fieldPaddingX), editHeight)
                            .toRect());
}

void TodoAddFieldFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const bool dark = ui::Theme::isDark(this);
    painter.fillPath(ui::capsule(QRectF(rect())), model::Palette::windowBackground().resolved(dark));
    const qreal side = TodoCardMetrics().fieldSymbolSide();
    ui::Icons::paint(painter, QStringLiteral("plus.circle.fill"),
                     QRectF(TodoCardMetrics::fieldPaddingX, (height() - side) / 2, side, side),
                     model::Palette::coral());
    if (m_edit->hasFocus()) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.6f);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The inset is half the 1.5 pen width, so the whole stroke falls inside the widget instead
        // of being clipped at its edge.
        painter.drawPath(ui::capsule(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75)));
    }
}

void TodoAddFieldFrame::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace quillo::browse
