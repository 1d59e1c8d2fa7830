/*
 * Builds the values that describe how a run of text looks and holds measures from outside within
 * bounds. A color picked by role is kept as the role and becomes a concrete one only when
 * resolved() is asked with the current appearance. The factories for color, font and paragraph
 * style start from the member defaults, and defaultAttributes() puts their results together.
 */
#include "model/TextAttributes.h"

#include <algorithm>

namespace quillo::model {

TextColor TextColor::role(ColorRole role)
{
    TextColor color;
    color.m_isRole = true;
    color.m_role = role;
    return color;
}

TextColor TextColor::fixed(QColor color)
{
    TextColor result;
    // The default is a role, so without this resolved() would ignore the value. m_role keeps its
    // default, so two fixed colors are equal exactly when their values are.
    result.m_isRole = false;
    // toRgb() converts HSV, HSL, CMYK and extended RGB colors to 8-bit sRGB and keeps alpha.
    result.m_rgba = color.toRgb().rgba();
    return result;
}

QColor TextColor::resolved(bool dark) const
{
    return m_isRole ? colorForRole(m_role, dark) : QColor::fromRgba(m_rgba);
}

QColor colorForRole(ColorRole role, bool dark)
{
    switch (role) {
    case ColorRole::label:
        return dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    case ColorRole::secondaryLabel:
        // The divisors are floats because 235 / 255 in integers would be 0.
        return dark ? QColor::fromRgbF(235 / 255.0f, 235 / 255.0f, 245 / 255.0f, 0.6f)
                    : QColor::fromRgbF(60 / 255.0f, 60 / 255.0f, 67 / 255.0f, 0.6f);
    case ColorRole::red:
        return dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30);
    case ColorRole::orange:
        return dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xFF, 0x95, 0x00);
    case ColorRole::green:
        return dark ? QColor(0x30, 0xD1, 0x58) : QColor(0x34, 0xC7, 0x59);
    case ColorRole::blue:
        return dark ? QColor(0x0A, 0x84, 0xFF) : QColor(0x00, 0x7A, 0xFF);
    case ColorRole::purple:
        return dark ? QColor(0xBF, 0x5A, 0xF2) : QColor(0xAF, 0x52, 0xDE);
    }
    // Reached only by a value outside the enumeration, which is drawn as a label.
    return dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
}

TextFont TextFont::system(qreal pointSize, int weight, bool italic)
{
    TextFont font;
    font.pointSize = pointSize;
    font.weight = weight;
    font.italic = italic;
    return font;
}

ParagraphStyle ParagraphStyle::fixedLineHeight(qreal height, TextAlignment alignment)
{
    ParagraphStyle style;
    style.alignment = alignment;
    style.minimumLineHeight = height;
    style.maximumLineHeight = height;
    return style;
}

TextAttributes withinEditableLimits(TextAttributes attributes)
{
    if (attributes.font)
        attributes.font->pointSize = std::clamp(attributes.font->pointSize, minimumFontSize, maximumFontSize);
    // Only upper bounds apply, so 0, which means none, stays 0. Line heights of 80 and 100 both
    // become 64, while 32 and 100 become 32 and 64.
    if (auto &style = attributes.paragraphStyle) {
        style->minimumLineHeight = std::min(style->minimumLineHeight, maximumLineHeight);
        style->maximumLineHeight = std::min(style->maximumLineHeight, maximumLineHeight);
        style->paragraphSpacing = std::min(style->paragraphSpacing, maximumParagraphSpacing);
        style->lineHeightMultiple = std::min(style->lineHeightMultiple, maximumLineHeightMultiple);
    }
    return attributes;
}

TextAttributes defaultAttributes()
{
    TextAttributes attributes;
    attributes.font = TextFont::system(17);
    attributes.foregroundColor = TextColor::role(ColorRole::label);
    attributes.paragraphStyle = ParagraphStyle::fixedLineHeight(32);
    return attributes;
}

} // namespace quillo::model
