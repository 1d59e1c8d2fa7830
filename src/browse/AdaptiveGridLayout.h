#pragma once

#include <QLayout>
#include <QList>

namespace quillo::browse {

// A grid that fills its width with equal columns: either a fixed number of them, or as
// many as fit at a minimum width. Items go row by row; each row is as high as its
// tallest item.
class AdaptiveGridLayout : public QLayout
{
public:
    explicit AdaptiveGridLayout(QWidget *parent = nullptr);
    ~AdaptiveGridLayout() override;

    // As many columns as fit, each at least `width` wide.
    void setMinimumColumnWidth(int width);
    // Exactly `count` columns.
    void setColumnCount(int count);
    void setSpacing(int columnSpacing, int rowSpacing);

    int columnCount(int width) const;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_minimumColumnWidth = 0;
    int m_fixedColumns = 0;
    int m_columnSpacing = 0;
    int m_rowSpacing = 0;
};

} // namespace quillo::browse
