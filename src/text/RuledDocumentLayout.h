#pragma once

#include "text/BlockGeometryIndex.h"
#include "text/IdleLayoutScheduler.h"
#include "text/LinePlacer.h"
#include "text/ParagraphRuns.h"
#include "text/PlacedLine.h"
#include "text/RuledTextRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QTextBlock>

namespace quillo::text {

// The document layout of a note: every block's own QTextLayout in a centred text
// column, each line fragment as tall as its paragraph's line height (32 or 64 for
// text the application writes) with the baseline from RuledLineLayout, so the text
// sits on the page's ruling.
//
// Layout is incremental and lazy. An edit lays out only the blocks it touched and
// shifts the blocks after them. A new document, or a new column width, is laid out
// as far as the first screen needs at once; the rest follows in idle time, with
// estimated heights until then. Anything that asks about a block (drawing, hit
// testing, the caret) first completes the layout up to that block, so what is shown
// is always exact.
//
// A paragraph longer than `longParagraphLength` characters (text pasted without line
// breaks, common in Myanmar script, which ends sentences with "။") is laid out in runs of
// lines, each run with a QTextLayout of its own over part of the paragraph's text, cut at
// line starts where the text before cannot change how a layout measures what follows
// (RunStartRule), and only as far down as something asks for (the rest follows in idle
// time). Only paragraphs of a fixed line height (all text the application writes) without
// right-to-left text are: their lines measure in runs exactly as in the whole paragraph.
// An edit lays out again only from the line before it until the new lines meet the old
// line starts, so typing in such a paragraph shapes a few lines rather than the whole
// paragraph. Its own QTextBlock::layout() is left without lines: questions about its lines
// go to this layout (lineAt, lineCount, lineInfo, verticalMove, caretRect). QTextEdit's
// text control reads the empty layout; NoteTextView takes over what shows (scrolling to
// the caret, repainting it, line and page keys, double clicks, the input method's caret).
// Still the control's: the drop caret of a drag, text an input method is composing (it is
// not shown inside such a paragraph), and the character rectangles given to accessibility.
//
// Coordinates are those of the document: the first line starts `topInset` below its
// top, the column is centred in the page width (at most 760 wide, at least 20 from
// each side), and `bottomInset` follows the last line. Text is laid out for a 72-dpi
// device, so a point is one unit.
//
// This class answers Qt and the editor; the work is done by its parts: LinePlacer (a line
// on the ruling), BlockGeometryIndex (heights and tops), ParagraphRuns (a long paragraph's
// runs of lines), IdleLayoutScheduler (the rest in idle time), RoleColorFormats (role
// colors for the appearance, set as formats when a paragraph is laid out) and
// RuledTextRenderer (drawing what is laid out).
class RuledDocumentLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT

public:
    static constexpr qreal maximumColumnWidth = 760;
    static constexpr qreal minimumSideMargin = 20;
    static constexpr qreal defaultTopInset = 32;
    static constexpr qreal defaultBottomInset = 80;

    explicit RuledDocumentLayout(QTextDocument *document);
    ~RuledDocumentLayout() override;

    // The horizontal inset of the column for a page width.
    static qreal horizontalInsetForWidth(qreal pageWidth);
    qreal horizontalInset() const { return m_columnLeft; }
    qreal columnWidth() const { return m_placer.columnWidth(); }
    qreal topInset() const { return m_topInset; }
    void setTopInset(qreal inset);
    void setBottomInset(qreal inset);

    // Role colors are drawn with their dark values when set.
    bool isDarkAppearance() const { return m_dark; }
    void setDarkAppearance(bool dark);

    // The color of the text caret.
    void setCaretColor(const QColor &color) { m_renderer.setCaretColor(color); }

    // Paged mode: lines are placed on pages of this height, one after the other, and a
    // line that would cross a page's end starts the next page. 0 turns it off.
    void setPageHeight(qreal height);
    qreal pageHeight() const { return m_pageHeight; }

    // The line fragment (the full line height) holding a document position, in
    // document coordinates; empty for a position outside the document.
    QRectF lineFragmentRect(int position) const;
    // The bounding rectangle of the character at a position, in document coordinates.
    QRectF characterRect(int position) const;

    // One laid-out line: the paragraph offset of its text and its length, its line fragment
    // in document coordinates, its number in the paragraph and whether it is the last.
    struct LineInfo
    {
        int start = 0;
        int length = 0;
        QRectF fragment;
        int number = -1;
        bool last = false;  // the paragraph's last line
        qreal textLeft = 0; // the document x where its text starts (alignment, direction)
        bool isValid() const { return number >= 0; }
    };
    int lineCount(const QTextBlock &block) const;
    LineInfo lineInfo(const QTextBlock &block, int lineNumber) const;
    // The line holding a document position.
    LineInfo lineAt(int position) const;
    // The caret at a document position, `width` wide, over the line's ascent and descent,
    // in document coordinates; empty for a position outside the document.
    QRectF caretRect(int position, int width = 1) const;
    // The position on the line above (direction -1) or below (+1) the one holding
    // `position` that is nearest to the document x `x`; -1 when there is no such line.
    int verticalMove(int position, int direction, qreal x) const;

    // Paragraphs longer than this are laid out in runs of lines.
    static constexpr int defaultLongParagraphLength = 4000;
    int longParagraphLength() const { return m_longParagraphLength; }
    void setLongParagraphLength(int length);
    // Whether the paragraph is laid out (wholly or in part), and in runs; lays nothing out.
    bool isLaidOutInRuns(const QTextBlock &block) const;
    bool hasParagraphsInRuns() const;

    bool isLayoutComplete() const { return m_geometry.isComplete(); }
    // Whether the paragraph and all before it are laid out, so that asking where a position
    // in it is lays nothing out.
    bool isLaidOutThrough(const QTextBlock &block) const
    {
        return isLayoutComplete() || block.blockNumber() < m_geometry.firstDirty();
    }
    // Lays out everything that is still waiting for idle time.
    void finishLayout() const;
    // Lays out what waits for about `budgetNs` (at least one paragraph, or part of a long
    // one); true while more waits. A caller that may be asked to stop looks in between.
    bool layOutSome(qint64 budgetNs) const;
    // Lays out at least the blocks that start above `y` (document coordinates); the
    // heights below stay estimates until something asks for them.
    void layOutTo(qreal y) const { ensureLaidOutToY(y - m_topInset); }

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    static constexpr qreal noLimitY = 1e12;

    int blockCount() const { return m_geometry.count(); }
    bool updateColumn();
    void resetAll(bool keepHeightsAsEstimates);
    qreal estimatedHeight(const QTextBlock &block) const;
    ParagraphRuns::Context runContext(const QTextBlock &block) const;
    // Lays a block out, a paragraph in runs at least down to `untilY` (paragraph y) or
    // until `clock` passes `budgetNs`; sets its geometry and returns the block's height.
    qreal layoutBlock(const QTextBlock &block, qreal top, BlockGeometryIndex::Block &geometry,
                      qreal untilY = noLimitY, const QElapsedTimer *clock = nullptr,
                      qint64 budgetNs = -1) const;
    bool wantsRuns(const QTextBlock &block) const;
    // Adds runs to block `index` until they reach below paragraph y `untilY`, past offset
    // `untilOffset` and line `untilLine` (-1: no need), keeping its geometry up to date.
    void growBlock(int index, const QTextBlock &block, qreal untilY, int untilOffset, int untilLine) const;
    int placedLineCount(const QTextBlock &block, int index) const; // lays the whole paragraph out
    PlacedLine placedLine(const QTextBlock &block, int index, int number) const;
    PlacedLine placedLineAt(const QTextBlock &block, int index, int offset) const;
    int lineNumberAtY(const QTextBlock &block, int index, qreal localY) const;
    QRectF placedFragment(const QTextBlockFormat &format, const PlacedLine &line) const;
    // Lays out the blocks after the laid-out prefix, up to block `lastIndex`, or up to the
    // block whose top lies below `bottomY`, or until `budgetNs` has passed (each -1: no limit).
    void layoutDirtyBlocks(int lastIndex, qreal bottomY, qint64 budgetNs = -1) const;
    void ensureLaidOut(int index) const { layoutDirtyBlocks(index, -1); }
    void ensureLaidOutToY(qreal y) const { layoutDirtyBlocks(-1, y); }
    // A paragraph laid out whole for the other appearance is laid out again with its role
    // colors for this one (its lines and height stay).
    void refreshColors(const QTextBlock &block, int index) const;
    // Keeps the shaped glyphs of the blocks around the painted ones, so that a caret blink or
    // a small scroll draws without shaping text again; blocks that leave that window give
    // their glyphs back. Block numbers, kept up to date across edits.
    void keepGlyphsFor(int firstPainted, int lastPainted) const;
    void releaseGlyphs(int first, int last) const;
    void scheduleIdleLayout();
    bool continueIdleLayout(qint64 budgetNs);
    void announceSizeChange() const;

    QImage m_device; // the 72-dpi paint device fonts are resolved for
    LinePlacer m_placer;
    RuledTextRenderer m_renderer{m_placer};
    qreal m_columnLeft = minimumSideMargin;
    qreal m_topInset = defaultTopInset;
    qreal m_bottomInset = defaultBottomInset;
    QFont m_laidOutFont; // the document's default font the layout was made with
    qreal m_pageHeight = 0;
    bool m_dark = false;
    int m_longParagraphLength = defaultLongParagraphLength;

    // Layout state, kept up to date lazily from const queries.
    mutable BlockGeometryIndex m_geometry;
    mutable QSizeF m_announcedSize;
    mutable int m_glyphsFirst = 0; // blocks [m_glyphsFirst, m_glyphsLast] keep their glyphs
    mutable int m_glyphsLast = -1;
    IdleLayoutScheduler m_idle;
};

} // namespace quillo::text
