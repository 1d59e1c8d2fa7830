/*
 * Shows the magnifying glass drawn by SearchField as a fixed-size widget, looking up its color at
 * each paint so that it follows the current palette.
 */
#include "browse/SearchSymbolView.h"

#include "browse/SearchField.h"
#include "ui/Accessibility.h"
#include "ui/Theme.h"

#include <QPainter>

namespace quillo::browse {

SearchSymbolView::SearchSymbolView(QWidget *parent) : QWidget(parent)
{
    setFixedSize(side, side);
    ui::hideFromAccessibility(this);
}

void SearchSymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    SearchField::paintSymbol(painter, QRectF(rect()), ui::Theme::secondaryText(palette()));
}

} // namespace quillo::browse
