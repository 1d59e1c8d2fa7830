#include "ui/Divider.h"

#include "ui/Accessibility.h"
#include "ui/PanelColors.h"
#include "ui/Theme.h"

#include <QPainter>

namespace quillo::ui {

Divider::Divider(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ui::hideFromAccessibility(this);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::withAlphaScaled(PanelColors::secondaryColor(this), 0.35));
}

} // namespace quillo::ui
