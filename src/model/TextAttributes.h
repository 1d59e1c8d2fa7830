#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace quillo::model {

// Colors that follow the appearance are stored by role and resolved when drawn.
enum class ColorRole : quint8 { label, secondaryLabel, red, orange, green, blue, purple };

// A foreground color: either a role that follows the appearance or a fixed sRGB value.
class TextColor
{
public:
    TextColor() = default;
    static TextColor role(ColorRole role);
    static TextColor fixed(QColor color); // converted to sRGB, alpha kept

    bool isRole() const { return m_isRole; }
    ColorRole colorRole() const { return m_role; }
    QRgb fixedValue() const { return m_rgba; } // meaningful only when !isRole()

    // The color to draw with; roles resolve to their light or dark value.
    QColor resolved(bool dark) const;

    friend bool operator==(const TextColor &, const TextColor &) = default;

private:
    bool m_isRole = true;
    ColorRole m_role = ColorRole::label;
    QRgb m_rgba = 0xff000000;
};

// The resolved value of a role, light or dark.
QColor colorForRole(ColorRole role, bool dark);

// The designs of the system font; a named family is used when `family` is set.
enum class SystemFontDesign : quint8 { standard, rounded, serif, monospaced };

struct TextFont
{
    QString family; // empty means the system font in `design`
    SystemFontDesign design = SystemFontDesign::standard;
    qreal pointSize = 17;
    int weight = 400; // 100 (thin) ... 900 (black), as QFont::Weight
    bool italic = false;

    bool isSystemFont() const { return family.isEmpty(); }
    bool isBold() const { return weight >= 600; }

    static TextFont system(qreal pointSize, int weight = 400, bool italic = false);

    friend bool operator==(const TextFont &, const TextFont &) = default;
};

// `natural` follows the writing direction (left for left-to-right text).
enum class TextAlignment : quint8 { natural, left, center, right, justified };

struct ParagraphStyle
{
    TextAlignment alignment = TextAlignment::natural;
    qreal minimumLineHeight = 0;  // 0 means none
    qreal maximumLineHeight = 0;  // 0 means none
    qreal paragraphSpacing = 0;   // space after the paragraph
    qreal lineHeightMultiple = 0; // 0 means none

    // The fixed line height (minimum == maximum) the application writes: 32 or 64.
    static ParagraphStyle fixedLineHeight(qreal height, TextAlignment alignment = TextAlignment::natural);

    friend bool operator==(const ParagraphStyle &, const ParagraphStyle &) = default;
};

// The attributes of one run of text. Each attribute is either present or absent,
// as in the stored content; absent underline/strikethrough is style 0.
struct TextAttributes
{
    std::optional<TextFont> font;
    std::optional<TextColor> foregroundColor;
    int underlineStyle = 0;     // 0 absent, 1 single line
    int strikethroughStyle = 0; // 0 absent, 1 single line
    std::optional<ParagraphStyle> paragraphStyle;

    friend bool operator==(const TextAttributes &, const TextAttributes &) = default;
};

// The measures the format panel can give text: font sizes of 8 to 96 points and lines at
// most 64 points high (the title's line). Text that comes in from elsewhere (stored notes,
// recovery files, the clipboard) is brought within them by withinEditableLimits, so that an
// absurd but well-formed value cannot make a layout or an export run without end.
inline constexpr qreal minimumFontSize = 8;
inline constexpr qreal maximumFontSize = 96;
inline constexpr qreal maximumLineHeight = 64;
// Space after a paragraph is held to one title line, a line height multiple to four lines.
inline constexpr qreal maximumParagraphSpacing = 64;
inline constexpr qreal maximumLineHeightMultiple = 4;

// `attributes` with its font size clamped to minimumFontSize...maximumFontSize and its line
// heights, paragraph spacing and line height multiple to at most their maximum. Measures
// below those the panel writes (a 20-point line, no spacing) are kept: they bound nothing.
TextAttributes withinEditableLimits(TextAttributes attributes);

// The attributes of text the application creates from scratch: the 17-point
// regular system font, the label color and a fixed 32-point line height.
// Built fresh on every call, so callers may change their copy.
TextAttributes defaultAttributes();

} // namespace quillo::model
