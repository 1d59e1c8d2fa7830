#pragma once

#include <QColor>

class QWidget;

// The colors the panel controls (buttons, segments, swatches and dividers) paint with,
// taken from the widget's appearance.
namespace quillo::ui::PanelColors {

// The diameter of a color swatch or color well.
constexpr qreal swatchSize = 28;

QColor accentColor(const QWidget *widget);
QColor primaryColor(const QWidget *widget);
QColor secondaryColor(const QWidget *widget);

} // namespace quillo::ui::PanelColors
