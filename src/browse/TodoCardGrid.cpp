#include "browse/TodoCardGrid.h"

#include "browse/SpringLayoutTransition.h"
#include "browse/TodoListCard.h"
#include "model/Note.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>

#include <algorithm>
#include <optional>
#include <utility>

namespace quillo::browse {

namespace {

// Cards that scrolled away are kept for the ones that come in, up to this many.
constexpr int kSpareCardLimit = 8;

} // namespace

TodoCardGrid::TodoCardGrid(QWidget *parent) : QWidget(parent)
{
    // Its height comes from heightForWidth alone: a fixed policy would cap it at the
    // height of its size hint's width.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_transition = new SpringLayoutTransition(ui::selectionSpring, this);
}

TodoCardGrid::~TodoCardGrid() = default;

void TodoCardGrid::setViewport(QWidget *viewport)
{
    m_viewport = viewport;
    updateVisibleCards();
}

void TodoCardGrid::setTabOrderAnchor(QWidget *anchor)
{
    m_anchor = anchor;
    m_chain.clear();
    rechainFocus();
}

int TodoCardGrid::columnCount(int width)
{
    return qMax(1, (width + columnSpacing) / (minimumColumnWidth + columnSpacing));
}

void TodoCardGrid::setLists(const QList<TodoList> &lists, bool animated)
{
    m_lists = lists;
    m_listsStale = false;
    m_ids.clear();
    m_ids.reserve(lists.size());
    m_indexById.clear();
    m_indexById.reserve(lists.size());
    for (int i = 0; i < lists.size(); ++i) {
        m_ids.append(lists[i].note->id());
        m_indexById.insert(m_ids.last(), i);
    }
    // A card that leaves the grid loses its draft; measurements of notes gone for good
    // are dropped once they pile up.
    for (auto it = m_drafts.begin(); it != m_drafts.end();) {
        if (m_indexById.contains(it.key()))
            ++it;
        else
            it = m_drafts.erase(it);
    }
    if (m_measured.size() > 4 * m_lists.size() + 4096) {
        for (auto it = m_measured.begin(); it != m_measured.end();) {
            if (m_indexById.contains(it.key()))
                ++it;
            else
                it = m_measured.erase(it);
        }
    }
    invalidateGeometry();
    placeCards(animated);
}

void TodoCardGrid::markListsStale()
{
    m_listsStale = true;
}

TodoCardGrid::Measured &TodoCardGrid::measure(int index) const
{
    const TodoList &list = m_lists[index];
    const qint64 id = m_ids[index];
    auto found = m_measured.find(id);
    // An unchanged note keeps its measurements without reading its items again.
    if (found != m_measured.end() && found->revision == list.revision && found->done == list.doneCount &&
        found->total == list.totalCount)
        return *found;
    Measured measured;
    measured.revision = list.revision;
    measured.done = list.doneCount;
    measured.total = list.totalCount;
    measured.shown = list.orderedItems().mid(0, TodoCardMetrics::previewLimit);
    for (const model::ChecklistItem &item : std::as_const(measured.shown)) {
        const TodoCardMetrics::Width width = m_metrics.quickAdvance(item.text);
        measured.advances.append(width.advance);
        measured.exact.append(width.exact);
    }
    return *m_measured.insert(id, measured);
}

bool TodoCardGrid::measureExactly(Measured &measured, int row) const
{
    if (measured.exact[row])
        return false;
    measured.advances[row] = m_metrics.textAdvance(measured.shown[row].text);
    measured.exact[row] = true;
    return true;
}

void TodoCardGrid::invalidateGeometry()
{
    m_geometry.width = -1;
    updateGeometry();
}

const TodoCardGrid::Geometry &TodoCardGrid::geometryFor(int width) const
{
    if (m_geometry.width == width)
        return m_geometry;
    Geometry g;
    g.width = width;
    g.columns = columnCount(width);
    const qreal columnWidth = qMax<qreal>(0, (width - (g.columns - 1) * columnSpacing) / qreal(g.columns));
    for (int column = 0; column < g.columns; ++column) {
        const qreal left = column * (columnWidth + columnSpacing);
        const int x0 = qRound(left);
        g.columnLefts.append(x0);
        g.columnWidths.append(qRound(left + columnWidth) - x0);
    }
    // Lists not measured yet have their items read together: one read of the table, not
    // one per list.
    QList<TodoList> unmeasured;
    for (int i = 0; i < m_lists.size(); ++i) {
        const auto found = m_measured.constFind(m_ids[i]);
        if (found == m_measured.cend() || found->revision != m_lists[i].revision)
            unmeasured.append(m_lists[i]);
    }
    constexpr qsizetype kReadTogetherFrom = 32;
    if (unmeasured.size() >= kReadTogetherFrom)
        TodoList::readItems(unmeasured);
    g.cardHeights.reserve(m_lists.size());
    g.rowTops.reserve(m_lists.size() / g.columns + 1);
    int y = 0;
    int rowHeight = 0;
    for (int i = 0; i < m_lists.size(); ++i) {
        const int column = i % g.columns;
        if (column == 0) {
            if (i > 0)
                y += rowHeight + rowSpacing;
            g.rowTops.append(y);
            rowHeight = 0;
        }
        Measured &measured = measure(i);
        const qreal textWidth = m_metrics.rowTextWidth(g.columnWidths[column] - 2 * TodoCardMetrics::padding);
        for (int row = 0; row < measured.advances.size(); ++row) {
            if (!TodoCardMetrics::tellsLineCount({measured.advances[row], bool(measured.exact[row])},
                                                 textWidth))
                measureExactly(measured, row);
        }
        const bool showsAll = m_lists[i].itemCount() > TodoCardMetrics::previewLimit;
        const int height = qCeil(m_metrics.cardHeight(g.columnWidths[column], measured.advances, showsAll));
        g.cardHeights.append(height);
        rowHeight = qMax(rowHeight, height);
    }
    g.height = m_lists.isEmpty() ? 0 : y + rowHeight;
    m_geometry = std::move(g);
    return m_geometry;
}

int TodoCardGrid::heightForWidth(int width) const
{
    return geometryFor(width).height;
}

QSize TodoCardGrid::sizeHint() const
{
    const int width = 2 * minimumColumnWidth + columnSpacing;
    return QSize(width, heightForWidth(width));
}

QSize TodoCardGrid::minimumSizeHint() const
{
    return QSize(minimumColumnWidth, 0);
}

QRect TodoCardGrid::cardRect(int index) const
{
    if (index < 0 || index >= m_lists.size())
        return {};
    const Geometry &g = geometryFor(width());
    const int column = index % g.columns;
    return QRect(g.columnLefts[column], g.rowTops[index / g.columns], g.columnWidths[column],
                 g.cardHeights[index]);
}

QList<TodoListCard *> TodoCardGrid::cards() const
{
    QList<TodoListCard *> shown = m_live.values();
    std::sort(shown.begin(), shown.end(),
              [this](const TodoListCard *a, const TodoListCard *b) { return indexOf(a) < indexOf(b); });
    return shown;
}

TodoListCard *TodoCardGrid::cardFor(const model::Note *note) const
{
    return note ? m_live.value(note->id()) : nullptr;
}

QRect TodoCardGrid::destinationOf(const QWidget *descendant) const
{
    for (const TodoListCard *card : m_live) {
        if (!card->isAncestorOf(descendant))
            continue;
        const QRect destination = cardRect(indexOf(card));
        if (destination.isEmpty())
            return {};
        return QRect(destination.topLeft() + descendant->mapTo(card, QPoint(0, 0)), descendant->size());
    }
    return {};
}

int TodoCardGrid::cardWidgetCount() const
{
    return int(m_live.size() + m_spare.size());
}

int TodoCardGrid::indexOf(const TodoListCard *card) const
{
    const model::Note *note = card->note();
    return note ? m_indexById.value(note->id(), -1) : -1;
}

void TodoCardGrid::updateVisibleCards()
{
    placeCards(false);
}

void TodoCardGrid::resizeEvent(QResizeEvent *)
{
    placeCards(false);
}

void TodoCardGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeCards(false);
}

void TodoCardGrid::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange) {
        m_metrics = TodoCardMetrics();
        m_measured.clear();
        invalidateGeometry();
    }
    QWidget::changeEvent(event);
}

TodoListCard *TodoCardGrid::takeCard()
{
    if (!m_spare.isEmpty())
        return m_spare.takeLast();
    auto *card = new TodoListCard(this);
    connect(card, &TodoListCard::openRequested, this, &TodoCardGrid::openRequested);
    connect(card, &TodoListCard::toggleRequested, this, &TodoCardGrid::toggleRequested);
    connect(card, &TodoListCard::deleteRequested, this, &TodoCardGrid::deleteRequested);
    card->setAddHandler(
        [this](model::Note *note, const QString &text) { return m_add && m_add(note, text); });
    m_chain.clear(); // a new widget joins the focus chain at its end
    return card;
}

void TodoCardGrid::recycle(TodoListCard *card)
{
    if (card->note()) {
        const qint64 id = card->note()->id();
        // A draft survives scrolling away, not the list leaving the grid.
        if (m_indexById.contains(id) && !card->draft().isEmpty())
            m_drafts.insert(id, card->draft());
    }
    card->hide();
    card->setDraft(QString());
    if (m_spare.size() < kSpareCardLimit) {
        m_spare.append(card);
    } else {
        // Deleted once control has left it: it may be the card whose row was just clicked.
        card->deleteLater();
        m_chain.clear();
    }
}

void TodoCardGrid::placeCards(bool animated)
{
    // Moving the focus may scroll, and scrolling places cards: never inside a pass, but
    // once more after it.
    if (m_placing) {
        m_placeAgain = true;
        return;
    }
    // A hidden grid keeps its cards as they are until it shows again, and lists that
    // may name deleted notes are not looked at until new ones arrive.
    if (!isVisible() || m_listsStale)
        return;
    m_placing = true;
    const Geometry &g = geometryFor(width());
    // Which lists have cards: the rows the viewport shows, one more row either side (so
    // Tab always finds the next card), and the card holding the focus.
    int firstIndex = 0;
    int endIndex = 0;
    if (m_viewport && !m_lists.isEmpty()) {
        // Against the height the grid is about to have: after a change the layout gives it
        // that height only on the next turn of the event loop.
        const QRect visible = QRect(mapFrom(m_viewport, QPoint(0, 0)), m_viewport->size())
                                  .intersected(QRect(0, 0, width(), g.height));
        if (!visible.isEmpty()) {
            const auto rowAt = [&g](int y) {
                return int(std::upper_bound(g.rowTops.cbegin(), g.rowTops.cend(), y) - g.rowTops.cbegin()) -
                       1;
            };
            const int firstRow = qMax(0, rowAt(visible.top()) - 1);
            const int lastRow = qMin(int(g.rowTops.size()) - 1, rowAt(visible.bottom()) + 1);
            firstIndex = firstRow * g.columns;
            endIndex = qMin(int(m_lists.size()), (lastRow + 1) * g.columns);
        }
    }
    QWidget *focus = QApplication::focusWidget();
    int focusedIndex = -1;
    std::optional<QPoint> lostFocusAt;
    for (auto it = m_live.begin(); it != m_live.end();) {
        TodoListCard *card = it.value();
        const int index = m_indexById.value(it.key(), -1);
        const bool hasFocus = focus && card->isAncestorOf(focus);
        if (hasFocus && index >= 0)
            focusedIndex = index;
        const bool wanted = index >= 0 && ((index >= firstIndex && index < endIndex) || hasFocus);
        if (wanted) {
            ++it;
            continue;
        }
        if (hasFocus) {
            // Its list left the grid. Hiding a focused widget would send the focus on
            // along the chain and scroll to it; it is placed deliberately below instead.
            lostFocusAt = card->geometry().center();
            focus->clearFocus();
        }
        recycle(card);
        it = m_live.erase(it);
    }

    m_transition->begin(animated);
    const auto place = [&](int index) {
        const TodoList &list = m_lists[index];
        const qint64 id = m_ids[index];
        TodoListCard *card = m_live.value(id);
        const bool appearing = !card;
        if (appearing) {
            card = takeCard();
            m_live.insert(id, card);
            card->setList(list);
            card->setDraft(m_drafts.take(id));
        } else if (!card->shows(list)) {
            card->setList(list, animated);
        }
        const int column = index % g.columns;
        m_transition->place(card,
                            QRect(g.columnLefts[column], g.rowTops[index / g.columns], g.columnWidths[column],
                                  g.cardHeights[index]),
                            appearing);
        card->show();
    };
    for (int index = firstIndex; index < endIndex; ++index)
        place(index);
    if (focusedIndex >= 0 && (focusedIndex < firstIndex || focusedIndex >= endIndex))
        place(focusedIndex);
    m_transition->commit();

    // A card measures its rows as shaped; where a quick width told the wrong line count,
    // the list is measured as shaped too and the cards are placed again.
    bool remeasured = false;
    for (TodoListCard *card : std::as_const(m_live)) {
        const int index = indexOf(card);
        if (index < 0)
            continue;
        const int column = index % g.columns;
        if (card->heightForWidth(g.columnWidths[column]) == g.cardHeights[index])
            continue;
        Measured &measured = measure(index);
        for (int row = 0; row < measured.advances.size(); ++row)
            remeasured = measureExactly(measured, row) || remeasured;
    }

    while (m_spare.size() > kSpareCardLimit) {
        m_spare.takeLast()->deleteLater();
        m_chain.clear();
    }
    rechainFocus();

    if (lostFocusAt) {
        // The focus goes to the card now nearest to where the departed one was.
        TodoListCard *nearest = nullptr;
        int best = 0;
        for (TodoListCard *card : std::as_const(m_live)) {
            const int distance = (m_transition->destination(card).center() - *lostFocusAt).manhattanLength();
            if (!nearest || distance < best) {
                nearest = card;
                best = distance;
            }
        }
        if (nearest)
            nearest->headerButton()->setFocus(Qt::OtherFocusReason);
        else if (m_anchor && m_anchor->isVisible())
            m_anchor->setFocus(Qt::OtherFocusReason);
    }
    m_placing = false;
    if (remeasured)
        invalidateGeometry();
    if (std::exchange(m_placeAgain, false) || remeasured)
        placeCards(false);
}

void TodoCardGrid::rechainFocus()
{
    QList<QWidget *> chain;
    for (TodoListCard *card : cards())
        chain += card->focusChain();
    if (chain == m_chain)
        return;
    m_chain = chain;
    QWidget *previous = m_anchor;
    for (QWidget *widget : std::as_const(chain)) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

} // namespace quillo::browse
