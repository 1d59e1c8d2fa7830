/*
 * Places items in rows of equal columns and answers Qt's questions about height for a given width.
 * One pass, arrange, does both: with apply false it measures, with apply true it also sets each
 * item's geometry, so the two follow the same rules. The setters store their values and invalidate
 * the layout, which makes Qt ask again.
 */
#include "browse/AdaptiveGridLayout.h"

#include <QWidget>

namespace quillo::browse {

AdaptiveGridLayout::AdaptiveGridLayout(QWidget *parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

AdaptiveGridLayout::~AdaptiveGridLayout()
{
    // The layout owns its items but not the widgets in them; an item handed out by takeAt belongs
    // to the caller.
    qDeleteAll(m_items);
}

void AdaptiveGridLayout::setMinimumColumnWidth(int width)
{
    m_minimumColumnWidth = width;
    // columnCount tests the fixed count first, so it must be zero for the minimum width to count.
    // Of the two modes, the last one set wins.
    m_fixedColumns = 0;
    invalidate();
}

void AdaptiveGridLayout::setColumnCount(int count)
{
    m_fixedColumns = qMax(1, count);
    invalidate();
}

void AdaptiveGridLayout::setSpacing(int columnSpacing, int rowSpacing)
{
    m_columnSpacing = columnSpacing;
    m_rowSpacing = rowSpacing;
    invalidate();
}

int AdaptiveGridLayout::columnCount(int width) const
{
    if (m_fixedColumns > 0)
        return m_fixedColumns;
    if (m_minimumColumnWidth <= 0)
        return 1;
    // n columns need n widths and n - 1 gaps; one more gap on both sides turns this into a plain
    // division. With a minimum of 128 and a gap of 14, a width of 600 gives 614 / 142 = 4.
    return qMax(1, (width + m_columnSpacing) / (m_minimumColumnWidth + m_columnSpacing));
}

void AdaptiveGridLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *AdaptiveGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *AdaptiveGridLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int AdaptiveGridLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize AdaptiveGridLayout::sizeHint() const
{
    const int columns = m_fixedColumns > 0 ? m_fixedColumns : 3;
    const int width = columns * qMax(m_minimumColumnWidth, 128) + (columns - 1) * m_columnSpacing;
    return QSize(width, heightForWidth(width));
}

QSize AdaptiveGridLayout::minimumSize() const
{
    const int width = m_fixedColumns > 0 ? m_fixedColumns * 10 + (m_fixedColumns - 1) * m_columnSpacing
                                         : m_minimumColumnWidth;
    return QSize(width, 0);
}

void AdaptiveGridLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int AdaptiveGridLayout::arrange(const QRect &rect, bool apply) const
{
    QList<QLayoutItem *> visible;
    for (QLayoutItem *item : m_items) {
        // Items that report themselves empty, such as hidden widgets, take no cell, and later ones
        // move up.
        if (!item->isEmpty())
            visible.append(item);
    }
    if (visible.isEmpty())
        return 0;
    const int columns = columnCount(rect.width());
    const qreal columnWidth =
        qMax<qreal>(0, (rect.width() - (columns - 1) * m_columnSpacing) / qreal(columns));
    int y = rect.top();
    for (qsizetype first = 0; first < visible.size(); first += columns) {
        const qsizetype last = qMin(first + columns, visible.size());
        int rowHeight = 0;
        for (qsizetype i = first; i < last; ++i) {
            QLayoutItem *item = visible.at(i);
            const int w = qRound(columnWidth);
            rowHeight = qMax(rowHeight,
                             item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height());
        }
        if (apply) {
            for (qsizetype i = first; i < last; ++i) {
                // Both edges are rounded from the exact position, so errors don't add up along the
                // row. Two columns in 101 without a gap are 50.5 each and become 0 to 51 and 51 to
                // 101.
                const qreal left = rect.left() + (i - first) * (columnWidth + m_columnSpacing);
                const int x0 = qRound(left);
                const int x1 = qRound(left + columnWidth);
                visible.at(i)->setGeometry(QRect(x0, y, x1 - x0, rowHeight));
            }
        }
        y += rowHeight + m_rowSpacing;
    }
    // Takes off the gap that the loop also added after the last row.
    return y - m_rowSpacing - rect.top();
}

} // namespace quillo::browse
