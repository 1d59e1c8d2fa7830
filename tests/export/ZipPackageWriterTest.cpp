/*
 * Checks a ZIP writer that stores entries uncompressed, and the CRC-32 used in its headers. Small
 * archives are compared byte by byte or read back at fixed header offsets, while the size limits
 * are tested on bare numbers, so no gigabytes are needed. The last test writes an archive to disk
 * and lets unzip and Python read it, two readers independent of the writer.
 */
#include "export/ZipPackageWriter.h"
#include "export/Crc32.h"

#include "ExportTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace quillo::exporting;
using quillo::testing_support::runTool;
using quillo::testing_support::systemPython;
using quillo::testing_support::ToolRun;

namespace {

// ZIP numbers are stored low byte first. The offset is not checked here, so a test must know that
// the array is long enough before it reads.
quint16 le16(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

quint32 le32(const QByteArray &bytes, qsizetype offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

QByteArray archived(const std::vector<ZipEntry> &entries)
{
    QString error;
    const std::optional<QByteArray> bytes = ZipPackageWriter::archive(entries, &error);
    // EXPECT rather than ASSERT, which GoogleTest allows only in functions returning void. After a
    // failure the caller goes on with an empty array.
    EXPECT_TRUE(bytes.has_value()) << error.toStdString();
    return bytes.value_or(QByteArray());
}

} // namespace

TEST(ExportCrc32, MatchesTheZipChecksum)
{
    const QByteArray allBytes = [] {
        QByteArray bytes;
        for (int round = 0; round < 4; ++round)
            for (int b = 0; b < 256; ++b)
                bytes.append(char(b));
        return bytes;
    }();
    EXPECT_EQ(crc32(QByteArray()), 0u);
    EXPECT_EQ(crc32("abc"), 0x352441C2u);
    EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(crc32(allBytes), 0xB70B4C26u);
    EXPECT_EQ(crc32(QByteArray(1000, '\xff')), 0xE0533230u);

    // Lengths around the eight-byte steps, so both the wide loop and the tail are checked.
    const QByteArrayView fox = "The quick brown fox jumps over the lazy dog";
    // In steps of eight, 7 is tail alone, 8 is one step, 15 one step and 7 bytes, 16 two steps, 17
    // two and 1, and 43 five and 3.
    const std::pair<qsizetype, quint32> prefixes[] = {{7, 0x6CA49EC6},  {8, 0x74D21C74},  {15, 0xC3118C34},
                                                      {16, 0xC81B2A7C}, {17, 0x2FA80DDD}, {43, 0x414FA339}};
    for (const auto &[length, expected] : prefixes)
        EXPECT_EQ(crc32(fox.first(length)), expected) << length;
}

TEST(ExportZipPackageWriter, OneEntryArchiveIsExact)
{
    // fromHex skips the spaces. Numbers stand low byte first, so the CRC 352441C2 of "abc" appears
    // as C2412435. The local record takes 30 + 1 + 3 = 34 bytes, the directory 46 + 1 = 47 and the
    // end record 22, together 103. In the end record 2F is the 47 and 22 is the offset 34, both in
    // hex.
    const QByteArray expected = QByteArray::fromHex(
        // local header, name "a", data "abc"
        "504B0304 1400 0008 0000 0000 2100 C2412435 03000000 03000000 0100 0000 61 616263"
        // central directory header at offset 34, local header offset 0
        "504B0102 1400 1400 0008 0000 0000 2100 C2412435 03000000 03000000 0100 0000 0000 0000 0000"
        " 00000000 00000000 61"
        // end record: one entry, directory of 47 bytes at offset 34
        "504B0506 0000 0000 0100 0100 2F000000 22000000 0000");
    // Checks the literal itself first, so that a slip in the hex is not taken for a wrong archive.
    ASSERT_EQ(expected.size(), 103);
    EXPECT_EQ(archived({{QStringLiteral("a"), "abc"}}).toHex(' '), expected.toHex(' '));
}

TEST(ExportZipPackageWriter, NoEntriesGiveTheEndRecordAlone)
{
    EXPECT_EQ(archived({}).toHex(),
              QByteArray::fromHex("504B0506 0000 0000 0000 0000 00000000 00000000 0000").toHex());
}

TEST(ExportZipPackageWriter, EveryEntryIsListedWithUtf8NameFlagAndOffset)
{
    // Mixes characters of one to four UTF-8 bytes, so a name length counted in characters would
    // show.
    const QString unicodeName = QStringLiteral("docs/ü ကညီ 𑛛.txt");
    const QByteArray unicodeBytes = unicodeName.toUtf8();
    const QByteArray bytes =
        archived({{QStringLiteral("a.txt"), "x"}, {unicodeName, QByteArray()}, {QStringLiteral("b"), "abc"}});

    // Local records follow each other; the central directory lists them in order.
    const qsizetype local[3] = {0, 30 + 5 + 1, 30 + 5 + 1 + 30 + unicodeBytes.size()};
    // Local headers have 30 fixed bytes and directory headers 46, each followed by the name. With
    // n bytes in the unicode name, the local records start at 0, 36 and 66 + n, and the directory
    // at 100 + n.
    const qsizetype directory = local[2] + 30 + 1 + 3;
    const qsizetype central[3] = {directory, directory + 46 + 5,
                                  directory + 46 + 5 + 46 + unicodeBytes.size()};
    const qsizetype end = central[2] + 46 + 1;
    // ASSERT, because the reads below would run past the end of a shorter array.
    ASSERT_EQ(bytes.size(), end + 22);

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(le32(bytes, local[i]), 0x04034B50u);
        EXPECT_EQ(le16(bytes, local[i] + 6), 0x0800);
        EXPECT_EQ(le16(bytes, local[i] + 10), 0);      // time
        // The date packs years since 1980, month and day as year × 512 + month × 32 + day: 0 + 32
        // + 1 = 33, hex 21.
        EXPECT_EQ(le16(bytes, local[i] + 12), 0x0021); // 1 January 1980
        EXPECT_EQ(le32(bytes, central[i]), 0x02014B50u);
        EXPECT_EQ(le16(bytes, central[i] + 8), 0x0800);
        EXPECT_EQ(le32(bytes, central[i] + 42), quint32(local[i]));
        EXPECT_EQ(le32(bytes, central[i] + 16), le32(bytes, local[i] + 14)); // same CRC in both headers
    }
    // The empty entry: CRC 0, sizes 0, name as UTF-8 bytes in both headers.
    EXPECT_EQ(le32(bytes, local[1] + 14), 0u);
    EXPECT_EQ(le32(bytes, local[1] + 18), 0u);
    EXPECT_EQ(le32(bytes, local[1] + 22), 0u);
    EXPECT_EQ(le16(bytes, local[1] + 26), unicodeBytes.size());
    EXPECT_EQ(bytes.mid(local[1] + 30, unicodeBytes.size()), unicodeBytes);
    EXPECT_EQ(bytes.mid(central[1] + 46, unicodeBytes.size()), unicodeBytes);

    EXPECT_EQ(le32(bytes, end), 0x06054B50u);
    EXPECT_EQ(le16(bytes, end + 8), 3);
    EXPECT_EQ(le16(bytes, end + 10), 3);
    EXPECT_EQ(le32(bytes, end + 12), quint32(end - directory));
    EXPECT_EQ(le32(bytes, end + 16), quint32(directory));
}

TEST(ExportZipPackageWriter, SizesBeyondTheFieldsAreRefused)
{
    using Sizes = std::vector<ZipPackageWriter::EntrySize>;
    // Held in 64 bits, so that max32 + 1 is 4 GiB and does not wrap to 0.
    constexpr qint64 max32 = 0xFFFFFFFF;
    struct Case
    {
        const char *name;
        Sizes sizes;
        bool fits;
    };
    // A size pair is the name length in bytes, then the data length. A local record takes 30 +
    // name + data, so a one-byte name with max32 - 31 bytes puts the directory exactly at max32.
    // In the last case the local records take 65535 × 65537 = 4294967295 bytes, which still fits,
    // but the directory takes 65535 × 65553 = 4296015855.
    const Case cases[] = {
        {"65535 entries", Sizes(65535, {1, 0}), true},
        {"65536 entries", Sizes(65536, {1, 0}), false},
        {"name of 65535 bytes", {{65535, 0}}, true},
        {"name of 65536 bytes", {{65536, 0}}, false},
        // One entry named "a" whose record ends exactly at the last offset a field can hold.
        {"directory offset 0xFFFFFFFF", {{1, max32 - 31}}, true},
        {"directory offset 0x100000000", {{1, max32 - 30}}, false},
        {"entry of 4 GiB", {{1, max32 + 1}}, false},
        {"second entry beyond offsets", {{1, max32 - 30}, {1, 0}}, false},
        // Local records just fit, but the directory (16 bytes more per entry) does not.
        {"directory size beyond 32 bits", Sizes(65535, {65507, 0}), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZipPackageWriter::limitViolation(c.sizes).isEmpty(), c.fits)
            << ZipPackageWriter::limitViolation(c.sizes).toStdString();
    }
}

TEST(ExportZipPackageWriter, ArchiveBeyondTheLimitsFailsWithAReason)
{
    // The name is the same throughout: duplicates are accepted, and the 16-bit count reaches its
    // highest value.
    std::vector<ZipEntry> entries(65535, ZipEntry{QStringLiteral("e"), QByteArray()});
    const std::optional<QByteArray> full = ZipPackageWriter::archive(entries);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(le16(*full, full->size() - 22 + 10), 0xFFFF);

    entries.push_back(entries.back());
    QString error;
    EXPECT_FALSE(ZipPackageWriter::archive(entries, &error).has_value());
    EXPECT_FALSE(error.isEmpty());

    // Cleared so that the check after the long name cannot pass on the text left by the refused
    // entry count.
    error.clear();
    EXPECT_TRUE(ZipPackageWriter::archive({{QString(65535, u'n'), "x"}}, &error).has_value());
    EXPECT_FALSE(ZipPackageWriter::archive({{QString(65536, u'n'), "x"}}, &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    // Two-byte characters: 32768 of them are 65536 UTF-8 bytes.
    EXPECT_FALSE(ZipPackageWriter::archive({{QString(32768, u'ü'), "x"}}).has_value());
}

TEST(ExportZipPackageWriter, StandardToolsReadTheArchive)
{
    QByteArray binary;
    for (int i = 0; i < 40 * 256; ++i)
        binary.append(char(i % 256));
    const std::vector<ZipEntry> entries = {
        {QStringLiteral("hello.txt"), "Hello, world\n"},
        {QStringLiteral("folder/ünïcode ကညီ.txt"), QStringLiteral("မြန်မာစာ").toUtf8()},
        {QStringLiteral("empty.bin"), QByteArray()},
        {QStringLiteral("binary.bin"), binary},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("test.zip"));
    {
        // The inner block closes the file, and so flushes it, before the tools open it by path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(archived(entries));
    }

    ToolRun unzip;
    ASSERT_TRUE(runTool(QStringLiteral("/usr/bin/unzip"), {QStringLiteral("-t"), path}, &unzip));
    EXPECT_EQ(unzip.exitCode, 0) << unzip.output.toStdString() << unzip.errors.toStdString();
    EXPECT_TRUE(unzip.output.contains("No errors detected")) << unzip.output.toStdString();

    // testzip() returns the name of the first damaged entry or None, which becomes null in JSON.
    // Data travels as hex, because JSON has no type for raw bytes.
    const QString script = QStringLiteral(R"(
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    print(json.dumps({"bad": z.testzip(), "entries": [
        {"name": i.filename, "flags": i.flag_bits, "method": i.compress_type, "date": list(i.date_time),
         "data": z.read(i).hex()} for i in z.infolist()]}))
)");
    ToolRun python;
    ASSERT_TRUE(runTool(systemPython, {QStringLiteral("-c"), script, path}, &python));
    ASSERT_EQ(python.exitCode, 0) << python.errors.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(python.output).object();
    // Output that is not valid JSON fails here too: a missing key reads as undefined, which is not
    // null.
    EXPECT_TRUE(result.value(u"bad").isNull()) << python.output.toStdString();
    const QJsonArray listed = result.value(u"entries").toArray();
    ASSERT_EQ(listed.size(), qsizetype(entries.size())) << python.output.toStdString();
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const QJsonObject entry = listed.at(i).toObject();
        SCOPED_TRACE(entries[size_t(i)].name.toStdString());
        EXPECT_EQ(entry.value(u"name").toString(), entries[size_t(i)].name);
        // This flag marks the name as UTF-8; without it zipfile would decode the bytes as code
        // page 437. Method 0 below means stored without compression.
        EXPECT_EQ(entry.value(u"flags").toInt(), 0x0800);
        EXPECT_EQ(entry.value(u"method").toInt(), 0);
        EXPECT_EQ(entry.value(u"date").toArray(), QJsonArray({1980, 1, 1, 0, 0, 0}));
        EXPECT_EQ(entry.value(u"data").toString().toLatin1(), entries[size_t(i)].data.toHex());
    }
}
