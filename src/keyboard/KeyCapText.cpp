/*
 * Decides what text a cap shows and what a screen reader says for it, depending on which
 * characters the fonts can draw. displayText() and accessibilityLabel() both ask canRender() first
 * hand and fall back to ASCII digits or character names when it says no. Answers are stored per
 * text for the object's lifetime, so a later font change is not noticed.
 */
#include "keyboard/KeyCapText.h"

#include "keyboard/KeyCapGlyphs.h"
#include "keyboard/UnicodeNames.h"
#include "text/ScriptFonts.h"

#include <QFontMetricsF>
#include <QStringList>

#include <algorithm>

namespace quillo::keyboard {

namespace {

// Joins surrogate pairs, so a character above U+FFFF, such as U+116D0, is one entry and can be
// tested and named whole.
QList<char32_t> scalars(const QString &text)
{
    QList<char32_t> codePoints;
    for (uint codePoint : text.toUcs4())
        codePoints.append(char32_t(codePoint));
    return codePoints;
}

bool isMark(char32_t codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

QString titleCased(const QString &name)
{
    QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    for (QString &word : words)
        word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(u' ');
}

} // namespace

// m_scriptFont copies m_font, so m_font has to stay declared first in the class.
KeyCapText::KeyCapText() : m_font(KeyCapGlyphs::capFont(20)), m_scriptFont(m_font)
{
    m_scriptFont.setFamilies({text::ScriptFonts::myanmarFamily()});
}

bool KeyCapText::canRender(const QString &text)
{
    if (text.isEmpty())
        return true;
    const auto known = m_renderable.constFind(text);
    if (known != m_renderable.constEnd())
        return *known;
    // Myanmar-script characters are drawn in the Myanmar family, the rest in the cap font.
    const QFontMetricsF metrics(m_font);
    const QFontMetricsF scriptMetrics(m_scriptFont);
    const QList<char32_t> codePoints = scalars(text);
    const bool renderable = std::all_of(codePoints.begin(), codePoints.end(), [&](char32_t c) {
        // Characters are tested one by one, so a single missing glyph makes the whole text
        // undrawable.
        return (text::ScriptFonts::isMyanmarScript(c) ? scriptMetrics : metrics).inFontUcs4(uint(c));
    });
    m_renderable.insert(text, renderable);
    return renderable;
}

QString KeyCapText::displayText(const QString &text)
{
    if (text.isEmpty())
        return text;
    const QList<char32_t> codePoints = scalars(text);
    // Only a text made entirely of digits is replaced: an undrawable U+116D3 becomes "3".
    if (!canRender(text) &&
        std::all_of(codePoints.begin(), codePoints.end(), [](char32_t c) { return digitValue(c) >= 0; })) {
        QString digits;
        for (char32_t c : codePoints)
            digits += QString::number(digitValue(c));
        return digits;
    }
    // front() needs the early return for empty text above.
    if (isMark(codePoints.front()))
        return QString(QChar(0x25CC)) + text;
    return text;
}

QString KeyCapText::accessibilityLabel(const QString &text)
{
    if (canRender(text))
        return text;
    // One undrawable character is enough to have every character of the text named, drawable ones
    // included.
    QStringList names;
    for (char32_t c : scalars(text))
        names.append(titleCased(unicodeName(c)));
    return names.join(u' ');
}

QString KeyCapText::unicodeName(char32_t codePoint)
{
    const auto *end = std::end(kUnicodeNames);
    // A binary search, so kUnicodeNames has to stay sorted by code point or entries will be
    // missed.
    const auto *found = std::lower_bound(std::begin(kUnicodeNames), end, codePoint,
                                         [](const auto &entry, char32_t c) { return entry.first < c; });
    if (found != end && found->first == codePoint)
        return QString::fromLatin1(found->second);
    // Pads to at least four hex digits: 0x41 gives "U+0041", while 0x116D0 keeps its five.
    return QStringLiteral("U+") + QString::number(uint(codePoint), 16).toUpper().rightJustified(4, u'0');
}

int KeyCapText::digitValue(char32_t codePoint)
{
    // Myanmar Extended-C: the Pao digits, then the Eastern Pwo Karen digits.
    if (codePoint >= 0x116D0 && codePoint <= 0x116E3)
        return int(codePoint - 0x116D0) % 10;
    return QChar::digitValue(codePoint);
}

} // namespace quillo::keyboard
