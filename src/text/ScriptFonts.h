#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextLayout>

namespace quillo::text::ScriptFonts {

// The family that draws Myanmar-script text (Myanmar, Sgaw and Pwo Karen) everywhere:
// note text, key caps, previews and exports. The first installed of a short list of
// Unicode Myanmar fonts; never left to the system, whose fallback may pick a font of a
// non-Unicode Myanmar encoding that draws Unicode text wrongly.
QString myanmarFamily();

// Whether the character belongs to the Myanmar blocks (Myanmar, Extended-A, -B, -C).
bool isMyanmarScript(char32_t codePoint);

// The families to give text in `primary`: the family and its substitutes, then the
// Myanmar family, which Qt then uses for the characters the others lack. Without an
// installed family before it, the Myanmar family is left out: it would draw Latin too.
QStringList familiesWithScriptFallback(const QString &primary);

// Qt keeps one fallback chain per first family and style, shared by every font that
// starts with that family; fonts with the Myanmar fallback use this style strategy, so
// their chain is never one made for a font without it.
constexpr QFont::StyleStrategy scriptFallbackStrategy = QFont::PreferQuality;

// `font` with the Myanmar family as its fallback, as above.
QFont withScriptFallback(QFont font);

// Formats that put each run of Myanmar-script characters of `text` into the Myanmar
// family, over whatever font the text has; empty when there is none. A dotted circle
// (U+25CC) just before a run belongs to it, as the base a leading mark is shown on. Set
// on a QTextLayout before it is laid out.
QList<QTextLayout::FormatRange> myanmarRuns(const QString &text);

} // namespace quillo::text::ScriptFonts
