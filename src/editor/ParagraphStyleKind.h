/*
 * Maps each paragraph preset to its font metrics, its lowercase key and its capitalised label
 * through separate switches over one enum. A new preset needs a case in each switch and a place in
 * the array, whose size is fixed at four.
 */
#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

namespace quillo::editor {

// The paragraph presets of the format panel.
enum class ParagraphStyleKind { title, heading, subheading, body };

constexpr std::array<ParagraphStyleKind, 4> allParagraphStyleKinds()
{
    return {ParagraphStyleKind::title, ParagraphStyleKind::heading, ParagraphStyleKind::subheading,
            ParagraphStyleKind::body};
}

// What a preset writes: the system font at a size and weight, and a fixed line height.
struct ParagraphPreset
{
    // These defaults equal the body row below, so a change to one needs the same change in the
    // other.
    qreal pointSize = 17;
    int weight = 400;
    qreal lineHeight = 32;
};

constexpr ParagraphPreset paragraphPreset(ParagraphStyleKind kind)
{
    switch (kind) {
    case ParagraphStyleKind::title:
        // A line height of 64 is twice the body's 32, so one title line takes the room of two body
        // lines.
        return {30, 700, 64};
    case ParagraphStyleKind::heading:
        return {24, 700, 64};
    case ParagraphStyleKind::subheading:
        return {19, 600, 32};
    case ParagraphStyleKind::body:
        return {17, 400, 32};
    }
    // A value outside the enum ends here and gets the member defaults 17, 400 and 32, matching the
    // body fallback of the two name functions.
    return {};
}

inline QString rawValue(ParagraphStyleKind kind)
{
    switch (kind) {
    case ParagraphStyleKind::title:
        return QStringLiteral("title");
    case ParagraphStyleKind::heading:
        return QStringLiteral("heading");
    case ParagraphStyleKind::subheading:
        return QStringLiteral("subheading");
    case ParagraphStyleKind::body:
        return QStringLiteral("body");
    }
    return QStringLiteral("body");
}

inline QString displayName(ParagraphStyleKind kind)
{
    switch (kind) {
    case ParagraphStyleKind::title:
        return QStringLiteral("Title");
    case ParagraphStyleKind::heading:
        return QStringLiteral("Heading");
    case ParagraphStyleKind::subheading:
        return QStringLiteral("Subheading");
    case ParagraphStyleKind::body:
        return QStringLiteral("Body");
    }
    return QStringLiteral("Body");
}

} // namespace quillo::editor
