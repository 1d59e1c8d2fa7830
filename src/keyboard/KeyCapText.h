#pragma once

#include <QFont>
#include <QHash>
#include <QString>

namespace quillo::keyboard {

// What a key cap shows for a key's output, judged against the fonts installed here.
// It remembers its answers, so a keyboard asks it for every key on each shift change.
class KeyCapText
{
public:
    KeyCapText();

    // Whether the cap font at 20 points, with its fallbacks, has a glyph for every
    // character; an empty text counts as drawable.
    bool canRender(const QString &text);

    // Digits that no font here draws are shown as their ASCII values; a text that starts
    // with a mark gets a dotted circle to sit on; anything else is shown as it is.
    QString displayText(const QString &text);

    // The text itself when it can be drawn, otherwise the Unicode names of its characters
    // in title case ("Myanmar Sign Asat"), so a screen reader has something to say.
    QString accessibilityLabel(const QString &text);

    // The character's name in the Unicode database, for the characters the layouts type;
    // "U+XXXX" for any other.
    static QString unicodeName(char32_t codePoint);
    // The decimal digit value, or -1; knows the Myanmar digits newer than the platform's
    // Unicode tables.
    static int digitValue(char32_t codePoint);

private:
    QFont m_font;
    QFont m_scriptFont;
    QHash<QString, bool> m_renderable;
};

} // namespace quillo::keyboard
