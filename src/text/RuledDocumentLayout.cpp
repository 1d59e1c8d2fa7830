/*
 * Lays out a QTextDocument as one centered column of paragraphs, holding for each block a height
 * that starts as an estimate and is measured when the block is laid out. Layout is lazy: queries
 * and drawing advance the first dirty index as far as they need, idle slices carry it to the end,
 * and edits pull it back. Ordinary paragraphs use the block's own QTextLayout, while long ones may
 * be split into runs with layouts of their own; the placed-line helpers give both the same shape.
 * Stored tops leave out the top inset and the column's left edge, which are added when results are
 * returned. Const queries may therefore lay out text and change heights.
 */
#include "text/RuledDocumentLayout.h"

#include "text/LongWordWrap.h"
#include "text/RoleColorFormats.h"
#include "text/RunStartRule.h"

#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quillo::text {

namespace {

// Compared with `last - first`, so an edit that leaves up to 64 changed blocks can be laid out at
// once.
constexpr int kSynchronousBlockLimit = 64; // larger changes are laid out lazily
// Far beyond any real document: it serves both as "everything below" in a repaint and as a clip
// position that meets no text.
constexpr qreal kHugeExtent = 1e9;
constexpr int kGlyphMargin = 40; // blocks above and below the painted ones that keep glyphs

// A 72-dpi device: a 17-point font is 17 units tall, whatever the screen's dpi.
QImage makeLayoutDevice()
{
    // 72 / 0.0254 rounds to 2835 dots per meter, which Qt turns back into 72 dpi.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int dotsPerMeter = qRound(72 / 0.0254);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    return device;
}

} // namespace

// The column is computed here so that the placer has a width before the first estimate or layout.
// The paint device is this object's own image, passed by pointer, so it must live as long as the
// layout.
RuledDocumentLayout::RuledDocumentLayout(QTextDocument *document)
    : QAbstractTextDocumentLayout(document), m_device(makeLayoutDevice()),
      m_idle([this](qint64 budgetNs) { return continueIdleLayout(budgetNs); })
{
    setPaintDevice(&m_device);
    updateColumn();
}

RuledDocumentLayout::~RuledDocumentLayout() = default;

// Centers the column when the page is wide enough. With a maximum column of 700 and a page of 1000
// the inset is 150; on a page narrower than the maximum the first term is negative, and the
// minimum margin wins.
qreal RuledDocumentLayout::horizontalInsetForWidth(qreal pageWidth)
{
    return std::max((pageWidth - maximumColumnWidth) * 0.5, minimumSideMargin);
}

// Stored block tops do not include the inset, so nothing is laid out again; everything moves on
// screen, hence the full repaint.
void RuledDocumentLayout::setTopInset(qreal inset)
{
    if (inset == m_topInset)
        return;
    m_topInset = inset;
    announceSizeChange();
    Q_EMIT update();
}

// No text moves when the space below it changes, so a new document size is enough and no repaint
// is asked for.
void RuledDocumentLayout::setBottomInset(qreal inset)
{
    if (inset == m_bottomInset)
        return;
    m_bottomInset = inset;
    announceSizeChange();
}

// Two kinds of paragraph are handled at different times: runs are dropped here, while whole
// layouts are compared with `m_dark` by refreshColors when drawn.
void RuledDocumentLayout::setDarkAppearance(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    m_renderer.setDarkAppearance(dark);
    // Paragraphs laid out in runs carry their role colors in their runs' formats: they are
    // laid out again (their heights stay). Paragraphs laid out whole take the new colors
    // when they are next drawn.
    for (int index = blockCount() - 1; index >= 0; --index) {
        BlockGeometryIndex::Block &geometry = m_geometry.at(index);
        if (geometry.runs) {
            geometry.runs.reset();
            m_geometry.markDirty(index);
        }
    }
    scheduleIdleLayout();
    Q_EMIT update();
}

// Zero means one endless page, and negative heights count as zero. A new height can move any line,
// so every block is invalidated, with the old heights kept as estimates.
void RuledDocumentLayout::setPageHeight(qreal height)
{
    height = std::max<qreal>(0, height);
    if (height == m_pageHeight)
        return;
    m_pageHeight = height;
    resetAll(true);
}

// Returns whether the column's width changed, which is what calls for new line breaks. A page that
// stays wider than the maximum column only moves `m_columnLeft`, and the existing lines remain
// good.
bool RuledDocumentLayout::updateColumn()
{
    qreal pageWidth = document()->pageSize().width();
    // With no page width set, the page is taken to be just wide enough for the widest column and
    // its margins.
    if (pageWidth <= 0)
        pageWidth = maximumColumnWidth + 2 * minimumSideMargin;
    m_columnLeft = horizontalInsetForWidth(pageWidth);
    // At least 1, because estimatedHeight divides by the column width.
    const qreal width = std::max<qreal>(pageWidth - 2 * m_columnLeft, 1);
    if (std::abs(width - m_placer.columnWidth()) < 0.01)
        return false;
    m_placer.setColumnWidth(width);
    return true;
}

// Guesses a height without shaping any text, so a large document gets a size quickly. In a column
// 680 wide, a block of length 201 needs 201 * 8.5 / 680 = 2.51, so 3 lines. The length counts the
// paragraph separator, and an empty paragraph still gets one line.
qreal RuledDocumentLayout::estimatedHeight(const QTextBlock &block) const
{
    const QTextBlockFormat format = block.blockFormat();
    const qreal lineHeight = LinePlacer::fragmentHeight(format, 22);
    // About half an em per character for 17-point text.
    const qreal lines = std::max<qreal>(1, std::ceil(block.length() * 8.5 / m_placer.columnWidth()));
    return lines * lineHeight + LinePlacer::paragraphSpacing(format);
}

// Marks everything for layout again. Old heights are better guesses than new estimates, but they
// are stored by block number, so they can be kept only while the number of blocks is unchanged.
void RuledDocumentLayout::resetAll(bool keepHeightsAsEstimates)
{
    QTextDocument *doc = document();
    const int count = doc->blockCount();
    if (!keepHeightsAsEstimates || count != blockCount()) {
        std::vector<qreal> heights;
        heights.reserve(std::size_t(count));
        for (QTextBlock block = doc->begin(); block.isValid() && int(heights.size()) < count;
             block = block.next())
            heights.push_back(estimatedHeight(block));
        // Pads with zeros if the walk found fewer blocks than counted, so the index has one entry
        // per block.
        heights.resize(std::size_t(count));
        m_geometry.reset(heights);
    } else {
        m_geometry.invalidateAll();
    }
    // documentChanged compares against this font to tell whether the default font has changed
    // since.
    m_laidOutFont = doc->defaultFont();
    scheduleIdleLayout();
    announceSizeChange();
    Q_EMIT update();
}

// Gathers what runs need to lay themselves out like the whole paragraph would. The cast is needed
// because layout also happens in const queries.
ParagraphRuns::Context RuledDocumentLayout::runContext(const QTextBlock &block) const
{
    return ParagraphRuns::Context{m_placer,
                                  const_cast<QImage *>(&m_device),
                                  document()->defaultFont(),
                                  LinePlacer::option(block, document()->defaultTextOption()),
                                  m_dark,
                                  m_longParagraphLength};
}

// Returns the block's height with its spacing but does not store it: callers that expect a new
// height pass it to setHeight. `top` matters for page breaks alone. `untilY`, `clock` and
// `budgetNs` limit paragraphs in runs; a paragraph laid out whole is done in one go.
qreal RuledDocumentLayout::layoutBlock(const QTextBlock &block, qreal top,
                                       BlockGeometryIndex::Block &geometry, qreal untilY,
                                       const QElapsedTimer *clock, qint64 budgetNs) const
{
    QTextLayout *layout = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    geometry.darkColors = m_dark;
    // Runs already begun are for this very text: an edit replaces the block's geometry.
    if (geometry.runs || wantsRuns(block)) {
        if (!geometry.runs) {
            // The paragraph's own layout keeps no lines, so nothing reads stale ones.
            layout->clearLayout();
            geometry.runs = std::make_shared<ParagraphRuns>(block);
        }
        // The two -1 values mean that no text offset and no line number has to be reached.
        geometry.runs->extend(block, runContext(block), untilY, -1, -1, clock, budgetNs);
        // A paragraph whose runs stop early stays marked as not laid out, so a later pass extends
        // it.
        geometry.laidOut = geometry.runs->isComplete();
        return geometry.runs->height(estimatedHeight(block));
    }
    geometry.runs.reset();
    geometry.laidOut = true;
    const QTextOption option = LinePlacer::option(block, document()->defaultTextOption());
    layout->setTextOption(option);
    // The color formats go in before the lines are made, since setting them afterwards would take
    // another layout.
    RoleColorFormats::apply(*layout, RoleColorFormats::forParagraph(block, m_dark));

    const QString text = block.text();
    // Lines that start in a stretch too long for any line break anywhere at once.
    const LongWordWrap longWords(text, m_placer.columnWidth());
    QTextOption anywhere = option;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    int lineStart = 0;
    qreal y = 0;
    layout->beginLayout();
    for (;;) {
        // The wrap mode is chosen anew for each line from where it starts, so it must be set
        // before the line is created and given its width.
        if (longWords.hasLongWords())
            layout->setTextOption(longWords.startsInLongWord(lineStart) ? anywhere : option);
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        qreal height = m_placer.place(line, text, format, y);
        if (m_pageHeight > 0) {
            // A line never crosses the end of a page: it moves to the next one.
            const qreal at = top + y;
            // The small term makes a line that starts on a page boundary, give or take rounding,
            // belong to the page after it. For pages of 800, a line at 790 has its page end at
            // 800, and one at 800 has it at 1600.
            const qreal pageEnd = (std::floor(at / m_pageHeight + 1e-9) + 1) * m_pageHeight;
            if (at + height > pageEnd + 1e-6 && height <= m_pageHeight) {
                y += pageEnd - at;
                height = m_placer.place(line, text, format, y);
            }
        }
        y += height;
        lineStart = line.textStart() + line.textLength();
    }
    layout->endLayout();
    // Restores the paragraph's own option, which the last line may have replaced with the
    // wrap-anywhere one.
    layout->setTextOption(option);
    return y + LinePlacer::paragraphSpacing(format);
}

// Brings a paragraph laid out whole to the current appearance just before it is drawn. Blocks in
// runs or not yet laid out are skipped, because they take their colors when they are laid out.
void RuledDocumentLayout::refreshColors(const QTextBlock &block, int index) const
{
    BlockGeometryIndex::Block &geometry = m_geometry.at(index);
    if (geometry.runs || !geometry.laidOut || geometry.darkColors == m_dark)
        return;
    // With no role colors to set and none left from before, the lines can stay and recording the
    // appearance is enough. Old formats do count: going back to light needs none, but the dark
    // ones must be removed.
    if (RoleColorFormats::forParagraph(block, m_dark).isEmpty() &&
        !RoleColorFormats::isApplied(*block.layout())) {
        geometry.darkColors = m_dark;
        return;
    }
    // New formats take a new layout of the paragraph: the same lines, so the same height.
    layoutBlock(block, m_geometry.top(index), geometry);
}

// The length test leaves out the paragraph separator and is strict: with a limit of 5000, a
// paragraph of 5000 characters is laid out whole and one of 5001 goes on to the other tests. The
// cheap tests come first, before the text is fetched and scanned.
bool RuledDocumentLayout::wantsRuns(const QTextBlock &block) const
{
    // Paged layouts (export) place every line on its page; objects need the block's layout.
    // A line's natural height depends on the fonts Qt picks for its neutral characters,
    // which depends on the text before the line: only lines of a fixed height measure the
    // same in a run as in the whole paragraph, whatever the fonts. Text the application
    // writes always has a fixed line height.
    if (m_pageHeight > 0 || block.length() - 1 <= m_longParagraphLength ||
        !LinePlacer::hasFixedLineHeight(block.blockFormat()))
        return false;
    const QString text = block.text();
    return !text.contains(QChar::ObjectReplacementCharacter) && RunStartRule::suitsRuns(text);
}

// The limit decides between runs and a whole layout, so changing it sends every block through
// layout again.
void RuledDocumentLayout::setLongParagraphLength(int length)
{
    length = std::max(length, 1);
    if (length == m_longParagraphLength)
        return;
    m_longParagraphLength = length;
    resetAll(true);
}

// Reports the present state without laying anything out: a long paragraph that layout has not
// reached yet gives false.
bool RuledDocumentLayout::isLaidOutInRuns(const QTextBlock &block) const
{
    if (!block.isValid() || block.document() != document())
        return false;
    const int index = block.blockNumber();
    if (index < 0 || index >= blockCount())
        return false;
    return m_geometry.at(index).runs != nullptr;
}

bool RuledDocumentLayout::hasParagraphsInRuns() const
{
    for (int index = 0; index < blockCount(); ++index) {
        if (m_geometry.at(index).runs)
            return true;
    }
    return false;
}

// Extends a paragraph in runs until it covers a y, a text offset or a line number; callers pass -1
// for the goals they do not use. It does nothing for a paragraph laid out whole or already
// complete. The stored height is refreshed, so the tops of later blocks may move.
void RuledDocumentLayout::growBlock(int index, const QTextBlock &block, qreal untilY, int untilOffset,
                                    int untilLine) const
{
    BlockGeometryIndex::Block &geometry = m_geometry.at(index);
    if (!geometry.runs || geometry.runs->isComplete())
        return;
    geometry.runs->extend(block, runContext(block), untilY, untilOffset, untilLine);
    m_geometry.setHeight(index, geometry.runs->height(estimatedHeight(block)));
    // The first dirty index is left alone; layoutDirtyBlocks steps over a block that is already
    // laid out.
    geometry.laidOut = geometry.runs->isComplete();
}

// An exact count needs every line, so this completes a paragraph in runs, however long it is.
int RuledDocumentLayout::placedLineCount(const QTextBlock &block, int index) const
{
    growBlock(index, block, noLimitY, -1, -1);
    const BlockGeometryIndex::Block &geometry = m_geometry.at(index);
    return geometry.runs ? geometry.runs->lineCount() : block.layout()->lineCount();
}

// Finds a line by its number in the paragraph, laying out runs just far enough to reach it. For a
// whole layout, `offset` and `shiftY` stay 0. A number past the last line gives an invalid result,
// which verticalMove takes as a sign to leave the paragraph.
PlacedLine RuledDocumentLayout::placedLine(const QTextBlock &block, int index, int number) const
{
    const BlockGeometryIndex::Block &geometry = m_geometry.at(index);
    if (!geometry.runs) {
        PlacedLine placed;
        placed.layout = block.layout();
        placed.line = placed.layout->lineAt(number);
        placed.number = placed.line.isValid() ? number : -1;
        return placed;
    }
    growBlock(index, block, -1, -1, number);
    return geometry.runs->line(number);
}

// `offset` counts from the start of the paragraph, not of the document or of a run.
PlacedLine RuledDocumentLayout::placedLineAt(const QTextBlock &block, int index, int offset) const
{
    const BlockGeometryIndex::Block &geometry = m_geometry.at(index);
    if (!geometry.runs) {
        PlacedLine placed;
        placed.layout = block.layout();
        placed.line = placed.layout->lineForTextPosition(offset);
        placed.number = placed.line.isValid() ? placed.line.lineNumber() : -1;
        return placed;
    }
    growBlock(index, block, -1, offset, -1);
    return geometry.runs->line(geometry.runs->lineNumberAt(offset));
}

// The result is relative to the paragraph's top left; `shiftY` moves a run's line down to its
// place in the paragraph.
QRectF RuledDocumentLayout::placedFragment(const QTextBlockFormat &format, const PlacedLine &line) const
{
    return m_placer.fragment(format, line.line).translated(0, line.shiftY);
}

// Advances from the first dirty block until a limit is met: a last block, a y to pass, or a time
// budget, each switched off by a negative value. `bottomY` is measured without the top inset. A
// block in the way that is already laid out just adds its height.
void RuledDocumentLayout::layoutDirtyBlocks(int lastIndex, qreal bottomY, qint64 budgetNs) const
{
    const int count = blockCount();
    int index = m_geometry.firstDirty();
    if (index >= count)
        return;
    QElapsedTimer clock;
    if (budgetNs >= 0)
        clock.start();
    QTextBlock block = document()->findBlockByNumber(index);
    qreal top = m_geometry.top(index);
    while (index < count && block.isValid()) {
        if (lastIndex >= 0 && index > lastIndex)
            break;
        if (bottomY >= 0 && top > bottomY)
            break;
        BlockGeometryIndex::Block &geometry = m_geometry.at(index);
        if (!geometry.laidOut) {
            // A long paragraph is laid out as far as asked: down to `bottomY`, or its start
            // when it is the block asked for; the blocks before one asked for, wholly.
            qreal untilY = noLimitY;
            // The block asked for needs just a start here, since growBlock extends it when a line
            // is wanted.
            if (index == lastIndex)
                untilY = 0;
            // Turns the limit into the paragraph's own coordinates: with `bottomY` 500 and a block
            // at 200, its runs go down to 300.
            if (bottomY >= 0)
                untilY = std::min(untilY, bottomY - top);
            const qreal height =
                layoutBlock(block, top, geometry, untilY, budgetNs >= 0 ? &clock : nullptr, budgetNs);
            // Stored before the loop can break, so that a partly laid out paragraph also has its
            // current height.
            m_geometry.setHeight(index, height);
            // `index` is not advanced, so this block stays the first dirty one and the next call
            // resumes with it.
            if (!geometry.laidOut)
                break; // a paragraph laid out in part: the rest waits
            // Checked after a block is finished, so a call with a tiny budget still makes
            // progress. The finished block is counted before leaving.
            if (budgetNs >= 0 && clock.nsecsElapsed() > budgetNs) {
                ++index;
                break;
            }
        }
        top += geometry.height;
        ++index;
        block = block.next();
    }
    m_geometry.setFirstDirty(index);
}

// Lays out with neither a last block nor a bottom as limit, which exact totals such as the page
// count depend on.
void RuledDocumentLayout::finishLayout() const
{
    layoutDirtyBlocks(-1, -1);
    announceSizeChange();
}

void RuledDocumentLayout::scheduleIdleLayout()
{
    if (!isLayoutComplete())
        m_idle.schedule();
}

bool RuledDocumentLayout::continueIdleLayout(qint64 budgetNs)
{
    return layOutSome(budgetNs);
}

// Returns whether work remains, which tells the idle runner if another slice is needed.
bool RuledDocumentLayout::layOutSome(qint64 budgetNs) const
{
    layoutDirtyBlocks(-1, -1, budgetNs);
    announceSizeChange();
    return !isLayoutComplete();
}

// Emits when the size differs from the one last announced, so callers may call it freely. The new
// size is recorded before the signal, so a slot that leads back here does not announce it twice.
void RuledDocumentLayout::announceSizeChange() const
{
    const QSizeF size = documentSize();
    if (size == m_announcedSize)
        return;
    m_announcedSize = size;
    Q_EMIT const_cast<RuledDocumentLayout *>(this)->documentSizeChanged(size);
}

// Updates the stored geometry after an edit. Changes of page or font are sorted out first;
// otherwise the changed blocks are replaced in the index, then laid out now or left dirty, and the
// area that moved is repainted.
void RuledDocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument *doc = document();
    const int count = doc->blockCount();
    // Must come first, because the estimates and layouts below use the column width.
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
    if (columnChanged || fontChanged || blockCount() == 0) {
        resetAll(false);
        return;
    }

    // The character count includes the final paragraph separator, so the last valid position is
    // one less.
    const int lastPosition = std::max(doc->characterCount() - 1, 0);
    const QTextBlock firstBlock = doc->findBlock(std::clamp(from, 0, lastPosition));
    const QTextBlock lastBlock = doc->findBlock(std::clamp(from + charsAdded, 0, lastPosition));
    const int first = firstBlock.blockNumber();
    const int last = lastBlock.blockNumber();
    const int delta = count - blockCount();
    // The last changed block in the old numbering. Splitting block 2 gives `first` 2, `last` 3 and
    // `delta` 1, so old block 2 alone is replaced; merging blocks 2 and 3 gives `last` 2 and
    // `delta` -1, so old blocks 2 and 3 are.
    const int oldLast = last - delta;
    // The glyph window follows its blocks when blocks come or go before it.
    if (delta != 0 && m_glyphsLast >= m_glyphsFirst && first < m_glyphsFirst) {
        // Adding one block at 10 turns a window of 50 to 130 into 51 to 131. After a removal the
        // start never goes above the edit, and the end may fall to one before the start, which
        // means an empty window.
        m_glyphsFirst = std::max(first, m_glyphsFirst + delta);
        m_glyphsLast = std::max(m_glyphsFirst - 1, m_glyphsLast + delta);
    }
    // `oldLast` may be `first - 1`, which replaces no old block. Anything further off does not
    // match the index, so the geometry is rebuilt.
    if (first < 0 || last < first || oldLast < first - 1 || oldLast >= blockCount()) {
        resetAll(true);
        return;
    }

    // The old top and height must be read before the splice, which replaces these entries.
    const qreal oldTop = m_geometry.top(first);
    const qreal oldHeight = m_geometry.top(oldLast + 1) - oldTop;
    const int oldFirstDirty = m_geometry.firstDirty();
    // A change inside one paragraph laid out in runs keeps the runs it did not touch.
    std::shared_ptr<ParagraphRuns> oldRuns;
    // Holding a shared pointer keeps the runs alive when the splice drops the block's old entry.
    if (first == last && delta == 0)
        oldRuns = m_geometry.at(first).runs;

    // The changed blocks are replaced by new, not yet laid out ones.
    m_geometry.splice(first, oldLast, last - first + 1);
    {
        // Gives the new entries a height at once, since some branches below leave them for later.
        QTextBlock block = firstBlock;
        for (int i = first; i <= last && block.isValid(); ++i, block = block.next())
            m_geometry.setHeight(i, estimatedHeight(block));
    }

    std::shared_ptr<ParagraphRuns> updated;
    // Asked again because the edit may have shortened the paragraph or brought in something that
    // runs do not suit.
    if (oldRuns && wantsRuns(firstBlock)) {
        const int at = from - firstBlock.position();
        // Qt may count the paragraph's end in a change of the last paragraph.
        const int added = std::min(charsAdded, firstBlock.length() - 1 - at);
        // The surplus is taken off both counts, so the net growth is unchanged: 1 removed and 5
        // added at offset 8 of a paragraph now 12 characters long becomes 0 removed and 4 added.
        updated = ParagraphRuns::update(firstBlock, runContext(firstBlock), *oldRuns, at,
                                        charsRemoved - (charsAdded - added), added);
    }
    if (updated) {
        // The paragraph keeps its runs, whether laid out whole or in part.
        BlockGeometryIndex::Block &geometry = m_geometry.at(first);
        firstBlock.layout()->clearLayout();
        geometry.runs = std::move(updated);
        geometry.laidOut = geometry.runs->isComplete();
        geometry.darkColors = m_dark;
        m_geometry.setHeight(first, geometry.runs->height(estimatedHeight(firstBlock)));
        // The old dirty index still fits, as this path is taken when no block came or went;
        // unfinished runs pull it back to this block.
        m_geometry.setFirstDirty(geometry.laidOut ? oldFirstDirty : std::min(oldFirstDirty, first));
    } else if (m_pageHeight > 0) {
        // Page breaks depend on everything above: lay out again from the change on.
        for (int i = first; i < count; ++i) {
            // The loop goes to the end of the document, because one more line here can move every
            // later page break.
            m_geometry.at(i).laidOut = false;
            m_geometry.at(i).runs.reset();
        }
        m_geometry.setFirstDirty(std::min(oldFirstDirty, first));
    } else if (oldFirstDirty > oldLast && last - first < kSynchronousBlockLimit) {
        // An edit inside the laid-out text: lay out the touched blocks now, shift the rest.
        QTextBlock block = firstBlock;
        // A long paragraph among them is started only; what is shown of it follows when drawn.
        int firstDirty = oldFirstDirty + delta;
        // Blocks after the edit keep their lines, and their tops follow from the new heights. The
        // dirty index was moved by `delta` with them.
        for (int i = first; i <= last && block.isValid(); ++i, block = block.next()) {
            BlockGeometryIndex::Block &geometry = m_geometry.at(i);
            // A top of 0 does no harm, since paged layouts took the branch above and the top is
            // used for nothing else. The 0 for `untilY` asks long paragraphs for a start.
            m_geometry.setHeight(i, layoutBlock(block, 0, geometry, 0));
            if (!geometry.laidOut)
                firstDirty = std::min(firstDirty, i);
        }
        m_geometry.setFirstDirty(firstDirty);
    } else {
        // Reached for large changes and for edits that touch or follow text still waiting for
        // layout; idle time or the next query does the work.
        m_geometry.setFirstDirty(std::min(oldFirstDirty, first));
    }

    const qreal newHeight = m_geometry.top(last + 1) - m_geometry.top(first);
    const qreal width = std::max(doc->pageSize().width(), m_columnLeft * 2 + m_placer.columnWidth());
    // When neither the block count nor the height changed, nothing below moved and repainting the
    // changed blocks is enough.
    const qreal extent = (delta == 0 && newHeight == oldHeight) ? newHeight : kHugeExtent;
    Q_EMIT update(QRectF(0, m_topInset + oldTop, width, extent));
    announceSizeChange();
    scheduleIdleLayout();
}

// Lays out up to this block first, so the methods below call it both as a validity check and to
// make the block ready for the placed-line helpers. The height of a long paragraph may still
// change as its runs grow.
QRectF RuledDocumentLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid() || block.document() != document())
        return {};
    const int index = block.blockNumber();
    if (index < 0 || index >= blockCount())
        return {};
    ensureLaidOut(index);
    return QRectF(m_columnLeft, m_topInset + m_geometry.top(index), m_placer.columnWidth(),
                  m_geometry.at(index).height);
}

QRectF RuledDocumentLayout::frameBoundingRect(QTextFrame *frame) const
{
    if (frame != document()->rootFrame())
        return {};
    return QRectF(QPointF(0, 0), documentSize());
}

// The height mixes measured and estimated blocks until layout is complete, so it can change
// without an edit.
QSizeF RuledDocumentLayout::documentSize() const
{
    const qreal width = std::max(document()->pageSize().width(), m_columnLeft * 2 + m_placer.columnWidth());
    return QSizeF(width, m_topInset + m_geometry.totalHeight() + m_bottomInset);
}

int RuledDocumentLayout::pageCount() const
{
    if (m_pageHeight <= 0)
        return 1;
    finishLayout();
    // The small term keeps rounding from adding a page: content a hair over two pages still counts
    // as 2. An empty total gives 1.
    return std::max(1, int(std::ceil(m_geometry.totalHeight() / m_pageHeight - 1e-9)));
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

// `start` is relative to the paragraph, while `fragment` and `textLeft` are in document
// coordinates. Finding the line may lengthen this block, but its top, taken beforehand, stays
// right.
RuledDocumentLayout::LineInfo RuledDocumentLayout::lineInfo(const QTextBlock &block, int lineNumber) const
{
    const QRectF blockRect = blockBoundingRect(block);
    if (!blockRect.isValid())
        return {};
    const int index = block.blockNumber();
    const PlacedLine placed = placedLine(block, index, lineNumber);
    if (!placed.isValid())
        return {};
    LineInfo info;
    info.start = placed.start();
    info.length = placed.line.textLength();
    info.fragment = placedFragment(block.blockFormat(), placed).translated(blockRect.topLeft());
    info.number = placed.number;
    info.textLeft = blockRect.left() + placed.line.naturalTextRect().left();
    const auto &runs = m_geometry.at(index).runs;
    // An unfinished paragraph has more lines to come, so its last line so far is not reported as
    // the last.
    info.last = runs ? runs->isComplete() && placed.number == runs->lineCount() - 1
                     : placed.number == block.layout()->lineCount() - 1;
    return info;
}

RuledDocumentLayout::LineInfo RuledDocumentLayout::lineAt(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid() || !blockBoundingRect(block).isValid())
        return {};
    const PlacedLine placed = placedLineAt(block, block.blockNumber(), position - block.position());
    return placed.isValid() ? lineInfo(block, placed.number) : LineInfo{};
}

QRectF RuledDocumentLayout::caretRect(int position, int width) const
{
    const QTextBlock block = document()->findBlock(position);
    const QRectF blockRect = blockBoundingRect(block);
    if (!blockRect.isValid())
        return {};
    const int offset = position - block.position();
    const PlacedLine placed = placedLineAt(block, block.blockNumber(), offset);
    if (!placed.isValid())
        return {};
    const QTextLine &line = placed.line;
    // The caret is as tall as the line's ascent and descent, not the whole fragment. Subtracting
    // `placed.offset` turns the paragraph offset into a position in the line's own layout.
    return QRectF(blockRect.left() + line.cursorToX(offset - placed.offset),
                  blockRect.top() + placed.shiftY + line.y(), width, line.ascent() + line.descent());
}

// Gives the position one line up or down nearest to `x`, a document coordinate, or -1 when there
// is no paragraph on that side. Callers can pass the same `x` on successive moves to hold the
// caret's column across short lines.
int RuledDocumentLayout::verticalMove(int position, int direction, qreal x) const
{
    QTextBlock block = document()->findBlock(position);
    if (!blockBoundingRect(block).isValid())
        return -1;
    const PlacedLine current = placedLineAt(block, block.blockNumber(), position - block.position());
    const int number = current.number + (direction < 0 ? -1 : 1);
    PlacedLine target = number >= 0 ? placedLine(block, block.blockNumber(), number) : PlacedLine{};
    if (!target.isValid()) {
        // The last line of the paragraph above, or the first of the one below.
        block = direction < 0 ? block.previous() : block.next();
        if (!blockBoundingRect(block).isValid())
            return -1;
        const int index = block.blockNumber();
        // Going up needs the last line's number, so a long paragraph above is laid out completely.
        target = placedLine(block, index, direction < 0 ? placedLineCount(block, index) - 1 : 0);
    }
    if (!target.isValid())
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
    if (!placed.isValid())
        return {};
    const QTextLine &line = placed.line;
    const QRectF fragment = placedFragment(block.blockFormat(), placed);
    // The character ends at the next cursor position, so a surrogate pair or a Myanmar
    // cluster is measured whole.
    const int local = offset - placed.offset;
    const int next = placed.layout->nextCursorPosition(local);
    const qreal x1 = line.cursorToX(local);
    // A position at the end of the line has no character on it to measure and gets a width of
    // zero.
    const qreal x2 = next > local && next <= line.textStart() + line.textLength() ? line.cursorToX(next) : x1;
    // In right-to-left text the next cursor position lies to the left, hence the minimum and the
    // absolute width.
    return QRectF(std::min(x1, x2), fragment.top(), std::abs(x2 - x1), fragment.height())
        .translated(blockRect.topLeft());
}

int RuledDocumentLayout::lineNumberAtY(const QTextBlock &block, int index, qreal localY) const
{
    // The first line whose fragment reaches below `localY`, or the last line.
    const QTextBlockFormat format = block.blockFormat();
    int count = 0;
    int number = 0;
    if (const auto &runs = m_geometry.at(index).runs) {
        growBlock(index, block, localY, -1, -1);
        count = runs->lineCount();
        number = runs->firstLineOfRunAtY(localY); // start at the run holding the point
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
    // Measured heights must replace the estimates above the point before the block under it is
    // looked up.
    ensureLaidOutToY(std::max<qreal>(y, 0));
    const int index = m_geometry.indexAtY(y);
    const QTextBlock block = document()->findBlockByNumber(index);
    if (!block.isValid())
        return -1;
    // The lookup may land on a block not yet laid out, so its layout is ensured before its lines
    // are read.
    ensureLaidOut(index);
    const qreal localY = y - m_geometry.top(index);
    const PlacedLine hit = placedLine(block, index, lineNumberAtY(block, index, localY));
    if (!hit.isValid())
        return block.position();
    const qreal x = point.x() - m_columnLeft;
    // An exact hit must fall on the line's text. Other accuracies take the nearest cursor
    // position, so a click in the margin still finds one.
    if (accuracy == Qt::ExactHit) {
        const QRectF hitFragment = placedFragment(block.blockFormat(), hit);
        const QRectF text = hit.line.naturalTextRect();
        if (localY < hitFragment.top() || localY > hitFragment.bottom() || x < text.left() ||
            x > text.right())
            return -1;
    }
    return block.position() + hit.offset + hit.line.xToCursor(x, QTextLine::CursorBetweenCharacters);
}

void RuledDocumentLayout::draw(QPainter *painter, const PaintContext &context)
{
    const int count = blockCount();
    if (count == 0)
        return;
    // Without a clip the whole document is drawn, at its present size.
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
    const qreal clipTop = clip.top() - m_topInset;
    const qreal clipBottom = clip.bottom() - m_topInset;
    ensureLaidOutToY(std::max<qreal>(clipBottom, 0));
    int index = m_geometry.indexAtY(std::max<qreal>(clipTop, 0));
    QTextBlock block = document()->findBlockByNumber(index);

    // Every block that meets the clip is laid out by now; what is drawn of each is prepared
    // here (the lines of runs that meet the clip, colors for the appearance), and drawn by
    // the renderer.
    std::vector<RuledTextRenderer::Paragraph> paragraphs;
    for (; block.isValid() && index < count; block = block.next(), ++index) {
        // Read afresh for each block, because growing the runs of the one before can change its
        // height and so this top.
        const qreal top = m_geometry.top(index);
        if (top > clipBottom)
            break;
        if (top + m_geometry.at(index).height < clipTop)
            continue;
        refreshColors(block, index);
        RuledTextRenderer::Paragraph paragraph;
        paragraph.block = block;
        paragraph.origin = QPointF(m_columnLeft, m_topInset + top);
        // A borrowed pointer: the block's geometry entry owns the runs and must stay in place
        // until drawing is done.
        paragraph.runs = m_geometry.at(index).runs.get();
        if (paragraph.runs) {
            // These calls also extend the runs down to the clip, so the lines to be drawn exist
            // before the renderer starts.
            paragraph.firstLine = lineNumberAtY(block, index, clipTop - top);
            paragraph.lastLine = lineNumberAtY(block, index, clipBottom - top);
        } else {
            paragraph.lastLine = block.layout()->lineCount() - 1;
        }
        paragraphs.push_back(paragraph);
    }
    // The caret width comes from a dynamic property on the layout, with 1 used when it is not set.
    const QVariant widthProperty = property("cursorWidth");
    m_renderer.draw(painter, paragraphs, context, clip, widthProperty.isValid() ? widthProperty.toInt() : 1);
    if (!paragraphs.empty())
        keepGlyphsFor(paragraphs.front().block.blockNumber(), paragraphs.back().block.blockNumber());
}

// Limits glyph memory to a window around what was painted. Painting blocks 100 to 120 keeps 60 to
// 160; moving on to a window of 90 to 190 releases 60 to 89. If the windows do not overlap, the
// whole old one is released.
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
    // The document may have become shorter since the window was set.
    last = std::min(last, blockCount() - 1);
    // A layout frees its glyphs after drawing when caching is off; drawing nothing (a clip
    // that meets no line) is the way to have it do so now.
    QPainter painter(const_cast<QImage *>(&m_device));
    const QRectF nowhere(-kHugeExtent, -kHugeExtent, 1, 1);
    QTextBlock block = document()->findBlockByNumber(first);
    auto release = [&](QTextLayout *layout) {
        // A layout with caching already off is skipped, which spares the drawing call for blocks
        // released earlier.
        if (!layout->cacheEnabled())
            return;
        layout->setCacheEnabled(false);
        if (layout->lineCount() > 0)
            layout->draw(&painter, QPointF(0, 0), {}, nowhere);
    };
    for (int index = first; index <= last && block.isValid(); ++index, block = block.next()) {
        release(block.layout());
        if (const auto &runs = m_geometry.at(index).runs) {
            // Each run has a layout of its own with its own glyphs, so releasing the block's
            // layout alone would leave these behind.
            for (const ParagraphRuns::Run &run : runs->runs())
                release(run.layout.get());
        }
    }
}

} // namespace quillo::text
