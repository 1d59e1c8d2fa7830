#include "export/ZipPackageWriter.h"

#include "export/Crc32.h"

#include <QtEndian>

#include <cstring>

namespace quillo::exporting {

namespace {

constexpr qint64 localHeaderSize = 30;
constexpr qint64 centralHeaderSize = 46;
constexpr qint64 endRecordSize = 22;

constexpr quint16 versionNeeded = 20;
constexpr quint16 utf8NameFlag = 0x0800;
constexpr quint16 storedMethod = 0;
// Every entry carries 1 January 1980, 00:00 (the earliest DOS date), so equal notes
// give equal files.
constexpr quint16 dosTime = 0;
constexpr quint16 dosDate = 0x0021;

// Writes little-endian fields into a buffer that is already large enough.
class FieldWriter
{
public:
    explicit FieldWriter(char *position) : m_position(position) {}

    void put16(quint16 value)
    {
        qToLittleEndian(value, m_position);
        m_position += 2;
    }
    void put32(quint32 value)
    {
        qToLittleEndian(value, m_position);
        m_position += 4;
    }
    void putBytes(const QByteArray &bytes)
    {
        if (!bytes.isEmpty())
            memcpy(m_position, bytes.constData(), size_t(bytes.size()));
        m_position += bytes.size();
    }

private:
    char *m_position;
};

} // namespace

QString ZipPackageWriter::limitViolation(const std::vector<EntrySize> &sizes)
{
    if (qint64(sizes.size()) > maximumEntryCount)
        return QStringLiteral("%1 entries are more than an archive can list").arg(sizes.size());
    // Each size is checked before it is added, so the sums stay far below 64 bits.
    qint64 offset = 0;
    qint64 directorySize = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const EntrySize &size = sizes[i];
        if (size.nameBytes > maximumNameBytes)
            return QStringLiteral("the name of entry %1 has %2 bytes, more than a name can have")
                .arg(i)
                .arg(size.nameBytes);
        if (size.dataBytes > maximumSizeOrOffset)
            return QStringLiteral("entry %1 has %2 bytes, more than an entry can have")
                .arg(i)
                .arg(size.dataBytes);
        if (offset > maximumSizeOrOffset)
            return QStringLiteral("entry %1 would start at byte %2, beyond the reach of an offset")
                .arg(i)
                .arg(offset);
        offset += localHeaderSize + size.nameBytes + size.dataBytes;
        directorySize += centralHeaderSize + size.nameBytes;
    }
    if (offset > maximumSizeOrOffset)
        return QStringLiteral("the central directory would start at byte %1, beyond the reach of an offset")
            .arg(offset);
    if (directorySize > maximumSizeOrOffset)
        return QStringLiteral("the central directory would have %1 bytes, more than its size field holds")
            .arg(directorySize);
    return {};
}

std::optional<QByteArray> ZipPackageWriter::archive(const std::vector<ZipEntry> &entries, QString *error)
{
    std::vector<QByteArray> names;
    std::vector<EntrySize> sizes;
    names.reserve(entries.size());
    sizes.reserve(entries.size());
    qint64 mainSize = 0;
    qint64 directorySize = 0;
    for (const ZipEntry &entry : entries) {
        names.push_back(entry.name.toUtf8());
        sizes.push_back({names.back().size(), entry.data.size()});
        mainSize += localHeaderSize + names.back().size() + entry.data.size();
        directorySize += centralHeaderSize + names.back().size();
    }
    if (QString problem = limitViolation(sizes); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return std::nullopt;
    }

    // The local records and the central directory go into one buffer of the exact final
    // size, each through its own cursor, so every data byte is copied once.
    QByteArray bytes(mainSize + directorySize + endRecordSize, Qt::Uninitialized);
    FieldWriter local(bytes.data());
    FieldWriter central(bytes.data() + mainSize);
    qint64 offset = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        const QByteArray &name = names[i];
        const QByteArray &data = entries[i].data;
        const quint32 crc = crc32(data);

        local.put32(0x04034B50);
        local.put16(versionNeeded);
        local.put16(utf8NameFlag);
        local.put16(storedMethod);
        local.put16(dosTime);
        local.put16(dosDate);
        local.put32(crc);
        local.put32(quint32(data.size()));
        local.put32(quint32(data.size()));
        local.put16(quint16(name.size()));
        local.put16(0); // extra field length
        local.putBytes(name);
        local.putBytes(data);

        central.put32(0x02014B50);
        central.put16(versionNeeded); // version made by
        central.put16(versionNeeded);
        central.put16(utf8NameFlag);
        central.put16(storedMethod);
        central.put16(dosTime);
        central.put16(dosDate);
        central.put32(crc);
        central.put32(quint32(data.size()));
        central.put32(quint32(data.size()));
        central.put16(quint16(name.size()));
        central.put16(0); // extra field length
        central.put16(0); // file comment length
        central.put16(0); // disk number start
        central.put16(0); // internal file attributes
        central.put32(0); // external file attributes
        central.put32(quint32(offset));
        central.putBytes(name);

        offset += localHeaderSize + name.size() + data.size();
    }

    central.put32(0x06054B50);
    central.put16(0); // number of this disk
    central.put16(0); // disk where the central directory starts
    central.put16(quint16(entries.size()));
    central.put16(quint16(entries.size()));
    central.put32(quint32(directorySize));
    central.put32(quint32(mainSize));
    central.put16(0); // comment length
    return bytes;
}

} // namespace quillo::exporting
