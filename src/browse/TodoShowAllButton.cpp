/*
 * Measures and draws a single line of accent-colored text, using the same font and side padding
 * for both so that the text fits the suggested width.
 */
#include "browse/TodoShowAllButton.h"

#include "browse/TodoCardMetrics.h"
#include "model/Palette.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace quillo::browse {

TodoShowAllButton::TodoShowAllButton(QWidget *parent) : TodoCardButton(parent)
{
    setFont(TodoCardMetrics::showAllFont());
}

QSize TodoShowAllButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Text 80.3 wide is rounded up to 81, and the padding makes it 89; rounding down could cut the
    // last letter.
    return QSize(qCeil(metrics.horizontalAdvance(text())) + 2 * sidePadding,
                 qCeil(TodoCardMetrics().showAllHeight()));
}

void TodoShowAllButton::paintContent(QPainter &painter)
{
    painter.setFont(font());
    painter.setPen(model::Palette::accent().resolved(ui::Theme::isDark(this)));
    painter.drawText(QRectF(rect()).adjusted(sidePadding, 0, -sidePadding, 0),
                     Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

} // namespace quillo::browse
