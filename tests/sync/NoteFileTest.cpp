/*
 * Checks the bytes and the names of the files that a sync keeps in its folder. The first test
 * encodes a note, a tombstone and the format file and reads them back; the second hands damaged or
 * altered bytes to the decoders and looks for a phrase of the reason they give; the third sorts
 * file names by kind. sample supplies the note for the first two, and withField spoils one field
 * of its encoded form and leaves the others valid, so that the refusal comes from that field.
 */
#include "sync/NoteFile.h"
#include "sync/RemoteName.h"

#include <QCborMap>
#include <QCborValue>

#include <gtest/gtest.h>

using namespace quillo;
using model::NoteStore;
using sync::NoteFile;
using sync::RemoteName;

namespace {

const QString kUuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
const QString kOtherUuid = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");

NoteStore::NoteContents sample()
{
    NoteStore::NoteContents contents;
    contents.uuid = kUuid;
    // Title and text hold characters outside ASCII, so a lossy conversion would show when the
    // fields are compared.
    contents.title = QStringLiteral("Trip \u1000\u102D\u102F");
    contents.plainText = QStringLiteral("☐ tickets\nline two");
    contents.createdAt = 1'600'000'000'000;
    contents.modifiedAt = 1'700'000'000'123;
    contents.paperStyleRawValue = QStringLiteral("grid");
    contents.backgroundRawValue = QStringLiteral("custom:102030");
    contents.contentData = QByteArray("\xa1\x00archive", 9);
    contents.backgroundImageData = QByteArray(); // present but empty
    return contents;
}

// The sample's file with one field of its map changed (or taken out, for an undefined value).
QByteArray withField(const QString &key, const QCborValue &value)
{
    // A default QCborValue() is undefined, so passing one takes the key out. The changed map is
    // encoded again as well-formed CBOR, so decoding gets past the parser and meets the check of
    // the field.
    QCborMap map = QCborValue::fromCbor(NoteFile::encode(sample())).toMap();
    if (value.isUndefined())
        map.remove(key);
    else
        map.insert(key, value);
    return QCborValue(map).toCbor();
}

} // namespace

TEST(NoteFileTest, ANoteAndATombstoneReadBackFieldForField)
{
    const NoteStore::NoteContents written = sample();
    QString reason;
    const auto read = NoteFile::decode(NoteFile::encode(written), kUuid, &reason);
    ASSERT_TRUE(read) << reason.toStdString();
    EXPECT_EQ(read->uuid, written.uuid);
    EXPECT_EQ(read->title, written.title);
    EXPECT_EQ(read->plainText, written.plainText);
    EXPECT_EQ(read->createdAt, written.createdAt);
    EXPECT_EQ(read->modifiedAt, written.modifiedAt);
    EXPECT_EQ(read->paperStyleRawValue, written.paperStyleRawValue);
    EXPECT_EQ(read->backgroundRawValue, written.backgroundRawValue);
    EXPECT_EQ(read->contentData, written.contentData);
    ASSERT_TRUE(read->backgroundImageData) << "an empty image is still one";
    EXPECT_TRUE(read->backgroundImageData->isEmpty());
    EXPECT_EQ(NoteFile::contentsHash(*read), NoteFile::contentsHash(written));

    // Absent data must come back absent, not as empty bytes. The hash has to differ as well, or a
    // note that lost its content would count as equal to one that has it.
    NoteStore::NoteContents bare = written;
    bare.contentData.reset();
    bare.backgroundImageData.reset();
    // Neither a uuid to match nor a place for the reason is given; decoding must work without
    // both.
    const auto readBare = NoteFile::decode(NoteFile::encode(bare), {}, nullptr);
    ASSERT_TRUE(readBare);
    EXPECT_FALSE(readBare->contentData);
    EXPECT_FALSE(readBare->backgroundImageData);
    EXPECT_NE(NoteFile::contentsHash(bare), NoteFile::contentsHash(written));

    const auto tombstone = NoteFile::decodeTombstone(NoteFile::encodeTombstone({kUuid, 42}), kUuid, &reason);
    ASSERT_TRUE(tombstone) << reason.toStdString();
    EXPECT_EQ(tombstone->deletedAt, 42);
    EXPECT_TRUE(NoteFile::acceptsFormat(NoteFile::encodeFormat(), &reason));
}

TEST(NoteFileTest, DamagedAndForeignFilesAreRefusedWithTheReason)
{
    const QByteArray good = NoteFile::encode(sample());
    QCborMap newer;
    newer.insert(QStringLiteral("format"), QStringLiteral("quillo-sync"));
    newer.insert(QStringLiteral("version"), 2);
    const struct
    {
        const char *what;
        QByteArray bytes;
        // The uuid taken from the file's name, which has to match the one inside. The cases with a
        // bad uuid field leave it out, so that the refusal concerns the field itself and not a
        // mismatch with the name.
        QString nameUuid;
        const char *reason;
    } cases[] = {
        {"empty", QByteArray(), kUuid, "damaged or cut short"},
        {"cut short", good.left(good.size() - 5), kUuid, "damaged or cut short"},
        {"bytes after the end", good + QByteArray("\x01", 1), kUuid, "bytes after its end"},
        {"not a map", QCborValue(QStringLiteral("text")).toCbor(), kUuid, "not a Quillo sync file"},
        {"a tombstone read as a note", NoteFile::encodeTombstone({kUuid, 1}), kUuid,
         "not a quillo-note file"},
        {"another format", withField(QStringLiteral("format"), QStringLiteral("other")), kUuid,
         "not a quillo-note file"},
        {"a newer version", withField(QStringLiteral("version"), 2), kUuid, "newer Quillo"},
        {"no version", withField(QStringLiteral("version"), QCborValue()), kUuid, "no format version"},
        {"a uuid that is not one",
         withField(QStringLiteral("uuid"), QStringLiteral("../../etc/passwd")),
         {},
         "not a UUID"},
        {"a uuid of the wrong type", withField(QStringLiteral("uuid"), 7), {}, "not a UUID"},
        {"the name names another note", good, kOtherUuid, "another note than its content"},
        {"no title", withField(QStringLiteral("title"), QCborValue()), kUuid, "no title"},
        {"a time as text", withField(QStringLiteral("modified"), QStringLiteral("today")), kUuid,
         "no modified time"},
        {"content that is not bytes", withField(QStringLiteral("content"), QStringLiteral("x")), kUuid,
         "content is not bytes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // New for each case, so a phrase left from an earlier refusal cannot satisfy the check.
        QString reason;
        EXPECT_FALSE(NoteFile::decode(c.bytes, c.nameUuid, &reason));
        EXPECT_TRUE(reason.contains(QLatin1String(c.reason))) << reason.toStdString();
    }
    QString reason;
    // The mix-up the other way round: a valid note is not accepted as a tombstone.
    EXPECT_FALSE(NoteFile::decodeTombstone(good, kUuid, &reason));
    EXPECT_FALSE(NoteFile::acceptsFormat(QCborValue(newer).toCbor(), &reason));
    EXPECT_TRUE(reason.contains(QLatin1String("newer Quillo"))) << reason.toStdString();
}

// A uuid in upper case is accepted but comes back in lower case, and a conflict copy yields the
// uuid of the note it was made from. Refused are a temporary name, a conflict copy of a tombstone,
// names with a path separator, and a uuid whose last group has 11 digits instead of 12.
TEST(NoteFileTest, OnlyTheLayoutsNamesAreOurs)
{
    using Kind = RemoteName::Kind;
    const struct
    {
        QString name;
        std::optional<Kind> kind;
    } cases[] = {
        {kUuid + QStringLiteral(".quillo-note"), Kind::note},
        {kUuid.toUpper() + QStringLiteral(".quillo-note"), Kind::note},
        {kUuid + QStringLiteral(".quillo-deleted"), Kind::tombstone},
        {kUuid + QStringLiteral(".sync-conflict-20250101-101010-ABCDEFG.quillo-note"), Kind::conflictCopy},
        {kUuid + QStringLiteral(" (conflicted copy 2025-01-01).quillo-note"), Kind::conflictCopy},
        {kUuid + QStringLiteral(" (Sam's conflicted copy 2025-01-01).quillo-note"), Kind::conflictCopy},
        {kUuid + QStringLiteral(".quillo-note.tmp"), std::nullopt},
        {kUuid + QStringLiteral(".sync-conflict-1.quillo-deleted"), std::nullopt},
        {QStringLiteral("../") + kUuid + QStringLiteral(".quillo-note"), std::nullopt},
        {kUuid + QStringLiteral("/x.quillo-note"), std::nullopt},
        {QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950.quillo-note"), std::nullopt},
        {QStringLiteral("notes.txt"), std::nullopt},
        {QStringLiteral(".quillo-note"), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const std::optional<RemoteName> name = RemoteName::parse(c.name);
        // Ends the test when only one side has a kind, so that *c.kind below is read only when
        // there is one.
        ASSERT_EQ(name.has_value(), c.kind.has_value());
        if (name) {
            EXPECT_EQ(name->kind, *c.kind);
            EXPECT_EQ(name->uuid, kUuid);
        }
    }
    // The format file belongs to the layout although its name carries no uuid.
    EXPECT_TRUE(RemoteName::isOurs(QStringLiteral("quillo-sync.cbor")));
}
