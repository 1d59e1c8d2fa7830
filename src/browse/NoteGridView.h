#pragma once

#include <QListView>
#include <QPersistentModelIndex>

class QVariantAnimation;

namespace quillo::browse {

// The gallery's grid: as many columns as fit, each 150 to 220 points wide, 24 points
// apart, rows 28 points apart, 20 points of padding, centred. Cell positions are computed
// from the row number, never stored, so ten thousand notes cost no more to lay out than
// ten, and a repaint draws only the cells it uncovers. A cell shrinks slightly while it
// is pressed, as the pressable buttons do.
//
// It is a QListView for Qt's accessibility of lists; the list view's own layout is
// replaced throughout. Clicking or Return opens, Delete or Backspace deletes, the menu
// key or Shift+F10 asks for the context menu of the current cell; the view only reports
// these, the gallery acts.
class NoteGridView : public QListView
{
    Q_OBJECT

public:
    static constexpr int minimumColumnWidth = 150;
    static constexpr int maximumColumnWidth = 220;
    static constexpr int columnSpacing = 24;
    static constexpr int rowSpacing = 28;
    static constexpr int padding = 20;

    explicit NoteGridView(QWidget *parent = nullptr);
    ~NoteGridView() override;

    int columnCount() const { return m_layout.columns; }
    int columnWidth() const { return m_layout.columnWidth; }
    // Room below the last row for a bar floating over the bottom edge; scrolling to a cell
    // keeps it above that bar.
    void setBottomInset(int points);
    int bottomInset() const { return m_bottomInset; }

    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;
    void doItemsLayout() override;

Q_SIGNALS:
    void openRequested(const QModelIndex &index);
    void deleteRequested(const QModelIndex &index);
    void contextMenuRequested(const QModelIndex &index, const QPoint &globalPosition);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &index) const override;
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void rowsInserted(const QModelIndex &parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Layout
    {
        int columns = 1;
        int columnWidth = minimumColumnWidth;
        int left = padding;
        int cellHeight = 0;
        int rows = 0;
        int contentHeight = 0;
        int rowPitch() const { return cellHeight + rowSpacing; }
    };

    Layout computeLayout(int viewportWidth, int count) const;
    // A cell's rectangle in content coordinates (before scrolling).
    QRect cellRect(int row) const;
    // The area a cell paints: its rectangle, its page's shadow and its focus ring.
    QRect paintedRect(int row) const;
    void relayout();
    void setPressedDown(bool down);
    void requestContextMenu(const QModelIndex &index, const QPoint &globalPosition);
    void showKeyboardFocus(bool shows);

    Layout m_layout;
    int m_bottomInset = 0;
    QPersistentModelIndex m_pressed;
    bool m_pressedDown = false;
    qreal m_pressScale = 1.0;
    QVariantAnimation *m_pressAnimation = nullptr;
    // The current cell's focus ring shows after keyboard use, not after a click.
    bool m_keyboardFocus = false;
};

} // namespace quillo::browse
