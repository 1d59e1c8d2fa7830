#pragma once

#include "model/NoteStore.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class QObject;

namespace quillo::sync {

// The notes as the sync engine sees them: by identity and UUID, read and written whole.
// Every change names the hash of the contents the engine decided on, and is refused when
// the note holds something else by then (typed into while the sync ran): nothing the user
// wrote is replaced or deleted unseen. The engine may run on a thread of its own, with the
// calls carried over to the store's thread (MainThreadSyncStore).
class SyncStore
{
public:
    using NoteContents = model::NoteStore::NoteContents;
    using SyncRecord = model::NoteStore::SyncRecord;
    using StampedNote = model::NoteStore::StampedNote;

    virtual ~SyncStore();

    // Every note's identity and change count by UUID, and what was agreed with `target`, as
    // of one moment; none when they cannot be read.
    struct State
    {
        QHash<QString, StampedNote> notes;
        QHash<QString, SyncRecord> records;
    };
    virtual std::optional<State> readState(const QString &target) = 0;
    using SyncRecordChange = model::NoteStore::SyncRecordChange;
    // Sets or removes records in order, all or none.
    virtual bool writeSyncRecords(const QString &target, const QList<SyncRecordChange> &changes) = 0;

    struct Read
    {
        enum class Status { read, gone, unreadable };
        Status status = Status::gone;
        NoteContents contents;                         // only the title when unreadable
        qint64 stamp = model::NoteStore::unknownStamp; // the note's change count as read
        QString problem;                               // why it is unreadable
    };
    virtual Read contentsOf(qint64 noteId) = 0;

    // What became of a change.
    struct Change
    {
        enum class Outcome {
            done,
            // The note changed here since it was read, or it is open and a deletion waits
            // until it is closed: left for the next sync, which sees it as it is then.
            deferred,
            failed,
        };
        Outcome outcome = Outcome::failed;
        QString problem;                               // why it failed or waits
        QString uuid;                                  // the note's UUID after the change
        QString localHash;                             // the hash of what the store holds after the change
        NoteContents contents;                         // what it holds
        qint64 stamp = model::NoteStore::unknownStamp; // its change count then
    };
    // Replaces the note's contents (all but its UUID) while it still holds `expectedHash`.
    virtual Change replace(qint64 noteId, const QString &expectedHash, const NoteContents &contents) = 0;
    // A new note holding the contents, under their UUID while no note has it yet.
    virtual Change insert(const NoteContents &contents) = 0;
    // Deletes the note while it still holds `expectedHash`, after keeping it as a recovery
    // file: a deletion that came from elsewhere never costs the only copy.
    virtual Change removeKeepingRecoveryFile(qint64 noteId, const QString &expectedHash) = 0;
};

// The store itself, used on its own thread.
class DirectSyncStore : public SyncStore
{
public:
    // What the window knows of a note open in its editor: the engine's changes must see
    // what is typed there, and a replaced note is shown anew.
    struct Editor
    {
        enum class Open { no, saved, unsaved };
        // Whether the note is open; an open one is saved first so that its hash is the
        // latest, and one whose save failed holds text the store does not have.
        std::function<Open(qint64 noteId)> saveIfOpen;
        // Shows the note as it is after a change from elsewhere, when it is open.
        std::function<void(qint64 noteId)> showAnew;
    };

    explicit DirectSyncStore(model::NoteStore &store, Editor editor = {});
    void setEditor(Editor editor) { m_editor = std::move(editor); }

    std::optional<State> readState(const QString &target) override;
    bool writeSyncRecords(const QString &target, const QList<SyncRecordChange> &changes) override;
    Read contentsOf(qint64 noteId) override;
    Change replace(qint64 noteId, const QString &expectedHash, const NoteContents &contents) override;
    Change insert(const NoteContents &contents) override;
    Change removeKeepingRecoveryFile(qint64 noteId, const QString &expectedHash) override;

    // Whether a change of the store made through this object is under way: the store's
    // signals it raises are the sync's own, not the user's (an editor's save is the user's).
    bool isChanging() const { return m_changing; }

private:
    // Whether the note still holds `expectedHash`; `change` says why not.
    bool stillHolds(model::Note *note, const QString &expectedHash, Change *change);
    Change stored(model::Note *note);

    model::NoteStore &m_store;
    Editor m_editor;
    bool m_changing = false;
};

// Another store's calls carried over to the thread of `context`, one at a time, each waited
// for; the thread calling goes on only once that thread has answered. Once `stop` is set, a
// call that has not begun there is given up and fails, so that a thread waiting for the
// engine to end is never waited for in turn.
class MainThreadSyncStore : public SyncStore
{
public:
    // With `databasePath`, the notes and records are read on the calling thread, on a
    // connection of its own, rather than carried over.
    MainThreadSyncStore(SyncStore &inner, QObject *context, const std::atomic<bool> *stop,
                        QString databasePath = {});

    std::optional<State> readState(const QString &target) override;
    bool writeSyncRecords(const QString &target, const QList<SyncRecordChange> &changes) override;
    Read contentsOf(qint64 noteId) override;
    Change replace(qint64 noteId, const QString &expectedHash, const NoteContents &contents) override;
    Change insert(const NoteContents &contents) override;
    Change removeKeepingRecoveryFile(qint64 noteId, const QString &expectedHash) override;

private:
    // Runs `call` on the context's thread and gives its result, or `fallback` when the
    // call was given up.
    template <typename Result> Result carry(std::function<Result(SyncStore &)> call, Result fallback);

    SyncStore &m_inner;
    QObject *m_context;
    const std::atomic<bool> *m_stop;
    QString m_databasePath;
};

} // namespace quillo::sync
