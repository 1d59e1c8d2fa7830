#include "text/ParagraphRuns.h"

#include "text/LinePlacer.h"
#include "text/RoleColorFormats.h"
#include "text/RunStartRule.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextLayout>

#include <algorithm>
#include <optional>

namespace quillo::text {

namespace {

// Runs of a long paragraph, in parts of the length from which a paragraph is long (4000 by
// default): a fresh layout cuts a run about every half of it (2000), giving it 15 % more
// text to find the line start in; an edit lays out again from the line before it, with 30 %
// (1200) of text after it to meet the old lines in, and takes in a neighbouring part
// shorter than 15 % (600).
struct RunSizes
{
    explicit RunSizes(int longParagraph)
        : chars(std::max(longParagraph / 2, 1)), slack(std::max(longParagraph * 3 / 20, 1)),
          lookahead(std::max(longParagraph * 3 / 10, 1)), minimum(longParagraph * 3 / 20)
    {
    }
    int chars;
    int slack;
    int lookahead;
    int minimum;
};

} // namespace

int ParagraphRuns::Run::start() const
{
    return offset + layout->lineAt(firstLine).textStart();
}

int ParagraphRuns::Run::end() const
{
    const QTextLine last = layout->lineAt(firstLine + lineCount - 1);
    return offset + last.textStart() + last.textLength();
}

ParagraphRuns::ParagraphRuns(const QTextBlock &block)
    : m_length(block.length() - 1), m_format(block.blockFormat()), m_direction(block.textDirection())
{
}

qreal ParagraphRuns::height(qreal estimate) const
{
    qreal height = m_height + LinePlacer::paragraphSpacing(m_format);
    if (!m_complete) {
        // The rest at the height per character of what is laid out.
        const int covered = coveredTo();
        height += covered > 0 ? m_height * (m_length - covered) / covered : estimate;
    }
    return height;
}

std::shared_ptr<QTextLayout> ParagraphRuns::makeLayout(const QTextBlock &block, const Context &context,
                                                       int start, int end) const
{
    const QString text = block.text().mid(start, end - start);
    auto layout = std::make_shared<QTextLayout>(text, context.font, context.device);
    layout->setTextOption(context.option);
    // The paragraph's formats over this part, role colors with the appearance's value.
    QList<QTextLayout::FormatRange> formats;
    const int blockStart = block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int from = std::max(fragment.position() - blockStart, start);
        const int to = std::min(fragment.position() - blockStart + fragment.length(), end);
        if (to <= from)
            continue;
        formats.append(
            {from - start, to - from, RoleColorFormats::resolved(fragment.charFormat(), context.dark)});
    }
    layout->setFormats(formats);
    return layout;
}

int ParagraphRuns::layOutLines(QTextLayout &layout, int start, const Context &context,
                               const std::function<bool(int, int)> &stop) const
{
    const QString text = layout.text();
    int kept = 0;
    qreal y = 0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // Placed even when it ends the run: a line left without a width would be laid out
        // to the end of the text by endLayout.
        const qreal height = context.placer.place(line, text, m_format, y);
        const int lineStart = start + line.textStart();
        if (kept > 0 && stop(lineStart, lineStart + line.textLength()))
            break;
        if (kept == 0 && stop(-1, lineStart + line.textLength()))
            break;
        y += height;
        ++kept;
    }
    layout.endLayout();
    return kept;
}

void ParagraphRuns::extend(const QTextBlock &block, const Context &context, qreal untilY, int untilOffset,
                           int untilLine, const QElapsedTimer *clock, qint64 budgetNs)
{
    const int length = m_length;
    const RunSizes sizes(context.longParagraphLength);
    // The text and the rule are made only when a run is to be added: drawing and the caret
    // ask this far more often than they need more lines.
    QString text;
    std::optional<RunStartRule> startRule;
    while (!m_complete) {
        const bool farEnough =
            !m_runs.empty() && m_height > untilY && coveredTo() > untilOffset && lineCount() > untilLine;
        if (farEnough || (clock && budgetNs >= 0 && !m_runs.empty() && clock->nsecsElapsed() > budgetNs))
            return;
        if (!startRule) {
            text = block.text();
            startRule.emplace(text, m_direction);
            m_neutralPrefix = startRule->neutralPrefix();
            m_leadingScript = startRule->leadingScript();
        }
        const RunStartRule &rule = *startRule;
        const int at = coveredTo();
        int end = std::min(length, at + sizes.chars + sizes.slack);
        for (;;) {
            auto layout = makeLayout(block, context, at, end);
            // A run ends at the first line start past its share of characters where a run may
            // start. A line that reaches the end of the part of the text given is left to the
            // next run, as more text could change it, if a run may start there; otherwise the
            // run is laid out again over more text.
            bool truncated = false;
            const int count = layOutLines(*layout, at, context, [&](int lineStart, int lineEnd) {
                if (lineStart >= at + sizes.chars && rule.allows(lineStart))
                    return true;
                if (end < length && lineEnd >= end) {
                    truncated = lineStart < 0 || !rule.allows(lineStart);
                    return true;
                }
                return false;
            });
            if (count > 0 && !truncated) {
                Run run;
                run.layout = std::move(layout);
                run.lineCount = count;
                run.offset = at;
                m_runs.push_back(std::move(run));
                place(context.placer);
                m_complete = coveredTo() >= length;
                break;
            }
            end = std::min(length, at + 2 * (end - at)); // one line longer than the text given
        }
    }
}

std::shared_ptr<ParagraphRuns> ParagraphRuns::update(const QTextBlock &block, const Context &context,
                                                     const ParagraphRuns &old, int at, int removed, int added)
{
    const int length = block.length() - 1;
    if (old.m_runs.empty() || old.m_format != block.blockFormat() ||
        old.m_direction != block.textDirection() || at < 0 || removed < 0 || added < 0 ||
        at + removed > old.m_length || length != old.m_length + added - removed)
        return nullptr;
    const int delta = added - removed;
    const QString text = block.text();
    const RunStartRule rule(text, old.m_direction);
    // The neutral characters at the paragraph's start take the script of its first letter:
    // an edit that changes which letter that is changes how the lines before the edit
    // measure. A letter typed into a paragraph of digits, symbols or emoji only also leaves
    // runs starting where they no longer may.
    if (at <= old.m_neutralPrefix &&
        (old.m_leadingScript != rule.leadingScript() ||
         (old.m_neutralPrefix >= old.m_length) != (rule.neutralPrefix() >= length)))
        return nullptr;
    const auto &runs = old.m_runs;
    const RunSizes sizes(context.longParagraphLength);
    // An edit well past the lines laid out so far (beyond the line after them) changes none.
    if (!old.m_complete && at > old.coveredTo() + std::max(sizes.lookahead, 2000)) {
        auto result = std::make_shared<ParagraphRuns>(old);
        result->m_length = length;
        result->m_neutralPrefix = rule.neutralPrefix();
        result->m_leadingScript = rule.leadingScript();
        return result;
    }

    // The old line holding `at`, and the one before it, where laying out starts again: an
    // edit can let the start of its line move up onto the line before.
    auto runHolding = [&](int offset) {
        const auto after = std::upper_bound(runs.begin(), runs.end(), offset,
                                            [](int value, const Run &run) { return value < run.start(); });
        return int(std::max<std::ptrdiff_t>(after - runs.begin() - 1, 0));
    };
    auto lineHolding = [&](const Run &run, int offset) {
        int line = run.firstLine;
        while (line + 1 < run.firstLine + run.lineCount &&
               run.offset + run.layout->lineAt(line + 1).textStart() <= offset)
            ++line;
        return line;
    };
    int startRun = runHolding(at);
    int startLine = lineHolding(runs[std::size_t(startRun)], at);
    auto lineBefore = [&] {
        if (startLine > runs[std::size_t(startRun)].firstLine) {
            --startLine;
        } else if (startRun > 0) {
            --startRun;
            startLine = runs[std::size_t(startRun)].firstLine + runs[std::size_t(startRun)].lineCount - 1;
        } else {
            return false;
        }
        return true;
    };
    lineBefore();
    // The new run starts where a run may start (the old text before `at` is the new one's).
    while (!rule.allows(runs[std::size_t(startRun)].offset +
                        runs[std::size_t(startRun)].layout->lineAt(startLine).textStart()) &&
           lineBefore()) {
    }
    const Run &first = runs[std::size_t(startRun)];
    int from = first.offset + first.layout->lineAt(startLine).textStart();
    // What stays of that run before the new lines; a short rest is laid out again with them.
    int keptLines = startLine - first.firstLine;
    if (keptLines > 0 && from - first.start() < sizes.minimum) {
        keptLines = 0;
        from = first.start();
    }

    auto result = std::make_shared<ParagraphRuns>(old);
    result->m_length = length;
    result->m_neutralPrefix = rule.neutralPrefix();
    result->m_leadingScript = rule.leadingScript();
    int end = std::min(length, at + added + sizes.lookahead);
    for (;;) {
        // The old lines from the edit on, walked in step with the new ones.
        int oldRun = runHolding(at);
        int oldLine = lineHolding(runs[std::size_t(oldRun)], at);
        int foldTo = -1;
        int syncRun = -1;
        int syncLine = -1;
        bool truncated = false;
        bool uncovered = false; // reached the part of a paragraph not laid out yet
        auto stop = [&](int lineStart, int lineEnd) {
            if (lineStart >= at + added && lineStart > from && rule.allows(lineStart)) {
                const int oldStart = lineStart - delta;
                while (oldRun < int(runs.size())) {
                    const Run &run = runs[std::size_t(oldRun)];
                    if (oldLine >= run.firstLine + run.lineCount) {
                        ++oldRun;
                        if (oldRun < int(runs.size()))
                            oldLine = runs[std::size_t(oldRun)].firstLine;
                        continue;
                    }
                    if (run.offset + run.layout->lineAt(oldLine).textStart() >= oldStart)
                        break;
                    ++oldLine;
                }
                if (oldRun < int(runs.size()) && oldStart >= at + removed) {
                    const Run &run = runs[std::size_t(oldRun)];
                    if (run.offset + run.layout->lineAt(oldLine).textStart() == oldStart &&
                        (foldTo < 0 || oldStart == foldTo)) {
                        // The new lines meet the old ones here. A short rest of this old run is
                        // taken into the new one, up to the next run.
                        if (foldTo < 0 && oldLine > run.firstLine && run.end() - oldStart < sizes.minimum) {
                            foldTo = run.end();
                        } else {
                            syncRun = oldRun;
                            syncLine = oldLine;
                            return true;
                        }
                    }
                }
                if (!old.m_complete && oldStart >= old.coveredTo()) {
                    uncovered = true;
                    return true;
                }
            }
            if (end < length && lineEnd >= end) {
                truncated = true;
                return true;
            }
            return false;
        };
        auto layout = result->makeLayout(block, context, from, end);
        const int count = result->layOutLines(*layout, from, context, stop);
        if (truncated || count == 0) {
            if (end >= length)
                return nullptr;
            end = std::min(length, from + 2 * (end - from));
            continue;
        }

        result->m_complete = uncovered ? false : syncRun >= 0 ? old.m_complete : true;
        result->m_runs.assign(runs.begin(), runs.begin() + startRun);
        if (keptLines > 0) {
            Run kept = first;
            kept.lineCount = keptLines;
            result->m_runs.push_back(std::move(kept));
        }
        Run fresh;
        fresh.layout = std::move(layout);
        fresh.lineCount = count;
        fresh.offset = from;
        result->m_runs.push_back(std::move(fresh));
        if (syncRun >= 0) {
            Run rest = runs[std::size_t(syncRun)];
            rest.lineCount -= syncLine - rest.firstLine;
            rest.firstLine = syncLine;
            rest.offset += delta;
            result->m_runs.push_back(std::move(rest));
            for (std::size_t i = std::size_t(syncRun) + 1; i < runs.size(); ++i) {
                result->m_runs.push_back(runs[i]);
                result->m_runs.back().offset += delta;
            }
        }
        result->place(context.placer);
        return result;
    }
}

void ParagraphRuns::place(const LinePlacer &placer)
{
    // Each run's first fragment follows the last fragment of the run before.
    qreal top = 0;
    int number = 0;
    for (Run &run : m_runs) {
        const qreal firstTop = placer.fragment(m_format, run.layout->lineAt(run.firstLine)).top();
        const qreal lastBottom =
            placer.fragment(m_format, run.layout->lineAt(run.firstLine + run.lineCount - 1)).bottom();
        run.top = top;
        run.shiftY = top - firstTop;
        run.firstNumber = number;
        top += lastBottom - firstTop;
        number += run.lineCount;
    }
    m_height = top;
}

PlacedLine ParagraphRuns::line(int number) const
{
    PlacedLine placed;
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), number,
                                        [](int value, const Run &run) { return value < run.firstNumber; });
    if (after == m_runs.begin() || number < 0)
        return placed;
    const Run &run = *(after - 1);
    if (number >= run.firstNumber + run.lineCount)
        return placed;
    placed.layout = run.layout.get();
    placed.line = run.layout->lineAt(run.firstLine + number - run.firstNumber);
    placed.offset = run.offset;
    placed.shiftY = run.shiftY;
    placed.number = number;
    return placed;
}

int ParagraphRuns::lineNumberAt(int offset) const
{
    if (m_runs.empty())
        return -1;
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), offset,
                                        [](int value, const Run &run) { return value < run.start(); });
    const Run &run = after == m_runs.begin() ? m_runs.front() : *(after - 1);
    // The last line whose start is at or before the offset.
    int low = run.firstLine;
    int high = run.firstLine + run.lineCount - 1;
    while (low < high) {
        const int middle = (low + high + 1) / 2;
        if (run.offset + run.layout->lineAt(middle).textStart() <= offset)
            low = middle;
        else
            high = middle - 1;
    }
    return run.firstNumber + low - run.firstLine;
}

int ParagraphRuns::firstLineOfRunAtY(qreal y) const
{
    const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), y,
                                        [](qreal value, const Run &run) { return value < run.top; });
    return after == m_runs.begin() ? 0 : (after - 1)->firstNumber;
}

} // namespace quillo::text
