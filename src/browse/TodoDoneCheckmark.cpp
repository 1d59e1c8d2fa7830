/*
 * Paints a bold sky-blue checkmark that fills a small fixed square, whose side follows the caption
 * text size.
 */
#include "browse/TodoDoneCheckmark.h"

#include "model/Palette.h"
#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QPainter>

namespace quillo::browse {

TodoDoneCheckmark::TodoDoneCheckmark(QWidget *parent) : QWidget(parent)
{
    const int side = ui::Theme::pixelSize(ui::TextStyle::caption) + 3;
    // A fixed size also sets the minimum size, which sizeHint() hands to the ring.
    setFixedSize(side, side);
}

void TodoDoneCheckmark::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    ui::Icons::paint(painter, QStringLiteral("checkmark"), QRectF(rect()), model::Palette::skyBlue(),
                     ui::Icons::Weight::bold);
}

} // namespace quillo::browse
