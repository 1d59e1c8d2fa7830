#include "model/ListingReader.h"

#include "model/DriverSqlite.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QUrl>

namespace quillo::model {

namespace {

constexpr int kRowsPerBatch = 2048;

// Keeps one copy of each of the few texts many rows repeat (page styles and colours).
class RepeatedTexts
{
public:
    QString of(QStringView stored)
    {
        for (const QString &text : std::as_const(m_texts))
            if (text == stored)
                return text;
        QString text = stored.toString();
        // Stores written by hand could hold many different values; only the first few are kept.
        if (m_texts.size() < 64)
            m_texts.append(text);
        return text;
    }

private:
    QList<QString> m_texts;
};

void readTime(const DriverSqlite::Rows &rows, int column, int *kind, qint64 *integer, double *real)
{
    switch (rows.type(column)) {
    case DriverSqlite::Rows::Type::integer:
        *kind = ListingReader::integer;
        *integer = rows.integer(column);
        break;
    case DriverSqlite::Rows::Type::real:
        *kind = ListingReader::real;
        *real = rows.real(column);
        break;
    default:
        *kind = ListingReader::unknown;
        break;
    }
}

} // namespace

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
    if (m_batches.empty())
        return false;
    *batch = std::move(m_batches.front());
    m_batches.pop_front();
    return true;
}

bool ListingReader::succeeded() const
{
    std::lock_guard guard(const_cast<std::mutex &>(m_lock));
    return m_finished && m_succeeded;
}

void ListingReader::run(QString databasePath, const char *listingSql)
{
    static QAtomicInteger<quint64> serial = 0;
    const QString name = QStringLiteral("quillo-listing-%1").arg(serial.fetchAndAddRelaxed(1));
    bool succeeded = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // The file that is there, read-only: this connection never makes one.
        db.setDatabaseName(QUrl::fromLocalFile(databasePath).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=ro"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
        if (db.open()) {
            if (const std::optional<DriverSqlite> sqlite = DriverSqlite::of(db)) {
                DriverSqlite::Rows rows(*sqlite, listingSql);
                RepeatedTexts repeated;
                QList<Row> batch;
                batch.reserve(kRowsPerBatch);
                bool stopping = false;
                while (!stopping && rows.next()) {
                    Row row;
                    row.id = rows.integer(0);
                    row.title = rows.text(1).toString();
                    readTime(rows, 2, &row.createdKind, &row.createdInteger, &row.createdReal);
                    readTime(rows, 3, &row.modifiedKind, &row.modifiedInteger, &row.modifiedReal);
                    row.paperStyleRawValue = repeated.of(rows.text(4));
                    row.backgroundRawValue = repeated.of(rows.text(5));
                    batch.append(std::move(row));
                    if (batch.size() == kRowsPerBatch) {
                        {
                            std::lock_guard guard(m_lock);
                            stopping = m_stopping;
                            m_batches.push_back(std::move(batch));
                        }
                        m_changed.notify_all();
                        batch = QList<Row>();
                        batch.reserve(kRowsPerBatch);
                    }
                }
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
