/*
 * Runs database jobs one after another on a dedicated thread. The worker lives on that thread and
 * holds the connection, so opening, using and closing it all arrive as calls queued to its event
 * loop. That queue sets the order: open first, then jobs as posted, then close. Construction,
 * destruction and waitUntilIdle() block their caller until the worker has answered.
 */
#include "model/StoreWriter.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUrl>

namespace quillo::model {

class StoreWriter::Worker : public QObject
{
public:
    Worker(const QString &path, int busyTimeoutMs) : m_path(path), m_busyTimeoutMs(busyTimeoutMs)
    {
        // Connection names are shared by the whole process, and adding one already in use replaces
        // the earlier connection, so each worker takes a fresh number.
        static QAtomicInteger<quint64> counter;
        m_connectionName = QStringLiteral("quillo-writer-%1").arg(counter.fetchAndAddRelaxed(1));
    }

    // On the writer's thread, once.
    bool open()
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        // "mode=rw": a file that is gone is not made anew here.
        m_db.setDatabaseName(QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded) +
                             QStringLiteral("?mode=rw"));
        m_db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeoutMs));
        if (!m_db.open())
            return false;
        QSqlQuery query(m_db);
        for (const QString &pragma :
             {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=FULL"),
              QStringLiteral("PRAGMA foreign_keys=ON")}) {
            if (!query.exec(pragma)) {
                // Closed again so that database() gives null and no job runs without these
                // settings.
                m_db.close();
                return false;
            }
        }
        return true;
    }

    QSqlDatabase *database() { return m_db.isOpen() ? &m_db : nullptr; }

    void close()
    {
        // Valid, not open, is the test: a failed open() still leaves the name registered.
        if (!m_db.isValid())
            return;
        m_db.close();
        // Our handle must go before removeDatabase(), which expects the connection to be unused.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }

private:
    QString m_path;
    int m_busyTimeoutMs = 0;
    QString m_connectionName;
    QSqlDatabase m_db;
};

StoreWriter::StoreWriter(const QString &databasePath, int busyTimeoutMs, QObject *parent)
    : QObject(parent), m_thread(new QThread), m_worker(new Worker(databasePath, busyTimeoutMs))
{
    m_thread->setObjectName(QStringLiteral("Store writer"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
    Worker *worker = m_worker;
    bool opened = false;
    QMetaObject::invokeMethod(
        worker, [worker, &opened] { opened = worker->open(); }, Qt::BlockingQueuedConnection);
    m_open = opened;
}

StoreWriter::~StoreWriter()
{
    Worker *worker = m_worker;
    // Queued behind the jobs already posted, so those still run first.
    QMetaObject::invokeMethod(
        worker,
        [worker] {
            worker->close();
            delete worker;
        },
        Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
}

void StoreWriter::post(Job job)
{
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [worker, job = std::move(job)] { job(worker->database()); }, Qt::QueuedConnection);
}

// Must not be called from a job: the writer's thread would wait for itself.
void StoreWriter::waitUntilIdle()
{
    // Jobs run in the order posted, so an empty one after them returns when they have run.
    QMetaObject::invokeMethod(
        m_worker, [] {}, Qt::BlockingQueuedConnection);
}

} // namespace quillo::model
