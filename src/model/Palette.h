#pragma once

#include <QColor>
#include <QGradientStops>
#include <QLinearGradient>
#include <QRectF>

namespace quillo::model {

// A color with a light and a dark value.
struct DynamicColor
{
    QColor light;
    QColor dark;
    QColor resolved(bool isDark) const { return isDark ? dark : light; }
};

// A linear gradient given by its stops and direction, placed on a rectangle when painted.
struct PaletteGradient
{
    enum class Direction { leadingToTrailing, topLeadingToBottomTrailing };
    QGradientStops stops;
    Direction direction = Direction::topLeadingToBottomTrailing;

    // The gradient across `rect`, for a left-to-right layout.
    QLinearGradient on(const QRectF &rect) const;
};

// The shared colors and gradients of all screens (sRGB, fully opaque).
namespace Palette {

QColor navy();
QColor royalBlue();
QColor skyBlue();
QColor coral();
QColor raspberry();
QColor midnight();

DynamicColor accent();
DynamicColor windowBackground();
DynamicColor groupedBackground();
DynamicColor cardBackground();
DynamicColor ink();
DynamicColor deepInk();

PaletteGradient brandGradient();
PaletteGradient blueGradient();
PaletteGradient coralGradient();
PaletteGradient tabGradient();
// The ink gradient follows the appearance.
PaletteGradient inkGradient(bool isDark);

} // namespace Palette

} // namespace quillo::model
