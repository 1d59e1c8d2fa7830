#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class QThread;

namespace quillo::model {

// A thread of its own with a connection of its own to the store, running writes in the
// order they are given, so that encoding a long note and waiting for the disk never hold up
// the window. The connection is opened once, as the writer is made, to the file that is
// there then (never creating one), as the store's own is: write-ahead log, full sync,
// foreign keys, and the same short wait for another program's lock.
class StoreWriter : public QObject
{
    Q_OBJECT

public:
    StoreWriter(const QString &databasePath, int busyTimeoutMs, QObject *parent = nullptr);
    // Whether the connection opened; a writer without one runs its jobs with none.
    bool isOpen() const { return m_open; }
    // Runs every job given, then closes the connection.
    ~StoreWriter() override;

    // Runs `job` on the writer's thread after every job given before. `db` is null when the
    // connection could not be opened; the job then says so itself.
    using Job = std::function<void(QSqlDatabase *db)>;
    void post(Job job);
    // Returns once every job given so far has run.
    void waitUntilIdle();

private:
    class Worker;
    QThread *m_thread = nullptr;
    Worker *m_worker = nullptr;
    bool m_open = false;
};

} // namespace quillo::model
