#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <optional>

namespace quillo::sync {

// Where notes are synced to, seen by the engine: a flat set of named files, each with a
// version tag that changes whenever the file does (for a folder its size and modification
// time; for a server its entity tag). Names are file names of the layout (RemoteName),
// never paths. Each call fills `error` with what went wrong, in words for the user, when it
// fails.
class SyncTarget
{
public:
    struct Entry
    {
        QString name;
        QString tag;
    };

    virtual ~SyncTarget();

    // A lasting key of this target, under which the store keeps what was agreed with it.
    virtual QString key() const = 0;
    // Said in messages: the folder's path, the server's address.
    virtual QString describe() const = 0;
    // Every file of the layout, in one look; names that are not ours are left out.
    virtual std::optional<QList<Entry>> list(QString *error) = 0;
    // The file's bytes, and its tag as read.
    virtual std::optional<QByteArray> read(const QString &name, QString *tag, QString *error) = 0;
    // Replaces or makes the file whole or not at all; gives its new tag. `expectedTag` is the
    // tag the file was agreed to have: the write is refused when the file has another one
    // meanwhile, or, with an empty `expectedTag`, when the file exists at all. Such a refusal
    // leaves that one file for the next sync, which reads what changed.
    virtual bool write(const QString &name, const QByteArray &bytes, const QString &expectedTag, QString *tag,
                       QString *error) = 0;
    // Removes the file while it still has `expectedTag` (empty: whatever it holds); a file
    // changed meanwhile is refused and left for the next sync. A file already gone counts as
    // removed.
    virtual bool remove(const QString &name, const QString &expectedTag, QString *error) = 0;
    // Whether the last call failed because the target could not be reached at all (no
    // answer, a refused or dropped connection): the sync then stops instead of failing every
    // note that is left, and the next sync takes them.
    virtual bool lostContact() const { return false; }
    // Whether the last call failed because the target refused the user name or password.
    virtual bool credentialsRefused() const { return false; }

    // Once the flag is set, a request under way is given up (and counts as lost contact).
    void setStopFlag(const std::atomic<bool> *stop) { m_stop = stop; }

protected:
    bool stopRequested() const { return m_stop && m_stop->load(); }

private:
    const std::atomic<bool> *m_stop = nullptr;
};

} // namespace quillo::sync
