#include "model/StoreReader.h"

#include "model/ReadOnlyDatabase.h"
#include "model/SearchFolding.h"
#include "model/StoreSearch.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace quillo::model {

// Lives on the reader's thread and holds the connection, which belongs to that thread.
class StoreReader::Worker : public QObject
{
public:
    explicit Worker(const QString &path) : m_path(path)
    {
        static QAtomicInteger<quint64> counter;
        m_connectionName = QStringLiteral("quillo-reader-%1").arg(counter.fetchAndAddRelaxed(1));
    }

    // Called on the reader's thread before it stops.
    void close()
    {
        if (!m_open)
            return;
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        m_open = false;
    }

    // On the reader's thread, once: the file that is there then, read-only.
    bool open()
    {
        m_db = addReadOnlyDatabase(m_connectionName, m_path);
        m_open = true;
        return m_db.open();
    }

    const QSqlDatabase *database() { return m_db.isOpen() ? &m_db : nullptr; }

private:
    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_db;
    bool m_open = false;
};

StoreReader::StoreReader(const QString &databasePath, QObject *parent)
    : QObject(parent), m_thread(new QThread), m_worker(new Worker(databasePath)),
      m_latestSearch(std::make_shared<std::atomic<quint64>>(0)),
      m_stopping(std::make_shared<std::atomic<bool>>(false))
{
    m_thread->setObjectName(QStringLiteral("Store reader"));
    m_worker->moveToThread(m_thread);
    m_thread->start(QThread::LowPriority);
    Worker *worker = m_worker;
    bool opened = false;
    QMetaObject::invokeMethod(
        worker, [worker, &opened] { opened = worker->open(); }, Qt::BlockingQueuedConnection);
    m_open = opened;
}

StoreReader::~StoreReader()
{
    // Searches and slices of the check not started yet are dropped; the one under way
    // finishes.
    m_latestSearch->fetch_add(1);
    m_stopping->store(true);
    Worker *worker = m_worker;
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

void StoreReader::search(const QString &searchText, bool readWaitingNotes)
{
    const quint64 serial = m_latestSearch->fetch_add(1) + 1;
    const QString needle = foldedForSearch(searchText);
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(
        worker, [this, worker, serial, needle, searchText, readWaitingNotes, latest = m_latestSearch] {
            if (latest->load() != serial)
                return; // a newer search was asked for meanwhile
            StoreSearchResult result;
            if (const QSqlDatabase *db = worker->database())
                result = searchStore(*db, needle, readWaitingNotes);
            else
                result.failed = true;
            if (latest->load() != serial)
                return;
            // Queued to this reader's thread; dropped if the reader is gone by then.
            QMetaObject::invokeMethod(
                this,
                [this, searchText, result, serial, latest] {
                    // Asked again meanwhile, even for the same text: the newer answer counts.
                    if (latest->load() == serial)
                        Q_EMIT found(searchText, result);
                },
                Qt::QueuedConnection);
        });
}

void StoreReader::checkReadable()
{
    checkRowsFrom(0);
}

void StoreReader::checkRowsFrom(qint64 afterId)
{
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [this, worker, afterId, stopping = m_stopping] {
        if (stopping->load())
            return;
        const QSqlDatabase *db = worker->database();
        if (!db)
            return; // looked at again at the next start
        // A slice of rows at a time, so that searches asked for meanwhile are answered
        // between slices; length() of a text reads all of it.
        constexpr qint64 kRowsPerSlice = 2000;
        QSqlQuery query(*db);
        query.setForwardOnly(true);
        query.prepare(
            QStringLiteral("SELECT max(id), sum(length(title)) + sum(length(plainText)) FROM "
                           "(SELECT id, title, plainText FROM notes WHERE id > ? ORDER BY id LIMIT ?)"));
        query.addBindValue(afterId);
        query.addBindValue(kRowsPerSlice);
        if (query.exec() && query.next()) {
            const QVariant last = query.value(0);
            if (!last.isNull()) {
                const qint64 next = last.toLongLong();
                QMetaObject::invokeMethod(
                    this, [this, next] { checkRowsFrom(next); }, Qt::QueuedConnection);
            } else {
                QMetaObject::invokeMethod(
                    this, [this] { Q_EMIT checked(false, QString()); }, Qt::QueuedConnection);
            }
            return;
        }
        const QSqlError error = query.lastError();
        bool ok = false;
        const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
        // "database disk image is malformed" (11) and "not a database" (26) are damage; a
        // lock (5, 6) only stops this look, which the next start makes again; anything else,
        // such as the disk's own I/O error (10), is said without marking the file.
        const bool damaged =
            ok ? (code == 11 || code == 26) : error.text().contains(QLatin1String("malformed"));
        const bool locked = ok && (code == 5 || code == 6);
        const QString problem = locked ? QString() : error.text();
        QMetaObject::invokeMethod(
            this, [this, damaged, problem] { Q_EMIT checked(damaged, problem); }, Qt::QueuedConnection);
    });
}

} // namespace quillo::model
