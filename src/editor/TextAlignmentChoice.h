/*
 * Maps the four paragraph alignments to the strings a panel needs and to the model's alignment, in
 * both directions. The functions hold no state and can be called in any order. Going from model to
 * choice and back is not lossless: model left becomes the left choice, which platformAlignment
 * turns into natural, so writing back an unchanged choice can alter a paragraph that had left set
 * explicitly.
 */
#pragma once

#include "model/TextAttributes.h"

#include <QString>

#include <array>

namespace quillo::editor {

// Paragraph alignment as the format panel offers it.
enum class TextAlignmentChoice { left, center, right, justified };

// The size is written by hand, so a new enumerator must be added here too. Raising only the 4 to 5
// would still compile and leave a zero-initialised last entry, which is a second left.
constexpr std::array<TextAlignmentChoice, 4> allTextAlignmentChoices()
{
    return {TextAlignmentChoice::left, TextAlignmentChoice::center, TextAlignmentChoice::right,
            TextAlignmentChoice::justified};
}

inline QString rawValue(TextAlignmentChoice choice)
{
    switch (choice) {
    case TextAlignmentChoice::left:
        return QStringLiteral("left");
    case TextAlignmentChoice::center:
        return QStringLiteral("center");
    case TextAlignmentChoice::right:
        return QStringLiteral("right");
    case TextAlignmentChoice::justified:
        return QStringLiteral("justified");
    }
    // Reached only by a value that is no enumerator, such as one cast from 7; it then counts as
    // left.
    return QStringLiteral("left");
}

inline QString displayName(TextAlignmentChoice choice)
{
    switch (choice) {
    case TextAlignmentChoice::left:
        return QStringLiteral("Left");
    case TextAlignmentChoice::center:
        return QStringLiteral("Center");
    case TextAlignmentChoice::right:
        return QStringLiteral("Right");
    case TextAlignmentChoice::justified:
        return QStringLiteral("Justified");
    }
    return QStringLiteral("Left");
}

// The alignment written into the paragraph style; left follows the writing direction.
constexpr model::TextAlignment platformAlignment(TextAlignmentChoice choice)
{
    switch (choice) {
    case TextAlignmentChoice::left:
        return model::TextAlignment::natural;
    case TextAlignmentChoice::center:
        return model::TextAlignment::center;
    case TextAlignmentChoice::right:
        return model::TextAlignment::right;
    case TextAlignmentChoice::justified:
        return model::TextAlignment::justified;
    }
    return model::TextAlignment::natural;
}

// The choice that shows a paragraph's alignment; left and natural both show as left.
constexpr TextAlignmentChoice alignmentChoice(model::TextAlignment alignment)
{
    switch (alignment) {
    case model::TextAlignment::center:
        return TextAlignmentChoice::center;
    case model::TextAlignment::right:
        return TextAlignmentChoice::right;
    case model::TextAlignment::justified:
        return TextAlignmentChoice::justified;
    // Both labels leave the switch and share the return below with values outside the enumerators,
    // so natural text in a right-to-left paragraph also shows as left.
    case model::TextAlignment::natural:
    case model::TextAlignment::left:
        break;
    }
    return TextAlignmentChoice::left;
}

// The name of the panel's icon.
inline QString symbolName(TextAlignmentChoice choice)
{
    switch (choice) {
    case TextAlignmentChoice::left:
        return QStringLiteral("text.alignleft");
    case TextAlignmentChoice::center:
        return QStringLiteral("text.aligncenter");
    case TextAlignmentChoice::right:
        return QStringLiteral("text.alignright");
    case TextAlignmentChoice::justified:
        return QStringLiteral("text.justify");
    }
    return QStringLiteral("text.alignleft");
}

} // namespace quillo::editor
