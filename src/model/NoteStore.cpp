#include "model/NoteStore.h"

#include "model/Note.h"

#include <QAtomicInteger>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

#include <algorithm>

namespace quillo::model {

namespace {

const char *const kNoteColumns[] = {"id",         "title",           "plainText",         "createdAt",
                                    "modifiedAt", "paperStyleRawValue", "backgroundRawValue"};

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("quillo-store-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Newest modification first; among equal times the later insertion first.
bool comesBefore(const Note *a, const Note *b)
{
    if (a->modifiedAtMs() != b->modifiedAtMs())
        return a->modifiedAtMs() > b->modifiedAtMs();
    return a->id() > b->id();
}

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

// A null QString binds as SQL NULL; the text columns hold an empty text instead.
QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace

// SQLite's "not a database" (26) and "database disk image is malformed" (11) mean the
// file itself is at fault; anything else (a lock, a full disk) is no reason to set it aside.
NoteStore::OpenError NoteStore::sqlFailure(const QSqlError &sqlError)
{
    const QString code = sqlError.nativeErrorCode();
    const bool unreadable = code == QLatin1String("26") || code == QLatin1String("11");
    return {sqlError.text(), unreadable};
}

NoteStore::NoteStore(const QString &path)
    : m_path(path)
    , m_connectionName(nextConnectionName())
{
}

NoteStore::~NoteStore()
{
    // The notes go before the connection does.
    qDeleteAll(m_notes);
    m_notes.clear();
    for (const QPointer<Note> &removed : std::as_const(m_removed))
        delete removed.data();
    closeDatabase();
}

QString NoteStore::defaultDataDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Quillo"));
}

std::unique_ptr<NoteStore> NoteStore::open(const QString &dataDirectory, QString *error)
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
    if (store->openDatabase(&failure) && store->createSchema(&failure) && store->loadNotes(&failure))
        return store;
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
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        if (QFileInfo::exists(path + suffix))
            QFile::rename(path + suffix, aside + suffix);
    }
    std::unique_ptr<NoteStore> fresh(new NoteStore(path));
    fresh->m_movedAsidePath = aside;
    OpenError freshFailure;
    if (fresh->openDatabase(&freshFailure) && fresh->createSchema(&freshFailure) && fresh->loadNotes(&freshFailure))
        return fresh;
    if (error)
        *error = QStringLiteral("The note store %1 cannot be opened: %2").arg(path, freshFailure.message);
    return nullptr;
}

bool NoteStore::openDatabase(OpenError *error)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(m_path);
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
    for (const QString &pragma : {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=FULL"),
                                  QStringLiteral("PRAGMA foreign_keys=ON"),
                                  QStringLiteral("PRAGMA mmap_size=268435456")}) {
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
    QSqlQuery query(m_db);
    const QString statements[] = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS notes ("
                       "id INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "title TEXT NOT NULL, "
                       "plainText TEXT NOT NULL, "
                       "createdAt INTEGER NOT NULL, "
                       "modifiedAt INTEGER NOT NULL, "
                       "paperStyleRawValue TEXT NOT NULL, "
                       "backgroundRawValue TEXT NOT NULL)"),
        // The byte fields live apart, so listing notes never reads them.
        QStringLiteral("CREATE TABLE IF NOT EXISTS note_data ("
                       "noteId INTEGER PRIMARY KEY REFERENCES notes(id) ON DELETE CASCADE, "
                       "contentData BLOB, "
                       "backgroundImageData BLOB)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS notes_by_modification ON notes(modifiedAt DESC, id DESC)"),
    };
    for (const QString &statement : statements) {
        if (!query.exec(statement)) {
            *error = sqlFailure(query.lastError());
            return false;
        }
    }
    return true;
}

bool NoteStore::loadNotes(OpenError *error)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, title, plainText, createdAt, modifiedAt, paperStyleRawValue, "
                                   "backgroundRawValue FROM notes ORDER BY modifiedAt DESC, id DESC"))) {
        *error = sqlFailure(query.lastError());
        return false;
    }
    QList<Note *> loaded;
    while (query.next()) {
        // Notes are owned by the list, not as children: a child event per note would cost
        // more than reading its row.
        auto *note = new Note;
        note->m_store = this;
        note->m_id = query.value(0).toLongLong();
        note->m_title = query.value(1).toString();
        note->m_plainText = query.value(2).toString();
        note->m_createdAt = query.value(3).toLongLong();
        note->m_modifiedAt = query.value(4).toLongLong();
        note->m_paperStyleRawValue = query.value(5).toString();
        note->m_backgroundRawValue = query.value(6).toString();
        loaded.append(note);
    }
    if (query.lastError().isValid()) {
        *error = sqlFailure(query.lastError());
        qDeleteAll(loaded);
        return false;
    }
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
    if (!note || note->m_store)
        return nullptr;
    if (!m_db.transaction()) {
        reportFailure(QStringLiteral("insert"), m_db.lastError().text());
        return nullptr;
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO notes (title, plainText, createdAt, modifiedAt, paperStyleRawValue, "
                                 "backgroundRawValue) VALUES (?, ?, ?, ?, ?, ?)"));
    query.addBindValue(textValue(note->m_title));
    query.addBindValue(textValue(note->m_plainText));
    query.addBindValue(note->m_createdAt);
    query.addBindValue(note->m_modifiedAt);
    query.addBindValue(textValue(note->m_paperStyleRawValue));
    query.addBindValue(textValue(note->m_backgroundRawValue));
    bool ok = query.exec();
    QString detail = query.lastError().text();
    const qint64 id = query.lastInsertId().toLongLong();
    if (ok) {
        QSqlQuery data(m_db);
        data.prepare(QStringLiteral("INSERT INTO note_data (noteId, contentData, backgroundImageData) VALUES (?, ?, ?)"));
        data.addBindValue(id);
        data.addBindValue(blobValue(note->m_pendingContentData));
        data.addBindValue(blobValue(note->m_pendingBackgroundImageData));
        ok = data.exec();
        detail = data.lastError().text();
    }
    if (ok) {
        ok = m_db.commit();
        detail = m_db.lastError().text();
    }
    if (!ok) {
        m_db.rollback();
        reportFailure(QStringLiteral("insert"), detail);
        return nullptr;
    }
    Note *stored = note.release();
    stored->m_store = this;
    stored->m_id = id;
    stored->m_pendingContentData.reset();
    stored->m_pendingBackgroundImageData.reset();
    m_notes.insert(std::lower_bound(m_notes.begin(), m_notes.end(), stored, comesBefore), stored);
    m_byId.insert(id, stored);
    Q_EMIT notesChanged();
    return stored;
}

bool NoteStore::remove(Note *note)
{
    if (!note || note->m_store != this)
        return false;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM notes WHERE id = ?"));
    query.addBindValue(note->m_id);
    // note_data rows go with the note through ON DELETE CASCADE.
    if (!query.exec()) {
        reportFailure(QStringLiteral("delete"), query.lastError().text());
        return false;
    }
    m_notes.removeOne(note);
    m_byId.remove(note->m_id);
    note->m_store = nullptr;
    Q_EMIT notesChanged();
    // Deleted later, so that a screen still handling this note's signal is safe; the store
    // deletes it itself if no event loop gets to it first.
    m_removed.append(note);
    note->deleteLater();
    return true;
}

bool NoteStore::writeColumn(Note *note, const QString &column, const QVariant &value)
{
    // `column` is always one of the fixed column names chosen by Note, never outside input.
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE notes SET %1 = ? WHERE id = ?").arg(column));
    query.addBindValue(value.typeId() == QMetaType::QString ? textValue(value.toString()) : value);
    query.addBindValue(note->m_id);
    if (!query.exec()) {
        reportFailure(QStringLiteral("write %1").arg(column), query.lastError().text());
        return false;
    }
    return true;
}

std::optional<QByteArray> NoteStore::readBlob(qint64 id, Blob blob) const
{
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
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO note_data (noteId, %1) VALUES (?, ?) "
                                 "ON CONFLICT(noteId) DO UPDATE SET %1 = excluded.%1")
                      .arg(blobColumn(int(blob))));
    query.addBindValue(note->m_id);
    query.addBindValue(blobValue(data));
    if (!query.exec()) {
        reportFailure(QStringLiteral("write %1").arg(blobColumn(int(blob))), query.lastError().text());
        return false;
    }
    return true;
}

bool NoteStore::writeContent(Note *note, const std::optional<QByteArray> &archive, const QString &plainText,
                             qint64 modifiedAt)
{
    if (!m_db.transaction()) {
        reportFailure(QStringLiteral("write content"), m_db.lastError().text());
        return false;
    }
    QString detail;
    bool ok = true;
    if (archive) {
        QSqlQuery data(m_db);
        data.prepare(QStringLiteral("INSERT INTO note_data (noteId, contentData) VALUES (?, ?) "
                                    "ON CONFLICT(noteId) DO UPDATE SET contentData = excluded.contentData"));
        data.addBindValue(note->m_id);
        data.addBindValue(blobValue(archive));
        ok = data.exec();
        detail = data.lastError().text();
    }
    if (ok) {
        QSqlQuery row(m_db);
        row.prepare(QStringLiteral("UPDATE notes SET plainText = ?, modifiedAt = ? WHERE id = ?"));
        row.addBindValue(textValue(plainText));
        row.addBindValue(modifiedAt);
        row.addBindValue(note->m_id);
        ok = row.exec();
        detail = row.lastError().text();
    }
    if (ok) {
        ok = m_db.commit();
        detail = m_db.lastError().text();
    }
    if (!ok) {
        m_db.rollback();
        reportFailure(QStringLiteral("write content"), detail);
        return false;
    }
    return true;
}

void NoteStore::noteDidChange(Note *note, bool orderMayChange)
{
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

void NoteStore::reportFailure(const QString &what, const QString &detail)
{
    Q_EMIT writeFailed(QStringLiteral("Could not %1 in %2: %3").arg(what, m_path, detail));
}

} // namespace quillo::model
