/*
 * Collects the line-break positions of a text once, in the constructor, so that each later query
 * is a binary search for the next break.
 */
#include "text/LongWordWrap.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace quillo::text {

LongWordWrap::LongWordWrap(const QString &text, qreal longest)
    : m_length(int(text.size())), m_longest(std::max(1, int(std::ceil(longest))))
{
    if (m_length <= m_longest)
        return;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    int previous = 0;
    for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary()) {
        m_breaks.push_back(int(at));
        if (int(at) - previous > m_longest)
            m_hasLongWords = true;
        previous = int(at);
    }
    if (!m_hasLongWords)
        m_breaks.clear();
}

bool LongWordWrap::startsInLongWord(int position) const
{
    if (!m_hasLongWords)
        return false;
    // The search is strict, so a position that is itself a break measures to the following one:
    // with breaks at 4 and 30 and a limit of 10, position 4 gives 26, position 25 only 5.
    const auto next = std::upper_bound(m_breaks.cbegin(), m_breaks.cend(), position);
    const int nextBreak = next == m_breaks.cend() ? m_length : *next;
    return nextBreak - position > m_longest;
}

} // namespace quillo::text
