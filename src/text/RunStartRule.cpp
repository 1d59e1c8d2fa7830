/*
 * Judges from Unicode script, category and direction alone where a paragraph can be cut, without
 * measuring any text. The constructor scans the paragraph once for its neutral beginning and
 * leading script, and allows() then answers for one index from the character there and that stored
 * result. suitsRuns() stands apart as a test of the whole text, and allows() does not repeat it.
 * Indexes are UTF-16 units throughout, so the scans that read whole code points step over two
 * units for a pair.
 */
#include "text/RunStartRule.h"

namespace quillo::text {

namespace {

char32_t codePointAt(const QString &text, int index)
{
    // An unpaired surrogate comes back as its own value, below 0x10000, so callers advance by one
    // unit.
    const char32_t c = text[index].unicode();
    if (QChar::isHighSurrogate(c) && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[index], text[index + 1]);
    return c;
}

bool hasOwnScript(char32_t c)
{
    const QChar::Script script = QChar::script(c);
    return script != QChar::Script_Common && script != QChar::Script_Inherited &&
           script != QChar::Script_Unknown;
}

bool isStrongDirection(QChar::Direction direction)
{
    return direction == QChar::DirL || direction == QChar::DirR || direction == QChar::DirAL;
}

bool isExplicitDirection(QChar::Direction direction)
{
    switch (direction) {
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

bool isMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

} // namespace

RunStartRule::RunStartRule(const QString &text, Qt::LayoutDirection direction)
    : m_text(text), m_neutralPrefix(neutralPrefixOf(text)), m_leftToRight(direction != Qt::RightToLeft)
{
    // Nothing in the neutral prefix has a script of its own, so the search can start after it: "12
    // ab" has prefix 3 and starts at "a".
    for (int i = m_neutralPrefix; i < text.size(); ++i) {
        const char32_t c = codePointAt(text, i);
        if (hasOwnScript(c)) {
            m_leadingScript = QChar::script(c);
            break;
        }
        if (c > 0xFFFF)
            ++i;
    }
}

int RunStartRule::neutralPrefixOf(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const char32_t c = codePointAt(text, i);
        const QChar::Direction direction = QChar::direction(c);
        if (hasOwnScript(c) || isStrongDirection(direction) || isExplicitDirection(direction))
            return i;
        // The low half read alone would count as left to right and end the prefix inside an emoji.
        if (c > 0xFFFF)
            ++i;
    }
    return int(text.size());
}

bool RunStartRule::suitsRuns(const QString &text)
{
    for (const QChar c : text) {
        // Only these parts of the basic plane hold characters that run right to left or
        // change direction (Myanmar and Latin lie outside them); surrogates count as left to
        // right.
        const char16_t u = c.unicode();
        // A cheap filter before the direction lookup; a curly quote (U+2019) passes it but is
        // neutral, so it does not rule runs out.
        const bool mayTurn =
            (u >= 0x0590 && u <= 0x08FF) || (u >= 0x200F && u <= 0x2069) || (u >= 0xFB1D && u <= 0xFEFF);
        if (!mayTurn)
            continue;
        const QChar::Direction direction = c.direction();
        if (direction == QChar::DirR || direction == QChar::DirAL || isExplicitDirection(direction))
            return false;
    }
    return true;
}

bool RunStartRule::allows(int index) const
{
    // Tested before the size, so index 0 is allowed even in an empty paragraph.
    if (index <= 0)
        return true;
    if (index >= m_text.size())
        return false;
    if (m_text[index].isLowSurrogate())
        return false; // inside a character
    const char32_t c = codePointAt(m_text, index);
    // Comes before the neutral case, since a combining accent after a digit leaves the paragraph
    // neutral yet must stay with its base.
    if (isMark(c))
        return false;
    if (m_leftToRight && m_neutralPrefix == m_text.size())
        return true;
    // In "ab 12 cd" index 6 ("c") is allowed, but 3 ("1") is not.
    return hasOwnScript(c) && isStrongDirection(QChar::direction(c));
}

} // namespace quillo::text
