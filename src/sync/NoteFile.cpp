/*
 * Turns notes, deletions and the folder's format mark into CBOR bytes and back. The encoders add a
 * format name and a version to the fields, and the decoders have readMap() check those two before
 * they look at a field of their own. For notes and deletions the UUID inside is then held against
 * the one from the file's name. contentsHash() hashes the same map that encode() starts from, so a
 * note's fields are listed in one place for both.
 */
#include "sync/NoteFile.h"

#include "sync/RemoteName.h"

#include <QCborMap>
#include <QCborValue>
#include <QCryptographicHash>

namespace quillo::sync {

namespace {

// These names are stored in the files and compared letter for letter in readMap(), so changing one
// makes files already written unreadable.
const QString kNoteFormat = QStringLiteral("quillo-note");
const QString kTombstoneFormat = QStringLiteral("quillo-deleted");
const QString kFolderFormat = QStringLiteral("quillo-sync");

// Serves encode() and contentsHash() alike. A key added, renamed or moved here changes the hash of
// the notes that carry it, which then no longer matches the one in their sync records, so they
// look changed.
QCborMap contentsMap(const model::NoteStore::NoteContents &contents)
{
    QCborMap map;
    map.insert(QStringLiteral("uuid"), contents.uuid);
    map.insert(QStringLiteral("title"), contents.title);
    map.insert(QStringLiteral("text"), contents.plainText);
    map.insert(QStringLiteral("created"), contents.createdAt);
    map.insert(QStringLiteral("modified"), contents.modifiedAt);
    map.insert(QStringLiteral("paperStyle"), contents.paperStyleRawValue);
    map.insert(QStringLiteral("background"), contents.backgroundRawValue);
    // An absent value leaves its key out, while an empty one is written as empty bytes, so
    // decode() and the hash can tell the two apart.
    if (contents.contentData)
        map.insert(QStringLiteral("content"), *contents.contentData);
    if (contents.backgroundImageData)
        map.insert(QStringLiteral("backgroundImage"), *contents.backgroundImageData);
    return map;
}

// The map of a file of `format`, or none with `reason` set: bytes that are not exactly one
// CBOR map (cut short, trailing bytes), another format, or another version.
std::optional<QCborMap> readMap(const QByteArray &bytes, const QString &format, QString *reason)
{
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(bytes, &error);
    if (error.error != QCborError::NoError) {
        *reason = QStringLiteral("the file is damaged or cut short (%1)").arg(error.errorString());
        return std::nullopt;
    }
    // fromCbor() stops after the first complete value without an error. A map of 100 bytes
    // followed by 3 more gives offset 100 against size 103.
    if (error.offset != bytes.size()) {
        *reason = QStringLiteral("the file has bytes after its end");
        return std::nullopt;
    }
    if (!value.isMap()) {
        *reason = QStringLiteral("the file is not a Quillo sync file");
        return std::nullopt;
    }
    const QCborMap map = value.toMap();
    // A missing or non-text value reads as an empty string here, which matches no format name.
    if (map.value(QStringLiteral("format")).toString() != format) {
        *reason = QStringLiteral("the file is not a %1 file").arg(format);
        return std::nullopt;
    }
    const QCborValue version = map.value(QStringLiteral("version"));
    if (!version.isInteger()) {
        *reason = QStringLiteral("the file has no format version");
        return std::nullopt;
    }
    if (version.toInteger() != NoteFile::formatVersion) {
        *reason = version.toInteger() > NoteFile::formatVersion
                      ? QStringLiteral("the file was written by a newer Quillo (format %1)")
                            .arg(version.toInteger())
                      : QStringLiteral("the file has an unknown format version %1").arg(version.toInteger());
        return std::nullopt;
    }
    return map;
}

bool readUuid(const QCborMap &map, const QString &expectedUuid, QString *uuid, QString *reason)
{
    const QCborValue value = map.value(QStringLiteral("uuid"));
    *uuid = value.isString() ? canonicalUuid(value.toString()) : QString();
    if (uuid->isEmpty()) {
        *reason = QStringLiteral("the file's uuid is not a UUID");
        return false;
    }
    // Both sides are in canonical form, so a difference in letter case does not count. An empty
    // expectedUuid skips the comparison.
    if (!expectedUuid.isEmpty() && *uuid != canonicalUuid(expectedUuid)) {
        *reason = QStringLiteral("the file's name names another note than its content (%1)").arg(*uuid);
        return false;
    }
    return true;
}

} // namespace

QByteArray NoteFile::encode(const model::NoteStore::NoteContents &contents)
{
    QCborMap map = contentsMap(contents);
    map.insert(QStringLiteral("format"), kNoteFormat);
    map.insert(QStringLiteral("version"), formatVersion);
    return QCborValue(map).toCbor();
}

std::optional<model::NoteStore::NoteContents> NoteFile::decode(const QByteArray &bytes,
                                                               const QString &expectedUuid, QString *reason)
{
    // Lets a caller pass null, as the helpers below write to reason without a check.
    QString ignored;
    if (!reason)
        reason = &ignored;
    const std::optional<QCborMap> map = readMap(bytes, kNoteFormat, reason);
    if (!map)
        return std::nullopt;
    model::NoteStore::NoteContents contents;
    if (!readUuid(*map, expectedUuid, &contents.uuid, reason))
        return std::nullopt;
    const auto text = [&](const char *key, QString *out) {
        const QCborValue value = map->value(QLatin1String(key));
        // A missing key is refused, but an empty text passes, so an untitled note still decodes.
        if (!value.isString()) {
            *reason = QStringLiteral("the file has no %1").arg(QLatin1String(key));
            return false;
        }
        *out = value.toString();
        return true;
    };
    const auto time = [&](const char *key, qint64 *out) {
        const QCborValue value = map->value(QLatin1String(key));
        if (!value.isInteger()) {
            *reason = QStringLiteral("the file has no %1 time").arg(QLatin1String(key));
            return false;
        }
        *out = value.toInteger();
        return true;
    };
    const auto bytesOf = [&](const char *key, std::optional<QByteArray> *out) {
        const QCborValue value = map->value(QLatin1String(key));
        // A missing key reads as undefined and leaves the optional without a value. A CBOR null is
        // not undefined and is refused below.
        if (value.isUndefined())
            return true;
        if (!value.isByteArray()) {
            *reason = QStringLiteral("the file's %1 is not bytes").arg(QLatin1String(key));
            return false;
        }
        *out = value.toByteArray();
        return true;
    };
    // The chain stops at the first field that fails, so reason names that one. Paper style and
    // background are checked only for being text, not for being known values.
    if (!text("title", &contents.title) || !text("text", &contents.plainText) ||
        !time("created", &contents.createdAt) || !time("modified", &contents.modifiedAt) ||
        !text("paperStyle", &contents.paperStyleRawValue) ||
        !text("background", &contents.backgroundRawValue) || !bytesOf("content", &contents.contentData) ||
        !bytesOf("backgroundImage", &contents.backgroundImageData))
        return std::nullopt;
    return contents;
}

QByteArray NoteFile::encodeTombstone(const Tombstone &tombstone)
{
    QCborMap map;
    map.insert(QStringLiteral("format"), kTombstoneFormat);
    map.insert(QStringLiteral("version"), formatVersion);
    map.insert(QStringLiteral("uuid"), tombstone.uuid);
    map.insert(QStringLiteral("deleted"), tombstone.deletedAt);
    return QCborValue(map).toCbor();
}

std::optional<NoteFile::Tombstone> NoteFile::decodeTombstone(const QByteArray &bytes,
                                                             const QString &expectedUuid, QString *reason)
{
    QString ignored;
    if (!reason)
        reason = &ignored;
    // A note's file renamed to a deletion's name fails here by its format, so it cannot pass for a
    // deletion.
    const std::optional<QCborMap> map = readMap(bytes, kTombstoneFormat, reason);
    if (!map)
        return std::nullopt;
    Tombstone tombstone;
    if (!readUuid(*map, expectedUuid, &tombstone.uuid, reason))
        return std::nullopt;
    const QCborValue deleted = map->value(QStringLiteral("deleted"));
    if (!deleted.isInteger()) {
        *reason = QStringLiteral("the file has no deletion time");
        return std::nullopt;
    }
    tombstone.deletedAt = deleted.toInteger();
    return tombstone;
}

QByteArray NoteFile::encodeFormat()
{
    QCborMap map;
    map.insert(QStringLiteral("format"), kFolderFormat);
    map.insert(QStringLiteral("version"), formatVersion);
    return QCborValue(map).toCbor();
}

bool NoteFile::acceptsFormat(const QByteArray &bytes, QString *reason)
{
    // Here reason must not be null, since readMap() writes to it on refusal.
    return readMap(bytes, kFolderFormat, reason).has_value();
}

// The UUID and both times count too, so two notes with the same text but different modification
// times get different hashes.
QString NoteFile::contentsHash(const model::NoteStore::NoteContents &contents)
{
    // QCborMap keeps the order of insertion, so the same fields always give the same bytes.
    return bytesHash(QCborValue(contentsMap(contents)).toCbor());
}

// Gives 64 lowercase hex digits. For one note the hash of its file differs from contentsHash(), as
// the file also holds format and version, so the two must not be compared with each other.
QString NoteFile::bytesHash(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

} // namespace quillo::sync
