#pragma once

#include <QStyledItemDelegate>

namespace quillo::editor {

// Draws one font family row: its name in its own typeface, a soft fill under the pointer
// and the accent fill on the keyboard's current row. Only visible rows are painted.
class FontFamilyDelegate : public QStyledItemDelegate
{
public:
    static constexpr int rowHeight = 28;
    // The name's inset from the row's edges, the font picker's padding.
    static constexpr int horizontalPadding = 16;

    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

} // namespace quillo::editor
