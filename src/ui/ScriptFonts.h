#pragma once

#include <QList>
#include <QString>
#include <QTextLayout>

namespace quillo::ui::ScriptFonts {

// The family that draws Myanmar-script text (Myanmar, Sgaw and Pwo Karen) everywhere:
// note text, key caps, previews and exports. The first installed of a short list of
// Unicode Myanmar fonts; never left to the system, whose fallback may pick a font of a
// non-Unicode Myanmar encoding that draws Unicode text wrongly.
QString myanmarFamily();

// Whether the character belongs to the Myanmar blocks (Myanmar, Extended-A, -B, -C).
bool isMyanmarScript(char32_t codePoint);
bool containsMyanmarScript(const QString &text);

// Formats that put each run of Myanmar-script characters of `text` into the Myanmar
// family, over whatever font the text has; empty when there is none. Set on a
// QTextLayout before it is laid out.
QList<QTextLayout::FormatRange> myanmarRuns(const QString &text);

} // namespace quillo::ui::ScriptFonts
