#pragma once

#include <QList>
#include <QSqlError>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quillo::model {

// Reads the rows of the note list on a thread of its own, through a read-only connection of
// its own to the file as it is, and hands them over in batches as they come: the window's
// thread makes the notes of one batch while the next is read, and reading a hundred thousand
// rows takes about as long as making their notes. Only for opening a store, before anything
// else writes to it.
class ListingReader
{
public:
    struct Row
    {
        qint64 id = 0;
        QString title;
        qint64 createdAt = 0; // as storedTime reads them
        qint64 modifiedAt = 0;
        QString paperStyleRawValue;
        QString backgroundRawValue;
    };

    ListingReader(const QString &databasePath, const char *listingSql);
    // Waits for the thread, which stops at its next batch.
    ~ListingReader();
    ListingReader(const ListingReader &) = delete;
    ListingReader &operator=(const ListingReader &) = delete;

    // Waits for the next batch; false once every row is handed over or the read failed.
    bool next(QList<Row> *batch);
    // Whether every row was read; false after a failure, or when SQLite's own interface
    // was not found for the connection (the caller then reads on its own connection).
    bool succeeded() const;

private:
    void run(QString databasePath, const char *listingSql);

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<QList<Row>> m_batches;
    bool m_finished = false;
    bool m_succeeded = false;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace quillo::model
