/*
 * Turns a title and two counts into a clickable header. setContent derives the subtitle, ring
 * fraction, checkmark and accessible name in one go, so they always agree. The ring is a child
 * widget at the left edge, while paintContent, called from the base class's paintEvent, draws the
 * two text lines and the chevron in the space beside it.
 */
#include "browse/TodoCardHeader.h"

#include "browse/TodoCardMetrics.h"
#include "browse/TodoDoneCheckmark.h"
#include "ui/Icons.h"
#include "ui/ProgressRing.h"
#include "ui/TextLine.h"
#include "ui/Theme.h"

#include <QPainter>

namespace quillo::browse {

namespace {

// Sets the alpha to 0.3 outright rather than scaling the one the secondary color came with.
QColor tertiaryText(const QPalette &palette)
{
    QColor color = ui::Theme::secondaryText(palette);
    color.setAlphaF(0.3f);
    return color;
}

} // namespace

TodoCardHeader::TodoCardHeader(QWidget *parent) : TodoCardButton(parent)
{
    m_ring = new ui::ProgressRing(this);
    m_ring->setLineWidth(TodoCardMetrics::ringLineWidth);
    // Mouse presses on the ring go through to the button, so the whole header stays clickable.
    m_ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_check = new TodoDoneCheckmark;
    m_ring->setLabelWidget(m_check);
    m_check->hide();
}

void TodoCardHeader::setContent(const QString &title, int done, int total)
{
    m_title = title;
    m_subtitle = total == 0 ? QStringLiteral("No items yet")
                            : QString::number(done) + QStringLiteral(" of ") + QString::number(total) +
                                  QStringLiteral(" done");
    // The cast avoids integer division: 3 of 4 gives 0.75, not 0. An empty list shows an empty
    // ring instead of dividing by zero.
    m_ring->setProgress(total > 0 ? double(done) / total : 0.0);
    // Without the first test an empty list, 0 of 0, would count as finished.
    m_check->setVisible(total > 0 && done == total);
    setAccessibleName(QStringLiteral("Open ") + title);
    update();
}

void TodoCardHeader::resizeEvent(QResizeEvent *)
{
    const int side = int(TodoCardMetrics::ringSide);
    m_ring->setGeometry(0, (height() - side) / 2, side, side);
}

void TodoCardHeader::paintContent(QPainter &painter)
{
    const TodoCardMetrics metrics;
    const QRectF area(rect());
    const qreal chevron = metrics.chevronSide();
    const qreal textLeft = TodoCardMetrics::ringSide + TodoCardMetrics::headerSpacing;
    // Leaves one gap before the chevron, and never goes negative in a narrow header.
    const qreal textWidth =
        qMax<qreal>(0, area.width() - textLeft - TodoCardMetrics::headerSpacing - chevron);
    const qreal textHeight =
        metrics.titleLineHeight() + TodoCardMetrics::headerLineSpacing + metrics.subtitleLineHeight();
    // Title and subtitle are centered as one block: in a 50-point header, 34 points of text start
    // at 8.
    qreal y = area.center().y() - textHeight / 2;
    const Qt::Alignment leading = Qt::AlignLeading | Qt::AlignVCenter;
    painter.setFont(TodoCardMetrics::titleFont());
    painter.setPen(palette().color(QPalette::WindowText));
    ui::drawOneLine(painter, QRectF(textLeft, y, textWidth, metrics.titleLineHeight()), m_title, leading);
    y += metrics.titleLineHeight() + TodoCardMetrics::headerLineSpacing;
    painter.setFont(TodoCardMetrics::subtitleFont());
    painter.setPen(ui::Theme::secondaryText(palette()));
    ui::drawOneLine(painter, QRectF(textLeft, y, textWidth, metrics.subtitleLineHeight()), m_subtitle,
                    leading);
    ui::Icons::paint(painter, QStringLiteral("chevron.right"),
                     QRectF(area.right() - chevron, area.center().y() - chevron / 2, chevron, chevron),
                     tertiaryText(palette()), ui::Icons::Weight::semibold);
}

} // namespace quillo::browse
