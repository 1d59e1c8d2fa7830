#pragma once

#include <QString>

#include <vector>

namespace quillo::text {

// Finds the lines of a paragraph that start in a stretch of text with no line-break
// opportunity longer than any line can hold: a long unbroken word, a paragraph of Myanmar
// script without spaces. Qt measures such a stretch to its end on every line before it
// breaks it anywhere, which makes laying out one paragraph grow with the square of its
// length (and, since it asks for each format run's font, of its runs). Those lines are laid
// out breaking anywhere from the start, which gives the same lines at once.
class LongWordWrap
{
public:
    // `longest` is the most characters a line can hold: no visible glyph of the smallest
    // font size is narrower than a point, so the column's width in points bounds it.
    LongWordWrap(const QString &text, qreal longest);

    // Whether a line starting at `position` starts in a stretch with no break opportunity
    // before `longest` characters.
    bool startsInLongWord(int position) const;
    // Whether any line can, so that ordinary paragraphs skip the question.
    bool hasLongWords() const { return m_hasLongWords; }

private:
    std::vector<int> m_breaks; // the positions where a line may break, ascending
    int m_length = 0;
    int m_longest = 0;
    bool m_hasLongWords = false;
};

} // namespace quillo::text
