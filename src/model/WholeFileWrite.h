#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <functional>

namespace quillo::model {

// Writes `bytes` to `path` atomically: a temporary file beside it that replaces the target
// only once every byte has reached the disk, so a failed write leaves the old file as it
// was. Returns an empty text on success, otherwise what went wrong, in words for the user.
//
// Qt 6.4's QSaveFile::commit() reports success after a buffered write failed (a full disk)
// and ignores a failed sync: the buffer is flushed and the file synced here, and either
// failing cancels the write.
//
// `permissions`, when given, are those of the new file from its creation on (a file only
// its owner may read: ReadOwner | WriteOwner). `stopRequested`, when given, is asked just
// before the file replaces the old one: answering true cancels the write, the old file
// stays, and the result is "stopped".
QString writeWholeFile(const QString &path, const QByteArray &bytes,
                       QFileDevice::Permissions permissions = {},
                       const std::function<bool()> &stopRequested = {});

} // namespace quillo::model
