#include "text/LinePlacer.h"

#include "text/MyanmarLineBreaks.h"
#include "text/RuledLineLayout.h"
#include "text/TextFormatProperties.h"

#include <QTextBlock>
#include <QTextLine>

#include <algorithm>

namespace quillo::text {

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

qreal LinePlacer::fragmentHeight(const QTextBlockFormat &format, qreal natural)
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

bool LinePlacer::hasFixedLineHeight(const QTextBlockFormat &format)
{
    const qreal minimum = format.doubleProperty(TextProperty::MinimumLineHeight);
    const qreal maximum = format.doubleProperty(TextProperty::MaximumLineHeight);
    if (minimum > 0 || maximum > 0)
        return minimum > 0 && minimum == maximum;
    return format.lineHeightType() == QTextBlockFormat::FixedHeight;
}

qreal LinePlacer::paragraphSpacing(const QTextBlockFormat &format)
{
    return std::max<qreal>(0, format.doubleProperty(TextProperty::ParagraphSpacing));
}

QTextOption LinePlacer::option(const QTextBlock &block, QTextOption documentOption)
{
    // Long words, and Myanmar text that has no spaces, still wrap inside the column.
    documentOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    documentOption.setTextDirection(block.textDirection());
    documentOption.setAlignment(block.blockFormat().alignment());
    return documentOption;
}

QRectF LinePlacer::fragment(const QTextBlockFormat &format, const QTextLine &line) const
{
    const qreal height = fragmentHeight(format, line.height());
    const qreal baseline = RuledLineLayout::baselineOffset(height).value_or(line.ascent());
    return QRectF(0, line.y() + line.ascent() - baseline, m_columnWidth, height);
}

qreal LinePlacer::place(QTextLine &line, const QString &text, const QTextBlockFormat &format, qreal y) const
{
    line.setLineWidth(m_columnWidth);
    keepMyanmarSyllablesWhole(line, text);
    const qreal height = fragmentHeight(format, line.height());
    const qreal baseline = RuledLineLayout::baselineOffset(height).value_or(line.ascent());
    line.setPosition(QPointF(0, y + baseline - line.ascent()));
    return height;
}

void LinePlacer::keepMyanmarSyllablesWhole(QTextLine &line, const QString &text)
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

} // namespace quillo::text
