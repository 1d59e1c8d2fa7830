#include "ui/PanelColors.h"

#include "model/Palette.h"
#include "ui/Theme.h"

#include <QWidget>

namespace quillo::ui::PanelColors {

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

bool isDark(const QWidget *widget)
{
    return ui::Theme::isDark(widget);
}
QColor accentColor(const QWidget *widget)
{
    return model::Palette::accent().resolved(isDark(widget));
}
QColor primaryColor(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}
QColor secondaryColor(const QWidget *widget)
{
    return ui::Theme::secondaryText(widget->palette());
}

} // namespace quillo::ui::PanelColors
