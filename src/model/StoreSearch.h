#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QString>

namespace quillo::model {

// What a search of the store found.
struct StoreSearchResult
{
    QSet<qint64> noteIds;
    // The index could not be read; the notes were read one by one instead, and the index
    // should be made again.
    bool indexDamaged = false;
    // The store could not be read at all (for a reader: its connection could not open).
    bool failed = false;
};

// The notes whose folded title or text holds `needle` (already folded by foldedForSearch,
// and not empty), through any connection to a store: the store's own, or a reader's on
// another thread. Notes waiting for the index are read and compared one by one when
// `readWaitingNotes` is set.
StoreSearchResult searchStore(const QSqlDatabase &db, const QString &needle, bool readWaitingNotes);

} // namespace quillo::model
