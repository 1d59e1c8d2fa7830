/*
 * Turns the store's notes into the to-do lists to show, working from counts and leaving the items
 * of stored notes unread. Later items() reads one list on demand, or readItems() fills many ahead
 * of time. Copies of a list share one cache, so a read through one copy serves the others.
 */
#include "browse/TodoLists.h"

#include "model/Note.h"
#include "model/NoteStore.h"

#include <QHash>
#include <QSet>

namespace quillo::browse {

const QList<model::ChecklistItem> &TodoList::items() const
{
    // An empty result still counts as read, so a list without items does not go back to the store.
    if (!*m_items)
        *m_items = store ? store->checklistItemsOf(noteId) : QList<model::ChecklistItem>();
    return **m_items;
}

void TodoList::readItems(const QList<TodoList> &lists)
{
    QHash<model::NoteStore *, QSet<qint64>> wanted;
    for (const TodoList &list : lists) {
        if (list.store && !*list.m_items)
            wanted[list.store].insert(list.noteId);
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const QHash<qint64, QList<model::ChecklistItem>> read = it.key()->checklistItemsOf(it.value());
        for (const TodoList &list : lists) {
            // A copy sharing this cache may have filled it earlier in the loop. An id missing from
            // the answer is kept as an empty list, so it is not asked for again.
            if (list.store == it.key() && !*list.m_items)
                *list.m_items = read.value(list.noteId);
        }
    }
}

QList<model::ChecklistItem> TodoList::orderedItems() const
{
    const QList<model::ChecklistItem> &all = items();
    QList<model::ChecklistItem> ordered;
    ordered.reserve(all.size());
    for (const model::ChecklistItem &item : all) {
        // Done A, open B, done C, open D comes out as B, D, A, C.
        if (!item.isDone)
            ordered.append(item);
    }
    for (const model::ChecklistItem &item : all) {
        if (item.isDone)
            ordered.append(item);
    }
    return ordered;
}

TodoLists TodoLists::compute(const QList<model::Note *> &notes, TodoFilter filter)
{
    TodoLists result;
    for (model::Note *note : notes) {
        // Counts only: the items of a list are read when its card is measured or shown.
        if (!note->isTodoList())
            continue;
        const auto [done, total] = note->checklistProgress();
        // Counted ahead of the filter, so these totals do not depend on which lists are shown.
        ++result.listCount;
        result.itemCount += total;
        result.doneCount += done;
        if (passes(filter, done, total)) {
            TodoList list;
            list.note = note;
            list.doneCount = done;
            list.totalCount = total;
            list.revision = note->textRevision();
            list.store = note->store();
            list.noteId = note->id();
            if (!list.store) // a note of no store holds its text itself
                *list.m_items = note->checklistItems();
            result.shown.append(list);
        }
    }
    return result;
}

} // namespace quillo::browse
