/*
 * Runs the note list query on a worker thread and passes its rows to the caller through a queue
 * guarded by one mutex. The worker fills batches and signals the condition variable; next() sleeps
 * until a batch or the end arrives. The finished flag is set last, so the caller drains the queue
 * first and then asks succeeded() whether the rows are complete.
 */
#include "model/ListingReader.h"

#include "model/DriverSqlite.h"
#include "model/ReadOnlyDatabase.h"
#include "model/SharedTexts.h"
#include "model/StoredTime.h"

#include <QAtomicInteger>
#include <QSqlDatabase>

namespace quillo::model {

namespace {

constexpr int kRowsPerBatch = 2048;

} // namespace

// m_thread is the last member declared, so the lock, the queue and the flags exist before the
// worker starts to use them.
ListingReader::ListingReader(const QString &databasePath, const char *listingSql)
    : m_thread([this, databasePath, listingSql] { run(databasePath, listingSql); })
{
}

ListingReader::~ListingReader()
{
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

bool ListingReader::next(QList<Row> *batch)
{
    std::unique_lock guard(m_lock);
    m_changed.wait(guard, [this] { return !m_batches.empty() || m_finished; });
    // Batches still queued are handed over even after the worker has finished; an empty queue here
    // means the end.
    if (m_batches.empty())
        return false;
    *batch = std::move(m_batches.front());
    m_batches.pop_front();
    return true;
}

bool ListingReader::succeeded() const
{
    std::lock_guard guard(m_lock);
    return m_finished && m_succeeded;
}

void ListingReader::run(QString databasePath, const char *listingSql)
{
    static QAtomicInteger<quint64> serial = 0;
    const QString name = QStringLiteral("quillo-listing-%1").arg(serial.fetchAndAddRelaxed(1));
    bool succeeded = false;
    {
        // The connection is opened, used and dropped inside this block on the worker itself: Qt
        // ties a connection to its thread, and removeDatabase() needs the QSqlDatabase object
        // gone.
        QSqlDatabase db = addReadOnlyDatabase(name, databasePath);
        if (db.open()) {
            if (const std::optional<DriverSqlite> sqlite = DriverSqlite::of(db)) {
                DriverSqlite::Rows rows(*sqlite, listingSql);
                SharedTexts repeated;
                QList<Row> batch;
                batch.reserve(kRowsPerBatch);
                bool stopping = false;
                while (!stopping && rows.next()) {
                    Row row;
                    row.id = rows.integer(0);
                    row.title = rows.text(1).toString();
                    row.createdAt = storedTime(rows, 2);
                    row.modifiedAt = storedTime(rows, 3);
                    row.paperStyleRawValue = repeated.of(rows.text(4));
                    row.backgroundRawValue = repeated.of(rows.text(5));
                    batch.append(std::move(row));
                    if (batch.size() == kRowsPerBatch) {
                        {
                            // A stop request is looked at here, once per full batch, so the
                            // destructor may wait for up to 2048 more rows.
                            std::lock_guard guard(m_lock);
                            stopping = m_stopping;
                            m_batches.push_back(std::move(batch));
                        }
                        m_changed.notify_all();
                        batch = QList<Row>();
                        batch.reserve(kRowsPerBatch);
                    }
                }
                // The last, partly filled batch: 5000 rows come as 2048, 2048 and 904. After a
                // failure or a stop it is dropped.
                if (!stopping && !rows.failed()) {
                    succeeded = true;
                    if (!batch.isEmpty()) {
                        std::lock_guard guard(m_lock);
                        m_batches.push_back(std::move(batch));
                    }
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    {
        std::lock_guard guard(m_lock);
        m_finished = true;
        m_succeeded = succeeded;
    }
    m_changed.notify_all();
}

} // namespace quillo::model
