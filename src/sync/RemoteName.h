#pragma once

#include <QString>

#include <optional>

namespace quillo::sync {

// The names of the files of a sync folder: `<uuid>.quillo-note` for a note,
// `<uuid>.quillo-deleted` for a deletion, `quillo-sync.cbor` for the format at the root, and
// the copies a file-sync program makes of a note that changed on two machines at once
// (`<uuid>.sync-conflict-<...>.quillo-note`, `<uuid> (conflicted copy <...>).quillo-note`).
// Any other name is not ours and is left alone. A name is never a path: one with a
// separator or a leading dot is none of these.
struct RemoteName
{
    enum class Kind { note, tombstone, conflictCopy };
    Kind kind = Kind::note;
    // In the 8-4-4-4-12 lowercase form.
    QString uuid;

    static inline const QString noteSuffix = QStringLiteral(".quillo-note");
    static inline const QString tombstoneSuffix = QStringLiteral(".quillo-deleted");
    static inline const QString formatFileName = QStringLiteral("quillo-sync.cbor");

    // None for a name that is not one of a note, a deletion or a conflict copy.
    static std::optional<RemoteName> parse(const QString &fileName);
    static QString noteFileName(const QString &uuid) { return uuid + noteSuffix; }
    static QString tombstoneFileName(const QString &uuid) { return uuid + tombstoneSuffix; }
    // Whether `fileName` may name a file of the folder at all: one of the names above.
    static bool isOurs(const QString &fileName);
};

// The canonical form of a UUID text (lowercase, no braces); empty when it is not one.
QString canonicalUuid(const QString &text);

} // namespace quillo::sync
