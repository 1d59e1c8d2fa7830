/*
 * Paints a symbol, a title and a wrapped description as one centred block, without child widgets.
 * paintEvent() measures both texts first, because the height of the whole block decides where it
 * starts, and then moves y down from part to part.
 */
#include "browse/NoTodoListsView.h"

#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

namespace quillo::browse {

namespace {

const QString kTitle = QStringLiteral("No To-Do Lists");
const QString kDescription = QStringLiteral("Create a list, or add checkboxes to any note.");

} // namespace

NoTodoListsView::NoTodoListsView(QWidget *parent) : QWidget(parent)
{
    // The summary card's "New List" button above it stays reachable.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The texts are painted and not held by labels, so a screen reader gets them from these two
    // properties.
    setAccessibleName(kTitle);
    setAccessibleDescription(kDescription);
}

void NoTodoListsView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    const QColor secondary = ui::Theme::secondaryText(palette());
    const QFont titleFont = ui::Theme::font(ui::TextStyle::title2, QFont::Bold);
    const QFont descriptionFont = ui::Theme::font(ui::TextStyle::subheadline);
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    const qreal width = qMin<qreal>(descriptionWidth, this->width());
    const QRectF description =
        QFontMetricsF(descriptionFont)
            .boundingRect(QRectF(0, 0, width, 1000), Qt::AlignHCenter | Qt::TextWordWrap, kDescription);
    // The space below the title is half the one below the symbol. With a title of 30 and a
    // description of 20 the block is 44 + 10 + 30 + 5 + 20 = 109 high, and in a widget of 309 it
    // starts at 100. In a widget lower than the block, y is negative and both ends are cut
    // equally.
    const qreal total = symbolSide + gap + titleHeight + gap / 2 + description.height();
    qreal y = (height() - total) / 2;
    const qreal centre = this->width() / 2.0;
    ui::Icons::paint(painter, QStringLiteral("checklist"),
                     QRectF(centre - symbolSide / 2, y, symbolSide, symbolSide), secondary);
    y += symbolSide + gap;
    painter.setFont(titleFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRectF(0, y, this->width(), titleHeight), Qt::AlignCenter | Qt::TextSingleLine, kTitle);
    y += titleHeight + gap / 2;
    painter.setFont(descriptionFont);
    painter.setPen(secondary);
    painter.drawText(QRectF(centre - width / 2, y, width, description.height()),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, kDescription);
}

void NoTodoListsView::changeEvent(QEvent *event)
{
    // The colors are read from the palette while painting, so a repaint is enough.
    if (event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace quillo::browse
