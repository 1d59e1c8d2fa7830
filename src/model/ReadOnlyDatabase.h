#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QUrl>

namespace quillo::model {

// A connection named `name` to the store's file at `path`, read-only and on the file that is
// there: it never makes one. For the threads that read beside the store's own connection;
// it is opened by the caller, on its own thread.
inline QSqlDatabase addReadOnlyDatabase(const QString &name, const QString &path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=ro"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
    return db;
}

} // namespace quillo::model
