/*
 * Converts paper styles to stored texts, display names and symbol names, and stored texts back to
 * styles. The way back searches allPaperStyles() through rawValue(), so there is no second table
 * to keep in step.
 */
#include "model/PaperStyle.h"

namespace quillo::model {

QList<PaperStyle> allPaperStyles()
{
    // A style left out of this list could be written by rawValue() but never read back.
    return {PaperStyle::plain, PaperStyle::lines, PaperStyle::grid, PaperStyle::dots};
}

QString rawValue(PaperStyle style)
{
    switch (style) {
    case PaperStyle::plain:
        return QStringLiteral("plain");
    case PaperStyle::lines:
        return QStringLiteral("lines");
    case PaperStyle::grid:
        return QStringLiteral("grid");
    case PaperStyle::dots:
        return QStringLiteral("dots");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("plain");
}

std::optional<PaperStyle> paperStyleFromRawValue(const QString &raw)
{
    for (PaperStyle style : allPaperStyles()) {
        // The match is exact and case-sensitive: "grid" is found, "Grid" gives no value.
        if (rawValue(style) == raw)
            return style;
    }
    return std::nullopt;
}

QString displayName(PaperStyle style)
{
    switch (style) {
    case PaperStyle::plain:
        return QStringLiteral("Plain");
    case PaperStyle::lines:
        return QStringLiteral("Lines");
    case PaperStyle::grid:
        return QStringLiteral("Grid");
    case PaperStyle::dots:
        return QStringLiteral("Dots");
    }
    return {};
}

QString symbolName(PaperStyle style)
{
    switch (style) {
    case PaperStyle::plain:
        return QStringLiteral("doc");
    case PaperStyle::lines:
        return QStringLiteral("line.3.horizontal");
    case PaperStyle::grid:
        return QStringLiteral("squareshape.split.3x3");
    case PaperStyle::dots:
        return QStringLiteral("circle.grid.3x3");
    }
    return {};
}

} // namespace quillo::model
