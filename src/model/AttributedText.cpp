/*
 * Edits a string together with the attribute runs that cover it. The range operations clamp their
 * range first, then rebuild the run list from copied pieces of the old one and swap it in. Because
 * the pieces pass through pushRun, empty runs vanish and equal neighbours merge without a separate
 * pass; only runs supplied from outside need normalize(). Text and run lengths must change
 * together, since length() reads the text alone.
 */
#include "model/AttributedText.h"

#include <algorithm>

namespace quillo::model {

namespace {

// Clamps [start, start + length) to [0, size]; 64-bit so that huge lengths cannot overflow.
std::pair<int, int> clampedRange(int start, int length, int size)
{
    // Start -2 with length 5 in a text of 10 gives [0, 3): the end is computed from the unclamped
    // start. A negative length gives an empty range, as the end is never below `first`.
    const qint64 first = std::clamp<qint64>(start, 0, size);
    const qint64 last = std::clamp<qint64>(qint64(start) + qint64(length), first, size);
    return {int(first), int(last)};
}

// Appends a run, merging it into the last one when the attributes are equal.
void pushRun(std::vector<AttributedText::Run> &runs, int length, const TextAttributes &attributes)
{
    // Callers rely on this to drop parts that turn out empty or negative when a run is split.
    if (length <= 0)
        return;
    if (!runs.empty() && runs.back().attributes == attributes)
        runs.back().length += length;
    else
        runs.push_back({length, attributes});
}

// Appends the parts of `runs` that lie in [first, last).
void pushRange(std::vector<AttributedText::Run> &out, const std::vector<AttributedText::Run> &runs, int first,
               int last)
{
    // Runs store lengths only, so positions are summed up on the way. Runs of 3 and 4 cut to [2,
    // 5) give lengths 1 and 2.
    int runStart = 0;
    for (const AttributedText::Run &run : runs) {
        const int runEnd = runStart + run.length;
        if (runEnd > first && runStart < last)
            pushRun(out, std::min(runEnd, last) - std::max(runStart, first), run.attributes);
        if (runEnd >= last)
            break;
        runStart = runEnd;
    }
}

} // namespace

AttributedText::AttributedText(const QString &text, const TextAttributes &attributes) : m_text(text)
{
    // An empty text has no runs at all, as a run is never empty.
    if (!m_text.isEmpty())
        m_runs.push_back({length(), attributes});
}

TextAttributes AttributedText::attributesAt(int position) const
{
    if (position < 0 || position >= length())
        return {};
    int runStart = 0;
    for (const Run &run : m_runs) {
        runStart += run.length;
        // A position on a border belongs to the later run: with runs of 3 and 4, position 3 lies
        // in the second.
        if (position < runStart)
            return run.attributes;
    }
    return {};
}

void AttributedText::append(const QString &text, const TextAttributes &attributes)
{
    if (text.isEmpty())
        return;
    m_text += text;
    pushRun(m_runs, int(text.size()), attributes);
}

void AttributedText::append(const AttributedText &other)
{
    if (other.isEmpty())
        return;
    m_text += other.m_text;
    m_runs.reserve(m_runs.size() + other.m_runs.size());
    for (const Run &run : other.m_runs)
        pushRun(m_runs, run.length, run.attributes);
}

AttributedText AttributedText::mid(int start, int length) const
{
    const auto [first, last] = clampedRange(start, length, this->length());
    AttributedText result;
    if (first == last)
        return result;
    result.m_text = m_text.mid(first, last - first);
    pushRange(result.m_runs, m_runs, first, last);
    return result;
}

void AttributedText::replace(int start, int length, const AttributedText &replacement)
{
    const auto [first, last] = clampedRange(start, length, this->length());
    std::vector<Run> runs;
    // An insertion inside a run splits it in two, hence the one extra slot.
    runs.reserve(m_runs.size() + replacement.m_runs.size() + 1);
    pushRange(runs, m_runs, 0, first);
    for (const Run &run : replacement.m_runs)
        pushRun(runs, run.length, run.attributes);
    // Must come before the text is changed: length() still has to give the old size that m_runs
    // describes, or the tail would be cut at the wrong place.
    pushRange(runs, m_runs, last, this->length());
    m_text.replace(first, last - first, replacement.m_text);
    m_runs = std::move(runs);
}

void AttributedText::setAttributes(int start, int length, const TextAttributes &attributes)
{
    const auto [first, last] = clampedRange(start, length, this->length());
    if (first == last)
        return;
    std::vector<Run> runs;
    // Setting the middle of one run leaves three, so at most two are added.
    runs.reserve(m_runs.size() + 2);
    pushRange(runs, m_runs, 0, first);
    pushRun(runs, last - first, attributes);
    pushRange(runs, m_runs, last, this->length());
    m_runs = std::move(runs);
}

void AttributedText::modifyAttributes(int start, int length,
                                      const std::function<void(TextAttributes &)> &change)
{
    const auto [first, last] = clampedRange(start, length, this->length());
    if (first == last)
        return;
    std::vector<Run> runs;
    runs.reserve(m_runs.size() + 2);
    int runStart = 0;
    for (const Run &run : m_runs) {
        const int runEnd = runStart + run.length;
        if (runEnd <= first || runStart >= last) {
            pushRun(runs, run.length, run.attributes);
        } else {
            // Split the run into the parts before, inside and after the range.
            pushRun(runs, first - runStart, run.attributes);
            TextAttributes changed = run.attributes;
            // Called once for each run that overlaps the range, on a copy, so the parts outside
            // keep the old attributes. For a run of 10 and the range [4, 6) the pieces are 4, 2
            // and 4.
            change(changed);
            pushRun(runs, std::min(runEnd, last) - std::max(runStart, first), changed);
            pushRun(runs, runEnd - last, run.attributes);
        }
        runStart = runEnd;
    }
    m_runs = std::move(runs);
}

bool AttributedText::fromRuns(const QString &text, std::vector<Run> runs, AttributedText *out)
{
    // Everything is checked before `out` is touched; the 64-bit sum cannot wrap round to a
    // matching size.
    qint64 total = 0;
    for (const Run &run : runs) {
        if (run.length <= 0)
            return false;
        total += run.length;
    }
    if (total != text.size())
        return false;
    if (out) {
        out->m_text = text;
        out->m_runs = std::move(runs);
        out->normalize();
    }
    return true;
}

void AttributedText::normalize()
{
    // Compacts in place: long texts have tens of thousands of runs, so no second vector.
    size_t kept = 0;
    for (size_t i = 0; i < m_runs.size(); ++i) {
        if (m_runs[i].length <= 0)
            continue;
        if (kept > 0 && m_runs[kept - 1].attributes == m_runs[i].attributes) {
            m_runs[kept - 1].length += m_runs[i].length;
        } else {
            // `kept` never passes `i`, so no unread run is overwritten; the test avoids moving a
            // run onto itself.
            if (kept != i)
                m_runs[kept] = std::move(m_runs[i]);
            ++kept;
        }
    }
    m_runs.resize(kept);
}

} // namespace quillo::model
