#include "browse/TodoLists.h"

#include "browse/TodoMarkerCache.h"
#include "model/Note.h"

namespace quillo::browse {

QList<model::ChecklistItem> TodoList::orderedItems() const
{
    QList<model::ChecklistItem> ordered;
    ordered.reserve(items.size());
    for (const model::ChecklistItem &item : items) {
        if (!item.isDone)
            ordered.append(item);
    }
    for (const model::ChecklistItem &item : items) {
        if (item.isDone)
            ordered.append(item);
    }
    return ordered;
}

bool containsChecklistMarker(QStringView plainText)
{
    // Finding the box characters is a vectorised character search; most notes hold neither.
    for (const QChar box : {QChar(0x2610), QChar(0x2611)}) {
        for (qsizetype at = plainText.indexOf(box); at >= 0 && at + 1 < plainText.size();
             at = plainText.indexOf(box, at + 1)) {
            if (plainText.at(at + 1) == QLatin1Char(' '))
                return true;
        }
    }
    return false;
}

TodoLists TodoLists::compute(const QList<model::Note *> &notes, TodoFilter filter, TodoMarkerCache *cache)
{
    TodoLists result;
    if (cache)
        cache->limitTo(notes.size());
    for (model::Note *note : notes) {
        // The items are kept by the note for its current text, so asking is cheap; a note
        // with items is a list without looking at its text again.
        const QList<model::ChecklistItem> items = note->checklistItems();
        if (items.isEmpty() &&
            !(cache ? cache->containsChecklistMarker(*note) : containsChecklistMarker(note->plainText())))
            continue;
        int done = 0;
        for (const model::ChecklistItem &item : items)
            done += item.isDone ? 1 : 0;
        ++result.listCount;
        result.itemCount += int(items.size());
        result.doneCount += done;
        if (passes(filter, done, int(items.size())))
            result.shown.append(TodoList{note, items, done});
    }
    return result;
}

} // namespace quillo::browse
