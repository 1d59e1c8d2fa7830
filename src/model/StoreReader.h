#pragma once

#include "model/StoreSearch.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

namespace quillo::model {

// Reads the store on a thread of its own, through a read-only connection of its own, so
// that long reads (a search through a hundred thousand notes, a check of every row) never
// hold up the window; the write-ahead log lets it read while the window's connection
// writes. Answers come back on the thread that made the reader, in the order asked. A
// search that has not started when a newer one is asked for is dropped.
class StoreReader : public QObject
{
    Q_OBJECT

public:
    explicit StoreReader(const QString &databasePath, QObject *parent = nullptr);
    // Waits for the read under way, if any.
    ~StoreReader() override;
    // Whether its connection opened (to the file there as it was made); one that did not
    // answers every search as failed.
    bool isOpen() const { return m_open; }

    // `found` answers with the same text. Notes waiting for the index are read one by one
    // when `readWaitingNotes` is set.
    void search(const QString &searchText, bool readWaitingNotes);
    // Reads every note's title and text once: a damaged part of the file is found even
    // where no screen has shown the notes on it. `checked` answers.
    void checkReadable();

Q_SIGNALS:
    void found(const QString &searchText, const quillo::model::StoreSearchResult &result);
    // `damaged` only when the file itself is at fault; `problem` says why, and is also set
    // when a row could not be read for another reason than damage or a lock (a disk error).
    void checked(bool damaged, const QString &problem);

private:
    // Reads the rows after `afterId`, a slice at a time, each slice queued behind the
    // searches asked for meanwhile.
    void checkRowsFrom(qint64 afterId);

    class Worker;
    QThread *m_thread = nullptr;
    Worker *m_worker = nullptr;
    std::shared_ptr<std::atomic<quint64>> m_latestSearch;
    std::shared_ptr<std::atomic<bool>> m_stopping;
    bool m_open = false;
};

} // namespace quillo::model
