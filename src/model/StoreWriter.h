#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class QThread;

namespace quillo::model {

// A thread of its own with a connection of its own to the store, running writes in the
// order they are given, so that encoding a long note and waiting for the disk never hold up
// the window. The connection is opened on the thread, as the store's own is: write-ahead
// log, full sync, foreign keys.
class StoreWriter : public QObject
{
    Q_OBJECT

public:
    explicit StoreWriter(const QString &databasePath, QObject *parent = nullptr);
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
};

} // namespace quillo::model
