#pragma once

#include "browse/TodoFilter.h"
#include "model/Checklist.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace quillo::model {
class Note;
class NoteStore;
} // namespace quillo::model

namespace quillo::browse {

// One note shown as a to-do list, with its checklist items in document order.
struct TodoList
{
    model::Note *note = nullptr;
    int doneCount = 0;
    int totalCount = 0;
    // The note's text revision when the list was made: equal revisions hold equal items.
    quint64 revision = 0;

    int itemCount() const { return totalCount; }
    // At least one item, and every item done.
    bool allDone() const { return totalCount > 0 && doneCount == totalCount; }
    // Read from the store when first asked for, and shared by the copies of this list.
    // Reads nothing of the note object, which may be gone while the lists are stale.
    const QList<model::ChecklistItem> &items() const;
    // The open items, then the done items, each in document order.
    QList<model::ChecklistItem> orderedItems() const;
    // Reads the items of every list of `lists` not read yet, in one read per store.
    static void readItems(const QList<TodoList> &lists);

    // What items() reads: the store and the note's identity, taken when the list is made.
    model::NoteStore *store = nullptr;
    qint64 noteId = 0;

private:
    friend struct TodoLists;
    mutable std::shared_ptr<std::optional<QList<model::ChecklistItem>>> m_items =
        std::make_shared<std::optional<QList<model::ChecklistItem>>>();
};

// The To-Dos screen's figures, from the counts the store keeps for each note.
struct TodoLists
{
    // The lists that pass the filter, in the order of the notes given.
    QList<TodoList> shown;
    // Over every list, whatever the filter: how many lists, items and done items.
    int listCount = 0;
    int itemCount = 0;
    int doneCount = 0;

    // `notes` are all notes, most recently modified first.
    static TodoLists compute(const QList<model::Note *> &notes, TodoFilter filter);
};

} // namespace quillo::browse
