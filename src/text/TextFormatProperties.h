#pragma once

#include <QTextFormat>

namespace quillo::text {

// Properties our note documents carry beyond Qt's own, so that every attribute of
// the stored content survives a trip through QTextDocument and back.
namespace TextProperty {

// On QTextCharFormat
inline constexpr int ColorRole =
    QTextFormat::UserProperty + 1; // int: model::ColorRole + 1; absent for fixed colors
inline constexpr int FontDesign =
    QTextFormat::UserProperty + 2; // int: model::SystemFontDesign, set with every font
inline constexpr int SystemFont =
    QTextFormat::UserProperty + 3; // bool: the font is the system font (no named family)
inline constexpr int UnderlineStyle =
    QTextFormat::UserProperty + 4; // int: a style other than 0 and 1, drawn single
inline constexpr int StrikethroughStyle =
    QTextFormat::UserProperty + 5; // int: a style other than 0 and 1, drawn single
// On the formats the layout sets on a paragraph's own QTextLayout (never stored): marks a
// role color given its value for the appearance.
inline constexpr int AppearanceColor = QTextFormat::UserProperty + 6; // bool

// On QTextBlockFormat
inline constexpr int HasParagraphStyle =
    QTextFormat::UserProperty + 10; // bool: the paragraph carries a style
inline constexpr int MinimumLineHeight = QTextFormat::UserProperty + 11;  // qreal, 0 = none
inline constexpr int MaximumLineHeight = QTextFormat::UserProperty + 12;  // qreal, 0 = none
inline constexpr int LineHeightMultiple = QTextFormat::UserProperty + 13; // qreal, 0 = none
inline constexpr int ParagraphSpacing = QTextFormat::UserProperty + 14;   // qreal, space after the paragraph

} // namespace TextProperty

} // namespace quillo::text
