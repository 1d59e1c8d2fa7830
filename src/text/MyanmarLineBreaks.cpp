/*
 * Decides from the UTF-16 units around a position whether a Myanmar syllable starts there: simple
 * refusals first, then a look ahead for a sign that ties the letter to what precedes it.
 */
#include "text/MyanmarLineBreaks.h"

#include <QChar>

namespace quillo::text {

namespace {

constexpr char16_t kDotBelow = 0x1037;
constexpr char16_t kVirama = 0x1039;
constexpr char16_t kAsat = 0x103A;

bool isMark(char16_t c)
{
    switch (QChar::category(char32_t(c))) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format: // joiners
        return true;
    default:
        return false;
    }
}

bool isDigit(char16_t c)
{
    return QChar::category(char32_t(c)) == QChar::Number_DecimalDigit;
}

} // namespace

bool isMyanmarScript(char16_t c)
{
    return (c >= 0x1000 && c <= 0x109F) || (c >= 0xA9E0 && c <= 0xA9FF) || (c >= 0xAA60 && c <= 0xAA7F);
}

bool isInsideMyanmarRun(const QString &text, int position)
{
    return position > 0 && position < text.size() && isMyanmarScript(text[position - 1].unicode()) &&
           isMyanmarScript(text[position].unicode());
}

// The script is not checked here: position 1 of "ab" gives true, so isInsideMyanmarRun has to be
// asked first.
bool isMyanmarSyllableBreak(const QString &text, int position)
{
    if (position <= 0 || position >= text.size())
        return false;
    const char16_t before = text[position - 1].unicode();
    const char16_t at = text[position].unicode();
    if (isMark(at) || before == kVirama)
        return false;
    if (at == 0x104A || at == 0x104B)
        return false;
    if (isDigit(at) && isDigit(before))
        return false;
    // A consonant that carries asat or virama belongs to the syllable before it.
    int next = position + 1;
    // Steps over one dot below so that the sign behind it is seen: in U+1000 U+1019 U+1037 U+103A,
    // position 1 moves `next` from 2 to 3, finds asat and refuses the break.
    if (next < text.size() && text[next].unicode() == kDotBelow)
        ++next;
    if (next < text.size() && (text[next].unicode() == kAsat || text[next].unicode() == kVirama))
        return false;
    return true;
}

} // namespace quillo::text
