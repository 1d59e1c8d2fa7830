#include "sync/SyncStore.h"

#include "model/Note.h"
#include "model/NoteRecovery.h"
#include "sync/NoteFile.h"

#include <QScopedValueRollback>

namespace quillo::sync {

using model::NoteStore;

SyncStore::~SyncStore() = default;

DirectSyncStore::DirectSyncStore(NoteStore &store, Editor editor) : m_store(store), m_editor(std::move(editor))
{
}

QHash<QString, SyncStore::SyncRecord> DirectSyncStore::syncRecords(const QString &target, bool *ok)
{
    return m_store.syncRecords(target, ok);
}

bool DirectSyncStore::setSyncRecord(const QString &target, const QString &uuid, const SyncRecord &record)
{
    return m_store.setSyncRecord(target, uuid, record);
}

bool DirectSyncStore::removeSyncRecord(const QString &target, const QString &uuid)
{
    return m_store.removeSyncRecord(target, uuid);
}

std::optional<QHash<QString, qint64>> DirectSyncStore::noteIdsByUuid()
{
    bool ok = false;
    QHash<QString, qint64> ids = m_store.noteIdsByUuid(&ok);
    if (!ok)
        return std::nullopt;
    return ids;
}

SyncStore::Read DirectSyncStore::contentsOf(qint64 noteId)
{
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
    if (m_editor.saveIfOpen)
        m_editor.saveIfOpen(note->id());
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
    }
    return change;
}

SyncStore::Change DirectSyncStore::replace(qint64 noteId, const QString &expectedHash,
                                           const NoteContents &contents)
{
    const QScopedValueRollback changing(m_changing, true);
    Change change;
    model::Note *note = m_store.noteWithId(noteId);
    if (!stillHolds(note, expectedHash, &change))
        return change;
    if (!m_store.replaceContents(note, contents)) {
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
    const QScopedValueRollback changing(m_changing, true);
    model::Note *note = m_store.insertContents(contents);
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
    const QScopedValueRollback changing(m_changing, true);
    Change change;
    model::Note *note = m_store.noteWithId(noteId);
    // A note being read or written stays; its deletion is taken once it is closed.
    if (note && m_editor.saveIfOpen && m_editor.saveIfOpen(noteId)) {
        change.outcome = Change::Outcome::deferred;
        change.problem =
            QStringLiteral("\"%1\" was deleted elsewhere and is deleted here once it is closed").arg(note->title());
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
    const model::RecoveredNote recovered{title, note->paperStyleRawValue(), note->backgroundRawValue(), *text};
    if (model::writeRecoveryFile(m_store.dataDirectory(), recovered, &problem).isEmpty())
        return kept(problem);
    change.uuid = note->uuid();
    if (!m_store.remove(note)) {
        change.problem = QStringLiteral("\"%1\" was deleted elsewhere but could not be deleted here: %2")
                             .arg(title, NoteStore::describe(m_store.lastWriteProblem()));
        return change;
    }
    change.outcome = Change::Outcome::done;
    return change;
}

} // namespace quillo::sync
