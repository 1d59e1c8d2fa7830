/*
 * Builds the shared colors and gradients from hex literals. Every call makes new values and keeps
 * no state, so the functions can be called in any order. A gradient is only stops and a direction
 * until on() lays it across a rectangle.
 */
#include "model/Palette.h"

namespace quillo::model {

namespace {

QColor rgb(quint32 value)
{
    // Literals are 0xRRGGBB, so 0x141F63 becomes 0xFF141F63, which is fully opaque.
    return QColor::fromRgb(QRgb(0xFF000000u | value));
}

QGradientStops evenStops(std::initializer_list<QColor> colors)
{
    QGradientStops stops;
    const qsizetype count = qsizetype(colors.size());
    qsizetype i = 0;
    for (const QColor &color : colors) {
        // Three colors land at 0, 0.5 and 1, two at 0 and 1. A single color goes to 0, since
        // dividing by count - 1 would be 0/0.
        stops.append({count > 1 ? qreal(i) / qreal(count - 1) : 0.0, color});
        ++i;
    }
    return stops;
}

} // namespace

QLinearGradient PaletteGradient::on(const QRectF &rect) const
{
    // For a rectangle at 0,0 sized 200x100 the first form runs from (0,50) to (200,50). The second
    // runs corner to corner, so its angle changes with the rectangle's proportions.
    QLinearGradient gradient =
        direction == Direction::leadingToTrailing
            ? QLinearGradient(rect.left(), rect.center().y(), rect.right(), rect.center().y())
            : QLinearGradient(rect.topLeft(), rect.bottomRight());
    gradient.setStops(stops);
    return gradient;
}

namespace Palette {

QColor navy()
{
    return rgb(0x141F63);
}
QColor royalBlue()
{
    return rgb(0x023CB2);
}
QColor skyBlue()
{
    return rgb(0x1795FE);
}
QColor coral()
{
    return rgb(0xEF4867);
}
QColor raspberry()
{
    return rgb(0xB8285C);
}
QColor midnight()
{
    return rgb(0x09131F);
}

DynamicColor accent()
{
    return {rgb(0x0A47C9), rgb(0x4FA8FF)};
}
DynamicColor windowBackground()
{
    return {rgb(0xFFFFFF), midnight()};
}
DynamicColor groupedBackground()
{
    return {rgb(0xF2F5FC), rgb(0x162036)};
}
DynamicColor cardBackground()
{
    return {rgb(0xFFFFFF), rgb(0x0D1526)};
}
DynamicColor ink()
{
    return {navy(), rgb(0x1C2C86)};
}
DynamicColor deepInk()
{
    return {rgb(0x24358F), rgb(0x2A3CA3)};
}

PaletteGradient brandGradient()
{
    return {evenStops({royalBlue(), skyBlue(), coral()}), PaletteGradient::Direction::leadingToTrailing};
}

PaletteGradient blueGradient()
{
    return {evenStops({royalBlue(), skyBlue()}), PaletteGradient::Direction::topLeadingToBottomTrailing};
}

PaletteGradient coralGradient()
{
    return {evenStops({coral(), raspberry()}), PaletteGradient::Direction::topLeadingToBottomTrailing};
}

PaletteGradient tabGradient()
{
    return {evenStops({skyBlue(), royalBlue(), coral()}),
            PaletteGradient::Direction::topLeadingToBottomTrailing};
}

PaletteGradient inkGradient(bool isDark)
{
    // The colors are fixed for the given appearance here, so callers need a new gradient when the
    // appearance changes.
    return {evenStops({ink().resolved(isDark), deepInk().resolved(isDark)}),
            PaletteGradient::Direction::topLeadingToBottomTrailing};
}

} // namespace Palette

} // namespace quillo::model
