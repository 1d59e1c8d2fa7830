#pragma once

#include "model/NoteStore.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace quillo::sync {

// The bytes of the files of a sync folder, all CBOR maps with a "format" name and a
// "version":
//  - a note, `<uuid>.quillo-note`: uuid, title, text (the plain text), created and modified
//    (milliseconds since 1970 UTC), paperStyle and background (raw values), and, when the
//    note has them, content (the content archive's bytes) and backgroundImage (bytes);
//  - a deletion, `<uuid>.quillo-deleted`: uuid and deleted (milliseconds since 1970 UTC);
//  - the folder's format, `quillo-sync.cbor`.
// Decoding is strict: anything else, a newer version, a damaged or cut-short file, is
// refused with the reason, and nothing of it is taken.
class NoteFile
{
public:
    static constexpr int formatVersion = 1;

    static QByteArray encode(const model::NoteStore::NoteContents &contents);
    // `expectedUuid`, when given, is the UUID of the file's name, which the content must hold.
    static std::optional<model::NoteStore::NoteContents> decode(const QByteArray &bytes,
                                                                const QString &expectedUuid, QString *reason);

    struct Tombstone
    {
        QString uuid;
        qint64 deletedAt = 0;
    };
    static QByteArray encodeTombstone(const Tombstone &tombstone);
    static std::optional<Tombstone> decodeTombstone(const QByteArray &bytes, const QString &expectedUuid,
                                                    QString *reason);

    static QByteArray encodeFormat();
    // Whether the folder's format file is one this build can sync with; `reason` says why not.
    static bool acceptsFormat(const QByteArray &bytes, QString *reason);

    // A hash of everything a note's file carries but the format: two notes with the same
    // hash are the same note, field for field.
    static QString contentsHash(const model::NoteStore::NoteContents &contents);
    // A hash of bytes, in the form the sync records keep.
    static QString bytesHash(const QByteArray &bytes);
};

} // namespace quillo::sync
