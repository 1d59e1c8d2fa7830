#pragma once

#include "sync/SyncTarget.h"

namespace quillo::sync {

// A folder that a file-sync program keeps the same on every machine. Files are written
// under a temporary name in the folder and renamed over the old one once every byte is on
// the disk, so the program never carries half a note. A file's tag is its size and its
// modification time. The expected tag of a write is checked just before the write: that
// narrows the window in which a file-sync program's change could be overwritten, but cannot
// close it, as a folder has no conditional rename. Only names of the layout are read,
// written or removed, and links are never followed.
class FolderTarget : public SyncTarget
{
public:
    explicit FolderTarget(const QString &path);

    // Empty when the folder exists and can be written; otherwise why it cannot be synced with.
    QString check() const;

    QString key() const override;
    QString describe() const override { return m_path; }
    std::optional<QList<Entry>> list(QString *error) override;
    std::optional<QByteArray> read(const QString &name, QString *tag, QString *error) override;
    bool write(const QString &name, const QByteArray &bytes, const QString &expectedTag, QString *tag,
               QString *error) override;
    bool remove(const QString &name, const QString &expectedTag, QString *error) override;

private:
    // The file's path, or empty (with `error` set) for a name that is not of the layout.
    QString pathOf(const QString &name, QString *error) const;

    QString m_path;
};

} // namespace quillo::sync
