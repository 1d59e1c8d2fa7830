#pragma once

#include "browse/NoteSortOption.h"

#include <QCollator>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quillo::model {
class Note;
class NoteStore;
}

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

    QCollator m_collator;
    QHash<qint64, Entry> m_entries;
};

} // namespace quillo::browse
