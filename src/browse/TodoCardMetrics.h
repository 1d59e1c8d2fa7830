#pragma once

#include <QFont>
#include <QList>
#include <QString>

#include <array>
#include <memory>

namespace quillo::browse {

// The sizes of a to-do list card and its parts. The card lays itself out with them, and
// the grid uses them to place cards it has not created yet, so both always agree. One
// object reads the fonts once; make a new one after the application font changes.
class TodoCardMetrics
{
public:
    static constexpr qreal padding = 18;
    static constexpr qreal spacing = 12;
    static constexpr qreal cornerRadius = 26;
    static constexpr int previewLimit = 6;
    // A held row or borderless button of the card dims its content to this opacity.
    static constexpr qreal pressedOpacity = 0.55;

    static constexpr qreal ringSide = 38;
    static constexpr qreal ringLineWidth = 5;
    static constexpr qreal headerSpacing = 12;
    static constexpr qreal headerLineSpacing = 2;

    static constexpr qreal rowPadding = 8;
    // Rows reach this far into the card's padding on both sides, so that the keyboard
    // focus ring can be drawn around their content.
    static constexpr qreal rowInset = 6;
    static constexpr qreal rowSpacing = 12;
    static constexpr int maximumRowLines = 2;

    static constexpr qreal fieldPaddingX = 12;
    static constexpr qreal fieldPaddingY = 10;
    static constexpr qreal fieldSpacing = 10;

    static QFont titleFont();
    static QFont subtitleFont();
    static QFont itemFont(bool done);
    static QFont showAllFont();
    static QFont fieldFont();

    TodoCardMetrics();

    qreal headerHeight() const { return m_headerHeight; }
    qreal titleLineHeight() const { return m_titleLine; }
    qreal subtitleLineHeight() const { return m_subtitleLine; }
    qreal chevronSide() const { return m_chevronSide; }

    // An item row: the symbol sits centred on the first line of text.
    qreal rowSymbolSide() const { return m_symbolSide; }
    qreal itemLineHeight() const { return m_itemLine; }
    qreal rowTextTop() const;
    qreal rowSymbolTop() const;
    // The text's width in a row whose content (inside the insets) is `contentWidth` wide.
    qreal rowTextWidth(qreal contentWidth) const;
    qreal rowHeight(int lines) const;
    // The natural one-line width of an item's text, as the text is shaped.
    qreal textAdvance(const QString &text) const;
    // The same, summed from the widths of its characters where that is close enough: for
    // text of the Latin and similar scripts, whose shaping hardly changes widths, a
    // hundred times faster than shaping. `exact` tells which of the two it is.
    struct Width
    {
        qreal advance = 0;
        bool exact = false;
    };
    Width quickAdvance(const QString &text) const;
    // Whether a quick width is far enough from `textWidth` to tell the line count.
    static bool tellsLineCount(const Width &width, qreal textWidth);
    // How many lines (one or two) a text of that natural width takes in a row.
    static int lineCount(qreal advance, qreal textWidth)
    {
        return advance <= textWidth ? 1 : maximumRowLines;
    }

    qreal showAllHeight() const { return m_showAllHeight; }
    qreal fieldHeight() const { return m_fieldHeight; }
    qreal fieldSymbolSide() const { return m_symbolSide; }
    qreal fieldEditHeight() const { return m_editHeight; }

    // A card `width` wide whose rows hold texts of the given natural widths (at most the
    // preview limit), with the "Show all" button when `showsAll`.
    qreal cardHeight(qreal width, const QList<qreal> &rowAdvances, bool showsAll) const;

private:
    qreal m_titleLine = 0;
    qreal m_subtitleLine = 0;
    qreal m_headerHeight = 0;
    qreal m_chevronSide = 0;
    qreal m_symbolSide = 0;
    qreal m_itemLine = 0;
    qreal m_showAllHeight = 0;
    qreal m_editHeight = 0;
    qreal m_fieldHeight = 0;
    QFont m_itemFont;
    // Widths of the characters below U+0300 in the item font, read as they are first met;
    // made on the first quick measurement. Negative: not read yet.
    mutable std::shared_ptr<std::array<qreal, 0x300>> m_characterWidths;
};

} // namespace quillo::browse
