#include "model/NoteStore.h"

#include "model/ContentArchive.h"
#include "model/DriverSqlite.h"
#include "model/ListingReader.h"
#include "model/Note.h"
#include "model/ReadOnlyDatabase.h"
#include "model/SearchFolding.h"
#include "model/SharedTexts.h"
#include "model/StoreReader.h"
#include "model/StoreSearch.h"
#include "model/StoreWriter.h"
#include "model/StoredTime.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace quillo::model {

namespace {

const char *const kNoteColumns[] = {
    "id", "title", "plainText", "createdAt", "modifiedAt", "paperStyleRawValue", "backgroundRawValue"};

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("quillo-store-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Newest modification first, unknown times (the lowest value) last; among equal times the
// later insertion first.
bool comesBefore(const Note *a, const Note *b)
{
    if (a->modifiedAtMs() != b->modifiedAtMs())
        return a->modifiedAtMs() > b->modifiedAtMs();
    return a->id() > b->id();
}

// SQLite primary result codes.
constexpr int kSqliteBusy = 5;
constexpr int kSqliteLocked = 6;
constexpr int kSqliteReadOnly = 8;
constexpr int kSqliteIoError = 10;
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteFull = 13;
constexpr int kSqliteNotADatabase = 26;

// How long a statement waits for another connection's lock before it fails. Short, so that
// a lock held elsewhere never freezes the window: the editor retries from its event loop.
constexpr int kBusyTimeoutMs = 50;

// How many waiting notes are taken in as a store opens: a few hundred take a moment.
int indexedAtOpen = 200;

QString blobColumn(int blob)
{
    return blob == 0 ? QStringLiteral("contentData") : QStringLiteral("backgroundImageData");
}

QVariant blobValue(const std::optional<QByteArray> &data)
{
    // An empty array is still present data, so it must not turn into NULL.
    if (!data)
        return QVariant(QMetaType(QMetaType::QByteArray));
    return data->isNull() ? QVariant(QByteArray("", 0)) : QVariant(*data);
}

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Whether a note of the store holds this UUID already.
bool uuidTaken(const QSqlDatabase &db, const QString &uuid)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT 1 FROM notes WHERE uuid = ?"));
    query.addBindValue(uuid);
    return query.exec() && query.next();
}

// A null QString binds as SQL NULL; the text columns hold an empty text instead.
QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

namespace {
// SQLite's primary result code; newer drivers report extended codes, whose low byte it is.
int primaryCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : -1;
}
} // namespace

// SQLite's "not a database" (26) and "database disk image is malformed" (11) mean the
// file itself is at fault; anything else (a lock, a full disk) is no reason to set it aside.
NoteStore::OpenError NoteStore::sqlFailure(const QSqlError &sqlError)
{
    const int code = primaryCode(sqlError);
    return {sqlError.text(), code == kSqliteNotADatabase || code == kSqliteCorrupt};
}

NoteStore::WriteProblem NoteStore::problemOf(const QSqlError &error)
{
    switch (primaryCode(error)) {
    case kSqliteFull:
        return WriteProblem::diskFull;
    case kSqliteReadOnly:
        return WriteProblem::readOnly;
    case kSqliteBusy:
    case kSqliteLocked:
        return WriteProblem::locked;
    case kSqliteIoError:
    case kSqliteCorrupt:
    case kSqliteNotADatabase:
        return WriteProblem::damaged;
    default:
        break;
    }
    // A failed COMMIT reaches us without SQLite's code, only with its message; a read-only
    // file can also surface as "attempt to write a readonly database" from the driver.
    const QString text = error.text();
    if (text.contains(QLatin1String("disk is full"), Qt::CaseInsensitive))
        return WriteProblem::diskFull;
    if (text.contains(QLatin1String("readonly"), Qt::CaseInsensitive))
        return WriteProblem::readOnly;
    if (text.contains(QLatin1String("database is locked"), Qt::CaseInsensitive))
        return WriteProblem::locked;
    if (text.contains(QLatin1String("disk I/O error"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("malformed"), Qt::CaseInsensitive))
        return WriteProblem::damaged;
    return WriteProblem::other;
}

NoteStore::NoteStore(const QString &path) : m_path(path), m_connectionName(nextConnectionName())
{
    // Previews of the notes on screen and a few screens around.
    constexpr int kKeptPreviews = 512;
    m_previews.setMaxCost(kKeptPreviews);
}

NoteStore::~NoteStore()
{
    // The last saves are committed first; the threads' connections close before the
    // store's own, so that closing it folds the log into the file.
    waitForBackgroundWrites();
    delete m_writer;
    m_writer = nullptr;
    delete m_reader;
    m_reader = nullptr;
    // The notes go before the connection does.
    qDeleteAll(m_notes);
    m_notes.clear();
    for (const QPointer<Note> &removed : std::as_const(m_removed))
        delete removed.data();
    // While another file has the store's name, the copy of these notes gets the last changes.
    if (!m_replacedCopyPath.isEmpty())
        checkFiles();
    closeDatabase();
}

QString NoteStore::dataDirectory() const
{
    return QFileInfo(m_path).absolutePath();
}

QString NoteStore::defaultDataDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Quillo"));
}

std::unique_ptr<NoteStore> NoteStore::open(const QString &dataDirectory, QString *error,
                                           const SalvageProgress &progress)
{
    const QString directory = dataDirectory.isEmpty() ? defaultDataDirectory() : dataDirectory;
    if (!QDir().mkpath(directory)) {
        if (error)
            *error = QStringLiteral("Cannot create the data folder %1").arg(directory);
        return nullptr;
    }
    const QString path = QDir(directory).filePath(databaseFileName);
    std::unique_ptr<NoteStore> store(new NoteStore(path));
    OpenError failure;
    if (store->openDatabase(&failure) && store->readAllIfMarked(&failure) && store->createSchema(&failure) &&
        store->assignMissingUuids(&failure) && store->loadNotes(&failure)) {
        store->startWatchingFiles();
        store->countAwaitingIndex();
        return store;
    }
    store->closeDatabase();
    if (!failure.unreadable || !QFileInfo::exists(path)) {
        if (error)
            *error = QStringLiteral("The note store %1 cannot be opened: %2").arg(path, failure.message);
        return nullptr;
    }

    // Not a readable store: keep the file (and its journals) under a new name, start afresh.
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    const QString aside = path + QStringLiteral(".unreadable-") + stamp;
    if (!QFile::rename(path, aside)) {
        if (error)
            *error = QStringLiteral("The note store %1 cannot be read (%2) and cannot be moved aside")
                         .arg(path, failure.message);
        return nullptr;
    }
    // A journal left beside a new store would be replayed into it, so each must move too;
    // if one cannot, everything goes back as it was.
    QStringList moved;
    for (const QString &suffix :
         {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        if (!QFileInfo::exists(path + suffix))
            continue;
        if (!QFile::rename(path + suffix, aside + suffix)) {
            for (const QString &done : std::as_const(moved))
                QFile::rename(aside + done, path + done);
            QFile::rename(aside, path);
            if (error)
                *error = QStringLiteral(
                             "The note store %1 cannot be read (%2) and its journal %3 cannot be moved aside")
                             .arg(path, failure.message, path + suffix);
            return nullptr;
        }
        moved.append(suffix);
    }
    // The damage that was looked for is in the file set aside.
    QFile::remove(store->damageMarkPath());
    std::unique_ptr<NoteStore> fresh(new NoteStore(path));
    fresh->m_movedAsidePath = aside;
    OpenError freshFailure;
    if (fresh->openDatabase(&freshFailure) && fresh->createSchema(&freshFailure)) {
        fresh->salvageFrom(aside, progress);
        if (fresh->assignMissingUuids(&freshFailure) && fresh->loadNotes(&freshFailure)) {
            fresh->startWatchingFiles();
            fresh->countAwaitingIndex();
            return fresh;
        }
    }
    if (error)
        *error = QStringLiteral("The note store %1 cannot be opened: %2").arg(path, freshFailure.message);
    return nullptr;
}

namespace {

// SQLite's file header: the page size (two bytes at 16; 1 means 65536) and the number of
// pages (four bytes at 28), both big-endian.
constexpr qint64 kHeaderPageSizeOffset = 16;
constexpr qint64 kHeaderPageCountOffset = 28;

// A copy of a set-aside store to read from, whose header's page count is cut down to the
// pages the file really has: a store cut short (a full disk, a half copy) otherwise reads as
// damaged from its first page on. Its write-ahead log goes with it. The set-aside file itself
// is never changed.
bool makeSalvageCopy(const QString &from, const QString &to)
{
    for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
        QFile::remove(to + suffix);
        if (QFileInfo::exists(from + suffix) && !QFile::copy(from + suffix, to + suffix))
            return false;
    }
    QFile copy(to);
    if (!copy.open(QIODevice::ReadWrite))
        return false;
    const QByteArray header = copy.read(100);
    if (header.size() < 100)
        return true;
    const auto byte = [&](qint64 at) { return quint32(quint8(header[int(at)])); };
    qint64 pageSize = (byte(kHeaderPageSizeOffset) << 8) | byte(kHeaderPageSizeOffset + 1);
    if (pageSize == 1)
        pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        return true;
    const quint32 stated = (byte(kHeaderPageCountOffset) << 24) | (byte(kHeaderPageCountOffset + 1) << 16) |
                           (byte(kHeaderPageCountOffset + 2) << 8) | byte(kHeaderPageCountOffset + 3);
    const quint32 present = quint32(std::min<qint64>(copy.size() / pageSize, 0xffffffff));
    if (stated <= present)
        return true;
    const char count[4] = {char(present >> 24), char(present >> 16), char(present >> 8), char(present)};
    return copy.seek(kHeaderPageCountOffset) && copy.write(count, 4) == 4 && copy.flush();
}

// The columns of `table` in a database, by name.
QStringList tableColumns(const QSqlDatabase &db, const QString &table)
{
    QStringList columns;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
    query.addBindValue(table);
    if (query.exec())
        while (query.next())
            columns.append(query.value(0).toString());
    return columns;
}

} // namespace

void NoteStore::salvageFrom(const QString &damagedPath, const SalvageProgress &progress)
{
    // Copies every note row that can still be read, one at a time, so that a damaged page
    // costs only the notes on it. Rows are found by scanning from both ends (a scan stops at
    // the damage) and by asking for every identity the sequence table says was handed out.
    // Columns are read by the names this build knows, so a store written by another build
    // (a column added, renamed or gone) gives what the two share; the rest stays in the
    // set-aside file, which is kept as it is.
    const QString name = m_connectionName + QStringLiteral("-salvage");
    const QString copyPath = damagedPath + QStringLiteral(".salvage-copy");
    const QString source = makeSalvageCopy(damagedPath, copyPath) ? copyPath : damagedPath;
    {
        QSqlDatabase damaged = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        damaged.setDatabaseName(source);
        damaged.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        if (damaged.open())
            salvageRows(damaged, progress);
        else
            m_salvageProblem = damaged.lastError().text();
    }
    QSqlDatabase::removeDatabase(name);
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(copyPath + suffix);
}

void NoteStore::salvageRows(const QSqlDatabase &damaged, const SalvageProgress &progress)
{
    const QStringList columns = tableColumns(damaged, QStringLiteral("notes"));
    const QStringList dataColumns = tableColumns(damaged, QStringLiteral("note_data"));
    // Names come from this list only; the other file's own names are never put into SQL.
    QStringList known;
    for (const char *column : kNoteColumns)
        if (qstrcmp(column, "id") != 0 && columns.contains(QLatin1String(column)))
            known.append(QLatin1String(column));
    // A note keeps its UUID; one from a build before UUIDs gets a new one after the copy.
    const bool hasUuid = columns.contains(QStringLiteral("uuid"));
    if (hasUuid)
        known.append(QStringLiteral("uuid"));
    QStringList knownData;
    for (const QString &column : {QStringLiteral("contentData"), QStringLiteral("backgroundImageData")})
        if (dataColumns.contains(column))
            knownData.append(column);

    QSet<qint64> ids;
    auto scan = [&](const QString &statement) {
        QSqlQuery query(damaged);
        query.setForwardOnly(true);
        if (!query.exec(statement))
            return;
        while (query.next())
            ids.insert(query.value(0).toLongLong());
    };
    scan(QStringLiteral("SELECT rowid FROM notes ORDER BY rowid"));
    scan(QStringLiteral("SELECT rowid FROM notes ORDER BY rowid DESC"));
    {
        QSqlQuery sequence(damaged);
        if (sequence.exec(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'notes'")) &&
            sequence.next()) {
            constexpr qint64 maximumProbes = 2'000'000;
            const qint64 last = std::min(sequence.value(0).toLongLong(), maximumProbes);
            for (qint64 id = 1; id <= last; ++id)
                ids.insert(id);
        }
    }
    QList<qint64> ordered(ids.begin(), ids.end());
    std::sort(ordered.begin(), ordered.end());
    if (ordered.isEmpty())
        return;

    QSqlQuery row(damaged);
    row.prepare(QStringLiteral("SELECT %1 FROM notes WHERE rowid = ?")
                    .arg(known.isEmpty() ? QStringLiteral("rowid") : known.join(QStringLiteral(", "))));
    QSqlQuery data(damaged);
    if (!knownData.isEmpty())
        data.prepare(QStringLiteral("SELECT %1 FROM note_data WHERE noteId = ?")
                         .arg(knownData.join(QStringLiteral(", "))));
    QSqlQuery insertRow(m_db);
    insertRow.prepare(
        QStringLiteral("INSERT INTO notes (id, title, plainText, createdAt, modifiedAt, "
                       "paperStyleRawValue, backgroundRawValue, uuid) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery insertData(m_db);
    insertData.prepare(
        QStringLiteral("INSERT INTO note_data (noteId, contentData, backgroundImageData) VALUES (?, ?, ?)"));
    QSqlQuery savepoint(m_db);
    if (!m_db.transaction()) {
        m_salvageProblem = m_db.lastError().text();
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    int copied = 0;
    QElapsedTimer sinceTold;
    sinceTold.start();
    qint64 lookedAt = 0;
    for (qint64 id : std::as_const(ordered)) {
        // Told in steps of a twentieth of a second at most, so that a window showing it
        // stays drawn.
        constexpr qint64 kTellEveryMs = 50;
        if (progress && sinceTold.elapsed() >= kTellEveryMs) {
            progress(lookedAt, ordered.size());
            sinceTold.restart();
        }
        ++lookedAt;
        row.addBindValue(id);
        if (!row.exec() || !row.next())
            continue;
        QHash<QString, QVariant> values;
        for (int i = 0; i < known.size(); ++i)
            values.insert(known[i], row.value(i));
        row.finish();
        auto text = [&](const char *column) {
            const QVariant value = values.value(QLatin1String(column));
            return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value.toString());
        };
        auto time = [&](const char *column, const QVariant &fallback) {
            const QVariant value = values.value(QLatin1String(column));
            return value.isNull() ? fallback : value;
        };
        const QVariant modified = time("modifiedAt", now);
        // Each note goes in whole or not at all.
        if (!savepoint.exec(QStringLiteral("SAVEPOINT salvage_note"))) {
            m_salvageProblem = savepoint.lastError().text();
            break;
        }
        insertRow.addBindValue(id);
        insertRow.addBindValue(text("title"));
        insertRow.addBindValue(text("plainText"));
        insertRow.addBindValue(time("createdAt", modified));
        insertRow.addBindValue(modified);
        insertRow.addBindValue(text("paperStyleRawValue"));
        insertRow.addBindValue(text("backgroundRawValue"));
        const QUuid uuid = QUuid::fromString(values.value(QStringLiteral("uuid")).toString());
        insertRow.addBindValue(uuid.isNull() ? QVariant(QMetaType(QMetaType::QString))
                                             : QVariant(uuid.toString(QUuid::WithoutBraces)));
        bool ok = insertRow.exec();
        QSqlError error = insertRow.lastError();
        if (ok) {
            // Content on a damaged page is lost on its own; the plain text still opens.
            QVariant content(QMetaType(QMetaType::QByteArray));
            QVariant image(QMetaType(QMetaType::QByteArray));
            if (!knownData.isEmpty()) {
                data.addBindValue(id);
                if (data.exec() && data.next()) {
                    for (int i = 0; i < knownData.size(); ++i)
                        (knownData[i] == QLatin1String("contentData") ? content : image) = data.value(i);
                }
                data.finish();
            }
            insertData.addBindValue(id);
            insertData.addBindValue(content);
            insertData.addBindValue(image);
            ok = insertData.exec();
            error = insertData.lastError();
        }
        if (ok) {
            ok = savepoint.exec(QStringLiteral("RELEASE salvage_note"));
            error = savepoint.lastError();
        }
        if (!ok) {
            savepoint.exec(QStringLiteral("ROLLBACK TO salvage_note"));
            savepoint.exec(QStringLiteral("RELEASE salvage_note"));
            if (m_salvageProblem.isEmpty())
                m_salvageProblem = error.text();
            if (problemOf(error) == WriteProblem::diskFull)
                break;
            continue;
        }
        ++copied;
    }
    if (!m_db.commit()) {
        m_salvageProblem = m_db.lastError().text();
        m_db.rollback();
        return;
    }
    m_salvagedNoteCount = copied;
}

bool NoteStore::openDatabase(OpenError *error)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(m_path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!m_db.open()) {
        *error = sqlFailure(m_db.lastError());
        return false;
    }
    // Check that the file is a database of ours before anything writes to it, so that a
    // file that is moved aside keeps exactly the bytes it had.
    if (!hasOurSchemaOrNone(error))
        return false;
    QSqlQuery query(m_db);
    // WAL with full sync: each commit is on disk when it returns, and readers never block the writer.
    // No memory map: an I/O error on a mapped file would be a crash instead of an error.
    for (const QString &pragma :
         {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=FULL"),
          QStringLiteral("PRAGMA foreign_keys=ON")}) {
        if (!query.exec(pragma)) {
            *error = sqlFailure(query.lastError());
            return false;
        }
    }
    return true;
}

bool NoteStore::hasOurSchemaOrNone(OpenError *error)
{
    QSqlQuery query(m_db);
    // Reading the schema is the first access that fails for a file that is not a database.
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        *error = sqlFailure(query.lastError());
        return false;
    }
    QStringList tables;
    while (query.next())
        tables.append(query.value(0).toString());
    if (query.lastError().isValid()) {
        *error = sqlFailure(query.lastError());
        return false;
    }
    if (tables.isEmpty()) {
        // A new database stores text as UTF-16, the form Qt reads it in, so listing notes
        // copies text instead of converting it (and Myanmar text takes less room).
        if (!query.exec(QStringLiteral("PRAGMA encoding = 'UTF-16le'"))) {
            *error = sqlFailure(query.lastError());
            return false;
        }
        return true;
    }
    if (!tables.contains(QStringLiteral("notes"))) {
        *error = {QStringLiteral("the database has no notes table"), true};
        return false;
    }
    if (!query.exec(QStringLiteral("SELECT name FROM pragma_table_info('notes')"))) {
        *error = sqlFailure(query.lastError());
        return false;
    }
    QStringList columns;
    while (query.next())
        columns.append(query.value(0).toString());
    for (const char *column : kNoteColumns) {
        if (!columns.contains(QLatin1String(column))) {
            *error = {QStringLiteral("the notes table has no column %1").arg(QLatin1String(column)), true};
            return false;
        }
    }
    return true;
}

bool NoteStore::createSchema(OpenError *error)
{
    // In one transaction: the statements then add a few pages to the log, not a few for
    // each of them, which matters on a disk that is nearly full.
    if (!m_db.transaction()) {
        *error = sqlFailure(m_db.lastError());
        return false;
    }
    if (!createSchemaInTransaction(error)) {
        m_db.rollback();
        return false;
    }
    if (!m_db.commit()) {
        *error = sqlFailure(m_db.lastError());
        m_db.rollback();
        return false;
    }
    return true;
}

bool NoteStore::createSchemaInTransaction(OpenError *error)
{
    QSqlQuery query(m_db);
    const QString statements[] = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS notes ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "title TEXT NOT NULL, "
                       "plainText TEXT NOT NULL, "
                       "createdAt INTEGER NOT NULL, "
                       "modifiedAt INTEGER NOT NULL, "
                       "paperStyleRawValue TEXT NOT NULL, "
                       "backgroundRawValue TEXT NOT NULL, "
                       "uuid TEXT)"),
        // The byte fields live apart, so listing notes never reads them.
        QStringLiteral("CREATE TABLE IF NOT EXISTS note_data ("
                       "noteId INTEGER PRIMARY KEY REFERENCES notes(id) ON DELETE CASCADE, "
                       "contentData BLOB, "
                       "backgroundImageData BLOB)"),
        // Where each note was left; it goes with the note.
        QStringLiteral("CREATE TABLE IF NOT EXISTS note_places ("
                       "noteId INTEGER PRIMARY KEY REFERENCES notes(id) ON DELETE CASCADE, "
                       "anchor INTEGER NOT NULL, "
                       "position INTEGER NOT NULL, "
                       "topPosition INTEGER NOT NULL, "
                       "topOffset INTEGER NOT NULL)"),
        // Everything the list shows, in its order: listing the notes reads this index alone,
        // never the rows with their texts.
        QStringLiteral("CREATE INDEX IF NOT EXISTS notes_listing ON notes(modifiedAt DESC, id DESC, title, "
                       "createdAt, paperStyleRawValue, backgroundRawValue)"),
        QStringLiteral("DROP INDEX IF EXISTS notes_by_modification"),
    };
    const auto runAll = [&](const QStringList &list) {
        for (const QString &statement : list) {
            if (!query.exec(statement)) {
                *error = sqlFailure(query.lastError());
                return false;
            }
        }
        return true;
    };
    // A column a store of an older build lacks is added; its rows read it as NULL.
    const auto addColumn = [&](const QString &table, const QString &column, const QString &type) {
        if (tableColumns(m_db, table).contains(column) ||
            query.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, type)))
            return true;
        *error = sqlFailure(query.lastError());
        return false;
    };
    if (!runAll(QStringList(std::cbegin(statements), std::cend(statements))))
        return false;
    // A store of a build before sync has no UUIDs: the column is added (SQLite cannot add a
    // UNIQUE column, so a unique index stands in for it) and filled by assignMissingUuids.
    // Older builds insert rows without it, which the next open here fills.
    if (!addColumn(QStringLiteral("notes"), QStringLiteral("uuid"), QStringLiteral("TEXT")))
        return false;
    const bool stampsNew = tableColumns(m_db, QStringLiteral("note_stamps")).isEmpty();
    QStringList syncStatements = {
        QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS notes_by_uuid ON notes(uuid)"),
        // What each sync target and this store last agreed on, per note; kept apart from the
        // notes, since a note deleted here still needs its record to send the deletion.
        QStringLiteral("CREATE TABLE IF NOT EXISTS sync_state ("
                       "target TEXT NOT NULL, "
                       "uuid TEXT NOT NULL, "
                       "remote_tag TEXT NOT NULL, "
                       "remote_hash TEXT NOT NULL, "
                       "local_hash TEXT NOT NULL, "
                       "PRIMARY KEY (target, uuid)) WITHOUT ROWID"),
        // A count per note that goes up with every write of its row or its byte fields, by
        // triggers, so whatever program writes: a sync compares it with the one it agreed
        // on and reads only the notes whose count moved. A deleted note's count stays, so a
        // note put back under its own identity counts on from it.
        QStringLiteral("CREATE TABLE IF NOT EXISTS note_stamps (noteId INTEGER PRIMARY KEY, "
                       "stamp INTEGER NOT NULL)"),
    };
    const struct
    {
        const char *name, *event, *table, *noteId;
    } stampTriggers[] = {
        {"stamp_note_added", "INSERT", "notes", "id"},
        {"stamp_note_changed", "UPDATE", "notes", "id"},
        {"stamp_data_added", "INSERT", "note_data", "noteId"},
        {"stamp_data_changed", "UPDATE", "note_data", "noteId"},
    };
    for (const auto &trigger : stampTriggers)
        syncStatements.append(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON %3 BEGIN "
                                             "INSERT INTO note_stamps (noteId, stamp) VALUES (new.%4, 1) "
                                             "ON CONFLICT(noteId) DO UPDATE SET stamp = stamp + 1; END")
                                  .arg(QLatin1String(trigger.name), QLatin1String(trigger.event),
                                       QLatin1String(trigger.table), QLatin1String(trigger.noteId)));
    // The notes of a store that had no counts yet start at 0; from then on the triggers
    // count every note, so this is not read again at every start.
    if (stampsNew)
        syncStatements.append(
            QStringLiteral("INSERT OR IGNORE INTO note_stamps (noteId, stamp) SELECT id, 0 FROM notes"));
    if (!runAll(syncStatements))
        return false;
    // The count the note had when a sync agreed on it; none in records of an older build.
    if (!addColumn(QStringLiteral("sync_state"), QStringLiteral("local_stamp"), QStringLiteral("INTEGER")))
        return false;
    return createDerivedTables(error);
}

bool NoteStore::assignMissingUuids(OpenError *error)
{
    QSqlQuery missing(m_db);
    missing.setForwardOnly(true);
    QList<qint64> ids;
    if (missing.exec(QStringLiteral("SELECT id FROM notes WHERE uuid IS NULL")))
        while (missing.next())
            ids.append(missing.value(0).toLongLong());
    if (missing.lastError().isValid()) {
        *error = sqlFailure(missing.lastError());
        return false;
    }
    missing.finish();
    if (ids.isEmpty())
        return true;
    // Only the uuid column is written: no trigger watches it, so the search index, the
    // to-do tables and the modification times stay as they are.
    if (!m_db.transaction()) {
        *error = sqlFailure(m_db.lastError());
        return false;
    }
    QSqlQuery update(m_db);
    update.prepare(QStringLiteral("UPDATE notes SET uuid = ? WHERE id = ?"));
    for (qint64 id : std::as_const(ids)) {
        update.addBindValue(newUuid());
        update.addBindValue(id);
        if (!update.exec()) {
            *error = sqlFailure(update.lastError());
            m_db.rollback();
            return false;
        }
    }
    if (!m_db.commit()) {
        *error = sqlFailure(m_db.lastError());
        m_db.rollback();
        return false;
    }
    return true;
}

namespace {
const QStringList &derivedTables()
{
    static const QStringList tables = {QStringLiteral("note_search"), QStringLiteral("note_checklist"),
                                       QStringLiteral("note_lists"), QStringLiteral("note_stale")};
    return tables;
}
} // namespace

bool NoteStore::createDerivedTables(OpenError *error)
{
    // The search index and the to-do tables follow the notes and are never the truth: one
    // that is missing is made and filled from the notes. Triggers mark every note that is
    // added or changed by a writer that does not know these tables (an older build), so
    // that it is taken in again; this build clears the mark in the same transaction as it
    // writes the note's rows. The triggers are plain SQL, which any build can run.
    QSqlQuery query(m_db);
    QStringList present;
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"))) {
        *error = sqlFailure(query.lastError());
        return false;
    }
    while (query.next())
        present.append(query.value(0).toString());
    const bool complete = std::all_of(derivedTables().cbegin(), derivedTables().cend(),
                                      [&](const QString &table) { return present.contains(table); });
    const QString statements[] = {
        // Folded titles and texts; trigrams find any part of a word, which the Myanmar
        // script needs: it has no spaces between words.
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS note_search USING fts5(title, body, "
                       "tokenize = 'trigram')"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS note_checklist ("
                       "noteId INTEGER NOT NULL REFERENCES notes(id) ON DELETE CASCADE, "
                       "ordinal INTEGER NOT NULL, "
                       "location INTEGER NOT NULL, "
                       "text TEXT NOT NULL, "
                       "done INTEGER NOT NULL, "
                       "PRIMARY KEY (noteId, ordinal)) WITHOUT ROWID"),
        // One row per note that is a to-do list, with its counts.
        QStringLiteral("CREATE TABLE IF NOT EXISTS note_lists ("
                       "noteId INTEGER PRIMARY KEY REFERENCES notes(id) ON DELETE CASCADE, "
                       "done INTEGER NOT NULL, "
                       "total INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS note_stale (noteId INTEGER PRIMARY KEY)"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS note_added AFTER INSERT ON notes BEGIN "
                       "INSERT OR IGNORE INTO note_stale (noteId) VALUES (new.id); END"),
        QStringLiteral(
            "CREATE TRIGGER IF NOT EXISTS note_text_changed AFTER UPDATE OF title, plainText ON notes "
            "BEGIN INSERT OR IGNORE INTO note_stale (noteId) VALUES (new.id); END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS note_deleted AFTER DELETE ON notes BEGIN "
                       "DELETE FROM note_search WHERE rowid = old.id; "
                       "DELETE FROM note_stale WHERE noteId = old.id; END"),
    };
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            *error = sqlFailure(query.lastError());
            return false;
        }
    }
    if (!complete &&
        !query.exec(QStringLiteral("INSERT OR IGNORE INTO note_stale (noteId) SELECT id FROM notes"))) {
        *error = sqlFailure(query.lastError());
        return false;
    }
    return true;
}

namespace {
QAtomicInteger<bool> listReadThroughDriver = false;
} // namespace

void NoteStore::setListReadThroughDriverForTesting(bool throughDriver)
{
    listReadThroughDriver.storeRelaxed(throughDriver);
}

bool NoteStore::loadNotes(OpenError *error)
{
    // The texts stay in the file: the list needs titles, dates, paper and to-do counts. The
    // counts are read first, on their own: looking each note up in them during the scan of
    // the list would take as long as the scan itself.
    static constexpr char kCounts[] = "SELECT noteId, done, total FROM note_lists";
    static constexpr char kListing[] = "SELECT id, title, createdAt, modifiedAt, paperStyleRawValue, "
                                       "backgroundRawValue FROM notes ORDER BY modifiedAt DESC, id DESC";
    QHash<qint64, std::pair<int, int>> lists;
    QList<Note *> loaded;
    SharedTexts rawValues; // most notes share a few page colors; one copy of each is kept
    const auto add = [&](qint64 id, QString title, qint64 createdAt, qint64 modifiedAt, QString paperStyle,
                         QString background) {
        // Notes are owned by the list, not as children: a child event per note would cost
        // more than reading its row.
        auto *note = new Note;
        note->m_store = this;
        note->m_id = id;
        note->m_title = std::move(title);
        note->m_createdAt = createdAt;
        note->m_modifiedAt = modifiedAt;
        note->m_paperStyleRawValue = std::move(paperStyle);
        note->m_backgroundRawValue = std::move(background);
        const auto list = lists.constFind(id);
        note->m_isTodoList = list != lists.cend();
        if (note->m_isTodoList) {
            note->m_checklistDone = list->first;
            note->m_checklistTotal = list->second;
        }
        loaded.append(note);
    };
    QSqlError failure;
    const std::optional<DriverSqlite> sqlite =
        listReadThroughDriver.loadRelaxed() ? std::nullopt : DriverSqlite::of(m_db);
    if (sqlite) {
        // A hundred thousand rows through the driver's per-value variants take longer than
        // the scan of the index itself: the driver's own SQLite reads them here. The rows are
        // read on a thread of their own while this one makes their notes; if that read fails
        // they are read again here, on the store's own connection, which then names the fault.
        // The reader opens the file by its name: one put in its place meanwhile (by a sync
        // program, say) is not the store's, and its rows are not taken.
        const FileIdentity opened = FileIdentity::of(m_path);
        std::optional<ListingReader> listing(std::in_place, m_path, kListing);
        DriverSqlite::Rows counts(*sqlite, kCounts);
        while (counts.next())
            lists.insert(counts.integer(0), {int(counts.integer(1)), int(counts.integer(2))});
        if (counts.failed()) {
            failure = counts.error();
        } else {
            QList<ListingReader::Row> batch;
            while (listing->next(&batch))
                for (ListingReader::Row &row : batch)
                    add(row.id, std::move(row.title), row.createdAt, row.modifiedAt,
                        std::move(row.paperStyleRawValue), std::move(row.backgroundRawValue));
            if (!listing->succeeded() || FileIdentity::of(m_path) != opened) {
                listing.reset();
                qDeleteAll(loaded);
                loaded.clear();
                DriverSqlite::Rows rows(*sqlite, kListing);
                while (rows.next())
                    add(rows.integer(0), rows.text(1).toString(), storedTime(rows, 2), storedTime(rows, 3),
                        rawValues.of(rows.text(4)), rawValues.of(rows.text(5)));
                if (rows.failed())
                    failure = rows.error();
            }
        }
    } else {
        QSqlQuery counts(m_db);
        counts.setForwardOnly(true);
        if (counts.exec(QString::fromLatin1(kCounts))) {
            while (counts.next())
                lists.insert(counts.value(0).toLongLong(),
                             {counts.value(1).toInt(), counts.value(2).toInt()});
        }
        if (counts.lastError().isValid()) {
            failure = counts.lastError();
        } else {
            QSqlQuery rows(m_db);
            rows.setForwardOnly(true);
            if (rows.exec(QString::fromLatin1(kListing))) {
                while (rows.next())
                    add(rows.value(0).toLongLong(), rows.value(1).toString(), storedTime(rows.value(2)),
                        storedTime(rows.value(3)), rawValues.of(rows.value(4).toString()),
                        rawValues.of(rows.value(5).toString()));
            }
            if (rows.lastError().isValid())
                failure = rows.lastError();
        }
    }
    if (failure.isValid()) {
        *error = sqlFailure(failure);
        qDeleteAll(loaded);
        return false;
    }
    // SQLite orders text above every number, and reads out-of-range times as they are, so
    // its order can differ from the one kept in memory, where insertions search it.
    if (!std::is_sorted(loaded.cbegin(), loaded.cend(), comesBefore))
        std::sort(loaded.begin(), loaded.end(), comesBefore);
    m_notes = loaded;
    m_byId.reserve(loaded.size());
    for (Note *note : std::as_const(m_notes))
        m_byId.insert(note->m_id, note);
    return true;
}

void NoteStore::closeDatabase()
{
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

Note *NoteStore::noteWithId(qint64 id) const
{
    return m_byId.value(id, nullptr);
}

Note *NoteStore::insert(std::unique_ptr<Note> note)
{
    return insertWithId(std::move(note), 0);
}

Note *NoteStore::insertWithId(std::unique_ptr<Note> note, qint64 wantedId)
{
    settle();
    if (!note || note->m_store)
        return nullptr;
    if (wantedId > 0 && m_byId.contains(wantedId))
        wantedId = 0;
    if (!m_db.transaction()) {
        reportFailure(QStringLiteral("insert"), m_db.lastError());
        return nullptr;
    }
    // A UUID that another note holds already (a note put back after sync brought its
    // copy, say) gives way to a new one: two notes never share one.
    if (note->m_uuid.isNull() || uuidTaken(m_db, note->m_uuid.toString(QUuid::WithoutBraces)))
        note->m_uuid = QUuid::createUuid();
    QSqlQuery query(m_db);
    if (wantedId > 0) {
        // A note coming back takes its own identity again; another process may have used
        // it meanwhile, which the insert then refuses and a new one is taken.
        query.prepare(
            QStringLiteral("INSERT OR IGNORE INTO notes (id, title, plainText, createdAt, modifiedAt, "
                           "paperStyleRawValue, backgroundRawValue, uuid) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        query.addBindValue(wantedId);
    } else {
        query.prepare(
            QStringLiteral("INSERT INTO notes (title, plainText, createdAt, modifiedAt, paperStyleRawValue, "
                           "backgroundRawValue, uuid) VALUES (?, ?, ?, ?, ?, ?, ?)"));
    }
    query.addBindValue(textValue(note->m_title));
    query.addBindValue(textValue(note->unsaved().plainText));
    query.addBindValue(note->m_createdAt);
    query.addBindValue(note->m_modifiedAt);
    query.addBindValue(textValue(note->m_paperStyleRawValue));
    query.addBindValue(textValue(note->m_backgroundRawValue));
    query.addBindValue(note->m_uuid.toString(QUuid::WithoutBraces));
    bool ok = query.exec();
    QSqlError detail = query.lastError();
    if (ok && wantedId > 0 && query.numRowsAffected() == 0) {
        m_db.rollback();
        return insertWithId(std::move(note), 0);
    }
    const qint64 id = wantedId > 0 ? wantedId : query.lastInsertId().toLongLong();
    if (ok) {
        QSqlQuery data(m_db);
        data.prepare(QStringLiteral(
            "INSERT INTO note_data (noteId, contentData, backgroundImageData) VALUES (?, ?, ?)"));
        data.addBindValue(id);
        data.addBindValue(blobValue(note->unsaved().contentData));
        data.addBindValue(blobValue(note->unsaved().backgroundImageData));
        ok = data.exec();
        detail = data.lastError();
    }
    Derived derived;
    if (ok)
        ok = writeDerived(m_db, id, note->m_title, note->unsaved().plainText, &derived, &detail);
    if (ok) {
        ok = m_db.commit();
        detail = m_db.lastError();
    }
    if (!ok) {
        m_db.rollback();
        reportFailure(QStringLiteral("insert"), detail);
        return nullptr;
    }
    Note *stored = note.release();
    stored->m_store = this;
    stored->m_id = id;
    // From now on the text and the byte fields live in the store only.
    stored->m_unsaved.reset();
    stored->m_isTodoList = derived.isTodoList;
    stored->m_checklistDone = derived.done;
    stored->m_checklistTotal = derived.total;
    m_notes.insert(std::lower_bound(m_notes.begin(), m_notes.end(), stored, comesBefore), stored);
    m_byId.insert(id, stored);
    noteWritten();
    ++m_changeCount;
    Q_EMIT notesChanged();
    return stored;
}

bool NoteStore::remove(Note *note)
{
    settle();
    if (!note || note->m_store != this)
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM notes WHERE id = ?"));
    query.addBindValue(note->m_id);
    // Its note_data and note_places rows go with it through ON DELETE CASCADE.
    if (!query.exec()) {
        reportFailure(QStringLiteral("delete"), query.lastError());
        return false;
    }
    noteWritten();
    m_previews.remove(note->m_id);
    m_notes.removeOne(note);
    m_byId.remove(note->m_id);
    note->m_store = nullptr;
    ++m_changeCount;
    Q_EMIT notesChanged();
    // Deleted later, so that a screen still handling this note's signal is safe; the store
    // deletes it itself if no event loop gets to it first.
    m_removed.append(note);
    note->deleteLater();
    return true;
}

std::optional<ReadingPlace> NoteStore::readingPlace(qint64 noteId) const
{
    settleForReading();
    QSqlQuery query(m_db);
    query.prepare(
        QStringLiteral("SELECT anchor, position, topPosition, topOffset FROM note_places WHERE noteId = ?"));
    query.addBindValue(noteId);
    if (!query.exec() || !query.next())
        return std::nullopt;
    // Positions are clamped by the view to the text it holds; here they only need to be numbers.
    bool ok[4] = {};
    ReadingPlace place{query.value(0).toInt(&ok[0]), query.value(1).toInt(&ok[1]),
                       query.value(2).toInt(&ok[2]), query.value(3).toInt(&ok[3])};
    if (!(ok[0] && ok[1] && ok[2] && ok[3]))
        return std::nullopt;
    return place;
}

bool NoteStore::setReadingPlace(qint64 noteId, const ReadingPlace &place)
{
    settle();
    if (!m_byId.contains(noteId))
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO note_places (noteId, anchor, position, topPosition, "
                                 "topOffset) VALUES (?, ?, ?, ?, ?)"));
    query.addBindValue(noteId);
    query.addBindValue(place.anchor);
    query.addBindValue(place.position);
    query.addBindValue(place.topPosition);
    query.addBindValue(place.topOffset);
    if (!query.exec())
        return false;
    // Only the checkpoint: a place that fits where the note's own save did not (a full disk)
    // must not make the store's last problem look solved.
    scheduleCheckpoint();
    return true;
}

std::optional<QString> NoteStore::readPlainText(qint64 id, QSqlError *error) const
{
    settleForReading();
    return readPlainTextNow(id, error);
}

std::optional<QString> NoteStore::readPlainTextNow(qint64 id, QSqlError *error) const
{
    if (m_textReadsFail) {
        if (error)
            *error = QSqlError(QStringLiteral("Unable to fetch row"), QStringLiteral("disk I/O error"),
                               QSqlError::StatementError, QString::number(kSqliteIoError));
        return std::nullopt;
    }
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT plainText FROM notes WHERE id = ?"));
    query.addBindValue(id);
    if (!query.exec() || !query.next()) {
        if (error)
            *error = query.lastError().isValid()
                         ? query.lastError()
                         : QSqlError(QStringLiteral("the note is no longer in the store"), QString(),
                                     QSqlError::StatementError);
        return std::nullopt;
    }
    return query.value(0).toString();
}

QString NoteStore::readPreview(qint64 id) const
{
    settleForReading();
    if (const QString *cached = m_previews.object(id))
        return *cached;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // Cut in SQL, so that a note of megabytes costs a preview's worth of reading. SQLite
    // counts characters, Qt UTF-16 units: the first is the safe bound for the second.
    query.prepare(QStringLiteral("SELECT substr(plainText, 1, ?) FROM notes WHERE id = ?"));
    query.addBindValue(Note::previewLength);
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return QString();
    QString preview = query.value(0).toString();
    qsizetype end = qMin<qsizetype>(preview.size(), Note::previewLength);
    if (end < preview.size() && preview.at(end).isLowSurrogate())
        --end;
    preview.truncate(end);
    m_previews.insert(id, new QString(preview), 1);
    return preview;
}

QList<ChecklistItem> NoteStore::checklistItemsOf(qint64 id) const
{
    settleForReading();
    QList<ChecklistItem> items;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT location, text, done FROM note_checklist WHERE noteId = ? ORDER BY ordinal"));
    query.addBindValue(id);
    if (!query.exec())
        return items;
    while (query.next())
        items.append(
            ChecklistItem{query.value(0).toInt(), query.value(1).toString(), query.value(2).toBool()});
    return items;
}

QHash<qint64, QList<ChecklistItem>> NoteStore::checklistItemsOf(const QSet<qint64> &noteIds) const
{
    settleForReading();
    QHash<qint64, QList<ChecklistItem>> items;
    items.reserve(noteIds.size());
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral(
            "SELECT noteId, location, text, done FROM note_checklist ORDER BY noteId, ordinal")))
        return items;
    qint64 current = -1;
    QList<ChecklistItem> *list = nullptr;
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        if (id != current) {
            current = id;
            list = noteIds.contains(id) ? &items[id] : nullptr;
        }
        if (list)
            list->append(
                ChecklistItem{query.value(1).toInt(), query.value(2).toString(), query.value(3).toBool()});
    }
    return items;
}

bool NoteStore::writeDerived(const QSqlDatabase &db, qint64 id, const QString &title,
                             const QString &plainText, Derived *derived, QSqlError *error)
{
    derived->id = id;
    const QList<ChecklistItem> items = checklistItems(plainText);
    derived->isTodoList = !items.isEmpty() || containsChecklistMarker(plainText);
    derived->total = int(items.size());
    derived->done =
        int(std::count_if(items.cbegin(), items.cend(), [](const auto &item) { return item.isDone; }));

    const auto run = [&](const QString &statement, const QVariantList &values) {
        QSqlQuery query(db);
        query.prepare(statement);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (query.exec())
            return true;
        *error = query.lastError();
        return false;
    };
    if (!run(QStringLiteral("DELETE FROM note_search WHERE rowid = ?"), {id}) ||
        !run(QStringLiteral("INSERT INTO note_search (rowid, title, body) VALUES (?, ?, ?)"),
             {id, textValue(foldedForSearch(title)), textValue(foldedForSearch(plainText))}) ||
        !run(QStringLiteral("DELETE FROM note_checklist WHERE noteId = ?"), {id}) ||
        !run(QStringLiteral("DELETE FROM note_lists WHERE noteId = ?"), {id}) ||
        !run(QStringLiteral("DELETE FROM note_stale WHERE noteId = ?"), {id}))
        return false;
    if (derived->isTodoList &&
        !run(QStringLiteral("INSERT INTO note_lists (noteId, done, total) VALUES (?, ?, ?)"),
             {id, derived->done, derived->total}))
        return false;
    if (!items.isEmpty()) {
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral(
            "INSERT INTO note_checklist (noteId, ordinal, location, text, done) VALUES (?, ?, ?, ?, ?)"));
        for (qsizetype i = 0; i < items.size(); ++i) {
            insert.addBindValue(id);
            insert.addBindValue(qint64(i));
            insert.addBindValue(items[i].location);
            insert.addBindValue(textValue(items[i].text));
            insert.addBindValue(items[i].isDone ? 1 : 0);
            if (!insert.exec()) {
                *error = insert.lastError();
                return false;
            }
        }
    }
    return true;
}

void NoteStore::applyDerived(const Derived &derived)
{
    m_previews.remove(derived.id);
    Note *note = m_byId.value(derived.id);
    if (!note)
        return;
    note->m_isTodoList = derived.isTodoList;
    note->m_checklistDone = derived.done;
    note->m_checklistTotal = derived.total;
    // What was drawn or measured of the note's text is out of date.
    ++note->m_textRevision;
}

void NoteStore::countAwaitingIndex()
{
    QSqlQuery query(m_db);
    // Marks of notes that are gone (deleted by a writer without the triggers) are dropped.
    query.exec(QStringLiteral("DELETE FROM note_stale WHERE noteId NOT IN (SELECT id FROM notes)"));
    // Every note that is not waiting has its one row in the index (a waiting one may have an
    // older row). An index that disagrees, or whose structure cannot be read, was damaged
    // or changed by someone else, and is made again from the notes.
    bool sound = query.exec(QStringLiteral(
                     "SELECT (SELECT count(*) FROM notes), (SELECT count(*) FROM note_stale), "
                     "(SELECT count(*) FROM note_search_docsize), "
                     "(SELECT count(*) FROM note_stale s JOIN note_search_docsize d ON d.id = s.noteId)")) &&
                 query.next();
    if (sound) {
        const qint64 notes = query.value(0).toLongLong();
        const qint64 waiting = query.value(1).toLongLong();
        sound = query.value(2).toLongLong() - query.value(3).toLongLong() == notes - waiting;
        m_awaitingIndex = int(waiting);
    }
    query.finish();
    if (sound)
        sound = query.exec(
            QStringLiteral("SELECT rowid FROM note_search WHERE note_search MATCH '\"zqx\"' LIMIT 1"));
    query.finish();
    if (!sound)
        rebuildIndex();
    m_indexTotal = m_awaitingIndex;
    // A few notes from an older build are taken in at once; a whole store in the background.
    if (m_awaitingIndex > 0 && m_awaitingIndex <= indexedAtOpen)
        while (indexSome(1000)) {
        }
    if (m_awaitingIndex > 0)
        indexLater(0);
}

void NoteStore::setIndexedAtOpenForTesting(int count)
{
    indexedAtOpen = count;
}

void NoteStore::rebuildIndex()
{
    settle();
    // All or nothing: a store left without its index table could save no note.
    QSqlQuery query(m_db);
    bool made = m_db.transaction();
    made = made && query.exec(QStringLiteral("DROP TABLE IF EXISTS note_search")) &&
           query.exec(QStringLiteral("CREATE VIRTUAL TABLE note_search USING fts5(title, body, "
                                     "tokenize = 'trigram')")) &&
           query.exec(QStringLiteral("INSERT OR IGNORE INTO note_stale (noteId) SELECT id FROM notes"));
    query.finish();
    if (!made || !m_db.commit()) {
        m_db.rollback();
        indexLater(30'000); // tried again later; searches read the notes meanwhile
        return;
    }
    if (query.exec(QStringLiteral("SELECT count(*) FROM note_stale")) && query.next())
        m_awaitingIndex = query.value(0).toInt();
    m_indexTotal = m_awaitingIndex;
    if (made && m_awaitingIndex > 0)
        indexLater(0);
}

void NoteStore::indexLater(int delayMs)
{
    if (!m_indexTimer) {
        m_indexTimer = new QTimer(this);
        m_indexTimer->setSingleShot(true);
        connect(m_indexTimer, &QTimer::timeout, this, &NoteStore::indexOnWriter);
    }
    m_indexTimer->start(delayMs);
}

bool NoteStore::indexBatch(QSqlDatabase &db, int budgetMs, QList<Derived> *written, bool *noneLeft,
                           QSqlError *error)
{
    QElapsedTimer clock;
    clock.start();
    *noneLeft = false;
    // The write lock is taken first: texts read in a plain transaction could be replaced by
    // a commit of the other connection before this one writes what it derived from them.
    QSqlQuery begin(db);
    if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        *error = begin.lastError();
        return false;
    }
    QSqlQuery waiting(db);
    waiting.setForwardOnly(true);
    if (!waiting.exec(QStringLiteral("SELECT s.noteId, n.title, n.plainText FROM note_stale s "
                                     "JOIN notes n ON n.id = s.noteId LIMIT 64"))) {
        *error = waiting.lastError();
        waiting.finish();
        db.rollback();
        return false;
    }
    struct Row
    {
        qint64 id;
        QString title;
        QString text;
    };
    QList<Row> rows;
    while (waiting.next())
        rows.append(
            Row{waiting.value(0).toLongLong(), waiting.value(1).toString(), waiting.value(2).toString()});
    waiting.finish();
    bool ok = true;
    for (const Row &row : std::as_const(rows)) {
        Derived derived;
        ok = writeDerived(db, row.id, row.title, row.text, &derived, error);
        if (!ok)
            break;
        written->append(derived);
        if (clock.elapsed() >= budgetMs)
            break;
    }
    if (ok && rows.isEmpty()) {
        // Marks without a note left: nothing more to take in.
        QSqlQuery clear(db);
        ok = clear.exec(QStringLiteral("DELETE FROM note_stale"));
        *error = clear.lastError();
        *noneLeft = true;
    }
    if (ok) {
        ok = db.commit();
        *error = db.lastError();
    }
    if (!ok) {
        db.rollback();
        written->clear();
        *noneLeft = false;
    }
    return ok;
}

bool NoteStore::indexSome(int budgetMs)
{
    settle();
    if (m_awaitingIndex <= 0 || !m_db.isOpen())
        return false;
    QList<Derived> written;
    bool noneLeft = false;
    QSqlError error;
    const bool ok = indexBatch(m_db, budgetMs, &written, &noneLeft, &error);
    return tookIn(ok, written, noneLeft);
}

bool NoteStore::tookIn(bool ok, const QList<Derived> &written, bool noneLeft)
{
    if (!ok) {
        // A lock, a full disk or a damaged page: searches still read the waiting notes
        // themselves, and the next try comes later rather than at once.
        constexpr int kRetryMs = 30'000;
        indexLater(kRetryMs);
        return false;
    }
    for (const Derived &derived : std::as_const(written))
        applyDerived(derived);
    m_awaitingIndex = noneLeft ? 0 : qMax(0, m_awaitingIndex - int(written.size()));
    scheduleCheckpoint();
    Q_EMIT indexProgress(m_indexTotal - m_awaitingIndex, m_indexTotal);
    if (m_awaitingIndex == 0) {
        // The to-do counts of every note are known now.
        Q_EMIT notesChanged();
        return false;
    }
    return true;
}

void NoteStore::indexOnWriter()
{
    if (!m_writer) {
        // Short slices on this thread keep the window answering.
        constexpr int kSliceMs = 12;
        if (indexSome(kSliceMs))
            indexLater(0);
        return;
    }
    if (m_awaitingIndex <= 0)
        return;
    ++m_backgroundWrites;
    m_writer->post([this](QSqlDatabase *db) {
        // Longer slices there: the window only takes the counts in.
        constexpr int kSliceMs = 30;
        FinishedWrite finished;
        finished.isIndexBatch = true;
        if (db)
            finished.ok = indexBatch(*db, kSliceMs, &finished.indexed, &finished.noneLeft, &finished.error);
        {
            QMutexLocker lock(&m_finishedLock);
            m_finished.append(std::move(finished));
        }
        QMetaObject::invokeMethod(this, &NoteStore::applyFinishedWrites, Qt::QueuedConnection);
    });
}

QSet<qint64> NoteStore::notesMatching(const QString &searchText)
{
    settle();
    const QString needle = foldedForSearch(searchText);
    if (needle.contains(QChar(0))) // never in a note's text, and not in a query
        return {};
    if (needle.isEmpty()) {
        QSet<qint64> all;
        all.reserve(m_notes.size());
        for (const Note *note : std::as_const(m_notes))
            all.insert(note->m_id);
        return all;
    }
    StoreSearchResult result = searchStore(m_db, needle, m_awaitingIndex > 0);
    if (result.indexDamaged)
        rebuildIndex();
    return std::move(result.noteIds);
}

void NoteStore::searchInBackground(const QString &searchText)
{
    if (!m_reader || foldedForSearch(searchText).isEmpty()) {
        // Nothing to wait for; answered after the caller returns, as a reader would.
        QMetaObject::invokeMethod(
            this, [this, searchText] { Q_EMIT searchFound(searchText, notesMatching(searchText)); },
            Qt::QueuedConnection);
        return;
    }
    m_pendingSearch = searchText;
    m_reader->search(searchText, m_awaitingIndex > 0);
}

void NoteStore::checkWholeFile()
{
    if (m_reader)
        m_reader->checkReadable();
}

QString NoteStore::damageMarkPath() const
{
    return m_path + QStringLiteral(".read-all-at-start");
}

bool NoteStore::readAllIfMarked(OpenError *error)
{
    if (!QFileInfo::exists(damageMarkPath()))
        return true;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // The damaged file was moved or deleted since: nothing to read.
    if (query.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'notes'")) &&
        !query.next()) {
        QFile::remove(damageMarkPath());
        return true;
    }
    query.finish();
    if (!query.exec(QStringLiteral("SELECT sum(length(title)) + sum(length(plainText)) FROM notes")) ||
        !query.next()) {
        *error = sqlFailure(query.lastError());
        return false;
    }
    // Every row reads: whatever was damaged has been mended or was never in the notes.
    QFile::remove(damageMarkPath());
    return true;
}

std::optional<NoteStore::DeletedNote> NoteStore::removeKeepingCopy(Note *note)
{
    if (!note || note->m_store != this)
        return std::nullopt;
    // A save still on the writer thread is taken in first, so that the copy has the time
    // that goes with its text.
    settle();
    DeletedNote copy;
    copy.id = note->m_id;
    copy.uuid = note->uuid();
    copy.title = note->m_title;
    // A text that cannot be read is not deleted: the copy kept for undoing would lack it.
    QSqlError error;
    const std::optional<QString> text = readPlainText(note->m_id, &error);
    if (!text) {
        reportFailure(QStringLiteral("read the note to delete"), error);
        return std::nullopt;
    }
    copy.plainText = *text;
    copy.createdAt = note->m_createdAt;
    copy.modifiedAt = note->m_modifiedAt;
    copy.paperStyleRawValue = note->m_paperStyleRawValue;
    copy.backgroundRawValue = note->m_backgroundRawValue;
    copy.contentData = readBlob(note->m_id, Blob::contentData);
    copy.backgroundImageData = readBlob(note->m_id, Blob::backgroundImageData);
    if (!remove(note))
        return std::nullopt;
    return copy;
}

Note *NoteStore::restore(const DeletedNote &deleted)
{
    auto note = std::unique_ptr<Note>(new Note);
    note->m_uuid = QUuid::fromString(deleted.uuid);
    note->m_title = deleted.title;
    note->unsaved().plainText = deleted.plainText;
    note->m_createdAt = deleted.createdAt;
    note->m_modifiedAt = deleted.modifiedAt;
    note->m_paperStyleRawValue = deleted.paperStyleRawValue;
    note->m_backgroundRawValue = deleted.backgroundRawValue;
    note->unsaved().contentData = deleted.contentData;
    note->unsaved().backgroundImageData = deleted.backgroundImageData;
    return insertWithId(std::move(note), deleted.id);
}

bool NoteStore::writeColumns(Note *note, const QList<std::pair<QString, QVariant>> &columns)
{
    settle();
    // The column names are always fixed names chosen by Note, never outside input.
    QStringList assignments;
    for (const auto &column : columns)
        assignments.append(column.first + QStringLiteral(" = ?"));
    if (!m_db.transaction()) {
        reportFailure(QStringLiteral("write %1").arg(columns.front().first), m_db.lastError());
        return false;
    }
    QSqlQuery query(m_db);
    query.prepare(
        QStringLiteral("UPDATE notes SET %1 WHERE id = ?").arg(assignments.join(QStringLiteral(", "))));
    for (const auto &column : columns)
        query.addBindValue(column.second.typeId() == QMetaType::QString ? textValue(column.second.toString())
                                                                        : column.second);
    query.addBindValue(note->m_id);
    bool ok = query.exec();
    QSqlError error = query.lastError();
    bool restored = false;
    // The text a title or text write indexes: the new one, or the one in the row.
    std::optional<QString> text;
    for (const auto &column : columns)
        if (column.first == QLatin1String("plainText"))
            text = column.second.toString();
    const bool hasText = text.has_value();
    if (ok && query.numRowsAffected() == 0) {
        // The note was deleted underneath us: write it again as the note now stands. Its
        // text went with the row unless this write brings one; an editor that has the note
        // open writes it again (noteWrittenAnew).
        ok = restoreRowIfMissing(note, text.value_or(QString()), &restored, &error);
        if (ok && restored && !text)
            text = QString();
    }
    const bool indexed =
        restored || text || std::any_of(columns.cbegin(), columns.cend(), [](const auto &column) {
            return column.first == QLatin1String("title");
        });
    Derived derived;
    if (ok && indexed && !text) {
        // A text that cannot be read is not indexed as an empty one: the write is refused.
        text = readPlainTextNow(note->m_id, &error);
        ok = text.has_value();
    }
    if (ok && indexed)
        ok = writeDerived(m_db, note->m_id, note->m_title, *text, &derived, &error);
    if (ok) {
        ok = m_db.commit();
        error = m_db.lastError();
    }
    if (!ok) {
        m_db.rollback();
        reportFailure(QStringLiteral("write %1").arg(columns.front().first), error);
        return false;
    }
    if (indexed)
        applyDerived(derived);
    noteWritten();
    if (restored && !hasText)
        Q_EMIT noteWrittenAnew(note);
    return true;
}

bool NoteStore::restoreRowIfMissing(Note *note, const QString &plainText, bool *restored, QSqlError *error)
{
    return restoreRow(m_db, rowFieldsOf(*note), plainText, restored, error);
}

NoteStore::RowFields NoteStore::rowFieldsOf(const Note &note)
{
    return RowFields{note.m_id,
                     note.m_uuid.isNull() ? QString() : note.m_uuid.toString(QUuid::WithoutBraces),
                     note.m_title,
                     note.m_createdAt,
                     note.m_modifiedAt,
                     note.m_paperStyleRawValue,
                     note.m_backgroundRawValue};
}

bool NoteStore::restoreRow(const QSqlDatabase &db, const RowFields &fields, const QString &plainText,
                           bool *restored, QSqlError *error)
{
    *restored = false;
    QSqlQuery exists(db);
    exists.prepare(QStringLiteral("SELECT 1 FROM notes WHERE id = ?"));
    exists.addBindValue(fields.id);
    if (!exists.exec()) {
        *error = exists.lastError();
        return false;
    }
    if (exists.next())
        return true;
    exists.finish();
    // Identities are never reused (AUTOINCREMENT), so the note gets its own back.
    QSqlQuery row(db);
    row.prepare(
        QStringLiteral("INSERT INTO notes (id, title, plainText, createdAt, modifiedAt, paperStyleRawValue, "
                       "backgroundRawValue, uuid) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    row.addBindValue(fields.id);
    row.addBindValue(textValue(fields.title));
    row.addBindValue(textValue(plainText));
    row.addBindValue(fields.createdAt);
    row.addBindValue(fields.modifiedAt);
    row.addBindValue(textValue(fields.paperStyleRawValue));
    row.addBindValue(textValue(fields.backgroundRawValue));
    // The UUID went with the row unless the note knew it; a new one is better than none.
    const bool uuidFree = !fields.uuid.isEmpty() && !uuidTaken(db, fields.uuid);
    row.addBindValue(uuidFree ? fields.uuid : newUuid());
    if (!row.exec()) {
        *error = row.lastError();
        return false;
    }
    QSqlQuery data(db);
    data.prepare(QStringLiteral("INSERT OR IGNORE INTO note_data (noteId) VALUES (?)"));
    data.addBindValue(fields.id);
    if (!data.exec()) {
        *error = data.lastError();
        return false;
    }
    *restored = true;
    return true;
}

std::optional<QByteArray> NoteStore::readBlob(qint64 id, Blob blob) const
{
    settleForReading();
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM note_data WHERE noteId = ?").arg(blobColumn(int(blob))));
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return std::nullopt;
    const QVariant value = query.value(0);
    if (value.isNull())
        return std::nullopt;
    return value.toByteArray();
}

bool NoteStore::writeBlob(Note *note, Blob blob, const std::optional<QByteArray> &data)
{
    settle();
    const QString what = QStringLiteral("write %1").arg(blobColumn(int(blob)));
    if (!m_db.transaction()) {
        reportFailure(what, m_db.lastError());
        return false;
    }
    bool restored = false;
    QSqlError error;
    // A row written anew here has lost its text; an editor that has the note open writes
    // it again (noteWrittenAnew).
    bool ok = restoreRowIfMissing(note, QString(), &restored, &error);
    Derived derived;
    if (ok && restored)
        ok = writeDerived(m_db, note->m_id, note->m_title, QString(), &derived, &error);
    if (ok) {
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("INSERT INTO note_data (noteId, %1) VALUES (?, ?) "
                                     "ON CONFLICT(noteId) DO UPDATE SET %1 = excluded.%1")
                          .arg(blobColumn(int(blob))));
        query.addBindValue(note->m_id);
        query.addBindValue(blobValue(data));
        ok = query.exec();
        error = query.lastError();
    }
    if (ok) {
        ok = m_db.commit();
        error = m_db.lastError();
    }
    if (!ok) {
        m_db.rollback();
        reportFailure(what, error);
        return false;
    }
    if (restored)
        applyDerived(derived);
    noteWritten();
    if (restored)
        Q_EMIT noteWrittenAnew(note);
    return true;
}

bool NoteStore::writeContent(Note *note, const std::optional<QByteArray> &archive, const QString &plainText,
                             qint64 modifiedAt)
{
    settle();
    RowFields fields = rowFieldsOf(*note);
    fields.modifiedAt = modifiedAt;
    Derived derived;
    QSqlError error;
    if (!writeContentIn(m_db, fields, archive, plainText, &derived, &error)) {
        reportFailure(QStringLiteral("write content"), error);
        return false;
    }
    applyDerived(derived);
    noteWritten();
    return true;
}

bool NoteStore::writeContentIn(QSqlDatabase &db, const RowFields &fields,
                               const std::optional<QByteArray> &archive, const QString &plainText,
                               Derived *derived, QSqlError *error)
{
    if (!db.transaction()) {
        *error = db.lastError();
        return false;
    }
    // The row first: the byte fields refer to it.
    QSqlQuery row(db);
    row.prepare(QStringLiteral("UPDATE notes SET plainText = ?, modifiedAt = ? WHERE id = ?"));
    row.addBindValue(textValue(plainText));
    row.addBindValue(fields.modifiedAt);
    row.addBindValue(fields.id);
    bool ok = row.exec();
    *error = row.lastError();
    if (ok && row.numRowsAffected() == 0) {
        // Deleted underneath us: the note is written again, with the new text.
        bool restored = false;
        ok = restoreRow(db, fields, plainText, &restored, error);
    }
    if (ok && archive) {
        QSqlQuery data(db);
        data.prepare(QStringLiteral("INSERT INTO note_data (noteId, contentData) VALUES (?, ?) "
                                    "ON CONFLICT(noteId) DO UPDATE SET contentData = excluded.contentData"));
        data.addBindValue(fields.id);
        data.addBindValue(blobValue(archive));
        ok = data.exec();
        *error = data.lastError();
    }
    if (ok)
        ok = writeDerived(db, fields.id, fields.title, plainText, derived, error);
    if (ok) {
        ok = db.commit();
        *error = db.lastError();
    }
    if (!ok)
        db.rollback();
    return ok;
}

void NoteStore::updateContentInBackground(Note *note, const AttributedText &text,
                                          std::function<void(bool)> done)
{
    if (!m_writer || !note || note->m_store != this) {
        const bool ok = note && note->updateContent(text);
        if (done)
            done(ok);
        return;
    }
    RowFields fields = rowFieldsOf(*note);
    fields.modifiedAt = QDateTime::currentMSecsSinceEpoch();
    ++m_backgroundWrites;
    ++m_backgroundSaves;
    QPointer<Note> target(note);
    m_writer->post([this, fields, text, target, done = std::move(done)](QSqlDatabase *db) {
        FinishedWrite finished;
        finished.note = target;
        finished.noteId = fields.id;
        finished.modifiedAt = fields.modifiedAt;
        finished.done = done;
        // An archive that cannot be made leaves the stored one as it is, as on the window's
        // thread; the plain text and the time are still written.
        const QByteArray archive = encodeContentArchive(text);
        const std::optional<QByteArray> content = archive.isEmpty() ? std::nullopt : std::optional(archive);
        if (db) {
            finished.ok =
                writeContentIn(*db, fields, content, text.string(), &finished.derived, &finished.error);
        } else {
            finished.error =
                QSqlError(QStringLiteral("the note store could not be opened on the writer thread"),
                          QString(), QSqlError::ConnectionError);
        }
        {
            QMutexLocker lock(&m_finishedLock);
            m_finished.append(std::move(finished));
        }
        QMetaObject::invokeMethod(this, &NoteStore::applyFinishedWrites, Qt::QueuedConnection);
    });
}

void NoteStore::settleForReading() const
{
    // Reads see the texts saved so far; the window takes the results in when its event loop
    // comes to them, never in the middle of, say, painting.
    if (m_writer && m_backgroundSaves > 0)
        m_writer->waitUntilIdle();
}

void NoteStore::waitForBackgroundWrites()
{
    if (m_writer && m_backgroundWrites > 0)
        m_writer->waitUntilIdle();
    applyFinishedWrites();
}

void NoteStore::applyFinishedWrites()
{
    // One at a time: a listener told of one may use the store, which takes in the next.
    for (;;) {
        FinishedWrite finished;
        {
            QMutexLocker lock(&m_finishedLock);
            if (m_finished.isEmpty())
                return;
            finished = m_finished.takeFirst();
        }
        --m_backgroundWrites;
        if (!finished.isIndexBatch)
            --m_backgroundSaves;
        if (finished.isIndexBatch) {
            if (tookIn(finished.ok, finished.indexed, finished.noneLeft))
                indexLater(0);
            continue;
        }
        if (!finished.ok) {
            reportFailure(QStringLiteral("write content"), finished.error);
        } else {
            applyDerived(finished.derived);
            noteWritten();
            if (Note *note = finished.note.data(); note && note->m_store == this) {
                note->m_modifiedAt = finished.modifiedAt;
                noteDidChange(note, true);
                Q_EMIT note->changed();
            }
        }
        if (finished.done)
            finished.done(finished.ok);
    }
}

void NoteStore::noteDidChange(Note *note, bool orderMayChange)
{
    ++m_changeCount;
    if (orderMayChange) {
        const qsizetype from = m_notes.indexOf(note);
        if (from >= 0) {
            m_notes.removeAt(from);
            const auto at = std::lower_bound(m_notes.begin(), m_notes.end(), note, comesBefore);
            const qsizetype to = at - m_notes.begin();
            m_notes.insert(to, note);
            if (to != from)
                Q_EMIT notesChanged();
        }
    }
    Q_EMIT noteChanged(note);
}

FileIdentity FileIdentity::of(const QString &path)
{
    FileIdentity identity;
#if defined(Q_OS_UNIX)
    struct stat status = {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return identity;
    identity.exists = true;
    identity.device = quint64(status.st_dev);
    identity.inode = quint64(status.st_ino);
#else
    identity.exists = QFileInfo::exists(path);
#endif
    return identity;
}

namespace {
// How soon after the last write the log is folded into the file, and how often the files
// are looked at in any case.
constexpr int kIdleCheckpointMs = 1000;

constexpr int kFileCheckMs = 30'000;
} // namespace

void NoteStore::startWatchingFiles()
{
    m_fileIdentity = FileIdentity::of(m_path);
    m_logIdentity = FileIdentity::of(m_path + QStringLiteral("-wal"));
    m_idleCheckpoint = new QTimer(this);
    m_idleCheckpoint->setSingleShot(true);
    m_idleCheckpoint->setInterval(kIdleCheckpointMs);
    connect(m_idleCheckpoint, &QTimer::timeout, this, &NoteStore::checkFiles);
    m_fileCheck = new QTimer(this);
    m_fileCheck->setInterval(kFileCheckMs);
    connect(m_fileCheck, &QTimer::timeout, this, &NoteStore::checkFiles);
    m_fileCheck->start();
    // A new store's tables are in the log only until the first checkpoint.
    m_idleCheckpoint->start();

    startReader();
    // Looked at once the window has settled, off its thread.
    constexpr int kWholeFileCheckDelayMs = 5000;
    QTimer::singleShot(kWholeFileCheckDelayMs, this, &NoteStore::checkWholeFile);
}

void NoteStore::startReader()
{
    // A reader of its own connection, opened again with the store's.
    delete m_reader;
    m_reader = new StoreReader(m_path, this);
    delete m_writer;
    m_writer = new StoreWriter(m_path, kBusyTimeoutMs, this);
    // Both must have opened the file this connection has: one that did not, or that came
    // upon another file of the name, is not used, and this connection does its work.
    const bool sameFile = FileIdentity::of(m_path) == m_fileIdentity;
    if (!m_writer->isOpen() || !sameFile) {
        delete m_writer;
        m_writer = nullptr;
    }
    if (!m_reader->isOpen() || !sameFile) {
        delete m_reader;
        m_reader = nullptr;
        if (!m_pendingSearch.isNull()) {
            searchInBackground(std::exchange(m_pendingSearch, QString()));
        }
        return;
    }
    // A search the reader before was asked for is asked of this one.
    if (!m_pendingSearch.isNull())
        m_reader->search(m_pendingSearch, m_awaitingIndex > 0);
    connect(m_reader, &StoreReader::found, this,
            [this](const QString &searchText, const StoreSearchResult &result) {
                if (searchText == m_pendingSearch)
                    m_pendingSearch = QString();
                if (result.indexDamaged)
                    rebuildIndex();
                // A reader that cannot read leaves the search to the store's own connection.
                Q_EMIT searchFound(searchText, result.failed ? notesMatching(searchText) : result.noteIds);
            });
    connect(m_reader, &StoreReader::checked, this, [this](bool damaged, const QString &problem) {
        if (!damaged) {
            if (!problem.isEmpty())
                Q_EMIT filesChanged(
                    QStringLiteral("Quillo could not read all of the note store %1 (%2). Copy the "
                                   "notes you need now, for example by exporting them.")
                        .arg(QDir::toNativeSeparators(m_path), problem));
            return;
        }
        QFile mark(damageMarkPath());
        const bool marked = mark.open(QIODevice::WriteOnly) &&
                            mark.write(problem.toUtf8()) == problem.toUtf8().size() && mark.flush();
        mark.close();
        Q_EMIT filesChanged(
            marked ? QStringLiteral(
                         "Part of the note store %1 is damaged (%2). Quit Quillo and open it again: it "
                         "will copy every note that can still be read into a new store and keep the "
                         "damaged file.")
                         .arg(QDir::toNativeSeparators(m_path), problem)
                   : QStringLiteral(
                         "Part of the note store %1 is damaged (%2). Copy the notes you need now, for "
                         "example by exporting them.")
                         .arg(QDir::toNativeSeparators(m_path), problem));
    });
}

void NoteStore::noteWritten()
{
    m_lastWriteProblem = WriteProblem::none;
    scheduleCheckpoint();
}

void NoteStore::scheduleCheckpoint()
{
    // While the notes go to a copy (a whole file each time), the half-minute check and the
    // end of the run refresh it, not every pause in typing.
    if (m_idleCheckpoint && m_replacedCopyPath.isEmpty())
        m_idleCheckpoint->start();
}

bool NoteStore::copyDatabaseTo(const QString &path, QString *error)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("VACUUM INTO ?"));
    query.addBindValue(path);
    if (query.exec())
        return true;
    if (error)
        *error = query.lastError().text();
    QFile::remove(path);
    return false;
}

bool NoteStore::reopenDatabase()
{
    waitForBackgroundWrites();
    delete m_writer;
    m_writer = nullptr;
    delete m_reader;
    m_reader = nullptr;
    closeDatabase();
    OpenError failure;
    if (openDatabase(&failure)) {
        m_fileIdentity = FileIdentity::of(m_path);
        m_logIdentity = FileIdentity::of(m_path + QStringLiteral("-wal"));
        startReader();
        return true;
    }
    Q_EMIT writeFailed(QStringLiteral("Could not open %1 again: %2").arg(m_path, failure.message));
    return false;
}

void NoteStore::checkFiles()
{
    settle();
    if (!m_db.isOpen())
        return;
    const QString logPath = m_path + QStringLiteral("-wal");
    const FileIdentity file = FileIdentity::of(m_path);
    const FileIdentity log = FileIdentity::of(logPath);
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    // Folds the log into the file; true when every page of it made it.
    const auto checkpoint = [this](const QString &mode) {
        QSqlQuery query(m_db);
        return query.exec(QStringLiteral("PRAGMA wal_checkpoint(%1)").arg(mode)) && query.next() &&
               query.value(0).toInt() == 0;
    };
    if (!file.exists && m_replacedCopyPath.isEmpty()) {
        // The connection still holds the deleted file and its log: a whole copy goes back in
        // its place, and the store carries on there.
        QString error;
        checkpoint(QStringLiteral("TRUNCATE"));
        const QString fresh = m_path + QStringLiteral(".rewrite-") + stamp;
        if (copyDatabaseTo(fresh, &error) && QFile::rename(fresh, m_path)) {
            QFile::remove(logPath);
            QFile::remove(m_path + QStringLiteral("-shm"));
            reopenDatabase();
            Q_EMIT filesChanged(QStringLiteral("Another program deleted the note store %1 while Quillo was "
                                               "running. Quillo wrote its notes into it again.")
                                    .arg(QDir::toNativeSeparators(m_path)));
        } else {
            Q_EMIT filesChanged(QStringLiteral("Another program deleted the note store %1 while Quillo was "
                                               "running, and Quillo can't write it again: %2.")
                                    .arg(QDir::toNativeSeparators(m_path), error));
        }
    } else if (file.exists && file != m_fileIdentity && m_replacedCopyPath.isEmpty()) {
        // Someone else's file now has the name. It is left alone; the notes this connection
        // holds are kept in a copy beside it, refreshed until Quillo quits. The threads would
        // open the other file by its name, so this connection alone carries on.
        delete m_writer;
        m_writer = nullptr;
        delete m_reader;
        m_reader = nullptr;
        if (!m_pendingSearch.isNull())
            searchInBackground(std::exchange(m_pendingSearch, QString()));
        m_replacedCopyPath = m_path + QStringLiteral(".open-copy-") + stamp;
        QString error;
        if (copyDatabaseTo(m_replacedCopyPath, &error))
            Q_EMIT filesChanged(
                QStringLiteral(
                    "Another program replaced the note store %1 while Quillo was running. The "
                    "notes Quillo has open are kept in %2; start Quillo again to use the new file.")
                    .arg(QDir::toNativeSeparators(m_path), QDir::toNativeSeparators(m_replacedCopyPath)));
        else
            Q_EMIT filesChanged(QStringLiteral("Another program replaced the note store %1 while Quillo was "
                                               "running, and Quillo can't keep a copy of its notes: %2.")
                                    .arg(QDir::toNativeSeparators(m_path), error));
    } else if (m_replacedCopyPath.isEmpty() && m_logIdentity.exists && log != m_logIdentity) {
        // The log was deleted or replaced: what it held is folded into the file through the
        // connection, which still has it open. A replacing log is someone else's and must not
        // be replayed into the store, so it is moved aside before the store opens again.
        const bool folded = checkpoint(QStringLiteral("TRUNCATE"));
        if (log.exists)
            QFile::rename(logPath, logPath + QStringLiteral(".replaced-") + stamp);
        reopenDatabase();
        Q_EMIT filesChanged(
            folded
                ? QStringLiteral("Another program deleted or replaced the note store's log %1 while Quillo "
                                 "was running. Quillo wrote what it held into %2; nothing was lost.")
                      .arg(QDir::toNativeSeparators(logPath), QDir::toNativeSeparators(m_path))
                : QStringLiteral("Another program deleted or replaced the note store's log %1 while Quillo "
                                 "was running, and Quillo couldn't write what it held into %2.")
                      .arg(QDir::toNativeSeparators(logPath), QDir::toNativeSeparators(m_path)));
    }
    if (!m_replacedCopyPath.isEmpty()) {
        const QString fresh = m_replacedCopyPath + QStringLiteral(".new");
        QFile::remove(fresh);
        if (copyDatabaseTo(fresh, nullptr)) {
            QFile::remove(m_replacedCopyPath);
            QFile::rename(fresh, m_replacedCopyPath);
        }
        return;
    }
    // The file alone then holds every note, whatever copies it next.
    checkpoint(QStringLiteral("PASSIVE"));
    m_fileIdentity = FileIdentity::of(m_path);
    m_logIdentity = FileIdentity::of(logPath);
}

QString NoteStore::describeReadFailure(const QSqlError &error)
{
    const WriteProblem problem = problemOf(error);
    return problem == WriteProblem::other ? error.text().trimmed() : describe(problem);
}

void NoteStore::reportReadFailure(const Note &note, const QString &problem) const
{
    // Reading changes nothing in the store; only the signal is not const.
    Q_EMIT const_cast<NoteStore *>(this)->readFailed(
        QStringLiteral("Quillo can't read the text of “%1” from %2: %3.").arg(note.title(), m_path, problem));
}

void NoteStore::reportFailure(const QString &what, const QSqlError &error)
{
    m_lastWriteProblem = problemOf(error);
    Q_EMIT writeFailed(QStringLiteral("Could not %1 in %2: %3").arg(what, m_path, error.text()));
}

QString NoteStore::describe(WriteProblem problem)
{
    switch (problem) {
    case WriteProblem::none:
        return {};
    case WriteProblem::diskFull:
        return QStringLiteral("the disk is full");
    case WriteProblem::readOnly:
        return QStringLiteral("the note store is read-only");
    case WriteProblem::locked:
        return QStringLiteral("another program is holding the note store locked");
    case WriteProblem::damaged:
        return QStringLiteral("the note store is damaged or the disk reported an error");
    case WriteProblem::other:
        break;
    }
    return QStringLiteral("the note store refused the change");
}

bool NoteStore::setReadOnlyForTesting(bool readOnly)
{
    return runOnBothConnectionsForTesting(readOnly ? QStringLiteral("PRAGMA query_only = ON")
                                                   : QStringLiteral("PRAGMA query_only = OFF"));
}

bool NoteStore::setMaximumPageCountForTesting(qint64 pages)
{
    return runOnBothConnectionsForTesting(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
}

bool NoteStore::runOnBothConnectionsForTesting(const QString &statement)
{
    settle();
    bool writerOk = true;
    if (m_writer) {
        m_writer->post([statement, &writerOk](QSqlDatabase *db) {
            QSqlQuery query = db ? QSqlQuery(*db) : QSqlQuery();
            writerOk = db && query.exec(statement);
        });
        m_writer->waitUntilIdle();
    }
    QSqlQuery query(m_db);
    return query.exec(statement) && writerOk;
}

std::optional<NoteStore::NoteContents> NoteStore::contentsOf(Note *note, QString *problem) const
{
    if (!note || note->m_store != this)
        return std::nullopt;
    QSqlError error;
    const std::optional<QString> text = readPlainText(note->m_id, &error);
    if (!text) {
        if (problem)
            *problem = describeReadFailure(error);
        return std::nullopt;
    }
    NoteContents contents;
    contents.uuid = note->uuid();
    contents.title = note->m_title;
    contents.plainText = *text;
    contents.createdAt = note->m_createdAt;
    contents.modifiedAt = note->m_modifiedAt;
    contents.paperStyleRawValue = note->m_paperStyleRawValue;
    contents.backgroundRawValue = note->m_backgroundRawValue;
    contents.contentData = readBlob(note->m_id, Blob::contentData);
    contents.backgroundImageData = readBlob(note->m_id, Blob::backgroundImageData);
    return contents;
}

Note *NoteStore::insertContents(const NoteContents &contents)
{
    // A note put back with no row of its own (id 0) gets a new one.
    return restore(DeletedNote{contents});
}

bool NoteStore::replaceContents(Note *note, const NoteContents &contents)
{
    settle();
    if (!note || note->m_store != this)
        return false;
    const QString what = QStringLiteral("write the note");
    if (!m_db.transaction()) {
        reportFailure(what, m_db.lastError());
        return false;
    }
    QSqlQuery row(m_db);
    row.prepare(QStringLiteral("UPDATE notes SET title = ?, plainText = ?, createdAt = ?, modifiedAt = ?, "
                               "paperStyleRawValue = ?, backgroundRawValue = ? WHERE id = ?"));
    row.addBindValue(textValue(contents.title));
    row.addBindValue(textValue(contents.plainText));
    row.addBindValue(contents.createdAt);
    row.addBindValue(contents.modifiedAt);
    row.addBindValue(textValue(contents.paperStyleRawValue));
    row.addBindValue(textValue(contents.backgroundRawValue));
    row.addBindValue(note->m_id);
    bool ok = row.exec();
    QSqlError error = row.lastError();
    if (ok && row.numRowsAffected() == 0) {
        // Deleted underneath by another program: written anew, with the new contents.
        RowFields fields = rowFieldsOf(*note);
        fields.title = contents.title;
        fields.createdAt = contents.createdAt;
        fields.modifiedAt = contents.modifiedAt;
        fields.paperStyleRawValue = contents.paperStyleRawValue;
        fields.backgroundRawValue = contents.backgroundRawValue;
        bool restored = false;
        ok = restoreRow(m_db, fields, contents.plainText, &restored, &error);
    }
    if (ok) {
        QSqlQuery data(m_db);
        data.prepare(QStringLiteral(
            "INSERT INTO note_data (noteId, contentData, backgroundImageData) VALUES (?, ?, ?) "
            "ON CONFLICT(noteId) DO UPDATE SET contentData = excluded.contentData, "
            "backgroundImageData = excluded.backgroundImageData"));
        data.addBindValue(note->m_id);
        data.addBindValue(blobValue(contents.contentData));
        data.addBindValue(blobValue(contents.backgroundImageData));
        ok = data.exec();
        error = data.lastError();
    }
    Derived derived;
    if (ok)
        ok = writeDerived(m_db, note->m_id, contents.title, contents.plainText, &derived, &error);
    if (ok) {
        ok = m_db.commit();
        error = m_db.lastError();
    }
    if (!ok) {
        m_db.rollback();
        reportFailure(what, error);
        return false;
    }
    note->m_title = contents.title;
    note->m_createdAt = contents.createdAt;
    note->m_modifiedAt = contents.modifiedAt;
    note->m_paperStyleRawValue = contents.paperStyleRawValue;
    note->m_backgroundRawValue = contents.backgroundRawValue;
    // The UUID stays; a row written anew may have taken another, which is read again.
    note->m_uuid = QUuid();
    applyDerived(derived);
    noteWritten();
    noteDidChange(note, true);
    Q_EMIT note->changed();
    return true;
}

QString NoteStore::uuidOf(qint64 noteId) const
{
    settleForReading();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT uuid FROM notes WHERE id = ?"));
    query.addBindValue(noteId);
    if (query.exec() && query.next())
        return query.value(0).toString();
    return {};
}

namespace {

QHash<QString, NoteStore::StampedNote> readStampedNotes(const QSqlDatabase &db, bool *ok)
{
    QHash<QString, NoteStore::StampedNote> notes;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (query.exec(QStringLiteral("SELECT notes.uuid, notes.id, note_stamps.stamp FROM notes "
                                  "LEFT JOIN note_stamps ON note_stamps.noteId = notes.id "
                                  "WHERE notes.uuid IS NOT NULL")))
        while (query.next())
            notes.insert(query.value(0).toString(),
                         NoteStore::StampedNote{query.value(1).toLongLong(),
                                                query.isNull(2) ? NoteStore::unknownStamp
                                                                : query.value(2).toLongLong()});
    *ok = !query.lastError().isValid();
    return notes;
}

QHash<QString, NoteStore::SyncRecord> readSyncRecords(const QSqlDatabase &db, const QString &target, bool *ok)
{
    QHash<QString, NoteStore::SyncRecord> records;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT uuid, remote_tag, remote_hash, local_hash, local_stamp FROM sync_state "
                       "WHERE target = ?"));
    query.addBindValue(target);
    const bool read = query.exec();
    if (read)
        while (query.next())
            records.insert(query.value(0).toString(),
                           NoteStore::SyncRecord{query.value(1).toString(), query.value(2).toString(),
                                                 query.value(3).toString(),
                                                 query.isNull(4) ? NoteStore::unknownStamp
                                                                 : query.value(4).toLongLong()});
    *ok = read && !query.lastError().isValid();
    return records;
}

} // namespace

QHash<QString, NoteStore::StampedNote> NoteStore::stampedNotesByUuid(bool *ok) const
{
    settleForReading();
    bool read = false;
    QHash<QString, StampedNote> notes = readStampedNotes(m_db, &read);
    if (ok)
        *ok = read;
    return notes;
}

bool NoteStore::readForSync(const QString &databasePath, const QString &target,
                            QHash<QString, StampedNote> *notes, QHash<QString, SyncRecord> *records)
{
    static QAtomicInteger<quint64> serial = 0;
    const QString name = QStringLiteral("quillo-sync-%1").arg(serial.fetchAndAddRelaxed(1));
    bool read = false;
    {
        QSqlDatabase db = addReadOnlyDatabase(name, databasePath);
        // Both in one read transaction, so that they are of the same moment.
        if (db.open() && db.transaction()) {
            bool notesRead = false;
            bool recordsRead = false;
            *notes = readStampedNotes(db, &notesRead);
            *records = readSyncRecords(db, target, &recordsRead);
            read = notesRead && recordsRead;
            db.rollback();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return read;
}

qint64 NoteStore::changeStamp(qint64 noteId) const
{
    settleForReading();
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT stamp FROM note_stamps WHERE noteId = ?"));
    query.addBindValue(noteId);
    if (query.exec() && query.next() && !query.isNull(0))
        return query.value(0).toLongLong();
    return unknownStamp;
}

QHash<QString, NoteStore::SyncRecord> NoteStore::syncRecords(const QString &target, bool *ok) const
{
    settleForReading();
    bool read = false;
    QHash<QString, SyncRecord> records = readSyncRecords(m_db, target, &read);
    if (ok)
        *ok = read;
    return records;
}

bool NoteStore::writeSyncRecords(const QString &target, const QList<SyncRecordChange> &changes)
{
    settle();
    const QString what = QStringLiteral("write the sync state");
    if (!m_db.transaction()) {
        reportFailure(what, m_db.lastError());
        return false;
    }
    QSqlQuery set(m_db);
    set.prepare(QStringLiteral("INSERT OR REPLACE INTO sync_state (target, uuid, remote_tag, remote_hash, "
                               "local_hash, local_stamp) VALUES (?, ?, ?, ?, ?, ?)"));
    QSqlQuery remove(m_db);
    remove.prepare(QStringLiteral("DELETE FROM sync_state WHERE target = ? AND uuid = ?"));
    for (const SyncRecordChange &change : changes) {
        QSqlQuery &query = change.record ? set : remove;
        query.addBindValue(target);
        query.addBindValue(change.uuid);
        if (const std::optional<SyncRecord> &record = change.record) {
            query.addBindValue(textValue(record->remoteTag));
            query.addBindValue(textValue(record->remoteHash));
            query.addBindValue(textValue(record->localHash));
            query.addBindValue(record->localStamp == unknownStamp ? QVariant(QMetaType::fromType<qint64>())
                                                                  : QVariant(record->localStamp));
        }
        if (!query.exec()) {
            const QSqlError error = query.lastError();
            m_db.rollback();
            reportFailure(what, error);
            return false;
        }
    }
    if (!m_db.commit()) {
        const QSqlError error = m_db.lastError();
        m_db.rollback();
        reportFailure(what, error);
        return false;
    }
    noteWritten();
    return true;
}

} // namespace quillo::model
