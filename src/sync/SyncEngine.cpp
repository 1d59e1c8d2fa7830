#include "sync/SyncEngine.h"

#include "model/Note.h"
#include "sync/NoteFile.h"
#include "sync/RemoteName.h"

#include <QDateTime>
#include <QSet>
#include <QUuid>

#include <algorithm>

namespace quillo::sync {

using model::NoteStore;

SyncEngine::SyncEngine(NoteStore &store, SyncTarget &target)
    : m_ownStore(std::make_unique<DirectSyncStore>(store)), m_store(*m_ownStore), m_target(target)
{
}

SyncEngine::SyncEngine(SyncStore &store, SyncTarget &target) : m_store(store), m_target(target) {}

SyncEngine::~SyncEngine() = default;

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
    m_pendingRecords.clear();
    runSteps();
    writeRecords();
    return m_summary;
}

void SyncEngine::keepRecord(const QString &uuid, const NoteStore::SyncRecord &record)
{
    m_pendingRecords.append({uuid, record});
    if (m_pendingRecords.size() >= recordBatch)
        writeRecords();
}

void SyncEngine::forgetRecord(const QString &uuid)
{
    m_pendingRecords.append({uuid, std::nullopt});
    if (m_pendingRecords.size() >= recordBatch)
        writeRecords();
}

void SyncEngine::writeRecords()
{
    if (m_pendingRecords.isEmpty())
        return;
    // Records that are not written cost only work: the next sync finds both sides the same
    // and agrees on them again.
    if (!m_store.writeSyncRecords(m_key, m_pendingRecords))
        m_summary.problems.append(
            QStringLiteral("what this sync agreed on could not be kept here; the next sync looks again"));
    m_pendingRecords.clear();
}

SyncSummary SyncEngine::runSteps()
{
    m_key = m_target.key();
    QString error;
    const std::optional<QList<SyncTarget::Entry>> entries = m_target.list(&error);
    if (!entries) {
        m_summary.failure = error;
        return m_summary;
    }
    // Without the notes here, every agreed note would look deleted here and be deleted there.
    std::optional<SyncStore::State> state = m_store.readState(m_key);
    if (!state) {
        m_summary.failure = QStringLiteral("the notes or the sync state cannot be read from the note store");
        return m_summary;
    }
    m_records = std::move(state->records);
    m_local = std::move(state->notes);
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

    QSet<QString> uuids;
    for (auto it = m_local.cbegin(); it != m_local.cend(); ++it)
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
        if (stopped())
            return m_summary;
        syncNote(uuid);
        if (m_summary.failed())
            return m_summary;
    }
    QSet<QString> copyNames;
    for (const auto &[entry, uuid] : std::as_const(conflictCopies)) {
        if (stopped())
            return m_summary;
        copyNames.insert(entry.name);
        importConflictCopy(entry, uuid);
        if (m_summary.failed())
            return m_summary;
    }
    // What is kept of copies that are gone by now is no longer needed.
    for (auto it = m_records.cbegin(); it != m_records.cend(); ++it) {
        const std::optional<RemoteName> name = RemoteName::parse(it.key());
        if (name && name->kind == RemoteName::Kind::conflictCopy && !copyNames.contains(it.key()))
            forgetRecord(it.key());
    }
    return m_summary;
}

bool SyncEngine::stopped()
{
    if (!m_stop || !m_stop->load())
        return false;
    m_summary.failure = QStringLiteral("the sync was stopped; what is left waits for the next sync");
    return true;
}

bool SyncEngine::made(const SyncStore::Change &change)
{
    switch (change.outcome) {
    case SyncStore::Change::Outcome::done:
        return true;
    case SyncStore::Change::Outcome::deferred:
        m_summary.deferred.append(change.problem);
        return false;
    case SyncStore::Change::Outcome::failed:
        problem(change.problem);
        return false;
    }
    return false;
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
    keepRecord(name, {tag, {}, {}});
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
        NoteStore::SyncRecord touched = record;
        touched.remoteTag = (*remote)->tag;
        keepRecord(uuid, touched);
        return false;
    }
    return true;
}

bool SyncEngine::upload(const NoteStore::NoteContents &contents, const QString &localHash, qint64 localStamp,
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
    keepRecord(contents.uuid, {tag, NoteFile::bytesHash(bytes), localHash, localStamp});
    m_summary.sent.append(contents.title);
    return true;
}

bool SyncEngine::take(qint64 noteId, const QString &localHash, const Remote &remote)
{
    const SyncStore::Change change =
        noteId ? m_store.replace(noteId, localHash, remote.contents) : m_store.insert(remote.contents);
    if (!made(change))
        return false;
    // Under the note's own UUID: the store gives a new one when the file's is taken.
    keepRecord(change.uuid, {remote.tag, remote.bytesHash, change.localHash, change.stamp});
    m_summary.taken.append(remote.contents.title);
    return true;
}

bool SyncEngine::keepAsConflict(const NoteStore::NoteContents &other)
{
    NoteStore::NoteContents copy = other;
    copy.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    copy.title = conflictTitle(other.title, other.modifiedAt);
    const SyncStore::Change change = m_store.insert(copy);
    if (change.outcome != SyncStore::Change::Outcome::done) {
        problem(QStringLiteral("the other version of \"%1\" could not be kept here: %2")
                    .arg(other.title, change.problem));
        return false;
    }
    m_summary.conflicts.append(copy.title);
    // Kept here either way; a copy that cannot be sent now goes with the next sync.
    if (!change.localHash.isEmpty())
        return upload(change.contents, change.localHash, change.stamp, QString());
    return true;
}

bool SyncEngine::deleteHere(qint64 noteId, const QString &localHash, const QString &title)
{
    const SyncStore::Change change = m_store.removeKeepingRecoveryFile(noteId, localHash);
    if (!made(change))
        return false;
    forgetRecord(change.uuid);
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
    forgetRecord(uuid);
    m_summary.deletedThere.append(title);
    return true;
}

void SyncEngine::syncNote(const QString &uuid)
{
    const SyncStore::StampedNote here = m_local.value(uuid);
    const qint64 noteId = here.id;
    const std::optional<NoteStore::SyncRecord> record =
        m_records.contains(uuid) ? std::optional(m_records.value(uuid)) : std::nullopt;
    const auto remoteEntry = m_notes.constFind(uuid);
    const bool hasRemote = remoteEntry != m_notes.cend();
    const bool hasTombstone = m_tombstones.contains(uuid);

    // A note whose change count is the one agreed on holds what was agreed: it is not read
    // here, and its file only when that changed.
    if (noteId && hasRemote && record && record->localStamp != NoteStore::unknownStamp &&
        record->localStamp == here.stamp && !record->localHash.isEmpty()) {
        std::optional<Remote> remote;
        const std::optional<bool> changed = remoteChanged(uuid, *remoteEntry, *record, &remote);
        if (!changed || !*changed)
            return;
        if (NoteFile::contentsHash(remote->contents) == record->localHash) {
            keepRecord(uuid, {remote->tag, remote->bytesHash, record->localHash, record->localStamp});
            return;
        }
        take(noteId, record->localHash, *remote);
        return;
    }

    SyncStore::Read read = noteId ? m_store.contentsOf(noteId) : SyncStore::Read{};

    if (read.status == SyncStore::Read::Status::gone) {
        if (noteId) {
            // Deleted here after the sync began: the next one sends the deletion.
            m_summary.deferred.append(QStringLiteral("a note was deleted here during the sync"));
            return;
        }
        if (!hasRemote) {
            // Gone on both sides: nothing is left to agree on.
            if (record)
                forgetRecord(uuid);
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
        take(0, QString(), *remote);
        return;
    }

    if (read.status == SyncStore::Read::Status::unreadable) {
        problem(QStringLiteral("\"%1\" was not synced: its text cannot be read (%2)")
                    .arg(read.contents.title, read.problem));
        return;
    }
    const NoteStore::NoteContents *local = &read.contents;
    const QString localHash = NoteFile::contentsHash(*local);
    const bool changedHere = !record || record->localHash != localHash;

    if (!hasRemote) {
        if (hasTombstone && record && !changedHere) {
            deleteHere(noteId, localHash, local->title);
            return;
        }
        // New here, changed since it was deleted there, or its file went missing: it is sent
        // (again), which also takes back a deletion.
        upload(*local, localHash, read.stamp, QString());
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
        upload(*local, localHash, read.stamp, remote ? remote->tag : remoteEntry->tag);
        return;
    }
    if (!remote) {
        remote = readNote(remoteEntry->name, uuid);
        if (!remote)
            return;
    }
    if (NoteFile::contentsHash(remote->contents) == localHash) {
        // The same on both sides already.
        keepRecord(uuid, {remote->tag, remote->bytesHash, localHash, read.stamp});
        return;
    }
    if (!changedHere) {
        take(noteId, localHash, *remote);
        return;
    }
    // Changed on both sides: the other version becomes a note of its own, and this one
    // goes there under the note's own UUID. Nothing is lost on either side.
    if (keepAsConflict(remote->contents))
        upload(*local, localHash, read.stamp, remote->tag);
}

void SyncEngine::importConflictCopy(const SyncTarget::Entry &entry, const QString &uuid)
{
    QString error;
    // Taken in by an earlier sync that could not remove it: only its removal is left.
    if (const auto taken = m_records.constFind(entry.name);
        taken != m_records.cend() && taken->remoteTag == entry.tag) {
        if (m_target.remove(entry.name, entry.tag, &error))
            forgetRecord(entry.name);
        else
            problem(error);
        return;
    }
    const std::optional<Remote> copy = readNote(entry.name, uuid);
    if (!copy)
        return;
    // A copy that holds what the note holds here already adds nothing.
    bool same = false;
    if (const qint64 noteId = m_local.value(uuid).id) {
        const SyncStore::Read local = m_store.contentsOf(noteId);
        same = local.status == SyncStore::Read::Status::read &&
               NoteFile::contentsHash(local.contents) == NoteFile::contentsHash(copy->contents);
    }
    if (!same && !keepAsConflict(copy->contents))
        return;
    if (!m_target.remove(entry.name, entry.tag, &error)) {
        problem(error);
        // Its version is kept here now; the next sync must not keep it a second time.
        keepRecord(entry.name, {entry.tag, copy->bytesHash, {}});
    }
}

} // namespace quillo::sync
