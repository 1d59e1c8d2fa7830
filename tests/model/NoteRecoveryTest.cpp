#include "model/NoteRecovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillo::model;

namespace {

RecoveredNote sampleNote()
{
    RecoveredNote note;
    note.title = QStringLiteral("Plan \u1006");
    note.paperStyleRawValue = QStringLiteral("lines");
    note.backgroundRawValue = QStringLiteral("custom:13DD80");
    note.text = AttributedText(QStringLiteral("\u2611 done\nnext \U000116DB"), defaultAttributes());
    return note;
}

} // namespace

// A data folder that cannot take the file sends it to the temporary folder, where the
// next start still finds it; restoring moves the files aside instead of deleting them.
TEST(NoteRecoveryTest, FallsBackToTheTemporaryFolderAndIsFoundThere)
{
    QTemporaryDir data;
    QTemporaryDir temporary;
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporary.path().toLocal8Bit());
    {
        // A file where the recovery folder belongs: the folder cannot be made.
        QFile blocker(recoveryDirectory(data.path()));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QString error;
    const QString path = writeRecoveryFile(data.path(), sampleNote(), &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    EXPECT_TRUE(path.startsWith(temporary.path()));
    EXPECT_EQ(pendingRecoveryFiles(data.path()), QStringList{path});

    const auto read = readRecoveryFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title, sampleNote().title);
    EXPECT_EQ(read->backgroundRawValue, sampleNote().backgroundRawValue);
    EXPECT_EQ(read->text, sampleNote().text);

    ASSERT_TRUE(markRecoveryFileRestored(path));
    EXPECT_TRUE(pendingRecoveryFiles(data.path()).isEmpty());
    EXPECT_EQ(QDir(QFileInfo(path).dir().filePath(QStringLiteral("Restored"))).entryList(QDir::Files).size(),
              2);
    qputenv("TMPDIR", savedTmp);
}

// Files in the recovery folder that are not ours are never taken for notes.
TEST(NoteRecoveryTest, ForeignFilesAreNotNotes)
{
    QTemporaryDir data;
    ASSERT_TRUE(QDir().mkpath(recoveryDirectory(data.path())));
    const QByteArray contents[] = {QByteArray(), QByteArray("not cbor"), QByteArray("\xa1\x61x\x01", 4)};
    int n = 0;
    for (const QByteArray &bytes : contents) {
        QFile file(QDir(recoveryDirectory(data.path())).filePath(QStringLiteral("%1.quillo-note").arg(n++)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    for (const QString &path : pendingRecoveryFiles(data.path()))
        EXPECT_FALSE(readRecoveryFile(path)) << path.toStdString();
}
