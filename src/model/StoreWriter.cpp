#include "model/StoreWriter.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace quillo::model {

class StoreWriter::Worker : public QObject
{
public:
    explicit Worker(const QString &path) : m_path(path)
    {
        static QAtomicInteger<quint64> counter;
        m_connectionName = QStringLiteral("quillo-writer-%1").arg(counter.fetchAndAddRelaxed(1));
    }

    QSqlDatabase *database()
    {
        if (m_db.isOpen())
            return &m_db;
        if (!m_db.isValid()) {
            m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
            m_db.setDatabaseName(m_path);
            // Waiting for the window's connection costs the window nothing here.
            m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        }
        if (!m_db.open())
            return nullptr;
        QSqlQuery query(m_db);
        for (const QString &pragma : {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=FULL"),
                                      QStringLiteral("PRAGMA foreign_keys=ON")}) {
            if (!query.exec(pragma)) {
                m_db.close();
                return nullptr;
            }
        }
        return &m_db;
    }

    void close()
    {
        if (!m_db.isValid())
            return;
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }

private:
    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_db;
};

StoreWriter::StoreWriter(const QString &databasePath, QObject *parent)
    : QObject(parent), m_thread(new QThread), m_worker(new Worker(databasePath))
{
    m_thread->setObjectName(QStringLiteral("Store writer"));
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

StoreWriter::~StoreWriter()
{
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

void StoreWriter::post(Job job)
{
    Worker *worker = m_worker;
    QMetaObject::invokeMethod(worker, [worker, job = std::move(job)] { job(worker->database()); },
                              Qt::QueuedConnection);
}

void StoreWriter::waitUntilIdle()
{
    // Jobs run in the order posted, so an empty one after them returns when they have run.
    QMetaObject::invokeMethod(m_worker, [] {}, Qt::BlockingQueuedConnection);
}

} // namespace quillo::model
