/*
 * Maps a small fixed set of color choices to a raw string, a display string and a model color. The
 * functions are stateless and independent of each other, so a new choice needs a case in each
 * switch as well as a place in the array.
 */
#pragma once

#include "model/TextAttributes.h"

#include <QString>

#include <array>

namespace quillo::editor {

// The color swatches of the format panel; each writes a color that follows the appearance.
enum class TextColorChoice { standard, red, orange, green, blue, purple };

// The size is written out: with fewer than six entries listed, the rest would be zero-initialised
// and show up as extra `standard` choices.
constexpr std::array<TextColorChoice, 6> allTextColorChoices()
{
    return {TextColorChoice::standard, TextColorChoice::red,  TextColorChoice::orange,
            TextColorChoice::green,    TextColorChoice::blue, TextColorChoice::purple};
}

inline QString rawValue(TextColorChoice choice)
{
    switch (choice) {
    case TextColorChoice::standard:
        return QStringLiteral("standard");
    case TextColorChoice::red:
        return QStringLiteral("red");
    case TextColorChoice::orange:
        return QStringLiteral("orange");
    case TextColorChoice::green:
        return QStringLiteral("green");
    case TextColorChoice::blue:
        return QStringLiteral("blue");
    case TextColorChoice::purple:
        return QStringLiteral("purple");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer; it is
    // treated as `standard`. The switch has no default, so compilers can warn about an unhandled
    // enumerator.
    return QStringLiteral("standard");
}

inline QString displayName(TextColorChoice choice)
{
    switch (choice) {
    case TextColorChoice::standard:
        return QStringLiteral("Standard");
    case TextColorChoice::red:
        return QStringLiteral("Red");
    case TextColorChoice::orange:
        return QStringLiteral("Orange");
    case TextColorChoice::green:
        return QStringLiteral("Green");
    case TextColorChoice::blue:
        return QStringLiteral("Blue");
    case TextColorChoice::purple:
        return QStringLiteral("Purple");
    }
    return QStringLiteral("Standard");
}

// Gives a role rather than a fixed color, so light or dark is decided when the role is resolved.
// `standard` becomes the label role, which normalizedForExport also uses for text without a color.
inline model::TextColor textColor(TextColorChoice choice)
{
    switch (choice) {
    case TextColorChoice::standard:
        return model::TextColor::role(model::ColorRole::label);
    case TextColorChoice::red:
        return model::TextColor::role(model::ColorRole::red);
    case TextColorChoice::orange:
        return model::TextColor::role(model::ColorRole::orange);
    case TextColorChoice::green:
        return model::TextColor::role(model::ColorRole::green);
    case TextColorChoice::blue:
        return model::TextColor::role(model::ColorRole::blue);
    case TextColorChoice::purple:
        return model::TextColor::role(model::ColorRole::purple);
    }
    return model::TextColor::role(model::ColorRole::label);
}

} // namespace quillo::editor
