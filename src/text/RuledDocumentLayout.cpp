#include "text/RuledDocumentLayout.h"

#include "text/MyanmarLineBreaks.h"
#include "text/RuledLineLayout.h"
#include "text/RunStartRule.h"
#include "text/TextFormatProperties.h"
#include "model/TextAttributes.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quillo::text {

namespace {

constexpr qint64 kIdleChunkNs = 4'000'000; // one idle step; keeps typing responsive
constexpr int kSynchronousBlockLimit = 64; // larger changes are laid out lazily
constexpr qreal kHugeExtent = 1e9;
constexpr int kGlyphMargin = 40; // blocks above and below the painted ones that keep glyphs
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

// The height of one line fragment: the paragraph's line height when it has one
// (minimum = maximum for text the application writes), the natural height otherwise.
qreal fragmentHeight(const QTextBlockFormat &format, qreal natural)
{
    qreal height = natural;
    const qreal multiple = format.doubleProperty(TextProperty::LineHeightMultiple);
    if (multiple > 0)
        height *= multiple;
    const qreal minimum = format.doubleProperty(TextProperty::MinimumLineHeight);
    const qreal maximum = format.doubleProperty(TextProperty::MaximumLineHeight);
    if (minimum > 0 || maximum > 0) {
        if (minimum > 0)
            height = std::max(height, minimum);
        if (maximum > 0)
            height = std::min(height, maximum);
    } else if (format.lineHeightType() == QTextBlockFormat::FixedHeight) {
        // Paragraphs that only carry Qt's own fixed line height.
        height = format.lineHeight();
    }
    return height;
}

// Whether every line of the paragraph is as tall as its format says, whatever its text.
bool hasFixedLineHeight(const QTextBlockFormat &format)
{
    const qreal minimum = format.doubleProperty(TextProperty::MinimumLineHeight);
    const qreal maximum = format.doubleProperty(TextProperty::MaximumLineHeight);
    if (minimum > 0 || maximum > 0)
        return minimum > 0 && minimum == maximum;
    return format.lineHeightType() == QTextBlockFormat::FixedHeight;
}

qreal paragraphSpacing(const QTextBlockFormat &format)
{
    return std::max<qreal>(0, format.doubleProperty(TextProperty::ParagraphSpacing));
}

// A 72-dpi device: a 17-point font is 17 units tall, whatever the screen's dpi.
QImage makeLayoutDevice()
{
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = qRound(72 / 0.0254);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    return device;
}

} // namespace

RuledDocumentLayout::RuledDocumentLayout(QTextDocument *document)
    : QAbstractTextDocumentLayout(document), m_device(makeLayoutDevice())
{
    setPaintDevice(&m_device);
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(0);
    connect(&m_idleTimer, &QTimer::timeout, this, &RuledDocumentLayout::continueIdleLayout);
    updateColumn();
}

RuledDocumentLayout::~RuledDocumentLayout() = default;

qreal RuledDocumentLayout::horizontalInsetForWidth(qreal pageWidth)
{
    return std::max((pageWidth - maximumColumnWidth) * 0.5, minimumSideMargin);
}

void RuledDocumentLayout::setTopInset(qreal inset)
{
    if (inset == m_topInset)
        return;
    m_topInset = inset;
    announceSizeChange();
    Q_EMIT update();
}

void RuledDocumentLayout::setBottomInset(qreal inset)
{
    if (inset == m_bottomInset)
        return;
    m_bottomInset = inset;
    announceSizeChange();
}

void RuledDocumentLayout::setDarkAppearance(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    // Paragraphs laid out in runs carry their role colours in their formats: they are laid
    // out again (their heights stay), the rest only drawn again.
    for (int index = blockCount() - 1; index >= 0; --index) {
        BlockGeometry &geometry = m_blocks[std::size_t(index)];
        if (geometry.runs) {
            geometry.runs.reset();
            geometry.laidOut = false;
            m_firstDirty = std::min(m_firstDirty, index);
        }
    }
    scheduleIdleLayout();
    Q_EMIT update();
}

void RuledDocumentLayout::setPageHeight(qreal height)
{
    height = std::max<qreal>(0, height);
    if (height == m_pageHeight)
        return;
    m_pageHeight = height;
    resetAll(true);
}

bool RuledDocumentLayout::updateColumn()
{
    qreal pageWidth = document()->pageSize().width();
    if (pageWidth <= 0)
        pageWidth = maximumColumnWidth + 2 * minimumSideMargin;
    m_columnLeft = horizontalInsetForWidth(pageWidth);
    const qreal width = std::max<qreal>(pageWidth - 2 * m_columnLeft, 1);
    if (std::abs(width - m_columnWidth) < 0.01)
        return false;
    m_columnWidth = width;
    return true;
}

qreal RuledDocumentLayout::estimatedHeight(const QTextBlock &block) const
{
    const QTextBlockFormat format = block.blockFormat();
    const qreal lineHeight = fragmentHeight(format, 22);
    // About half an em per character for 17-point text.
    const qreal lines = std::max<qreal>(1, std::ceil(block.length() * 8.5 / m_columnWidth));
    return lines * lineHeight + paragraphSpacing(format);
}

void RuledDocumentLayout::resetAll(bool keepHeightsAsEstimates)
{
    QTextDocument *doc = document();
    const int count = doc->blockCount();
    if (!keepHeightsAsEstimates || count != blockCount()) {
        m_blocks.assign(std::size_t(count), BlockGeometry{});
        int i = 0;
        for (QTextBlock block = doc->begin(); block.isValid() && i < count; block = block.next(), ++i)
            m_blocks[std::size_t(i)].height = estimatedHeight(block);
    } else {
        for (BlockGeometry &geometry : m_blocks) {
            geometry.laidOut = false;
            geometry.runs.reset();
        }
    }
    m_laidOutFont = doc->defaultFont();
    m_firstDirty = 0;
    m_topsValid = 0;
    scheduleIdleLayout();
    announceSizeChange();
    Q_EMIT update();
}

QRectF RuledDocumentLayout::lineFragment(const QTextBlockFormat &format, const QTextLine &line) const
{
    const qreal height = fragmentHeight(format, line.height());
    const qreal baseline = RuledLineLayout::baselineOffset(height).value_or(line.ascent());
    return QRectF(0, line.y() + line.ascent() - baseline, m_columnWidth, height);
}

namespace {

// The last place before `end` (and after `start`) where a line may break inside or at the
// start of a Myanmar run; -1 when there is none.
int previousSyllableBreak(const QString &text, int start, int end)
{
    for (int position = end - 1; position > start; --position) {
        if (!isInsideMyanmarRun(text, position))
            return text[position - 1].isSpace() ? position : -1; // after a space before the run
        if (isMyanmarSyllableBreak(text, position))
            return position;
    }
    return -1;
}

} // namespace

void RuledDocumentLayout::keepMyanmarSyllablesWhole(QTextLine &line, const QString &text)
{
    // Qt breaks Myanmar-script text at any grapheme; move a break that splits a syllable
    // back to the last syllable boundary on the line. QTextLine can only end a line after a
    // number of glyphs, so the glyph count that ends the line there is found by bisection
    // (shaping may reorder and combine, so glyphs and characters differ). A syllable wider
    // than the whole line keeps Qt's break.
    const int start = line.textStart();
    const int end = start + line.textLength();
    if (!isInsideMyanmarRun(text, end) || isMyanmarSyllableBreak(text, end))
        return;
    const qreal width = line.width();
    for (int target = previousSyllableBreak(text, start, end); target > start;) {
        int low = 0;
        int high = 4 * (end - start) + 8;
        while (low < high) {
            const int middle = (low + high + 1) / 2;
            line.setNumColumns(middle, width);
            if (start + line.textLength() <= target)
                low = middle;
            else
                high = middle - 1;
        }
        if (low == 0)
            break;
        line.setNumColumns(low, width);
        const int reached = start + line.textLength();
        if (!isInsideMyanmarRun(text, reached) || isMyanmarSyllableBreak(text, reached))
            return;
        target = previousSyllableBreak(text, start, reached);
    }
    line.setLineWidth(width);
}

QTextOption RuledDocumentLayout::blockOption(const QTextBlock &block) const
{
    QTextOption option = document()->defaultTextOption();
    // Long words, and Myanmar text that has no spaces, still wrap inside the column.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(block.textDirection());
    option.setAlignment(block.blockFormat().alignment());
    return option;
}

qreal RuledDocumentLayout::placeLine(QTextLine &line, const QString &text, const QTextBlockFormat &format,
                                     qreal y) const
{
    line.setLineWidth(m_columnWidth);
    keepMyanmarSyllablesWhole(line, text);
    const qreal height = fragmentHeight(format, line.height());
    const qreal baseline = RuledLineLayout::baselineOffset(height).value_or(line.ascent());
    line.setPosition(QPointF(0, y + baseline - line.ascent()));
    return height;
}

qreal RuledDocumentLayout::layoutBlock(const QTextBlock &block, qreal top, BlockGeometry &geometry, qreal untilY,
                                       const QElapsedTimer *clock, qint64 budgetNs) const
{
    QTextLayout *layout = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    if (wantsRuns(block)) {
        if (!geometry.runs) {
            // The paragraph's own layout keeps no lines, so nothing reads stale ones.
            layout->clearLayout();
            geometry.runs = std::make_shared<LineRuns>();
            geometry.runs->length = block.length() - 1;
            geometry.runs->format = format;
            geometry.runs->direction = block.textDirection();
        }
        extendRuns(block, *geometry.runs, untilY, -1, -1, clock, budgetNs);
        geometry.laidOut = geometry.runs->complete;
        return heightWithRuns(block, *geometry.runs);
    }
    geometry.runs.reset();
    geometry.laidOut = true;
    layout->setTextOption(blockOption(block));

    const QString text = block.text();
    qreal y = 0;
    layout->beginLayout();
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        qreal height = placeLine(line, text, format, y);
        if (m_pageHeight > 0) {
            // A line never crosses the end of a page: it moves to the next one.
            const qreal at = top + y;
            const qreal pageEnd = (std::floor(at / m_pageHeight + 1e-9) + 1) * m_pageHeight;
            if (at + height > pageEnd + 1e-6 && height <= m_pageHeight) {
                y += pageEnd - at;
                height = placeLine(line, text, format, y);
            }
        }
        y += height;
    }
    layout->endLayout();
    return y + paragraphSpacing(format);
}

bool RuledDocumentLayout::wantsRuns(const QTextBlock &block) const
{
    // Paged layouts (export) place every line on its page; objects need the block's layout.
    // A line's natural height depends on the fonts Qt picks for its neutral characters,
    // which depends on the text before the line: only lines of a fixed height measure the
    // same in a run as in the whole paragraph, whatever the fonts. Text the application
    // writes always has a fixed line height.
    if (m_pageHeight > 0 || block.length() - 1 <= m_longParagraphLength ||
        !hasFixedLineHeight(block.blockFormat()))
        return false;
    const QString text = block.text();
    return !text.contains(QChar::ObjectReplacementCharacter) && RunStartRule::suitsRuns(text);
}

void RuledDocumentLayout::setLongParagraphLength(int length)
{
    length = std::max(length, 1);
    if (length == m_longParagraphLength)
        return;
    m_longParagraphLength = length;
    resetAll(true);
}

bool RuledDocumentLayout::isLaidOutInRuns(const QTextBlock &block) const
{
    if (!block.isValid() || block.document() != document())
        return false;
    const int index = block.blockNumber();
    if (index < 0 || index >= blockCount())
        return false;
    return m_blocks[std::size_t(index)].runs != nullptr;
}

bool RuledDocumentLayout::hasParagraphsInRuns() const
{
    return std::any_of(m_blocks.begin(), m_blocks.end(),
                       [](const BlockGeometry &geometry) { return geometry.runs != nullptr; });
}

int RuledDocumentLayout::LineRun::start() const
{
    return offset + layout->lineAt(firstLine).textStart();
}

int RuledDocumentLayout::LineRun::end() const
{
    const QTextLine last = layout->lineAt(firstLine + lineCount - 1);
    return offset + last.textStart() + last.textLength();
}

std::shared_ptr<QTextLayout> RuledDocumentLayout::makeRunLayout(const QTextBlock &block, int start,
                                                                int end) const
{
    const QString text = block.text().mid(start, end - start);
    auto layout = std::make_shared<QTextLayout>(text, document()->defaultFont(), &m_device);
    layout->setTextOption(blockOption(block));
    // The paragraph's formats over this part; role colours get the appearance's value here,
    // as the run's lines are drawn on their own.
    QList<QTextLayout::FormatRange> formats;
    const int blockStart = block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int from = std::max(fragment.position() - blockStart, start);
        const int to = std::min(fragment.position() - blockStart + fragment.length(), end);
        if (to <= from)
            continue;
        QTextCharFormat format = fragment.charFormat();
        if (m_dark && format.hasProperty(TextProperty::ColorRole)) {
            const int role = format.intProperty(TextProperty::ColorRole) - 1;
            if (role > int(model::ColorRole::label) && role <= int(model::ColorRole::purple))
                format.setForeground(model::colorForRole(model::ColorRole(role), true));
        }
        formats.append({from - start, to - from, format});
    }
    layout->setFormats(formats);
    return layout;
}

int RuledDocumentLayout::layOutRunLines(QTextLayout &layout, int start, const QTextBlockFormat &format,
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
        const qreal height = placeLine(line, text, format, y);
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

void RuledDocumentLayout::extendRuns(const QTextBlock &block, LineRuns &lineRuns, qreal untilY, int untilOffset,
                                     int untilLine, const QElapsedTimer *clock, qint64 budgetNs) const
{
    const int length = lineRuns.length;
    const RunSizes sizes(m_longParagraphLength);
    const QString text = block.text();
    const RunStartRule rule(text, lineRuns.direction);
    lineRuns.neutralPrefix = rule.neutralPrefix();
    lineRuns.leadingScript = rule.leadingScript();
    while (!lineRuns.complete) {
        const bool farEnough = !lineRuns.runs.empty() && lineRuns.height > untilY &&
                               lineRuns.coveredTo() > untilOffset && lineRuns.lineCount() > untilLine;
        if (farEnough || (clock && budgetNs >= 0 && !lineRuns.runs.empty() && clock->nsecsElapsed() > budgetNs))
            return;
        const int at = lineRuns.coveredTo();
        int end = std::min(length, at + sizes.chars + sizes.slack);
        for (;;) {
            auto layout = makeRunLayout(block, at, end);
            // A run ends at the first line start past its share of characters where a run may
            // start. A line that reaches the end of the part of the text given is left to the
            // next run, as more text could change it, if a run may start there; otherwise the
            // run is laid out again over more text.
            bool truncated = false;
            const int count = layOutRunLines(*layout, at, lineRuns.format, [&](int lineStart, int lineEnd) {
                if (lineStart >= at + sizes.chars && rule.allows(lineStart))
                    return true;
                if (end < length && lineEnd >= end) {
                    truncated = lineStart < 0 || !rule.allows(lineStart);
                    return true;
                }
                return false;
            });
            if (count > 0 && !truncated) {
                LineRun run;
                run.layout = std::move(layout);
                run.lineCount = count;
                run.offset = at;
                lineRuns.runs.push_back(std::move(run));
                placeRuns(lineRuns);
                lineRuns.complete = lineRuns.coveredTo() >= length;
                break;
            }
            end = std::min(length, at + 2 * (end - at)); // one line longer than the text given
        }
    }
}

void RuledDocumentLayout::growBlock(int index, const QTextBlock &block, qreal untilY, int untilOffset,
                                    int untilLine) const
{
    BlockGeometry &geometry = m_blocks[std::size_t(index)];
    if (!geometry.runs || geometry.runs->complete)
        return;
    extendRuns(block, *geometry.runs, untilY, untilOffset, untilLine);
    const qreal height = heightWithRuns(block, *geometry.runs);
    if (height != geometry.height) {
        geometry.height = height;
        m_topsValid = std::min(m_topsValid, index + 1);
    }
    geometry.laidOut = geometry.runs->complete;
}

qreal RuledDocumentLayout::heightWithRuns(const QTextBlock &block, const LineRuns &lineRuns) const
{
    qreal height = lineRuns.height + paragraphSpacing(lineRuns.format);
    if (!lineRuns.complete) {
        // The rest at the height per character of what is laid out.
        const int covered = lineRuns.coveredTo();
        height += covered > 0 ? lineRuns.height * (lineRuns.length - covered) / covered : estimatedHeight(block);
    }
    return height;
}

std::shared_ptr<RuledDocumentLayout::LineRuns> RuledDocumentLayout::updateRuns(const QTextBlock &block,
                                                                               const LineRuns &old, int at,
                                                                               int removed, int added) const
{
    const int length = block.length() - 1;
    if (old.runs.empty() || old.format != block.blockFormat() || old.direction != block.textDirection() ||
        at < 0 || removed < 0 || added < 0 || at + removed > old.length || length != old.length + added - removed)
        return nullptr;
    const int delta = added - removed;
    const QString text = block.text();
    const RunStartRule rule(text, old.direction);
    // The neutral characters at the paragraph's start take the script of its first letter:
    // an edit that changes which letter that is changes how the lines before the edit
    // measure. A letter typed into a paragraph of digits, symbols or emoji only also leaves
    // runs starting where they no longer may.
    if (at <= old.neutralPrefix && (old.leadingScript != rule.leadingScript() ||
                                    (old.neutralPrefix >= old.length) != (rule.neutralPrefix() >= length)))
        return nullptr;
    const auto &runs = old.runs;
    const RunSizes sizes(m_longParagraphLength);
    // An edit well past the lines laid out so far (beyond the line after them) changes none.
    if (!old.complete && at > old.coveredTo() + std::max(sizes.lookahead, 2000)) {
        auto result = std::make_shared<LineRuns>(old);
        result->length = length;
        result->neutralPrefix = rule.neutralPrefix();
        result->leadingScript = rule.leadingScript();
        return result;
    }

    // The old line holding `at`, and the one before it, where laying out starts again: an
    // edit can let the start of its line move up onto the line before.
    auto runHolding = [&](int offset) {
        const auto after =
            std::upper_bound(runs.begin(), runs.end(), offset,
                             [](int value, const LineRun &run) { return value < run.start(); });
        return int(std::max<std::ptrdiff_t>(after - runs.begin() - 1, 0));
    };
    auto lineHolding = [&](const LineRun &run, int offset) {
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
    const LineRun &first = runs[std::size_t(startRun)];
    int from = first.offset + first.layout->lineAt(startLine).textStart();
    // What stays of that run before the new lines; a short rest is laid out again with them.
    int keptLines = startLine - first.firstLine;
    if (keptLines > 0 && from - first.start() < sizes.minimum) {
        keptLines = 0;
        from = first.start();
    }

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
                    const LineRun &run = runs[std::size_t(oldRun)];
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
                    const LineRun &run = runs[std::size_t(oldRun)];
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
                if (!old.complete && oldStart >= old.coveredTo()) {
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
        auto layout = makeRunLayout(block, from, end);
        const int count = layOutRunLines(*layout, from, old.format, stop);
        if (truncated || count == 0) {
            if (end >= length)
                return nullptr;
            end = std::min(length, from + 2 * (end - from));
            continue;
        }

        auto result = std::make_shared<LineRuns>();
        result->length = length;
        result->format = old.format;
        result->direction = old.direction;
        result->neutralPrefix = rule.neutralPrefix();
        result->leadingScript = rule.leadingScript();
        result->complete = uncovered ? false : syncRun >= 0 ? old.complete : true;
        result->runs.assign(runs.begin(), runs.begin() + startRun);
        if (keptLines > 0) {
            LineRun kept = first;
            kept.lineCount = keptLines;
            result->runs.push_back(std::move(kept));
        }
        LineRun fresh;
        fresh.layout = std::move(layout);
        fresh.lineCount = count;
        fresh.offset = from;
        result->runs.push_back(std::move(fresh));
        if (syncRun >= 0) {
            LineRun rest = runs[std::size_t(syncRun)];
            rest.lineCount -= syncLine - rest.firstLine;
            rest.firstLine = syncLine;
            rest.offset += delta;
            result->runs.push_back(std::move(rest));
            for (std::size_t i = std::size_t(syncRun) + 1; i < runs.size(); ++i) {
                result->runs.push_back(runs[i]);
                result->runs.back().offset += delta;
            }
        }
        placeRuns(*result);
        return result;
    }
}

void RuledDocumentLayout::placeRuns(LineRuns &lineRuns) const
{
    qreal top = 0;
    int number = 0;
    for (LineRun &run : lineRuns.runs) {
        const QRectF first = lineFragment(lineRuns.format, run.layout->lineAt(run.firstLine));
        const QRectF last =
            lineFragment(lineRuns.format, run.layout->lineAt(run.firstLine + run.lineCount - 1));
        run.top = top;
        run.shiftY = top - first.top();
        run.firstNumber = number;
        top += last.bottom() - first.top();
        number += run.lineCount;
    }
    lineRuns.height = top;
}

int RuledDocumentLayout::placedLineCount(const QTextBlock &block, int index) const
{
    growBlock(index, block, noLimitY, -1, -1);
    const BlockGeometry &geometry = m_blocks[std::size_t(index)];
    return geometry.runs ? geometry.runs->lineCount() : block.layout()->lineCount();
}

RuledDocumentLayout::PlacedLine RuledDocumentLayout::placedLine(const QTextBlock &block, int index,
                                                                int number) const
{
    PlacedLine placed;
    const BlockGeometry &geometry = m_blocks[std::size_t(index)];
    if (!geometry.runs) {
        placed.layout = block.layout();
        placed.line = placed.layout->lineAt(number);
        placed.number = placed.line.isValid() ? number : -1;
        return placed;
    }
    growBlock(index, block, -1, -1, number);
    const auto &runs = geometry.runs->runs;
    const auto after = std::upper_bound(runs.begin(), runs.end(), number, [](int value, const LineRun &run) {
        return value < run.firstNumber;
    });
    if (after == runs.begin() || number < 0)
        return placed;
    const LineRun &run = *(after - 1);
    if (number >= run.firstNumber + run.lineCount)
        return placed;
    placed.layout = run.layout.get();
    placed.line = run.layout->lineAt(run.firstLine + number - run.firstNumber);
    placed.offset = run.offset;
    placed.shiftY = run.shiftY;
    placed.number = number;
    return placed;
}

RuledDocumentLayout::PlacedLine RuledDocumentLayout::placedLineAt(const QTextBlock &block, int index,
                                                                  int offset) const
{
    const BlockGeometry &geometry = m_blocks[std::size_t(index)];
    if (!geometry.runs) {
        PlacedLine placed;
        placed.layout = block.layout();
        placed.line = placed.layout->lineForTextPosition(offset);
        placed.number = placed.line.isValid() ? placed.line.lineNumber() : -1;
        return placed;
    }
    growBlock(index, block, -1, offset, -1);
    const auto &runs = geometry.runs->runs;
    const auto after = std::upper_bound(runs.begin(), runs.end(), offset,
                                        [](int value, const LineRun &run) { return value < run.start(); });
    const LineRun &run = after == runs.begin() ? runs.front() : *(after - 1);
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
    return placedLine(block, index, run.firstNumber + low - run.firstLine);
}

QRectF RuledDocumentLayout::placedFragment(const QTextBlockFormat &format, const PlacedLine &line) const
{
    return lineFragment(format, line.line).translated(0, line.shiftY);
}

void RuledDocumentLayout::layoutDirtyBlocks(int lastIndex, qreal bottomY, qint64 budgetNs) const
{
    const int count = blockCount();
    if (m_firstDirty >= count)
        return;
    QElapsedTimer clock;
    if (budgetNs >= 0)
        clock.start();
    QTextBlock block = document()->findBlockByNumber(m_firstDirty);
    qreal top = blockTop(m_firstDirty);
    while (m_firstDirty < count && block.isValid()) {
        if (lastIndex >= 0 && m_firstDirty > lastIndex)
            break;
        if (bottomY >= 0 && top > bottomY)
            break;
        BlockGeometry &geometry = m_blocks[std::size_t(m_firstDirty)];
        if (!geometry.laidOut) {
            // A long paragraph is laid out as far as asked: down to `bottomY`, or its start
            // when it is the block asked for; the blocks before one asked for, wholly.
            qreal untilY = noLimitY;
            if (m_firstDirty == lastIndex)
                untilY = 0;
            if (bottomY >= 0)
                untilY = std::min(untilY, bottomY - top);
            const qreal height =
                layoutBlock(block, top, geometry, untilY, budgetNs >= 0 ? &clock : nullptr, budgetNs);
            if (height != geometry.height) {
                geometry.height = height;
                m_topsValid = std::min(m_topsValid, m_firstDirty + 1);
            }
            if (!geometry.laidOut)
                break; // a paragraph laid out in part: the rest waits
            if (budgetNs >= 0 && clock.nsecsElapsed() > budgetNs) {
                ++m_firstDirty;
                break;
            }
        }
        top += geometry.height;
        ++m_firstDirty;
        block = block.next();
    }
}

void RuledDocumentLayout::finishLayout() const
{
    layoutDirtyBlocks(-1, -1);
    announceSizeChange();
}

qreal RuledDocumentLayout::blockTop(int index) const
{
    const int count = blockCount();
    index = std::clamp(index, 0, count);
    if (int(m_tops.size()) != count + 1) {
        m_tops.resize(std::size_t(count) + 1);
        m_topsValid = std::min(m_topsValid, 0);
    }
    if (index >= m_topsValid) {
        int k = std::max(m_topsValid, 1);
        m_tops[0] = 0;
        for (; k <= index; ++k)
            m_tops[std::size_t(k)] = m_tops[std::size_t(k - 1)] + m_blocks[std::size_t(k - 1)].height;
        m_topsValid = index + 1;
    }
    return m_tops[std::size_t(index)];
}

qreal RuledDocumentLayout::contentHeight() const
{
    return blockTop(blockCount());
}

int RuledDocumentLayout::blockIndexAtY(qreal y) const
{
    const int count = blockCount();
    if (count == 0)
        return -1;
    contentHeight(); // makes every top valid
    const auto end = m_tops.begin() + count;
    const auto after = std::upper_bound(m_tops.begin(), end, y);
    return std::clamp(int(after - m_tops.begin()) - 1, 0, count - 1);
}

void RuledDocumentLayout::scheduleIdleLayout()
{
    if (!isLayoutComplete() && !m_idleTimer.isActive())
        m_idleTimer.start();
}

void RuledDocumentLayout::continueIdleLayout()
{
    layoutDirtyBlocks(-1, -1, kIdleChunkNs);
    announceSizeChange();
    scheduleIdleLayout();
}

void RuledDocumentLayout::announceSizeChange() const
{
    const QSizeF size = documentSize();
    if (size == m_announcedSize)
        return;
    m_announcedSize = size;
    Q_EMIT const_cast<RuledDocumentLayout *>(this)->documentSizeChanged(size);
}

void RuledDocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    const int count = doc->blockCount();
    const bool columnChanged = updateColumn();
    const bool fontChanged = doc->defaultFont() != m_laidOutFont;

    // Qt reports a new page size or default font as a change of the whole document.
    const bool wholeDocument = from == 0 && charsRemoved == 0 && charsAdded == doc->characterCount();
    if (wholeDocument && count == blockCount() && count > 0) {
        if (columnChanged || fontChanged)
            resetAll(true);
        else
            Q_EMIT update(); // only moved sideways
        announceSizeChange();
        return;
    }
    if (columnChanged || fontChanged || m_blocks.empty()) {
        resetAll(false);
        return;
    }

    const int lastPosition = std::max(doc->characterCount() - 1, 0);
    const QTextBlock firstBlock = doc->findBlock(std::clamp(from, 0, lastPosition));
    const QTextBlock lastBlock = doc->findBlock(std::clamp(from + charsAdded, 0, lastPosition));
    const int first = firstBlock.blockNumber();
    const int last = lastBlock.blockNumber();
    const int delta = count - blockCount();
    const int oldLast = last - delta;
    // The glyph window follows its blocks when blocks come or go before it.
    if (delta != 0 && m_glyphsLast >= m_glyphsFirst && first < m_glyphsFirst) {
        m_glyphsFirst = std::max(first, m_glyphsFirst + delta);
        m_glyphsLast = std::max(m_glyphsFirst - 1, m_glyphsLast + delta);
    }
    if (first < 0 || last < first || oldLast < first - 1 || oldLast >= blockCount()) {
        resetAll(true);
        return;
    }

    const qreal oldTop = blockTop(first);
    const qreal oldHeight = blockTop(oldLast + 1) - oldTop;
    const int oldFirstDirty = m_firstDirty;
    // A change inside one paragraph laid out in runs keeps the runs it did not touch.
    std::shared_ptr<LineRuns> oldRuns;
    if (first == last && delta == 0)
        oldRuns = m_blocks[std::size_t(first)].runs;

    // The changed blocks are replaced by new, not yet laid out ones.
    m_blocks.erase(m_blocks.begin() + first, m_blocks.begin() + oldLast + 1);
    m_blocks.insert(m_blocks.begin() + first, std::size_t(last - first + 1), BlockGeometry{});
    m_tops.resize(std::size_t(count) + 1);
    m_topsValid = std::min(m_topsValid, first + 1);
    {
        QTextBlock block = firstBlock;
        for (int i = first; i <= last && block.isValid(); ++i, block = block.next())
            m_blocks[std::size_t(i)].height = estimatedHeight(block);
    }

    std::shared_ptr<LineRuns> updated;
    if (oldRuns && wantsRuns(firstBlock)) {
        const int at = from - firstBlock.position();
        // Qt may count the paragraph's end in a change of the last paragraph.
        const int added = std::min(charsAdded, firstBlock.length() - 1 - at);
        updated = updateRuns(firstBlock, *oldRuns, at, charsRemoved - (charsAdded - added), added);
    }
    if (updated) {
        // The paragraph keeps its runs, whether laid out whole or in part.
        BlockGeometry &geometry = m_blocks[std::size_t(first)];
        firstBlock.layout()->clearLayout();
        geometry.runs = std::move(updated);
        geometry.laidOut = geometry.runs->complete;
        geometry.height = heightWithRuns(firstBlock, *geometry.runs);
        m_firstDirty = geometry.laidOut ? oldFirstDirty : std::min(oldFirstDirty, first);
    } else if (m_pageHeight > 0) {
        // Page breaks depend on everything above: lay out again from the change on.
        for (std::size_t i = std::size_t(first); i < m_blocks.size(); ++i) {
            m_blocks[i].laidOut = false;
            m_blocks[i].runs.reset();
        }
        m_firstDirty = std::min(oldFirstDirty, first);
    } else if (oldFirstDirty > oldLast && last - first < kSynchronousBlockLimit) {
        // An edit inside the laid-out text: lay out the touched blocks now, shift the rest.
        QTextBlock block = firstBlock;
        // A long paragraph among them is started only; what is shown of it follows when drawn.
        m_firstDirty = oldFirstDirty + delta;
        for (int i = first; i <= last && block.isValid(); ++i, block = block.next()) {
            BlockGeometry &geometry = m_blocks[std::size_t(i)];
            geometry.height = layoutBlock(block, 0, geometry, 0);
            if (!geometry.laidOut)
                m_firstDirty = std::min(m_firstDirty, i);
        }
    } else {
        m_firstDirty = std::min(oldFirstDirty, first);
    }

    const qreal newHeight = blockTop(last + 1) - blockTop(first);
    const qreal width = std::max(doc->pageSize().width(), m_columnLeft * 2 + m_columnWidth);
    const qreal extent = (delta == 0 && newHeight == oldHeight) ? newHeight : kHugeExtent;
    Q_EMIT update(QRectF(0, m_topInset + oldTop, width, extent));
    announceSizeChange();
    scheduleIdleLayout();
}

QRectF RuledDocumentLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid() || block.document() != document())
        return {};
    const int index = block.blockNumber();
    if (index < 0 || index >= blockCount())
        return {};
    ensureLaidOut(index);
    return QRectF(m_columnLeft, m_topInset + blockTop(index), m_columnWidth,
                  m_blocks[std::size_t(index)].height);
}

QRectF RuledDocumentLayout::frameBoundingRect(QTextFrame *frame) const
{
    if (frame != document()->rootFrame())
        return {};
    return QRectF(QPointF(0, 0), documentSize());
}

QSizeF RuledDocumentLayout::documentSize() const
{
    const qreal width = std::max(document()->pageSize().width(), m_columnLeft * 2 + m_columnWidth);
    return QSizeF(width, m_topInset + contentHeight() + m_bottomInset);
}

int RuledDocumentLayout::pageCount() const
{
    if (m_pageHeight <= 0)
        return 1;
    finishLayout();
    return std::max(1, int(std::ceil(contentHeight() / m_pageHeight - 1e-9)));
}

QRectF RuledDocumentLayout::lineFragmentRect(int position) const
{
    return lineAt(position).fragment;
}

int RuledDocumentLayout::lineCount(const QTextBlock &block) const
{
    if (!blockBoundingRect(block).isValid())
        return 0;
    return placedLineCount(block, block.blockNumber());
}

RuledDocumentLayout::LineInfo RuledDocumentLayout::lineInfo(const QTextBlock &block, int lineNumber) const
{
    const QRectF blockRect = blockBoundingRect(block);
    if (!blockRect.isValid())
        return {};
    const int index = block.blockNumber();
    const PlacedLine placed = placedLine(block, index, lineNumber);
    if (placed.number < 0)
        return {};
    LineInfo info;
    info.start = placed.start();
    info.length = placed.line.textLength();
    info.fragment = placedFragment(block.blockFormat(), placed).translated(blockRect.topLeft());
    info.number = placed.number;
    info.textLeft = blockRect.left() + placed.line.naturalTextRect().left();
    const auto &runs = m_blocks[std::size_t(index)].runs;
    info.last = runs ? runs->complete && placed.number == runs->lineCount() - 1
                     : placed.number == block.layout()->lineCount() - 1;
    return info;
}

RuledDocumentLayout::LineInfo RuledDocumentLayout::lineAt(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid() || !blockBoundingRect(block).isValid())
        return {};
    const PlacedLine placed = placedLineAt(block, block.blockNumber(), position - block.position());
    return placed.number < 0 ? LineInfo{} : lineInfo(block, placed.number);
}

QRectF RuledDocumentLayout::caretRect(int position, int width) const
{
    const QTextBlock block = document()->findBlock(position);
    const QRectF blockRect = blockBoundingRect(block);
    if (!blockRect.isValid())
        return {};
    const int offset = position - block.position();
    const PlacedLine placed = placedLineAt(block, block.blockNumber(), offset);
    if (placed.number < 0)
        return {};
    const QTextLine &line = placed.line;
    return QRectF(blockRect.left() + line.cursorToX(offset - placed.offset),
                  blockRect.top() + placed.shiftY + line.y(), width, line.ascent() + line.descent());
}

int RuledDocumentLayout::verticalMove(int position, int direction, qreal x) const
{
    QTextBlock block = document()->findBlock(position);
    if (!blockBoundingRect(block).isValid())
        return -1;
    const PlacedLine current = placedLineAt(block, block.blockNumber(), position - block.position());
    const int number = current.number + (direction < 0 ? -1 : 1);
    PlacedLine target = number >= 0 ? placedLine(block, block.blockNumber(), number) : PlacedLine{};
    if (target.number < 0) {
        // The last line of the paragraph above, or the first of the one below.
        block = direction < 0 ? block.previous() : block.next();
        if (!blockBoundingRect(block).isValid())
            return -1;
        const int index = block.blockNumber();
        target = placedLine(block, index, direction < 0 ? placedLineCount(block, index) - 1 : 0);
    }
    if (target.number < 0)
        return block.position();
    return block.position() + target.offset +
           target.line.xToCursor(x - m_columnLeft, QTextLine::CursorBetweenCharacters);
}

QRectF RuledDocumentLayout::characterRect(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return {};
    const QRectF blockRect = blockBoundingRect(block);
    const int offset = position - block.position();
    const PlacedLine placed = placedLineAt(block, block.blockNumber(), offset);
    if (placed.number < 0)
        return {};
    const QTextLine &line = placed.line;
    const QRectF fragment = placedFragment(block.blockFormat(), placed);
    // The character ends at the next cursor position, so a surrogate pair or a Myanmar
    // cluster is measured whole.
    const int local = offset - placed.offset;
    const int next = placed.layout->nextCursorPosition(local);
    const qreal x1 = line.cursorToX(local);
    const qreal x2 = next > local && next <= line.textStart() + line.textLength() ? line.cursorToX(next) : x1;
    return QRectF(std::min(x1, x2), fragment.top(), std::abs(x2 - x1), fragment.height())
        .translated(blockRect.topLeft());
}

int RuledDocumentLayout::lineNumberAtY(const QTextBlock &block, int index, qreal localY) const
{
    // The first line whose fragment reaches below `localY`, or the last line.
    const QTextBlockFormat format = block.blockFormat();
    int count = 0;
    int number = 0;
    if (const auto &runs = m_blocks[std::size_t(index)].runs) {
        growBlock(index, block, localY, -1, -1);
        count = runs->lineCount();
        // Start at the run holding the point.
        const auto after = std::upper_bound(runs->runs.begin(), runs->runs.end(), localY,
                                            [](qreal value, const LineRun &run) { return value < run.top; });
        if (after != runs->runs.begin())
            number = (after - 1)->firstNumber;
    } else {
        count = block.layout()->lineCount();
    }
    for (; number < count - 1; ++number) {
        if (localY < placedFragment(format, placedLine(block, index, number)).bottom())
            break;
    }
    return count > 0 ? number : -1;
}

int RuledDocumentLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    if (blockCount() == 0)
        return -1;
    const qreal y = point.y() - m_topInset;
    ensureLaidOutToY(std::max<qreal>(y, 0));
    const int index = blockIndexAtY(y);
    const QTextBlock block = document()->findBlockByNumber(index);
    if (!block.isValid())
        return -1;
    ensureLaidOut(index);
    const qreal localY = y - blockTop(index);
    const PlacedLine hit = placedLine(block, index, lineNumberAtY(block, index, localY));
    if (hit.number < 0)
        return block.position();
    const qreal x = point.x() - m_columnLeft;
    if (accuracy == Qt::ExactHit) {
        const QRectF hitFragment = placedFragment(block.blockFormat(), hit);
        const QRectF text = hit.line.naturalTextRect();
        if (localY < hitFragment.top() || localY > hitFragment.bottom() || x < text.left() ||
            x > text.right())
            return -1;
    }
    return block.position() + hit.offset + hit.line.xToCursor(x, QTextLine::CursorBetweenCharacters);
}

void RuledDocumentLayout::drawRuns(QPainter *painter, const LineRuns &lineRuns, const QPointF &origin,
                                   const QRectF &clip) const
{
    // Only the run's own lines are drawn, one by one: its layout may hold others. Role
    // colours are in the run's formats already.
    const auto &runs = lineRuns.runs;
    const qreal top = clip.top() - origin.y();
    const qreal bottom = clip.bottom() - origin.y();
    auto run = std::upper_bound(runs.begin(), runs.end(), top,
                                [](qreal value, const LineRun &r) { return value < r.top; });
    if (run != runs.begin())
        --run;
    for (; run != runs.end() && run->top <= bottom; ++run) {
        run->layout->setCacheEnabled(true);
        const QPointF at = origin + QPointF(0, run->shiftY);
        for (int i = run->firstLine; i < run->firstLine + run->lineCount; ++i) {
            const QTextLine line = run->layout->lineAt(i);
            const qreal lineTop = run->shiftY + line.y();
            if (lineTop > bottom)
                break;
            if (lineTop + line.height() < top)
                continue;
            line.draw(painter, at);
        }
    }
}

void RuledDocumentLayout::drawBlockText(QPainter *painter, const QTextBlock &block, const QPointF &origin,
                                        const QRectF &clip) const
{
    QTextLayout *layout = block.layout();
    if (!m_dark) {
        // Role colours are stored with their light values: nothing to change.
        layout->draw(painter, origin, {}, clip);
        return;
    }
    // In the dark, every run of a role colour is drawn with the role's dark value. Qt
    // honours only one of several touching override ranges in one draw, so each run is
    // drawn on its own, clipped to its area, and the rest of the text apart from them.
    struct Run
    {
        int start;
        int length;
        QColor color;
    };
    std::vector<Run> runs;
    const int blockStart = block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat charFormat = fragment.charFormat();
        if (!charFormat.hasProperty(TextProperty::ColorRole))
            continue;
        const int role = charFormat.intProperty(TextProperty::ColorRole) - 1;
        // The label colour is the pen's (see draw); the other roles need their dark value.
        if (role <= int(model::ColorRole::label) || role > int(model::ColorRole::purple))
            continue;
        const QColor color = model::colorForRole(model::ColorRole(role), true);
        const int start = fragment.position() - blockStart;
        if (!runs.empty() && runs.back().color == color && runs.back().start + runs.back().length == start)
            runs.back().length += fragment.length();
        else
            runs.push_back({start, fragment.length(), color});
    }
    if (runs.empty()) {
        layout->draw(painter, origin, {}, clip);
        return;
    }

    // Left-to-right text (Latin and the Myanmar script): each line is drawn in vertical bands,
    // one per stretch of one colour, each band clipped by a plain rectangle and drawing that
    // line alone. Bidirectional text, whose runs need not be contiguous on the line, takes
    // the general way below.
    if (!block.text().isRightToLeft() && block.textDirection() == Qt::LeftToRight) {
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const qreal lineTop = origin.y() + line.y();
            if (lineTop > clip.bottom() || lineTop + line.height() < clip.top())
                continue;
            const QRectF onlyThisLine(clip.left(), lineTop + 0.25, clip.width(),
                                      std::max<qreal>(line.height() - 0.5, 0.5));
            const int lineStart = line.textStart();
            const int lineEnd = lineStart + line.textLength();
            int at = lineStart;
            auto band = [&](int from, int to, const QColor *color, bool last) {
                const qreal left = from == lineStart ? -kHugeExtent : origin.x() + line.cursorToX(from);
                const qreal right = last ? kHugeExtent : origin.x() + line.cursorToX(to);
                if (right <= left)
                    return;
                painter->save();
                painter->setClipRect(QRectF(left, -kHugeExtent, right - left, 2 * kHugeExtent),
                                     Qt::IntersectClip);
                if (color) {
                    QTextLayout::FormatRange range;
                    range.start = from;
                    range.length = to - from;
                    range.format.setForeground(*color);
                    layout->draw(painter, origin, {range}, onlyThisLine);
                } else {
                    layout->draw(painter, origin, {}, onlyThisLine);
                }
                painter->restore();
            };
            for (const Run &run : runs) {
                const int from = std::max(run.start, lineStart);
                const int to = std::min(run.start + run.length, lineEnd);
                if (to <= from)
                    continue;
                if (from > at)
                    band(at, from, nullptr, false);
                band(from, to, &run.color, to >= lineEnd);
                at = to;
            }
            if (at < lineEnd || at == lineStart)
                band(at, lineEnd, nullptr, true);
        }
        return;
    }

    const QTextBlockFormat format = block.blockFormat();
    auto areaOf = [&](const Run &run) {
        QPainterPath area;
        const int end = run.start + run.length;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineStart = line.textStart();
            const int lineEnd = lineStart + line.textLength();
            if (end <= lineStart || run.start >= lineEnd)
                continue;
            const qreal x1 = line.cursorToX(std::max(run.start, lineStart));
            const qreal x2 = line.cursorToX(std::min(end, lineEnd));
            const QRectF fragment = lineFragment(format, line);
            area.addRect(QRectF(origin.x() + std::min(x1, x2), origin.y() + fragment.top(), std::abs(x2 - x1),
                                fragment.height()));
        }
        return area;
    };

    QPainterPath covered;
    std::vector<QPainterPath> areas;
    areas.reserve(runs.size());
    for (const Run &run : runs) {
        areas.push_back(areaOf(run));
        covered.addPath(areas.back());
    }
    QPainterPath rest;
    rest.addRect(QRectF(origin - QPointF(kHugeExtent, kHugeExtent) / 2, QSizeF(kHugeExtent, kHugeExtent)));
    painter->save();
    painter->setClipPath(rest.subtracted(covered), Qt::IntersectClip);
    layout->draw(painter, origin, {}, clip);
    painter->restore();
    for (std::size_t i = 0; i < runs.size(); ++i) {
        QTextLayout::FormatRange range;
        range.start = runs[i].start;
        range.length = runs[i].length;
        range.format.setForeground(runs[i].color);
        painter->save();
        painter->setClipPath(areas[i], Qt::IntersectClip);
        layout->draw(painter, origin, {range}, clip);
        painter->restore();
    }
}

void RuledDocumentLayout::drawCaret(QPainter *painter, const QTextBlock &block, const QPointF &origin,
                                    int position, int width) const
{
    // QTextLayout::drawCursor inverts the pixels under the caret on raster devices, whatever
    // the pen, which gives black on white pages and white on dark ones: fill the caret's
    // rectangle in its own colour instead. It spans the line's ascent and descent, as the
    // caret rectangle QTextEdit repaints does.
    const QTextLayout &layout = *block.layout();
    if (layout.lineCount() == 0)
        return;
    // Positions count in the block's text with any pre-edit text in it.
    position = std::clamp(position, 0, int(block.length() - 1 + layout.preeditAreaText().size()));
    QTextLine line = layout.lineForTextPosition(position);
    if (!line.isValid())
        line = layout.lineAt(0);
    const QPointF topLeft = origin + layout.position() + QPointF(line.cursorToX(position), line.y());
    fillCaret(painter, QRectF(topLeft, QSizeF(width, line.ascent() + line.descent())));
}

void RuledDocumentLayout::fillCaret(QPainter *painter, const QRectF &rect) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(rect, m_caretColor);
    painter->restore();
}

void RuledDocumentLayout::draw(QPainter *painter, const PaintContext &context)
{
    const int count = blockCount();
    if (count == 0)
        return;
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
    const qreal clipTop = clip.top() - m_topInset;
    const qreal clipBottom = clip.bottom() - m_topInset;
    ensureLaidOutToY(std::max<qreal>(clipBottom, 0));
    int index = blockIndexAtY(std::max<qreal>(clipTop, 0));
    QTextBlock block = document()->findBlockByNumber(index);
    const QVariant widthProperty = property("cursorWidth");
    const int cursorWidth = widthProperty.isValid() ? widthProperty.toInt() : 1;
    // Text in the label colour has no brush of its own and is drawn with this pen.
    const QColor textColor = model::colorForRole(model::ColorRole::label, m_dark);

    painter->save();
    int firstPainted = -1;
    int lastPainted = -1;
    // Every block that meets the clip is laid out by now (ensureLaidOutToY above).
    for (; block.isValid() && index < count; block = block.next(), ++index) {
        const qreal top = blockTop(index);
        if (top > clipBottom)
            break;
        const qreal height = m_blocks[std::size_t(index)].height;
        if (top + height < clipTop)
            continue;
        if (firstPainted < 0)
            firstPainted = index;
        lastPainted = index;

        QTextLayout *layout = block.layout();
        layout->setCacheEnabled(true);
        const LineRuns *runs = m_blocks[std::size_t(index)].runs.get();
        const QTextBlockFormat format = block.blockFormat();
        const QPointF origin(m_columnLeft, m_topInset + top);
        const int blockStart = block.position();
        const int blockLength = block.length();
        // The lines that meet the clip (every line of a paragraph not laid out in runs).
        int firstLine = 0;
        int lastLine = 0;
        if (runs) {
            firstLine = lineNumberAtY(block, index, clipTop - top);
            lastLine = lineNumberAtY(block, index, clipBottom - top);
        } else {
            lastLine = layout->lineCount() - 1;
        }
        // Selections cover the whole line fragment, under the text, which keeps its colour.
        for (const Selection &selection : context.selections) {
            const int start = std::max(selection.cursor.selectionStart() - blockStart, 0);
            const int end = std::min(selection.cursor.selectionEnd() - blockStart, blockLength);
            if (end <= start)
                continue;
            for (int i = std::max(firstLine, 0); i <= lastLine; ++i) {
                const PlacedLine placed = placedLine(block, index, i);
                const QTextLine &line = placed.line;
                const int lineStart = placed.start();
                const int lineEnd = lineStart + line.textLength();
                if (end <= lineStart || start > lineEnd)
                    continue;
                const qreal x1 = line.cursorToX(std::max(start, lineStart) - placed.offset);
                qreal x2 = line.cursorToX(std::min(end, lineEnd) - placed.offset);
                // A selection that goes on past the line's end covers the rest of the column.
                if (end > lineEnd)
                    x2 = m_columnWidth;
                const QRectF fragment = placedFragment(format, placed);
                const QRectF band(origin.x() + std::min(x1, x2), origin.y() + fragment.top(),
                                  std::abs(x2 - x1), fragment.height());
                if (band.width() > 0)
                    painter->fillRect(band, selection.format.background());
            }
        }

        painter->setPen(textColor);
        if (runs)
            drawRuns(painter, *runs, origin, clip);
        else
            drawBlockText(painter, block, origin, clip);

        int caret = context.cursorPosition;
        const bool inBlock = caret >= blockStart && caret < blockStart + blockLength;
        if (runs) {
            // A caret below the lines laid out so far lies below the clip: asking for its
            // rectangle would lay the paragraph out down to it.
            if (inBlock && (runs->complete || caret - blockStart < runs->coveredTo()))
                fillCaret(painter, caretRect(caret, cursorWidth));
        } else if (inBlock || (caret < -1 && !layout->preeditAreaText().isEmpty())) {
            caret = caret < -1 ? layout->preeditAreaPosition() - (caret + 2) : caret - blockStart;
            drawCaret(painter, block, origin, caret, cursorWidth);
        }
    }
    painter->restore();
    if (firstPainted >= 0)
        keepGlyphsFor(firstPainted, lastPainted);
}

void RuledDocumentLayout::keepGlyphsFor(int firstPainted, int lastPainted) const
{
    const int first = std::max(0, firstPainted - kGlyphMargin);
    const int last = std::min(blockCount() - 1, lastPainted + kGlyphMargin);
    // Blocks of the old window outside the new one let their glyphs go.
    if (m_glyphsLast >= m_glyphsFirst) {
        releaseGlyphs(m_glyphsFirst, std::min(m_glyphsLast, first - 1));
        releaseGlyphs(std::max(m_glyphsFirst, last + 1), m_glyphsLast);
    }
    m_glyphsFirst = first;
    m_glyphsLast = last;
}

void RuledDocumentLayout::releaseGlyphs(int first, int last) const
{
    if (first > last)
        return;
    last = std::min(last, blockCount() - 1);
    // A layout frees its glyphs after drawing when caching is off; drawing nothing (a clip
    // that meets no line) is the way to have it do so now.
    QPainter painter(const_cast<QImage *>(&m_device));
    const QRectF nowhere(-kHugeExtent, -kHugeExtent, 1, 1);
    QTextBlock block = document()->findBlockByNumber(first);
    auto release = [&](QTextLayout *layout) {
        if (!layout->cacheEnabled())
            return;
        layout->setCacheEnabled(false);
        if (layout->lineCount() > 0)
            layout->draw(&painter, QPointF(0, 0), {}, nowhere);
    };
    for (int index = first; index <= last && block.isValid(); ++index, block = block.next()) {
        release(block.layout());
        if (const auto &runs = m_blocks[std::size_t(index)].runs) {
            for (const LineRun &run : runs->runs)
                release(run.layout.get());
        }
    }
}

} // namespace quillo::text
