#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace quillo::exporting {

// One file of an archive. The name uses "/" between folders and has no leading slash.
struct ZipEntry
{
    QString name;
    QByteArray data;
};

// Packs entries into one ZIP archive in memory, stored without compression, in the
// order given, with no folder entries, extra fields, comments or ZIP64 records.
class ZipPackageWriter
{
public:
    // Counts and name lengths are 16-bit fields, sizes and offsets 32-bit fields.
    static constexpr qint64 maximumEntryCount = 0xFFFF;
    static constexpr qint64 maximumNameBytes = 0xFFFF;
    static constexpr qint64 maximumSizeOrOffset = 0xFFFFFFFF;

    // What the limits depend on: the UTF-8 length of an entry's name and its data length.
    struct EntrySize
    {
        qint64 nameBytes = 0;
        qint64 dataBytes = 0;
    };

    // The archive's bytes, or none when the entries do not fit the format's fields
    // (then `error`, when given, says why): a truncated field would make a broken file.
    static std::optional<QByteArray> archive(const std::vector<ZipEntry> &entries, QString *error = nullptr);

    // Why entries of these sizes cannot be archived, or an empty text when they can.
    static QString limitViolation(const std::vector<EntrySize> &sizes);
};

} // namespace quillo::exporting
