#pragma once

#include "browse/TodoFilter.h"
#include "model/Checklist.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace quillo::model {
class Note;
} // namespace quillo::model

namespace quillo::browse {

class TodoMarkerCache;

// One note shown as a to-do list, with its checklist items in document order.
struct TodoList
{
    model::Note *note = nullptr;
    QList<model::ChecklistItem> items;
    int doneCount = 0;

    int itemCount() const { return int(items.size()); }
    // At least one item, and every item done.
    bool allDone() const { return !items.isEmpty() && doneCount == items.size(); }
    // The open items, then the done items, each in document order.
    QList<model::ChecklistItem> orderedItems() const;
};

// Whether a note's text makes it a to-do list: it holds "☐ " or "☑ " anywhere, even in
// the middle of a line (it is then a list without items).
bool containsChecklistMarker(QStringView plainText);

// The To-Dos screen's figures, computed from the notes in memory.
struct TodoLists
{
    // The lists that pass the filter, in the order of the notes given.
    QList<TodoList> shown;
    // Over every list, whatever the filter: how many lists, items and done items.
    int listCount = 0;
    int itemCount = 0;
    int doneCount = 0;

    // `notes` are all notes, most recently modified first. A cache, when given, spares
    // reading the texts of notes without items that it has seen before.
    static TodoLists compute(const QList<model::Note *> &notes, TodoFilter filter,
                             TodoMarkerCache *cache = nullptr);
};

} // namespace quillo::browse
