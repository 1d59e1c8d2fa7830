#include "model/WholeFileWrite.h"

#include "FullFileSystem.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillo::model;

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

TEST(WholeFileWriteTest, WritesAndReplacesAFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.txt"));
    EXPECT_EQ(writeWholeFile(path, "first"), QString());
    EXPECT_EQ(writeWholeFile(path, "second"), QString());
    EXPECT_EQ(contents(path), "second");
    EXPECT_EQ(writeWholeFile(path, {}), QString());
    EXPECT_EQ(contents(path), "");
    EXPECT_NE(writeWholeFile(dir.filePath(QStringLiteral("missing/note.txt")), "x"), QString());
}

// On a full disk every size of file fails and says so, and the file it would have replaced
// keeps its bytes (Qt 6.4's QSaveFile alone reports success over an empty file for small ones).
TEST(WholeFileWriteTest, AFullDiskKeepsTheOldFileAndSaysSo)
{
    FullFileSystem disk;
    if (!disk.isMounted())
        GTEST_SKIP() << disk.reason().toStdString();
    const QString path = disk.filePath(QStringLiteral("keep.pdf"));
    ASSERT_EQ(writeWholeFile(path, "the old export"), QString());
    disk.fill();
    for (const qsizetype size : {qsizetype(10), qsizetype(10'000), qsizetype(100'000)}) {
        SCOPED_TRACE(size);
        EXPECT_NE(writeWholeFile(path, QByteArray(size, 'n')), QString());
        EXPECT_EQ(contents(path), "the old export");
    }
}

// A write stopped at the last moment (a termination signal during an export) leaves the old
// file and no temporary one; a write made private is so from the start.
TEST(WholeFileWriteTest, AStoppedWriteKeepsTheOldFileAndPermissionsAreKept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.pdf"));
    ASSERT_EQ(writeWholeFile(path, "old"), QString());
    EXPECT_EQ(writeWholeFile(path, "new", {}, [] { return true; }), QStringLiteral("stopped"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("note.pdf")});

    const QString secret = dir.filePath(QStringLiteral("secret.txt"));
    ASSERT_EQ(writeWholeFile(secret, "mine", QFileDevice::ReadOwner | QFileDevice::WriteOwner), QString());
    EXPECT_EQ(QFile(secret).permissions() & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
