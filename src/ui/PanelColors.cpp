/*
 * Reads each color from the widget's current appearance or palette on every call, caching nothing;
 * primaryColor and secondaryColor need a non-null widget.
 */
#include "ui/PanelColors.h"

#include "model/Palette.h"
#include "ui/Theme.h"

#include <QWidget>

namespace quillo::ui::PanelColors {

QColor accentColor(const QWidget *widget)
{
    return model::Palette::accent().resolved(ui::Theme::isDark(widget));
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
