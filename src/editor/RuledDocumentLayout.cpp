#include "editor/RuledDocumentLayout.h"

#include "editor/MyanmarLineBreaks.h"
#include "editor/RuledLineLayout.h"
#include "editor/TextFormatProperties.h"
#include "model/TextAttributes.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quillo::editor {

namespace {

constexpr qint64 kIdleChunkNs = 4'000'000; // one idle step; keeps typing responsive
constexpr int kSynchronousBlockLimit = 64; // larger changes are laid out lazily
constexpr qreal kHugeExtent = 1e9;
constexpr int kGlyphMargin = 40; // blocks above and below the painted ones that keep glyphs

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
        for (BlockGeometry &geometry : m_blocks)
            geometry.laidOut = false;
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

qreal RuledDocumentLayout::layoutBlock(const QTextBlock &block, qreal top) const
{
    QTextLayout *layout = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    QTextOption option = document()->defaultTextOption();
    // Long words, and Myanmar text that has no spaces, still wrap inside the column.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(block.textDirection());
    option.setAlignment(format.alignment());
    layout->setTextOption(option);

    const QString text = block.text();
    qreal y = 0;
    layout->beginLayout();
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(m_columnWidth);
        keepMyanmarSyllablesWhole(line, text);
        const qreal height = fragmentHeight(format, line.height());
        if (m_pageHeight > 0) {
            // A line never crosses the end of a page: it moves to the next one.
            const qreal at = top + y;
            const qreal pageEnd = (std::floor(at / m_pageHeight + 1e-9) + 1) * m_pageHeight;
            if (at + height > pageEnd + 1e-6 && height <= m_pageHeight)
                y += pageEnd - at;
        }
        const qreal baseline = RuledLineLayout::baselineOffset(height).value_or(line.ascent());
        line.setPosition(QPointF(0, y + baseline - line.ascent()));
        y += height;
    }
    layout->endLayout();
    return y + paragraphSpacing(format);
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
            const qreal height = layoutBlock(block, top);
            if (height != geometry.height) {
                geometry.height = height;
                m_topsValid = std::min(m_topsValid, m_firstDirty + 1);
            }
            geometry.laidOut = true;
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

    if (m_pageHeight > 0) {
        // Page breaks depend on everything above: lay out again from the change on.
        for (std::size_t i = std::size_t(first); i < m_blocks.size(); ++i)
            m_blocks[i].laidOut = false;
        m_firstDirty = std::min(oldFirstDirty, first);
    } else if (oldFirstDirty > oldLast && last - first < kSynchronousBlockLimit) {
        // An edit inside the laid-out text: lay out the touched blocks now, shift the rest.
        QTextBlock block = firstBlock;
        for (int i = first; i <= last && block.isValid(); ++i, block = block.next()) {
            BlockGeometry &geometry = m_blocks[std::size_t(i)];
            geometry.height = layoutBlock(block, 0);
            geometry.laidOut = true;
        }
        m_firstDirty = oldFirstDirty + delta;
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
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return {};
    const QRectF blockRect = blockBoundingRect(block);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    if (!line.isValid())
        return {};
    return lineFragment(block.blockFormat(), line).translated(blockRect.topLeft());
}

QRectF RuledDocumentLayout::characterRect(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return {};
    const QRectF blockRect = blockBoundingRect(block);
    const int offset = position - block.position();
    const QTextLine line = block.layout()->lineForTextPosition(offset);
    if (!line.isValid())
        return {};
    const QRectF fragment = lineFragment(block.blockFormat(), line);
    // The character ends at the next cursor position, so a surrogate pair or a Myanmar
    // cluster is measured whole.
    const int next = block.layout()->nextCursorPosition(offset);
    const qreal x1 = line.cursorToX(offset);
    const qreal x2 =
        next > offset && next <= line.textStart() + line.textLength() ? line.cursorToX(next) : x1;
    return QRectF(std::min(x1, x2), fragment.top(), std::abs(x2 - x1), fragment.height())
        .translated(blockRect.topLeft());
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
    const QTextLayout *layout = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    const qreal localY = y - blockTop(index);
    QTextLine hit;
    QRectF hitFragment;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const QRectF fragment = lineFragment(format, line);
        if (localY < fragment.bottom() || i == layout->lineCount() - 1) {
            hit = line;
            hitFragment = fragment;
            break;
        }
    }
    if (!hit.isValid())
        return block.position();
    const qreal x = point.x() - m_columnLeft;
    if (accuracy == Qt::ExactHit) {
        const QRectF text = hit.naturalTextRect();
        if (localY < hitFragment.top() || localY > hitFragment.bottom() || x < text.left() ||
            x > text.right())
            return -1;
    }
    return block.position() + hit.xToCursor(x, QTextLine::CursorBetweenCharacters);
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
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(QRectF(topLeft, QSizeF(width, line.ascent() + line.descent())), m_caretColor);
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
        const QTextBlockFormat format = block.blockFormat();
        const QPointF origin(m_columnLeft, m_topInset + top);
        const int blockStart = block.position();
        const int blockLength = block.length();
        // Selections cover the whole line fragment, under the text, which keeps its colour.
        for (const Selection &selection : context.selections) {
            const int start = std::max(selection.cursor.selectionStart() - blockStart, 0);
            const int end = std::min(selection.cursor.selectionEnd() - blockStart, blockLength);
            if (end <= start)
                continue;
            for (int i = 0; i < layout->lineCount(); ++i) {
                const QTextLine line = layout->lineAt(i);
                const int lineStart = line.textStart();
                const int lineEnd = lineStart + line.textLength();
                if (end <= lineStart || start > lineEnd)
                    continue;
                const qreal x1 = line.cursorToX(std::max(start, lineStart));
                qreal x2 = line.cursorToX(std::min(end, lineEnd));
                // A selection that goes on past the line's end covers the rest of the column.
                if (end > lineEnd)
                    x2 = m_columnWidth;
                const QRectF fragment = lineFragment(format, line);
                const QRectF band(origin.x() + std::min(x1, x2), origin.y() + fragment.top(),
                                  std::abs(x2 - x1), fragment.height());
                if (band.width() > 0)
                    painter->fillRect(band, selection.format.background());
            }
        }

        painter->setPen(textColor);
        drawBlockText(painter, block, origin, clip);

        int caret = context.cursorPosition;
        const bool inBlock = caret >= blockStart && caret < blockStart + blockLength;
        if (inBlock || (caret < -1 && !layout->preeditAreaText().isEmpty())) {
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
    for (int index = first; index <= last && block.isValid(); ++index, block = block.next()) {
        QTextLayout *layout = block.layout();
        if (!layout->cacheEnabled())
            continue;
        layout->setCacheEnabled(false);
        if (layout->lineCount() > 0)
            layout->draw(&painter, QPointF(0, 0), {}, nowhere);
    }
}

} // namespace quillo::editor
