/*
 * Shows a model's rows as a scrolling grid of equal cells, using its own geometry in place of the
 * list view's. updateGeometries() computes m_layout and the scroll range from the viewport and the
 * row count; painting, hit testing, scrolling and cursor moves read m_layout, so changes to the
 * rows, width or inset must lead there first. cellRect() and paintedRect() are in content
 * coordinates, and subtracting verticalOffset() gives viewport ones. The input handlers keep the
 * pressed cell and the keyboard-focus flag and report opening, deleting and menus as signals,
 * while the delegate draws the cells.
 */
#include "browse/NoteGridView.h"

#include "browse/NoteThumbnail.h"
#include "ui/FocusReason.h"
#include "ui/Spring.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QVariantAnimation>
#include <QtMath>

namespace quillo::browse {

namespace {

constexpr qreal kPressedScale = 0.97;
// The focus ring's reach past the page (gap and half its pen).
constexpr int kFocusRingReach = 5;

} // namespace

NoteGridView::NoteGridView(QWidget *parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves with no button held would not arrive, and the cursor could not
    // change over the cells.
    setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);

    m_pressAnimation = new QVariantAnimation(this);
    m_pressAnimation->setEasingCurve(ui::springEasing(ui::pressSpring));
    m_pressAnimation->setDuration(ui::springDurationMs(ui::pressSpring));
    // Each step repaints the pressed cell alone. m_pressed is not cleared on release, so that the
    // way back to full size still has a cell to repaint.
    connect(m_pressAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pressScale = value.toReal();
        if (m_pressed.isValid())
            viewport()->update(paintedRect(m_pressed.row()).translated(0, -verticalOffset()));
    });
}

NoteGridView::~NoteGridView() = default;

void NoteGridView::setBottomInset(int points)
{
    points = qMax(0, points);
    if (points == m_bottomInset)
        return;
    m_bottomInset = points;
    relayout();
}

// Computes the whole grid from a width and a number of items without changing the view. There is
// at least one column, at least one point wide, so the divisions here and in the methods that use
// the result hold even for a tiny viewport.
NoteGridView::Layout NoteGridView::computeLayout(int viewportWidth, int count) const
{
    Layout layout;
    const int available = qMax(1, viewportWidth - 2 * padding);
    // n columns have n - 1 gaps, so one gap is added to the width before dividing. With a minimum
    // of 200 and gaps of 20, 860 points give 880 / 220 = 4 columns, which fill them exactly.
    layout.columns = qMax(1, (available + columnSpacing) / (minimumColumnWidth + columnSpacing));
    // Columns share the width up to their maximum; a window narrower than one column
    // gets one narrower column rather than a grid that does not fit.
    const int shared = (available - (layout.columns - 1) * columnSpacing) / layout.columns;
    layout.columnWidth = qMax(1, qMin(maximumColumnWidth, shared));
    const int gridWidth = layout.columns * layout.columnWidth + (layout.columns - 1) * columnSpacing;
    // Once the columns have reached their maximum width, the space left over is split between both
    // sides; otherwise the padding is the least margin.
    layout.left = qMax(padding, (viewportWidth - gridWidth) / 2);
    layout.cellHeight = qCeil(NoteThumbnail::height(layout.columnWidth));
    // Rounds up, so a partly filled row counts: 7 items in 3 columns make 3 rows, and no items
    // make none.
    layout.rows = (count + layout.columns - 1) / layout.columns;
    layout.contentHeight =
        layout.rows > 0 ? 2 * padding + layout.rows * layout.cellHeight + (layout.rows - 1) * rowSpacing : 0;
    // Lets the last row scroll up clear of the covered strip at the bottom.
    layout.contentHeight += m_bottomInset;
    return layout;
}

// Places a model row in content coordinates, filling the grid row by row: with 3 columns, row 6 is
// in grid row 2 at column 0, or at column 2 when the layout runs right to left.
QRect NoteGridView::cellRect(int row) const
{
    const int gridRow = row / m_layout.columns;
    int column = row % m_layout.columns;
    if (isRightToLeft())
        column = m_layout.columns - 1 - column;
    return QRect(m_layout.left + column * (m_layout.columnWidth + columnSpacing),
                 padding + gridRow * m_layout.rowPitch(), m_layout.columnWidth, m_layout.cellHeight);
}

// The cell together with the shadow and focus ring drawn outside it. Repaints of a single cell use
// this rectangle, since the cell alone would leave old traces of them around it; callers move it
// into the viewport themselves.
QRect NoteGridView::paintedRect(int row) const
{
    const QMarginsF shadow = NoteThumbnail::shadowMargins();
    const QMargins reach(qMax(qCeil(shadow.left()), kFocusRingReach),
                         qMax(qCeil(shadow.top()), kFocusRingReach),
                         qMax(qCeil(shadow.right()), kFocusRingReach), qCeil(shadow.bottom()));
    return cellRect(row).marginsAdded(reach);
}

// An index under another parent, or a row at or past the model's present end, has no place in the
// grid and gets an empty rectangle.
QRect NoteGridView::visualRect(const QModelIndex &index) const
{
    if (!index.isValid() || !model() || index.parent() != rootIndex() ||
        index.row() >= model()->rowCount(rootIndex()))
        return {};
    return cellRect(index.row()).translated(-horizontalOffset(), -verticalOffset());
}

// The reverse of cellRect() for a viewport point. Margins, gaps and the empty places of the last
// row belong to no item and give an invalid index.
QModelIndex NoteGridView::indexAt(const QPoint &point) const
{
    if (!model() || m_layout.rows == 0)
        return {};
    const int y = point.y() + verticalOffset() - padding;
    // The remainder tells a cell from the gap below it: with a pitch of 220 and cells 200 high, y
    // = 430 leaves 210 and falls in the gap.
    if (y < 0 || y % m_layout.rowPitch() >= m_layout.cellHeight)
        return {};
    const int gridRow = y / m_layout.rowPitch();
    const int x = point.x() + horizontalOffset() - m_layout.left;
    const int pitch = m_layout.columnWidth + columnSpacing;
    if (x < 0 || x % pitch >= m_layout.columnWidth)
        return {};
    int column = x / pitch;
    // A centred grid has free space beside its last column, where the division gives a column that
    // does not exist.
    if (column >= m_layout.columns)
        return {};
    if (isRightToLeft())
        column = m_layout.columns - 1 - column;
    const int row = gridRow * m_layout.columns + column;
    return row < model()->rowCount(rootIndex()) ? model()->index(row, modelColumn(), rootIndex())
                                                : QModelIndex();
}

// Works out a scroll position for the hint and leaves it to the scroll bar to keep it within its
// range. With EnsureVisible, a cell already in full view moves nothing.
void NoteGridView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    if (!index.isValid())
        return;
    const QRect cell = cellRect(index.row()).adjusted(0, -kFocusRingReach, 0, kFocusRingReach);
    // The strip under the bottom inset does not count as visible, so a cell is brought to rest
    // above it.
    const int visibleHeight = qMax(1, viewport()->height() - m_bottomInset);
    const int top = verticalOffset();
    int target = top;
    switch (hint) {
    case EnsureVisible:
        // The rectangle was extended upwards by the ring's reach; adding the reach back gives the
        // cell's own top less the padding, which is exactly 0 for the first row.
        if (cell.top() < top)
            target = cell.top() - padding + kFocusRingReach;
        else if (cell.bottom() > top + visibleHeight)
            target = cell.bottom() - visibleHeight + padding;
        break;
    case PositionAtTop:
        target = cell.top() - padding + kFocusRingReach;
        break;
    case PositionAtBottom:
        target = cell.bottom() - visibleHeight + padding;
        break;
    case PositionAtCenter:
        target = cell.center().y() - visibleHeight / 2;
        break;
    }
    verticalScrollBar()->setValue(target);
}

// The base version calls updateGeometries() and repaints, so a delayed layout request ends in
// computeLayout().
void NoteGridView::doItemsLayout()
{
    // The list view's own layout pass is skipped: positions come from computeLayout.
    QAbstractItemView::doItemsLayout();
}

// For changes that do not come from the model or a resize, such as a new inset.
void NoteGridView::relayout()
{
    updateGeometries();
    viewport()->update();
}

void NoteGridView::updateGeometries()
{
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    // The columns are sized as if the scroll bar were always there, so that a search whose
    // results come and go with the scroll bar does not resize every thumbnail (and render
    // them all again) on each keystroke.
    QScrollBar *bar = verticalScrollBar();
    const int barWidth = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bar);
    // With a bar of 15, a viewport of 785 beside the visible bar gives 785 + 15 - 15, and one of
    // 800 without it gives 800 - 15: both are laid out for 785.
    const int stableWidth = viewport()->width() + (bar->isVisibleTo(this) ? bar->width() : 0) - barWidth;
    m_layout = computeLayout(std::max(stableWidth, 1), count);
    bar->setSingleStep(qMax(1, m_layout.rowPitch() / 4));
    bar->setPageStep(qMax(1, viewport()->height()));
    // When everything fits, the range is empty and the as-needed policy hides the bar.
    bar->setRange(0, qMax(0, m_layout.contentHeight - viewport()->height()));
    horizontalScrollBar()->setRange(0, 0);
    QAbstractItemView::updateGeometries();
}

int NoteGridView::horizontalOffset() const
{
    return 0;
}

int NoteGridView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

bool NoteGridView::isIndexHidden(const QModelIndex &) const
{
    return false;
}

// Returns the item a navigation key leads to without selecting it. With no current item the first
// one is returned, and a step that would leave the items stays where it is.
QModelIndex NoteGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int count = model() ? model()->rowCount(rootIndex()) : 0;
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return model()->index(0, modelColumn(), rootIndex());
    const int row = current.row();
    const int columns = m_layout.columns;
    const int rowsPerPage = qMax(1, (viewport()->height() - m_bottomInset) / qMax(1, m_layout.rowPitch()));
    int target = row;
    const bool mirrored = isRightToLeft();
    switch (cursorAction) {
    case MoveLeft:
        // In a right-to-left layout the next item lies to the left, so Left and Right change
        // places while Previous and Next do not.
        target = mirrored ? row + 1 : row - 1;
        break;
    case MoveRight:
        target = mirrored ? row - 1 : row + 1;
        break;
    case MovePrevious:
        target = row - 1;
        break;
    case MoveNext:
        target = row + 1;
        break;
    case MoveUp:
        target = row - columns;
        break;
    case MoveDown:
        // From a row above the last, partly filled one, Down lands on its last cell.
        target = row + columns;
        // With 8 items in 3 columns, Down from row 5 aims at 8, which does not exist, and lands on
        // 7. From row 6, already in the last grid row, it goes nowhere.
        if (target >= count && row / columns < (count - 1) / columns)
            target = count - 1;
        break;
    case MovePageUp:
        // Stops in the first grid row but keeps the column: with 3 columns and 4 rows a page, row
        // 7 aims at -5 and goes to row 1. Page Down stops at the last item instead, whatever its
        // column.
        target = qMax(row % columns, row - rowsPerPage * columns);
        break;
    case MovePageDown:
        target = row + rowsPerPage * columns;
        if (target >= count)
            target = count - 1;
        break;
    case MoveHome:
        target = 0;
        break;
    case MoveEnd:
        target = count - 1;
        break;
    }
    if (target < 0 || target >= count)
        target = row;
    return model()->index(target, modelColumn(), rootIndex());
}

void NoteGridView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!selectionModel())
        return;
    // Single selection: the cell under the rectangle's first corner.
    const QModelIndex index = indexAt(rect.normalized().topLeft());
    // A miss clears the selection only when the command asks for clearing, so a command that
    // merely adds or toggles leaves it as it is.
    if (index.isValid())
        selectionModel()->select(index, command);
    else if (command & QItemSelectionModel::Clear)
        selectionModel()->clearSelection();
}

QRegion NoteGridView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            region += visualRect(model()->index(row, modelColumn(), rootIndex()));
    }
    return region;
}

void NoteGridView::scrollContentsBy(int dx, int dy)
{
    // The list view's version scrolls by its own layout's items.
    QAbstractItemView::scrollContentsBy(dx, dy);
}

void NoteGridView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                               const QList<int> &roles)
{
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    // For a single item, the shadow and ring outside its visualRect() are repainted as well.
    if (topLeft.isValid() && topLeft == bottomRight)
        viewport()->update(paintedRect(topLeft.row()).translated(0, -verticalOffset()));
}

void NoteGridView::rowsInserted(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    // The layout is put off until control returns to the event loop, so many insertions in a row
    // share one pass.
    scheduleDelayedItemsLayout();
}

void NoteGridView::rowsAboutToBeRemoved(const QModelIndex &parent, int start, int end)
{
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    // The rows are still there: the layout follows once they are gone.
    scheduleDelayedItemsLayout();
}

void NoteGridView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QAbstractItemView::currentChanged(current, previous);
    // The ring moves from one cell to the other, so both are repainted, each with its
    // surroundings.
    for (const QModelIndex &index : {previous, current}) {
        if (index.isValid())
            viewport()->update(paintedRect(index.row()).translated(0, -verticalOffset()));
    }
    // Announced only while the view has the focus; otherwise a change made from code would sound
    // like the focus moving here.
    if (QAccessible::isActive() && current.isValid() && hasFocus()) {
        QAccessibleEvent event(this, QAccessible::Focus);
        event.setChild(current.row());
        QAccessible::updateAccessibility(&event);
    }
}

void NoteGridView::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QAbstractItemView::selectionChanged(selected, deselected);
    if (QAccessible::isActive()) {
        for (const QModelIndex &index : selected.indexes()) {
            QAccessibleEvent event(this, QAccessible::SelectionAdd);
            event.setChild(index.row());
            QAccessible::updateAccessibility(&event);
        }
    }
}

// Paints just the cells that can touch the dirty area. That area is moved into content
// coordinates, where cellRect() works, and each cell is moved back for the delegate.
void NoteGridView::paintEvent(QPaintEvent *event)
{
    if (!model() || m_layout.rows == 0)
        return;
    QPainter painter(viewport());
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const int offset = verticalOffset();
    const QRect dirty = event->rect().translated(0, offset);
    // Cells whose shadow or ring may reach into the dirty area.
    const QRect reach = paintedRect(0).translated(0, -cellRect(0).top());
    const int pitch = m_layout.rowPitch();
    // reach is a cell's painted extent relative to its own top. With a pitch of 220, padding of 20
    // and a reach from -5 to 210, a dirty area from 500 to 700 gives grid rows (500 - 210 - 20) /
    // 220 = 1 to (700 + 5 - 20) / 220 = 3. This may take in a row too many, which the intersection
    // test below drops.
    const int firstRow = qMax(0, (dirty.top() - reach.bottom() - padding) / pitch);
    const int lastRow = qMin(m_layout.rows - 1, qMax(0, (dirty.bottom() - reach.top() - padding) / pitch));
    const int count = model()->rowCount(rootIndex());
    const QModelIndex current = currentIndex();
    const bool ringShows = hasFocus() && m_keyboardFocus;

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    for (int gridRow = firstRow; gridRow <= lastRow; ++gridRow) {
        for (int column = 0; column < m_layout.columns; ++column) {
            const int row = gridRow * m_layout.columns + column;
            if (row >= count)
                break;
            if (!paintedRect(row).intersects(dirty))
                continue;
            const QModelIndex index = model()->index(row, modelColumn(), rootIndex());
            option.rect = cellRect(row).translated(0, -offset);
            // Set afresh for each cell, so that neither the view's own state nor the previous
            // cell's selection or ring carries over.
            option.state = QStyle::State_Enabled;
            if (selectionModel() && selectionModel()->isSelected(index))
                option.state |= QStyle::State_Selected;
            if (ringShows && index == current)
                option.state |= QStyle::State_HasFocus;
            painter.save();
            if (index == m_pressed && m_pressScale != 1.0) {
                // Moves the origin to the cell's centre and back around the scaling, so the cell
                // shrinks in place. The surrounding save and restore keep the scale from the next
                // cell.
                const QPointF centre = QRectF(option.rect).center();
                painter.translate(centre);
                painter.scale(m_pressScale, m_pressScale);
                painter.translate(-centre);
            }
            itemDelegateForIndex(index)->paint(&painter, option, index);
            painter.restore();
        }
    }
}

void NoteGridView::resizeEvent(QResizeEvent *event)
{
    // The cell at the top of the view stays at the top when the columns change.
    const int pitch = qMax(1, m_layout.rowPitch());
    // Taken from the old layout, before the base class computes the new one. Half a cell is added
    // so that the nearer row wins: with a pitch of 220, cells of 200, padding of 20 and an offset
    // of 350, (350 - 20 + 100) / 220 = 1, and with 3 columns the anchor is row 3.
    const int anchor =
        qMax(0, (verticalOffset() - padding + m_layout.cellHeight / 2) / pitch) * m_layout.columns;
    const int columnsBefore = m_layout.columns;
    const int offsetBefore = verticalOffset();
    QAbstractItemView::resizeEvent(event);
    // A view at the very top stays there by itself, and with the same number of columns the anchor
    // keeps its grid row.
    if (m_layout.columns != columnsBefore && offsetBefore > 0 && m_layout.rows > 0) {
        const int rowTop = cellRect(anchor).top() - padding;
        verticalScrollBar()->setValue(rowTop);
    }
    viewport()->update();
}

// Opening, deleting and the menu key are handled here and end the method; any other key turns the
// focus ring on and goes to the base class, which moves the current item through moveCursor().
void NoteGridView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (current.isValid()) {
            Q_EMIT openRequested(current);
            event->accept();
            return;
        }
        break;
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        if (current.isValid()) {
            Q_EMIT deleteRequested(current);
            event->accept();
            return;
        }
        break;
    case Qt::Key_F10:
        if (event->modifiers() & Qt::ShiftModifier) {
            // The event carries no position: contextMenuEvent() finds one from the current cell
            // when the reason is the keyboard.
            QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, QPoint(), QPoint(), event->modifiers());
            contextMenuEvent(&menuEvent);
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    showKeyboardFocus(true);
    QAbstractItemView::keyPressEvent(event);
}

void NoteGridView::showKeyboardFocus(bool shows)
{
    if (shows == m_keyboardFocus)
        return;
    m_keyboardFocus = shows;
    if (currentIndex().isValid())
        viewport()->update(paintedRect(currentIndex().row()).translated(0, -verticalOffset()));
}

void NoteGridView::setPressedDown(bool down)
{
    // Mouse moves call this over and over during a drag; without this test each one would restart
    // the animation.
    if (down == m_pressedDown)
        return;
    m_pressedDown = down;
    // From wherever the cell is now, so a reversal mid-way stays smooth.
    m_pressAnimation->stop();
    m_pressAnimation->setStartValue(m_pressScale);
    m_pressAnimation->setEndValue(down ? kPressedScale : 1.0);
    m_pressAnimation->start();
}

void NoteGridView::mousePressEvent(QMouseEvent *event)
{
    showKeyboardFocus(false);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        // The animation now belongs to the new cell, so a cell still growing back is repainted
        // once more at full size.
        if (m_pressed.isValid() && m_pressed != index)
            viewport()->update(paintedRect(m_pressed.row()).translated(0, -verticalOffset()));
        m_pressed = index;
        m_pressScale = 1.0;
        setPressedDown(true);
    }
    QAbstractItemView::mousePressEvent(event);
}

void NoteGridView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex under = indexAt(event->position().toPoint());
    viewport()->setCursor(under.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Dragging off the pressed cell lets it up and coming back presses it again, which shows
    // whether a release would open it.
    if ((event->buttons() & Qt::LeftButton) && m_pressed.isValid())
        setPressedDown(under == m_pressed);
    // Dragging selects nothing: the selection follows clicks and keys only.
    if (event->buttons() == Qt::NoButton)
        QAbstractItemView::mouseMoveEvent(event);
}

void NoteGridView::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex under = indexAt(event->position().toPoint());
    // A click needs the release on the cell where the press began, so dragging away first cancels
    // it.
    const bool click = event->button() == Qt::LeftButton && m_pressed.isValid() && under == m_pressed;
    setPressedDown(false);
    QAbstractItemView::mouseReleaseEvent(event);
    if (click)
        Q_EMIT openRequested(under);
}

void NoteGridView::contextMenuEvent(QContextMenuEvent *event)
{
    QModelIndex index;
    QPoint global;
    if (event->reason() == QContextMenuEvent::Keyboard) {
        index = currentIndex();
        if (index.isValid()) {
            // The current cell may be scrolled out of view, so it is brought in before its centre
            // is turned into a screen position.
            scrollTo(index);
            global = viewport()->mapToGlobal(visualRect(index).center());
        }
    } else {
        index = indexAt(event->pos());
        global = event->globalPos();
    }
    if (!index.isValid()) {
        // With no item to act on, the event is passed on to the parent widget.
        event->ignore();
        return;
    }
    event->accept();
    requestContextMenu(index, global);
}

void NoteGridView::requestContextMenu(const QModelIndex &index, const QPoint &globalPosition)
{
    // The item becomes current and selected before the signal goes out, so the view already marks
    // it when a receiver opens a menu.
    if (selectionModel())
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    Q_EMIT contextMenuRequested(index, globalPosition);
}

void NoteGridView::focusInEvent(QFocusEvent *event)
{
    QAbstractItemView::focusInEvent(event);
    if (ui::isKeyboardFocusReason(event->reason()))
        showKeyboardFocus(true);
    // The ring depends on hasFocus() as well as on the flag, so the cell is repainted even when
    // the flag did not change.
    if (currentIndex().isValid())
        viewport()->update(paintedRect(currentIndex().row()).translated(0, -verticalOffset()));
}

// The flag is left as it is: the ring disappears because hasFocus() is false, and it can return
// with the focus until a mouse press turns it off.
void NoteGridView::focusOutEvent(QFocusEvent *event)
{
    QAbstractItemView::focusOutEvent(event);
    if (currentIndex().isValid())
        viewport()->update(paintedRect(currentIndex().row()).translated(0, -verticalOffset()));
}

} // namespace quillo::browse
