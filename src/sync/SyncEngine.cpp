#include "sync/SyncEngine.h"

#include "model/Note.h"
#include "model/NoteRecovery.h"
#include "sync/NoteFile.h"
#include "sync/RemoteName.h"

#include <QDateTime>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace quillo::sync {

using model::NoteStore;

SyncEngine::SyncEngine(NoteStore &store, SyncTarget &target) : m_store(store), m_target(target) {}

QString SyncEngine::conflictTitle(const QString &title, qint64 modifiedAt)
{
    const QDateTime when = modifiedAt == model::Note::unknownTime
                               ? QDateTime::currentDateTime()
                               : QDateTime::fromMSecsSinceEpoch(modifiedAt);
    return QStringLiteral("%1 (conflict %2)").arg(title, when.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

SyncSummary SyncEngine::run()
{
    m_summary = {};
    m_key = m_target.key();
    QString error;
    const std::optional<QList<SyncTarget::Entry>> entries = m_target.list(&error);
    if (!entries) {
        m_summary.failure = error;
        return m_summary;
    }
    bool recordsRead = false;
    m_records = m_store.syncRecords(m_key, &recordsRead);
    if (!recordsRead) {
        m_summary.failure = QStringLiteral("the sync state cannot be read from the note store");
        return m_summary;
    }
    if (!checkFormatFile(*entries))
        return m_summary;

    m_notes.clear();
    m_tombstones.clear();
    QList<std::pair<SyncTarget::Entry, QString>> conflictCopies;
    for (const SyncTarget::Entry &entry : *entries) {
        const std::optional<RemoteName> name = RemoteName::parse(entry.name);
        if (!name)
            continue;
        switch (name->kind) {
        case RemoteName::Kind::note:
            m_notes.insert(name->uuid, entry);
            break;
        case RemoteName::Kind::tombstone:
            m_tombstones.insert(name->uuid, entry);
            break;
        case RemoteName::Kind::conflictCopy:
            conflictCopies.append({entry, name->uuid});
            break;
        }
    }
    // Without the notes here, every agreed note would look deleted here and be deleted there.
    bool notesRead = false;
    m_local = m_store.noteIdsByUuid(&notesRead);
    if (!notesRead) {
        m_summary.failure = QStringLiteral("the notes cannot be read from the note store");
        return m_summary;
    }

    QSet<QString> uuids;
    for (const QHash<QString, qint64> *keys : {&m_local})
        for (auto it = keys->cbegin(); it != keys->cend(); ++it)
            uuids.insert(it.key());
    for (const QHash<QString, SyncTarget::Entry> *keys : {&m_notes, &m_tombstones})
        for (auto it = keys->cbegin(); it != keys->cend(); ++it)
            uuids.insert(it.key());
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it)
        if (!canonicalUuid(it.key()).isEmpty())
            uuids.insert(it.key());
    QStringList ordered(uuids.cbegin(), uuids.cend());
    std::sort(ordered.begin(), ordered.end());
    for (const QString &uuid : std::as_const(ordered)) {
        syncNote(uuid);
        if (m_summary.failed())
            return m_summary;
    }
    for (const auto &[entry, uuid] : std::as_const(conflictCopies)) {
        importConflictCopy(entry, uuid);
        if (m_summary.failed())
            return m_summary;
    }
    return m_summary;
}

void SyncEngine::problem(const QString &text)
{
    m_summary.problems.append(text);
    if (m_target.lostContact())
        m_summary.failure = QStringLiteral("%1; what is left waits for the next sync").arg(text);
}

bool SyncEngine::checkFormatFile(const QList<SyncTarget::Entry> &entries)
{
    // Its agreed tag is kept under its name, so an unchanged folder reads nothing.
    const QString &name = RemoteName::formatFileName;
    const auto entry = std::find_if(entries.cbegin(), entries.cend(),
                                    [&](const SyncTarget::Entry &e) { return e.name == name; });
    QString error;
    QString tag;
    if (entry == entries.cend()) {
        if (!m_target.write(name, NoteFile::encodeFormat(), QString(), &tag, &error)) {
            m_summary.failure = error;
            return false;
        }
    } else {
        if (m_records.value(name).remoteTag == entry->tag)
            return true;
        const std::optional<QByteArray> bytes = m_target.read(name, &tag, &error);
        if (!bytes) {
            m_summary.failure = error;
            return false;
        }
        QString reason;
        if (!NoteFile::acceptsFormat(*bytes, &reason)) {
            m_summary.failure = QStringLiteral("%1 in %2: %3").arg(name, m_target.describe(), reason);
            return false;
        }
    }
    m_store.setSyncRecord(m_key, name, {tag, {}, {}});
    return true;
}

std::optional<SyncEngine::Remote> SyncEngine::readNote(const QString &name, const QString &uuid)
{
    QString error;
    Remote remote;
    const std::optional<QByteArray> bytes = m_target.read(name, &remote.tag, &error);
    if (!bytes) {
        problem(error);
        return std::nullopt;
    }
    QString reason;
    std::optional<NoteStore::NoteContents> contents = NoteFile::decode(*bytes, uuid, &reason);
    if (!contents) {
        problem(QStringLiteral("%1 was left as it is: %2").arg(name, reason));
        return std::nullopt;
    }
    remote.contents = std::move(*contents);
    remote.bytesHash = NoteFile::bytesHash(*bytes);
    return remote;
}

std::optional<bool> SyncEngine::remoteChanged(const QString &uuid, const SyncTarget::Entry &entry,
                                              const NoteStore::SyncRecord &record,
                                              std::optional<Remote> *remote)
{
    if (entry.tag == record.remoteTag)
        return false;
    *remote = readNote(entry.name, uuid);
    if (!*remote)
        return std::nullopt;
    // Touched but the same bytes (a file-sync program that copies times loosely).
    if ((*remote)->bytesHash == record.remoteHash) {
        m_store.setSyncRecord(m_key, uuid, {(*remote)->tag, record.remoteHash, record.localHash});
        return false;
    }
    return true;
}

bool SyncEngine::upload(const NoteStore::NoteContents &contents, const QString &localHash,
                        const QString &agreedTag)
{
    const QByteArray bytes = NoteFile::encode(contents);
    QString tag;
    QString error;
    if (!m_target.write(RemoteName::noteFileName(contents.uuid), bytes, agreedTag, &tag, &error)) {
        problem(error);
        return false;
    }
    // A deletion sent earlier is taken back: the note lives.
    if (m_tombstones.contains(contents.uuid) &&
        !m_target.remove(RemoteName::tombstoneFileName(contents.uuid), m_tombstones.value(contents.uuid).tag,
                         &error))
        problem(error);
    m_store.setSyncRecord(m_key, contents.uuid, {tag, NoteFile::bytesHash(bytes), localHash});
    m_summary.sent.append(contents.title);
    return true;
}

bool SyncEngine::take(model::Note *note, const Remote &remote)
{
    if (note) {
        if (!m_store.replaceContents(note, remote.contents)) {
            problem(QStringLiteral("\"%1\" could not be changed here: %2")
                        .arg(note->title(), NoteStore::describe(m_store.lastWriteProblem())));
            return false;
        }
    } else {
        note = m_store.insertContents(remote.contents);
        if (!note) {
            problem(QStringLiteral("\"%1\" could not be made here: %2")
                        .arg(remote.contents.title, NoteStore::describe(m_store.lastWriteProblem())));
            return false;
        }
    }
    // The hash of what the store now holds, as the next sync will read it.
    const std::optional<NoteStore::NoteContents> stored = m_store.contentsOf(note);
    const QString localHash = stored ? NoteFile::contentsHash(*stored) : QString();
    // Under the note's own UUID: the store gives a new one when the file's is taken.
    m_store.setSyncRecord(m_key, note->uuid(), {remote.tag, remote.bytesHash, localHash});
    m_summary.taken.append(remote.contents.title);
    return true;
}

bool SyncEngine::keepAsConflict(const NoteStore::NoteContents &other)
{
    NoteStore::NoteContents copy = other;
    copy.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    copy.title = conflictTitle(other.title, other.modifiedAt);
    model::Note *note = m_store.insertContents(copy);
    if (!note) {
        problem(QStringLiteral("the other version of \"%1\" could not be kept here: %2")
                    .arg(other.title, NoteStore::describe(m_store.lastWriteProblem())));
        return false;
    }
    copy.uuid = note->uuid();
    m_summary.conflicts.append(copy.title);
    // Kept here either way; a copy that cannot be sent now goes with the next sync.
    if (const std::optional<NoteStore::NoteContents> stored = m_store.contentsOf(note))
        return upload(*stored, NoteFile::contentsHash(*stored), QString());
    return true;
}

bool SyncEngine::deleteHere(model::Note *note)
{
    // The note is kept as a recovery file first: a deletion that came from elsewhere must
    // never cost the only copy.
    QString problemText;
    const std::optional<model::AttributedText> text = note->currentContent(&problemText);
    if (!text) {
        problem(
            QStringLiteral("\"%1\" was deleted elsewhere but is kept: %2").arg(note->title(), problemText));
        return false;
    }
    QString error;
    const model::RecoveredNote recovered{note->title(), note->paperStyleRawValue(),
                                         note->backgroundRawValue(), *text};
    if (model::writeRecoveryFile(m_store.dataDirectory(), recovered, &error).isEmpty()) {
        problem(QStringLiteral("\"%1\" was deleted elsewhere but is kept: %2").arg(note->title(), error));
        return false;
    }
    const QString title = note->title();
    const QString uuid = note->uuid();
    if (!m_store.remove(note)) {
        problem(QStringLiteral("\"%1\" was deleted elsewhere but could not be deleted here: %2")
                    .arg(title, NoteStore::describe(m_store.lastWriteProblem())));
        return false;
    }
    m_store.removeSyncRecord(m_key, uuid);
    m_summary.deletedHere.append(title);
    return true;
}

bool SyncEngine::sendDeletion(const QString &uuid, const QString &title, const QString &noteTag)
{
    QString error;
    QString tag;
    const QByteArray tombstone = NoteFile::encodeTombstone({uuid, QDateTime::currentMSecsSinceEpoch()});
    if (!m_target.write(RemoteName::tombstoneFileName(uuid), tombstone, m_tombstones.value(uuid).tag, &tag,
                        &error) ||
        !m_target.remove(RemoteName::noteFileName(uuid), noteTag, &error)) {
        problem(error);
        return false;
    }
    m_store.removeSyncRecord(m_key, uuid);
    m_summary.deletedThere.append(title);
    return true;
}

void SyncEngine::syncNote(const QString &uuid)
{
    model::Note *note = m_local.contains(uuid) ? m_store.noteWithId(m_local.value(uuid)) : nullptr;
    const std::optional<NoteStore::SyncRecord> record =
        m_records.contains(uuid) ? std::optional(m_records.value(uuid)) : std::nullopt;
    const auto remoteEntry = m_notes.constFind(uuid);
    const bool hasRemote = remoteEntry != m_notes.cend();
    const bool hasTombstone = m_tombstones.contains(uuid);

    if (!note) {
        if (!hasRemote) {
            // Gone on both sides: nothing is left to agree on.
            if (record)
                m_store.removeSyncRecord(m_key, uuid);
            return;
        }
        std::optional<Remote> remote;
        if (record) {
            // Deleted here. Unless it changed there meanwhile, the deletion goes there.
            const std::optional<bool> changed = remoteChanged(uuid, *remoteEntry, *record, &remote);
            if (!changed)
                return;
            if (!*changed) {
                sendDeletion(uuid, uuid, remoteEntry->tag); // its title went with the note
                return;
            }
        } else {
            remote = readNote(remoteEntry->name, uuid);
            if (!remote)
                return;
        }
        take(nullptr, *remote);
        return;
    }

    QString problemText;
    const std::optional<NoteStore::NoteContents> local = m_store.contentsOf(note, &problemText);
    if (!local) {
        problem(QStringLiteral("\"%1\" was not synced: its text cannot be read (%2)")
                    .arg(note->title(), problemText));
        return;
    }
    const QString localHash = NoteFile::contentsHash(*local);
    const bool changedHere = !record || record->localHash != localHash;

    if (!hasRemote) {
        if (hasTombstone && record && !changedHere) {
            deleteHere(note);
            return;
        }
        // New here, changed since it was deleted there, or its file went missing: it is sent
        // (again), which also takes back a deletion.
        upload(*local, localHash, QString());
        return;
    }

    std::optional<Remote> remote;
    bool changedThere = true;
    if (record) {
        const std::optional<bool> changed = remoteChanged(uuid, *remoteEntry, *record, &remote);
        if (!changed)
            return; // unreadable: said, and the note here stays as it is
        changedThere = *changed;
    }
    if (!changedHere && !changedThere)
        return;
    if (changedHere && !changedThere) {
        // The file as agreed, or as just read when only its tag had moved.
        upload(*local, localHash, remote ? remote->tag : remoteEntry->tag);
        return;
    }
    if (!remote) {
        remote = readNote(remoteEntry->name, uuid);
        if (!remote)
            return;
    }
    if (NoteFile::contentsHash(remote->contents) == localHash) {
        // The same on both sides already.
        m_store.setSyncRecord(m_key, uuid, {remote->tag, remote->bytesHash, localHash});
        return;
    }
    if (!changedHere) {
        take(note, *remote);
        return;
    }
    // Changed on both sides: the other version becomes a note of its own, and this one
    // goes there under the note's own UUID. Nothing is lost on either side.
    if (keepAsConflict(remote->contents))
        upload(*local, localHash, remote->tag);
}

void SyncEngine::importConflictCopy(const SyncTarget::Entry &entry, const QString &uuid)
{
    const std::optional<Remote> copy = readNote(entry.name, uuid);
    if (!copy)
        return;
    // A copy that holds what the note holds here already adds nothing.
    bool same = false;
    if (model::Note *note = m_local.contains(uuid) ? m_store.noteWithId(m_local.value(uuid)) : nullptr)
        if (const std::optional<NoteStore::NoteContents> local = m_store.contentsOf(note))
            same = NoteFile::contentsHash(*local) == NoteFile::contentsHash(copy->contents);
    if (!same && !keepAsConflict(copy->contents))
        return;
    QString error;
    if (!m_target.remove(entry.name, entry.tag, &error))
        problem(error);
}

} // namespace quillo::sync
