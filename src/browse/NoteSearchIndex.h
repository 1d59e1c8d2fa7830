#pragma once

#include "browse/NoteSortOption.h"

#include <QCollator>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <map>
#include <optional>

namespace quillo::model {
class Note;
class NoteStore;
} // namespace quillo::model

namespace quillo::browse {

// What the gallery shows of the store's notes: those matching a search, in the chosen
// order. The store finds the notes; the collation key of each title is made once and
// kept until the title changes, so that changing the order is a sort of ready-made keys.
class NoteSearchIndex
{
public:
    NoteSearchIndex();

    // The store's notes whose title or text contains `searchText` (case- and
    // accent-insensitively; an empty search keeps every note), ordered by `option`. Equal
    // keys keep the store's order, newest modification first.
    QList<model::Note *> displayedNotes(model::NoteStore &store, const QString &searchText,
                                        NoteSortOption option);
    // The same with the search already answered: the store's notes among `found` (every
    // note when it is null), ordered by `option`.
    QList<model::Note *> orderedNotes(const model::NoteStore &store, const QSet<qint64> *found,
                                      NoteSortOption option);

private:
    struct Entry
    {
        // The title as it was when the key was made; its characters are shared with the
        // note's until the note gets a new title, which is how a change is seen.
        QString title;
        std::optional<QCollatorSortKey> titleKey;
    };

    const QCollatorSortKey &titleKey(const model::Note &note);
    void forgetNotesOtherThan(const QList<model::Note *> &notes);

    // Every note in the order of an option, made once per state of the store: a search or
    // a change back to an order takes the notes it needs from it.
    struct Sorted
    {
        quint64 changeCount = 0;
        qsizetype noteCount = -1;
        QList<model::Note *> notes;
    };
    const QList<model::Note *> &sortedNotes(const model::NoteStore &store, NoteSortOption option);

    QCollator m_collator;
    QHash<qint64, Entry> m_entries;
    std::map<NoteSortOption, Sorted> m_sorted;
};

} // namespace quillo::browse
