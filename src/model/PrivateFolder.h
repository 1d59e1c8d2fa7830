#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillo::model {

// Checks that only this user can reach `path`: a real folder (a link there is never
// followed), owned by this user, with no access for group or others. With `create` a
// missing folder is made first. Returns an empty text when it is such a folder, otherwise
// why not, in words for the user.
QString checkPrivateFolder(const QString &path, bool create);

// This user's own folder for files nobody else may see or replace, made and checked on
// every call; an empty text with `error` set when no such folder can be had.
//
// privateFolder() is for what lasts as long as the session (the hand-over socket): "quillo"
// in $XDG_RUNTIME_DIR when that folder is this user's alone, otherwise the lasting one.
// lastingPrivateFolder() is for what must outlive a logout (notes kept for recovery):
// "Quillo/private" in the cache folder.
QString privateFolder(QString *error = nullptr);
QString lastingPrivateFolder(QString *error = nullptr);

// The bytes of a regular file, read without following a link in its place and without
// blocking on a pipe; none when it is anything else, cannot be read, or holds more than
// `maximumBytes` (never more than that plus one byte is read).
std::optional<QByteArray> readRegularFile(const QString &path, qint64 maximumBytes, QString *error = nullptr);

} // namespace quillo::model
