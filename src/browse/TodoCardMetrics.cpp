#include "browse/TodoCardMetrics.h"

#include "ui/TextLine.h"
#include "ui/Theme.h"

#include <QFontMetricsF>

#include <cmath>
#include <optional>

namespace quillo::browse {

namespace {

// Room around the "Show all" text, so the button is easier to hit than its letters.
constexpr qreal kShowAllPadding = 3;
// The add field's text box is a little taller than one line, for the caret.
constexpr qreal kEditExtra = 4;
// How far a width summed from characters may be from the shaped width (kerning and
// ligatures of the Latin scripts change it by a percent or two).
constexpr qreal kQuickWidthTolerance = 0.05;

} // namespace

QFont TodoCardMetrics::titleFont()
{
    return ui::Theme::font(ui::TextStyle::headline);
}

QFont TodoCardMetrics::subtitleFont()
{
    return ui::Theme::font(ui::TextStyle::caption);
}

QFont TodoCardMetrics::itemFont(bool done)
{
    QFont font = ui::Theme::font(ui::TextStyle::body);
    font.setStrikeOut(done);
    return font;
}

QFont TodoCardMetrics::showAllFont()
{
    return ui::Theme::font(ui::TextStyle::footnote, QFont::DemiBold);
}

QFont TodoCardMetrics::fieldFont()
{
    return ui::Theme::font(ui::TextStyle::body);
}

TodoCardMetrics::TodoCardMetrics() : m_itemFont(itemFont(false))
{
    m_titleLine = ui::lineHeight(titleFont());
    m_subtitleLine = ui::lineHeight(subtitleFont());
    // Heights are whole points, so that cards laid out by themselves and cards placed by
    // the grid add up to exactly the same.
    m_headerHeight = std::ceil(qMax(ringSide, m_titleLine + headerLineSpacing + m_subtitleLine));
    m_chevronSide = ui::Theme::pixelSize(ui::TextStyle::subheadline) + 2;
    // Symbols set in the title-3 style.
    m_symbolSide = ui::Theme::pixelSize(ui::TextStyle::title3) + 3;
    m_itemLine = ui::lineHeight(m_itemFont);
    m_showAllHeight = std::ceil(ui::lineHeight(showAllFont()) + 2 * kShowAllPadding);
    m_editHeight = std::ceil(ui::lineHeight(fieldFont()) + kEditExtra);
    m_fieldHeight = std::ceil(2 * fieldPaddingY + qMax(m_symbolSide, m_editHeight));
}

qreal TodoCardMetrics::rowTextTop() const
{
    return rowPadding + qMax<qreal>(0, (m_symbolSide - m_itemLine) / 2);
}

qreal TodoCardMetrics::rowSymbolTop() const
{
    return rowPadding + qMax<qreal>(0, (m_itemLine - m_symbolSide) / 2);
}

qreal TodoCardMetrics::rowTextWidth(qreal contentWidth) const
{
    return qMax<qreal>(0, contentWidth - m_symbolSide - rowSpacing);
}

qreal TodoCardMetrics::rowHeight(int lines) const
{
    const qreal text = rowTextTop() + qBound(1, lines, maximumRowLines) * m_itemLine;
    const qreal symbol = rowSymbolTop() + m_symbolSide;
    return std::ceil(qMax(text, symbol) + rowPadding);
}

qreal TodoCardMetrics::textAdvance(const QString &text) const
{
    return QFontMetricsF(m_itemFont).horizontalAdvance(text);
}

TodoCardMetrics::Width TodoCardMetrics::quickAdvance(const QString &text) const
{
    if (!m_characterWidths) {
        m_characterWidths = std::make_shared<std::array<qreal, 0x300>>();
        m_characterWidths->fill(-1);
    }
    qreal sum = 0;
    std::optional<QFontMetricsF> metrics;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // Combining marks and the complex scripts are measured as shaped.
        if (unit >= m_characterWidths->size())
            return Width{textAdvance(text), true};
        qreal &width = (*m_characterWidths)[unit];
        if (width < 0) {
            if (!metrics)
                metrics.emplace(m_itemFont);
            width = metrics->horizontalAdvance(c);
        }
        sum += width;
    }
    return Width{sum, false};
}

bool TodoCardMetrics::tellsLineCount(const Width &width, qreal textWidth)
{
    return width.exact || qAbs(width.advance - textWidth) > kQuickWidthTolerance * textWidth;
}

qreal TodoCardMetrics::cardHeight(qreal width, const QList<qreal> &rowAdvances, bool showsAll) const
{
    qreal height = 2 * padding + m_headerHeight;
    if (!rowAdvances.isEmpty()) {
        const qreal textWidth = rowTextWidth(width - 2 * padding);
        height += spacing;
        for (const qreal advance : rowAdvances)
            height += rowHeight(lineCount(advance, textWidth));
        if (showsAll)
            height += spacing + m_showAllHeight;
    }
    return height + spacing + m_fieldHeight;
}

} // namespace quillo::browse
