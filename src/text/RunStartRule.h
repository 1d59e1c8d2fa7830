#pragma once

#include <QString>
#include <Qt>

namespace quillo::text {

// Where a long paragraph laid out in runs of lines may start a run: only where a layout
// that starts there measures the text exactly as a layout of the whole paragraph does.
//
// Qt gives a character of the common script (a space, digit, symbol, punctuation, emoji)
// the script, and so the font and its metrics, of the text before it, and resolves the
// direction of neutral and weak characters from the strong ones around them. A run may
// therefore start:
//  - at the paragraph's start;
//  - at a letter of a script of its own with a strong direction (not a combining mark),
//    which nothing before it changes;
//  - anywhere in a paragraph of digits, symbols or emoji only (no character of a script of
//    its own or of a strong direction) that runs left to right: all of it is itemised as
//    common text of one direction, wherever a layout starts. Neutral characters before the
//    first letter of a paragraph take that letter's script, so this holds only while the
//    paragraph has none.
// Right-to-left text is laid out whole (see suitsRuns): explicit direction embeddings,
// overrides and isolates reach across lines, and Qt places the caret at the start of a line
// of mixed directions by the character before it, which lies on the line before.
// Surrogate pairs are taken as left to right: no right-to-left script lies outside the
// basic plane that the application's languages meet.
class RunStartRule
{
public:
    // `text` must outlive the rule.
    RunStartRule(const QString &text, Qt::LayoutDirection direction);

    bool allows(int index) const;
    // The length of the paragraph's neutral beginning: all of it in a paragraph of digits,
    // symbols or emoji only.
    int neutralPrefix() const { return m_neutralPrefix; }

    // The script of the paragraph's first character of a script of its own (Common when it
    // has none): Qt gives it to the neutral characters before that one too.
    QChar::Script leadingScript() const { return m_leadingScript; }

    static int neutralPrefixOf(const QString &text);
    // Whether the paragraph can be cut into runs at all: it holds no right-to-left text.
    static bool suitsRuns(const QString &text);

private:
    const QString &m_text;
    int m_neutralPrefix = 0;
    QChar::Script m_leadingScript = QChar::Script_Common;
    bool m_leftToRight = true;
};

} // namespace quillo::text
