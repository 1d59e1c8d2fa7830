#pragma once

#include "model/NoteStore.h"
#include "sync/SyncStore.h"
#include "sync/SyncTarget.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace quillo::sync {

// What one sync did, by note title.
struct SyncSummary
{
    QStringList sent;         // notes written to the target
    QStringList taken;        // notes made or changed here from the target
    QStringList conflicts;    // notes made here from the other side's version of a note changed on both
    QStringList deletedHere;  // notes deleted here because they were deleted there (kept as recovery files)
    QStringList deletedThere; // notes whose deletion here was sent
    QStringList problems;     // files or notes left as they were, each with the reason
    // Notes left for the next sync because they changed here while this one ran, or are
    // open while a deletion waits for them; each with the reason.
    QStringList deferred;
    // Why the sync could not be made at all (the target cannot be reached); empty otherwise.
    QString failure;
    // The target synced with, as kept in the preferences (set by the window's sync).
    QString target;

    bool failed() const { return !failure.isEmpty(); }
};

// Brings a store and a target to the same notes, note by note, from what the two last
// agreed on (kept in the store per target): a note changed on one side only goes to the
// other; one changed on both keeps both, the other side's version arriving here as a new
// note titled "<title> (conflict <date>)"; a deletion travels as a tombstone file unless the
// note was changed on the other side meanwhile, which brings it back. A file of the target
// whose tag is as agreed is not read. Nothing is overwritten that was not agreed.
class SyncEngine
{
public:
    // Syncs the store on its own thread.
    SyncEngine(model::NoteStore &store, SyncTarget &target);
    // Syncs through `store`, which may carry the calls to the store's thread.
    SyncEngine(SyncStore &store, SyncTarget &target);
    ~SyncEngine();

    // Checked between notes: once it is set, the sync ends with what it did so far.
    void setStopFlag(const std::atomic<bool> *stop) { m_stop = stop; }

    SyncSummary run();

    // "<title> (conflict <date>)", the date being the other version's modification time.
    static QString conflictTitle(const QString &title, qint64 modifiedAt);

private:
    struct Remote
    {
        model::NoteStore::NoteContents contents;
        QString tag;
        QString bytesHash;
    };
    SyncSummary runSteps();
    // What is agreed is written in batches, each in one transaction, and at the end.
    static constexpr qsizetype recordBatch = 256;
    void keepRecord(const QString &uuid, const model::NoteStore::SyncRecord &record);
    void forgetRecord(const QString &uuid);
    void writeRecords();
    void syncNote(const QString &uuid);
    bool checkFormatFile(const QList<SyncTarget::Entry> &entries);
    // The decoded note file, or none with a problem said.
    std::optional<Remote> readNote(const QString &name, const QString &uuid);
    // Whether the note file differs from what was agreed; reads it only when its tag moved.
    // `remote` is filled when it was read. None when it could not be read.
    std::optional<bool> remoteChanged(const QString &uuid, const SyncTarget::Entry &entry,
                                      const model::NoteStore::SyncRecord &record,
                                      std::optional<Remote> *remote);
    // Writes the note's file over the one of `agreedTag` (empty: where there is none yet);
    // what is agreed then is the contents of `localHash`, read at change count `localStamp`.
    bool upload(const model::NoteStore::NoteContents &contents, const QString &localHash, qint64 localStamp,
                const QString &agreedTag);
    // Makes the note of `noteId` (none: a new note) what the other side holds, while it
    // still holds `localHash` here.
    bool take(qint64 noteId, const QString &localHash, const Remote &remote);
    // A new note here from another side's version, under a new UUID, sent at once.
    bool keepAsConflict(const model::NoteStore::NoteContents &other);
    bool deleteHere(qint64 noteId, const QString &localHash, const QString &title);
    // Writes the tombstone, then removes the note file while it still has `noteTag`.
    bool sendDeletion(const QString &uuid, const QString &title, const QString &noteTag);
    void importConflictCopy(const SyncTarget::Entry &entry, const QString &uuid);
    // A problem with one note; when the target cannot be reached any more, it ends the sync.
    void problem(const QString &text);
    // Says what became of a change here; true when it was made.
    bool made(const SyncStore::Change &change);
    bool stopped();

    std::unique_ptr<DirectSyncStore> m_ownStore;
    SyncStore &m_store;
    SyncTarget &m_target;
    const std::atomic<bool> *m_stop = nullptr;
    QString m_key;
    SyncSummary m_summary;
    QHash<QString, model::NoteStore::SyncRecord> m_records;
    QList<model::NoteStore::SyncRecordChange> m_pendingRecords;
    QHash<QString, SyncTarget::Entry> m_notes;
    QHash<QString, SyncTarget::Entry> m_tombstones;
    QHash<QString, SyncStore::StampedNote> m_local;
};

} // namespace quillo::sync

Q_DECLARE_METATYPE(quillo::sync::SyncSummary)
