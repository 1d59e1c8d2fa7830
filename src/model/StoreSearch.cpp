#include "model/StoreSearch.h"

#include "model/SearchFolding.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace quillo::model {

namespace {

// Compares the notes a statement gives (identity, title, text) one by one: a matching note
// goes in, one that no longer matches goes out (the index may hold an older text of it).
bool compareOneByOne(const QSqlDatabase &db, const QString &statement, const QString &needle,
                     QSet<qint64> *found)
{
    const FoldedNeedle folded(needle.toUtf8());
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    if (!rows.exec(statement))
        return false;
    while (rows.next()) {
        const qint64 id = rows.value(0).toLongLong();
        if (folded.isIn(foldedForSearchUtf8(rows.value(1).toString())) ||
            folded.isIn(foldedForSearchUtf8(rows.value(2).toString())))
            found->insert(id);
        else
            found->remove(id);
    }
    return !rows.lastError().isValid();
}

} // namespace

namespace {
// Whether an error means the index itself is unreadable, rather than, say, a lock.
bool isDamage(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    // SQLITE_CORRUPT, SQLITE_NOTADB, or the index gone ("no such table").
    if (ok && (code == 11 || code == 26))
        return true;
    const QString text = error.text();
    return text.contains(QLatin1String("no such table"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("malformed"), Qt::CaseInsensitive) ||
           text.contains(QLatin1String("corrupt"), Qt::CaseInsensitive);
}
} // namespace

StoreSearchResult searchStore(const QSqlDatabase &db, const QString &needle, bool readWaitingNotes)
{
    StoreSearchResult result;
    // The index and the marks of waiting notes are read from one state of the store, even
    // while the window's connection takes notes in.
    QSqlDatabase connection = db;
    const bool inTransaction = connection.transaction();
    const auto finish = qScopeGuard([&] {
        if (inTransaction)
            connection.commit();
    });
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Trigrams find a text of three characters or more; a shorter one is looked for in the
    // folded texts the index keeps. The search is bound as a quoted phrase, so that no
    // character of it is read as query syntax.
    if (needle.toUcs4().size() >= 3) {
        query.prepare(QStringLiteral("SELECT rowid FROM note_search WHERE note_search MATCH ?"));
        query.addBindValue(QString(QLatin1Char('"') +
                                   QString(needle).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                                   QLatin1Char('"')));
    } else {
        query.prepare(
            QStringLiteral("SELECT rowid FROM note_search WHERE instr(title, ?) > 0 OR instr(body, ?) > 0"));
        query.addBindValue(needle);
        query.addBindValue(needle);
    }
    if (query.exec()) {
        while (query.next())
            result.noteIds.insert(query.value(0).toLongLong());
    }
    if (query.lastError().isValid()) {
        const QSqlError error = query.lastError();
        query.finish();
        result.noteIds.clear();
        result.indexDamaged = isDamage(error);
        result.failed = !compareOneByOne(db, QStringLiteral("SELECT id, title, plainText FROM notes"), needle,
                                         &result.noteIds);
        return result;
    }
    query.finish();
    if (readWaitingNotes)
        result.failed =
            !compareOneByOne(db,
                             QStringLiteral("SELECT s.noteId, n.title, n.plainText FROM note_stale s "
                                            "JOIN notes n ON n.id = s.noteId"),
                             needle, &result.noteIds);
    return result;
}

} // namespace quillo::model
