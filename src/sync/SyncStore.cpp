#include "sync/SyncStore.h"

#include "model/Note.h"
#include "model/NoteRecovery.h"
#include "sync/NoteFile.h"

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QScopedValueRollback>
#include <QWaitCondition>

#include <memory>

namespace quillo::sync {

using model::NoteStore;

SyncStore::~SyncStore() = default;

DirectSyncStore::DirectSyncStore(NoteStore &store, Editor editor)
    : m_store(store), m_editor(std::move(editor))
{
}

std::optional<SyncStore::State> DirectSyncStore::readState(const QString &target)
{
    State state;
    bool notesRead = false;
    bool recordsRead = false;
    state.notes = m_store.stampedNotesByUuid(&notesRead);
    state.records = m_store.syncRecords(target, &recordsRead);
    if (!notesRead || !recordsRead)
        return std::nullopt;
    return state;
}

bool DirectSyncStore::writeSyncRecords(const QString &target, const QList<SyncRecordChange> &changes)
{
    return m_store.writeSyncRecords(target, changes);
}

SyncStore::Read DirectSyncStore::contentsOf(qint64 noteId)
{
    // A save that finished on the writer thread is taken in first, so that the note's
    // fields in memory and its text read are of the same save.
    m_store.waitForBackgroundWrites();
    Read read;
    model::Note *note = m_store.noteWithId(noteId);
    if (!note)
        return read;
    std::optional<NoteContents> contents = m_store.contentsOf(note, &read.problem);
    if (!contents) {
        read.status = Read::Status::unreadable;
        read.contents.title = note->title();
        return read;
    }
    read.status = Read::Status::read;
    read.contents = std::move(*contents);
    read.stamp = m_store.changeStamp(noteId);
    return read;
}

bool DirectSyncStore::stillHolds(model::Note *note, const QString &expectedHash, Change *change)
{
    if (!note) {
        change->outcome = Change::Outcome::deferred;
        change->problem = QStringLiteral("the note was deleted here meanwhile");
        return false;
    }
    // What is typed in an open editor counts as the note's: it is saved before comparing.
    if (m_editor.saveIfOpen && m_editor.saveIfOpen(note->id()) == Editor::Open::unsaved) {
        change->outcome = Change::Outcome::deferred;
        change->problem =
            QStringLiteral("\"%1\" is open here with changes that could not be saved yet").arg(note->title());
        return false;
    }
    QString problem;
    const std::optional<NoteContents> now = m_store.contentsOf(note, &problem);
    if (!now) {
        change->problem = QStringLiteral("\"%1\" cannot be read here: %2").arg(note->title(), problem);
        return false;
    }
    if (NoteFile::contentsHash(*now) != expectedHash) {
        change->outcome = Change::Outcome::deferred;
        change->problem = QStringLiteral("\"%1\" was changed here during the sync").arg(note->title());
        return false;
    }
    return true;
}

SyncStore::Change DirectSyncStore::stored(model::Note *note)
{
    Change change;
    change.outcome = Change::Outcome::done;
    change.uuid = note->uuid();
    // The hash of what the store now holds, as the next sync will read it.
    if (std::optional<NoteContents> now = m_store.contentsOf(note)) {
        change.localHash = NoteFile::contentsHash(*now);
        change.contents = std::move(*now);
        change.stamp = m_store.changeStamp(note->id());
    }
    return change;
}

SyncStore::Change DirectSyncStore::replace(qint64 noteId, const QString &expectedHash,
                                           const NoteContents &contents)
{
    Change change;
    model::Note *note = m_store.noteWithId(noteId);
    if (!stillHolds(note, expectedHash, &change))
        return change;
    bool replaced = false;
    {
        // The user's own saves still under way are announced as theirs, not the sync's.
        m_store.waitForBackgroundWrites();
        const QScopedValueRollback changing(m_changing, true);
        replaced = m_store.replaceContents(note, contents);
    }
    if (!replaced) {
        change.problem = QStringLiteral("\"%1\" could not be changed here: %2")
                             .arg(note->title(), NoteStore::describe(m_store.lastWriteProblem()));
        return change;
    }
    if (m_editor.showAnew)
        m_editor.showAnew(noteId);
    return stored(note);
}

SyncStore::Change DirectSyncStore::insert(const NoteContents &contents)
{
    model::Note *note = nullptr;
    {
        // The user's own saves still under way are announced as theirs, not the sync's.
        m_store.waitForBackgroundWrites();
        const QScopedValueRollback changing(m_changing, true);
        note = m_store.insertContents(contents);
    }
    if (!note) {
        Change change;
        change.problem = QStringLiteral("\"%1\" could not be made here: %2")
                             .arg(contents.title, NoteStore::describe(m_store.lastWriteProblem()));
        return change;
    }
    return stored(note);
}

SyncStore::Change DirectSyncStore::removeKeepingRecoveryFile(qint64 noteId, const QString &expectedHash)
{
    Change change;
    model::Note *note = m_store.noteWithId(noteId);
    // A note being read or written stays; its deletion is taken once it is closed.
    if (note && m_editor.saveIfOpen && m_editor.saveIfOpen(noteId) != Editor::Open::no) {
        change.outcome = Change::Outcome::deferred;
        change.problem = QStringLiteral("\"%1\" was deleted elsewhere and is deleted here once it is closed")
                             .arg(note->title());
        return change;
    }
    if (!stillHolds(note, expectedHash, &change))
        return change;
    const QString title = note->title();
    const auto kept = [&](const QString &why) {
        change.problem = QStringLiteral("\"%1\" was deleted elsewhere but is kept: %2").arg(title, why);
        return change;
    };
    QString problem;
    const std::optional<model::AttributedText> text = note->currentContent(&problem);
    if (!text)
        return kept(problem);
    const model::RecoveredNote recovered{title, note->paperStyleRawValue(), note->backgroundRawValue(),
                                         *text};
    if (model::writeRecoveryFile(m_store.dataDirectory(), recovered, &problem).isEmpty())
        return kept(problem);
    change.uuid = note->uuid();
    bool removed = false;
    {
        // The user's own saves still under way are announced as theirs, not the sync's.
        m_store.waitForBackgroundWrites();
        const QScopedValueRollback changing(m_changing, true);
        removed = m_store.remove(note);
    }
    if (!removed) {
        change.problem = QStringLiteral("\"%1\" was deleted elsewhere but could not be deleted here: %2")
                             .arg(title, NoteStore::describe(m_store.lastWriteProblem()));
        return change;
    }
    change.outcome = Change::Outcome::done;
    return change;
}

} // namespace quillo::sync

namespace quillo::sync {

MainThreadSyncStore::MainThreadSyncStore(SyncStore &inner, QObject *context, const std::atomic<bool> *stop,
                                         QString databasePath)
    : m_inner(inner), m_context(context), m_stop(stop), m_databasePath(std::move(databasePath))
{
}

template <typename Result>
Result MainThreadSyncStore::carry(std::function<Result(SyncStore &)> call, Result fallback)
{
    enum class Step { waiting, running, answered, givenUp };
    struct Exchange
    {
        QMutex mutex;
        QWaitCondition answered;
        Step state = Step::waiting;
        std::optional<Result> result;
    };
    // Shared with the posted call: one given up may still be delivered later, and then
    // finds nothing to do. The call holds copies of its arguments for the same reason.
    const auto exchange = std::make_shared<Exchange>();
    SyncStore *inner = &m_inner;
    QMetaObject::invokeMethod(
        m_context,
        [exchange, inner, call = std::move(call)] {
            {
                const QMutexLocker lock(&exchange->mutex);
                if (exchange->state == Step::givenUp)
                    return;
                exchange->state = Step::running;
            }
            Result result = call(*inner);
            const QMutexLocker lock(&exchange->mutex);
            exchange->result = std::move(result);
            exchange->state = Step::answered;
            exchange->answered.wakeAll();
        },
        Qt::QueuedConnection);
    QMutexLocker lock(&exchange->mutex);
    while (exchange->state != Step::answered) {
        // A call already running is waited for: it ends soon, and its change is made.
        if (exchange->state == Step::waiting && m_stop && m_stop->load()) {
            exchange->state = Step::givenUp;
            return fallback;
        }
        exchange->answered.wait(&exchange->mutex, 50);
    }
    return std::move(*exchange->result);
}

namespace {

SyncStore::Change givenUpChange()
{
    SyncStore::Change change;
    change.outcome = SyncStore::Change::Outcome::deferred;
    change.problem = QStringLiteral("the sync was stopped");
    return change;
}

} // namespace

std::optional<SyncStore::State> MainThreadSyncStore::readState(const QString &target)
{
    if (!m_databasePath.isEmpty()) {
        // Reading every note's row on the store's thread would hold it up for as long; what
        // is committed is what the sync needs, and every change it makes is checked again.
        State state;
        if (!model::NoteStore::readForSync(m_databasePath, target, &state.notes, &state.records))
            return std::nullopt;
        return state;
    }
    return carry<std::optional<State>>([target](SyncStore &store) { return store.readState(target); },
                                       std::nullopt);
}

bool MainThreadSyncStore::writeSyncRecords(const QString &target, const QList<SyncRecordChange> &changes)
{
    return carry<bool>(
        [target, changes](SyncStore &store) { return store.writeSyncRecords(target, changes); }, false);
}

SyncStore::Read MainThreadSyncStore::contentsOf(qint64 noteId)
{
    Read givenUp;
    givenUp.status = Read::Status::unreadable;
    givenUp.problem = QStringLiteral("the sync was stopped");
    return carry<Read>([noteId](SyncStore &store) { return store.contentsOf(noteId); }, givenUp);
}

SyncStore::Change MainThreadSyncStore::replace(qint64 noteId, const QString &expectedHash,
                                               const NoteContents &contents)
{
    return carry<Change>([noteId, expectedHash, contents](
                             SyncStore &store) { return store.replace(noteId, expectedHash, contents); },
                         givenUpChange());
}

SyncStore::Change MainThreadSyncStore::insert(const NoteContents &contents)
{
    return carry<Change>([contents](SyncStore &store) { return store.insert(contents); }, givenUpChange());
}

SyncStore::Change MainThreadSyncStore::removeKeepingRecoveryFile(qint64 noteId, const QString &expectedHash)
{
    return carry<Change>(
        [noteId, expectedHash](SyncStore &store) {
            return store.removeKeepingRecoveryFile(noteId, expectedHash);
        },
        givenUpChange());
}

} // namespace quillo::sync
