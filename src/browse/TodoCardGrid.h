#pragma once

#include "browse/TodoCardMetrics.h"
#include "browse/TodoListCard.h"
#include "browse/TodoLists.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace quillo::model {
class Note;
} // namespace quillo::model

namespace quillo::browse {

class SpringLayoutTransition;
class TodoListCard;

// The to-do list cards in as many columns as fit (each at least 320 points wide, 16
// apart, rows 16 apart; cards keep their own heights, top-aligned in their row). It
// knows every card's height from the lists alone, so it is as tall as all its cards
// together, but it creates card widgets only for the rows in and next to the visible
// part of the scroll view, and hands cards that scroll away to the ones that come in.
// A card keeps its widget, and so its rows and focus, while its note stays in the grid.
class TodoCardGrid : public QWidget
{
    Q_OBJECT

public:
    static constexpr int minimumColumnWidth = 320;
    static constexpr int columnSpacing = 16;
    static constexpr int rowSpacing = 16;

    explicit TodoCardGrid(QWidget *parent = nullptr);
    ~TodoCardGrid() override;

    // The scroll view's viewport: only what it shows (and a row either side) is created.
    void setViewport(QWidget *viewport);
    // The widget that Tab visits before the first card.
    void setTabOrderAnchor(QWidget *anchor);

    // Shows these lists, in order. Cards of notes that stay are updated in place (moved
    // along a spring when `animated`); cards of notes that leave lose their draft.
    void setLists(const QList<TodoList> &lists, bool animated = false);
    const QList<TodoList> &lists() const { return m_lists; }
    // The store changed while the grid was hidden: its notes may be gone. It leaves its
    // cards alone until the next setLists.
    void markListsStale();

    // Adds an item to a card's list; false: not written. A handler: the card needs its answer.
    void setAddHandler(TodoListCard::AddHandler add) { m_add = std::move(add); }

    static int columnCount(int width);
    // Where the card of `lists()[index]` goes, at the grid's current width.
    QRect cardRect(int index) const;
    // The cards on screen (or next to it), in list order.
    QList<TodoListCard *> cards() const;
    TodoListCard *cardFor(const model::Note *note) const;
    // Where `descendant` of a card will be once the card has moved to its place, in the
    // grid's coordinates; empty when it is not in a card.
    QRect destinationOf(const QWidget *descendant) const;
    // Every card widget that exists, spare ones included.
    int cardWidgetCount() const;

    // Creates and places the cards that the viewport now reaches.
    void updateVisibleCards();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void openRequested(model::Note *note);
    void toggleRequested(model::Note *note, int location);
    void deleteRequested(model::Note *note);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    TodoListCard::AddHandler m_add;
    // The text widths of a list's rows, read once per list of items. Quick widths are
    // replaced by shaped ones where they cannot tell the line count, or where a card
    // shows that they were wrong.
    struct Measured
    {
        // The note's text revision and counts the rows were read for.
        quint64 revision = 0;
        int done = 0;
        int total = 0;
        QList<model::ChecklistItem> shown;
        QList<qreal> advances; // of the rows shown, in order
        QList<bool> exact;
    };
    struct Geometry
    {
        int width = -1;
        int columns = 1;
        QList<int> columnLefts;
        QList<int> columnWidths;
        QList<int> rowTops;
        QList<int> cardHeights;
        int height = 0;
    };

    // Reads only the list's items, never its note, which may be gone while the lists are stale.
    Measured &measure(int index) const;
    bool measureExactly(Measured &measured, int row) const;
    const Geometry &geometryFor(int width) const;
    void invalidateGeometry();
    void placeCards(bool animated);
    TodoListCard *takeCard();
    void recycle(TodoListCard *card);
    void rechainFocus();
    int indexOf(const TodoListCard *card) const;

    TodoCardMetrics m_metrics;
    QList<TodoList> m_lists;
    QList<qint64> m_ids; // the lists' note ids, read while the notes were there
    bool m_listsStale = false;
    QHash<qint64, int> m_indexById;
    mutable QHash<qint64, Measured> m_measured;
    mutable Geometry m_geometry;
    QHash<qint64, TodoListCard *> m_live;
    QList<TodoListCard *> m_spare;
    QHash<qint64, QString> m_drafts;
    QPointer<QWidget> m_viewport;
    QPointer<QWidget> m_anchor;
    QList<QWidget *> m_chain;
    SpringLayoutTransition *m_transition = nullptr;
    bool m_placing = false;
    bool m_placeAgain = false;
};

} // namespace quillo::browse
