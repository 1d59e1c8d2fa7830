#include "model/NoteRecovery.h"
#include "model/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

// Points $XDG_RUNTIME_DIR and $XDG_CACHE_HOME at throw-away folders for one test.
class PrivateFolders
{
public:
    PrivateFolders() : m_savedRuntime(qgetenv("XDG_RUNTIME_DIR")), m_savedCache(qgetenv("XDG_CACHE_HOME"))
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", m_cache.path().toLocal8Bit());
    }
    ~PrivateFolders()
    {
        qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
        qputenv("XDG_CACHE_HOME", m_savedCache);
    }
    QString runtime() const { return m_runtime.path(); }
    QString cache() const { return m_cache.path(); }

private:
    QTemporaryDir m_runtime; // made for this user alone (700)
    QTemporaryDir m_cache;
    QByteArray m_savedRuntime;
    QByteArray m_savedCache;
};

// A data folder that cannot take the file sends it to this user's private folders (the one
// that outlives a logout first), where the next start still finds it; restoring moves the
// files aside instead of deleting them.
TEST(NoteRecoveryTest, FallsBackToThePrivateFoldersAndIsFoundThere)
{
    QTemporaryDir data;
    PrivateFolders folders;
    {
        // A file where the recovery folder belongs: the folder cannot be made.
        QFile blocker(recoveryDirectory(data.path()));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QString error;
    const QString lasting = writeRecoveryFile(data.path(), sampleNote(), &error);
    ASSERT_FALSE(lasting.isEmpty()) << error.toStdString();
    EXPECT_TRUE(lasting.startsWith(folders.cache() + QStringLiteral("/Quillo/private/")))
        << lasting.toStdString();
    {
        // Nor can the cache folder take the next one: a file where its recovery folder was.
        const QString lastingFolder = QFileInfo(lasting).absolutePath();
        ASSERT_TRUE(QDir().rename(lastingFolder, folders.cache() + QStringLiteral("/aside")));
        QFile blocker(lastingFolder);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const QString path = writeRecoveryFile(data.path(), sampleNote(), &error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    EXPECT_TRUE(path.startsWith(folders.runtime() + QStringLiteral("/quillo/"))) << path.toStdString();
    for (const QString &folder :
         QStringList{QFileInfo(path).absolutePath(), folders.cache() + QStringLiteral("/Quillo/private")})
        EXPECT_EQ(QFileInfo(folder).permissions().toInt() & 0x0077, 0) << folder.toStdString();
    EXPECT_EQ(pendingRecoveryFiles(data.path()), QStringList{path});

    const auto read = readRecoveryFile(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->title, sampleNote().title);
    EXPECT_EQ(read->backgroundRawValue, sampleNote().backgroundRawValue);
    EXPECT_EQ(read->text, sampleNote().text);

    ASSERT_TRUE(markRecoveryFileRestored(data.path(), path));
    EXPECT_TRUE(pendingRecoveryFiles(data.path()).isEmpty());
    EXPECT_EQ(QDir(QFileInfo(path).dir().filePath(QStringLiteral("Restored"))).entryList(QDir::Files).size(),
              2);
}

// Only a real folder of this user's, closed to everybody else, is private; links there are
// never followed.
TEST(NoteRecoveryTest, APrivateFolderIsThisUsersAloneAndNoLink)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkdir(QStringLiteral("open")));
    ASSERT_TRUE(QFile::setPermissions(dir.filePath(QStringLiteral("open")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther));
    ASSERT_TRUE(dir.mkdir(QStringLiteral("target")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("target")), dir.filePath(QStringLiteral("link"))));
    {
        QFile file(dir.filePath(QStringLiteral("file")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct
    {
        const char *name;
        bool create;
        bool accepted;
    } cases[] = {
        {"new", true, true},   {"missing", false, false}, {"open", false, false},
        {"link", true, false}, {"file", true, false},
    };
    for (const auto &c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        EXPECT_EQ(checkPrivateFolder(path, c.create).isEmpty(), c.accepted) << c.name;
    }
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("new"))).permissions().toInt() & 0x0077, 0);

    // A runtime folder that is a link is passed over for the cache folder.
    PrivateFolders folders;
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("target")),
                            QDir(folders.runtime()).filePath(QStringLiteral("quillo"))));
    const QString folder = privateFolder();
    EXPECT_TRUE(folder.startsWith(folders.cache())) << folder.toStdString();
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("target"))).isEmpty());
}

// Recovery folders that another user made first are neither offered from nor written to.
TEST(NoteRecoveryTest, AFallbackFolderOfAnotherUserIsIgnored)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    QTemporaryDir data;
    PrivateFolders folders;
    {
        QFile blocker(recoveryDirectory(data.path()));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const QStringList planted = fallbackRecoveryDirectories(data.path());
    ASSERT_EQ(planted.size(), 2);
    for (const QString &folder : planted) {
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        QFile crafted(QDir(folder).filePath(QStringLiteral("20260101-000000000.quillo-note")));
        ASSERT_TRUE(crafted.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(pendingRecoveryFiles(data.path()).isEmpty());
    QString error;
    EXPECT_TRUE(writeRecoveryFile(data.path(), sampleNote(), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    for (const QString &folder : planted)
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}

// Notes an earlier build kept in the shared temporary folder are still offered, but only
// from a folder that is this user's own and private.
TEST(NoteRecoveryTest, NotesKeptByEarlierBuildsInTheTemporaryFolderAreOfferedWhenPrivate)
{
    QTemporaryDir data;
    QTemporaryDir temporary;
    const QByteArray oldTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    const auto restore = qScopeGuard([&] { qputenv("TMPDIR", oldTemporary); });
    const QString kept = writeRecoveryFile(data.path(), sampleNote());
    ASSERT_FALSE(kept.isEmpty());
    const QString earlier =
        QDir(temporary.path()).filePath(QStringLiteral("Quillo Recovery ") + dataFolderKey(data.path()));
    ASSERT_TRUE(QDir().mkpath(earlier));
    const QString moved = QDir(earlier).filePath(QFileInfo(kept).fileName());
    ASSERT_TRUE(QFile::rename(kept, moved));

    ASSERT_EQ(::chmod(QFile::encodeName(earlier).constData(), 0700), 0);
    EXPECT_EQ(pendingRecoveryFiles(data.path()), QStringList{moved});
    ASSERT_EQ(::chmod(QFile::encodeName(earlier).constData(), 0777), 0);
    EXPECT_TRUE(pendingRecoveryFiles(data.path()).isEmpty());
}

// Only a regular file of bounded size is read: never through a link, never from a pipe or
// a device (which would block or never end).
TEST(NoteRecoveryTest, OnlyRegularFilesOfBoundedSizeAreRead)
{
    QTemporaryDir data;
    const QString kept = writeRecoveryFile(data.path(), sampleNote());
    ASSERT_FALSE(kept.isEmpty());
    const QDir dir(data.path());
    ASSERT_TRUE(QFile::link(kept, dir.filePath(QStringLiteral("link.quillo-note"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.quillo-note"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo.quillo-note"))).constData(), 0600),
              0);
    ASSERT_TRUE(dir.mkdir(QStringLiteral("folder.quillo-note")));
    {
        // Sparse: larger than any note, without taking the disk.
        QFile huge(dir.filePath(QStringLiteral("huge.quillo-note")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(512LL * 1024 * 1024 + 1));
    }
    EXPECT_TRUE(readRecoveryFile(kept));
    for (const char *name : {"link", "zero", "fifo", "folder", "huge"})
        EXPECT_FALSE(
            readRecoveryFile(dir.filePath(QString::fromLatin1(name) + QStringLiteral(".quillo-note"))))
            << name;

    QString error;
    EXPECT_FALSE(readRegularFile(kept, 10, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("too large")));
    EXPECT_EQ(readRegularFile(kept, QFileInfo(kept).size())->size(), QFileInfo(kept).size());
}

// Files kept in the same millisecond are offered in the order they were written.
TEST(NoteRecoveryTest, FilesOfOneMillisecondAreOfferedInTheOrderWritten)
{
    QTemporaryDir data;
    const QString folder = recoveryDirectory(data.path());
    ASSERT_TRUE(QDir().mkpath(folder));
    const QStringList names{QStringLiteral("20261218-121559501.quillo-note"),
                            QStringLiteral("20261218-121559501-2.quillo-note"),
                            QStringLiteral("20261218-121559501-10.quillo-note"),
                            QStringLiteral("20261218-121559502.quillo-note")};
    QStringList expected;
    for (const QString &name : names) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        expected.append(file.fileName());
    }
    EXPECT_EQ(pendingRecoveryFiles(data.path()), expected);
}

// A file that cannot be moved to "Restored" is remembered as restored instead, so it is not
// offered again; when even that cannot be written, marking fails and it stays on offer.
TEST(NoteRecoveryTest, AFileThatCannotBeMovedIsRememberedAsRestored)
{
    QTemporaryDir data;
    const QString first = writeRecoveryFile(data.path(), sampleNote());
    const QString second = writeRecoveryFile(data.path(), sampleNote());
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    {
        // A file where "Restored" belongs: nothing can be moved there.
        QFile blocker(QDir(recoveryDirectory(data.path())).filePath(QStringLiteral("Restored")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    QString error;
    ASSERT_TRUE(markRecoveryFileRestored(data.path(), first, &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(first));
    EXPECT_EQ(pendingRecoveryFiles(data.path()), QStringList{second});

    // The same name with other contents is another note, and is offered.
    {
        QFile changed(first);
        ASSERT_TRUE(changed.open(QIODevice::Append));
        changed.write("x");
    }
    EXPECT_EQ(pendingRecoveryFiles(data.path()), (QStringList{first, second}));

    // A folder where the list belongs: it cannot be written.
    ASSERT_TRUE(QFile::remove(QDir(data.path()).filePath(QStringLiteral("Recovery.restored"))));
    ASSERT_TRUE(QDir(data.path()).mkdir(QStringLiteral("Recovery.restored")));
    EXPECT_FALSE(markRecoveryFileRestored(data.path(), second, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(pendingRecoveryFiles(data.path()), (QStringList{first, second}));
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
