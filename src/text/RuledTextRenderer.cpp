#include "text/RuledTextRenderer.h"

#include "model/TextAttributes.h"
#include "text/LinePlacer.h"
#include "text/ParagraphRuns.h"

#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace quillo::text {

void RuledTextRenderer::draw(QPainter *painter, const std::vector<Paragraph> &paragraphs,
                             const QAbstractTextDocumentLayout::PaintContext &context, const QRectF &clip,
                             int cursorWidth) const
{
    // Text in the label color has no brush of its own and is drawn with this pen.
    const QColor textColor = model::colorForRole(model::ColorRole::label, m_dark);
    painter->save();
    for (const Paragraph &paragraph : paragraphs) {
        drawSelections(painter, paragraph, context.selections);
        painter->setPen(textColor);
        if (paragraph.runs) {
            drawRuns(painter, paragraph, clip);
        } else {
            QTextLayout *layout = paragraph.block.layout();
            layout->setCacheEnabled(true);
            layout->draw(painter, paragraph.origin, {}, clip);
        }
        drawCaret(painter, paragraph, context.cursorPosition, cursorWidth);
    }
    painter->restore();
}

void RuledTextRenderer::drawSelections(
    QPainter *painter, const Paragraph &paragraph,
    const QVector<QAbstractTextDocumentLayout::Selection> &selections) const
{
    // Selections cover the whole line fragment, under the text, which keeps its color.
    const QTextBlock &block = paragraph.block;
    const int blockStart = block.position();
    const QTextBlockFormat format = block.blockFormat();
    for (const QAbstractTextDocumentLayout::Selection &selection : selections) {
        const int start = std::max(selection.cursor.selectionStart() - blockStart, 0);
        const int end = std::min(selection.cursor.selectionEnd() - blockStart, block.length());
        if (end <= start)
            continue;
        for (int i = std::max(paragraph.firstLine, 0); i <= paragraph.lastLine; ++i) {
            PlacedLine placed;
            if (paragraph.runs) {
                placed = paragraph.runs->line(i);
            } else {
                placed.line = block.layout()->lineAt(i);
                placed.number = i;
            }
            if (!placed.isValid())
                continue;
            const QTextLine &line = placed.line;
            const int lineStart = placed.start();
            const int lineEnd = lineStart + line.textLength();
            if (end <= lineStart || start > lineEnd)
                continue;
            const qreal x1 = line.cursorToX(std::max(start, lineStart) - placed.offset);
            qreal x2 = line.cursorToX(std::min(end, lineEnd) - placed.offset);
            // A selection that goes on past the line's end covers the rest of the column.
            if (end > lineEnd)
                x2 = m_placer.columnWidth();
            const QRectF fragment = m_placer.fragment(format, line).translated(0, placed.shiftY);
            const QRectF band(paragraph.origin.x() + std::min(x1, x2), paragraph.origin.y() + fragment.top(),
                              std::abs(x2 - x1), fragment.height());
            if (band.width() > 0)
                painter->fillRect(band, selection.format.background());
        }
    }
}

void RuledTextRenderer::drawRuns(QPainter *painter, const Paragraph &paragraph, const QRectF &clip) const
{
    // Only a run's own lines are drawn, one by one: its layout may hold others.
    const qreal top = clip.top() - paragraph.origin.y();
    const qreal bottom = clip.bottom() - paragraph.origin.y();
    const auto &runs = paragraph.runs->runs();
    auto run = std::upper_bound(runs.begin(), runs.end(), top,
                                [](qreal value, const ParagraphRuns::Run &r) { return value < r.top; });
    if (run != runs.begin())
        --run;
    for (; run != runs.end() && run->top <= bottom; ++run) {
        run->layout->setCacheEnabled(true);
        const QPointF at = paragraph.origin + QPointF(0, run->shiftY);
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

void RuledTextRenderer::drawCaret(QPainter *painter, const Paragraph &paragraph, int position,
                                  int width) const
{
    // QTextLayout::drawCursor inverts the pixels under the caret on raster devices, whatever
    // the pen, which gives black on white pages and white on dark ones: the caret's rectangle
    // is filled in its own color instead. It spans the line's ascent and descent, as the
    // caret rectangle QTextEdit repaints does.
    const QTextBlock &block = paragraph.block;
    const int blockStart = block.position();
    const bool inBlock = position >= blockStart && position < blockStart + block.length();
    if (paragraph.runs) {
        const ParagraphRuns &runs = *paragraph.runs;
        const int offset = position - blockStart;
        // A caret below the lines laid out so far lies below the clip.
        if (!inBlock || (!runs.isComplete() && offset >= runs.coveredTo()))
            return;
        const PlacedLine placed = runs.line(runs.lineNumberAt(offset));
        if (!placed.isValid())
            return;
        const QTextLine &line = placed.line;
        fillCaret(painter, QRectF(paragraph.origin.x() + line.cursorToX(offset - placed.offset),
                                  paragraph.origin.y() + placed.shiftY + line.y(), width,
                                  line.ascent() + line.descent()));
        return;
    }
    const QTextLayout &layout = *block.layout();
    // `position < -1` means the caret is inside text an input method is composing.
    if (!inBlock && !(position < -1 && !layout.preeditAreaText().isEmpty()))
        return;
    if (layout.lineCount() == 0)
        return;
    int local = position < -1 ? layout.preeditAreaPosition() - (position + 2) : position - blockStart;
    // Positions count in the block's text with any pre-edit text in it.
    local = std::clamp(local, 0, int(block.length() - 1 + layout.preeditAreaText().size()));
    QTextLine line = layout.lineForTextPosition(local);
    if (!line.isValid())
        line = layout.lineAt(0);
    const QPointF topLeft = paragraph.origin + layout.position() + QPointF(line.cursorToX(local), line.y());
    fillCaret(painter, QRectF(topLeft, QSizeF(width, line.ascent() + line.descent())));
}

void RuledTextRenderer::fillCaret(QPainter *painter, const QRectF &rect) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->fillRect(rect, m_caretColor);
    painter->restore();
}

} // namespace quillo::text
