#include "model/NoteStore.h"
#include "model/ContentArchive.h"
#include "model/DriverSqlite.h"
#include "model/Note.h"
#include "model/SearchFolding.h"

#include "FullFileSystem.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <iterator>
#include <unistd.h>

// Readable failure messages for Qt strings.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace quillo::model;

namespace {

std::unique_ptr<Note> makeNote(const QString &title, const QString &plainText = {},
                               const std::optional<QByteArray> &content = std::nullopt)
{
    return std::make_unique<Note>(title, plainText, content, PaperStyle::lines);
}

QStringList titles(const NoteStore &store)
{
    QStringList result;
    for (const Note *note : store.notes())
        result.append(note->title());
    return result;
}

// Columns of a table, read with a separate connection.
QStringList columnsOf(const QString &databasePath, const QString &table)
{
    QStringList columns;
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        db.setDatabaseName(databasePath);
        EXPECT_TRUE(db.open());
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"));
        query.addBindValue(table);
        EXPECT_TRUE(query.exec());
        while (query.next())
            columns.append(query.value(0).toString());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    return columns;
}

} // namespace

class NoteStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("notes.sqlite")); }
    // Notes "n0" … of "note <i> " and 900 Myanmar letters each: about two notes to a page,
    // so that one page holds few of them.
    void fillWithLongNotes(int count)
    {
        auto store = NoteStore::open(m_dir.path());
        ASSERT_TRUE(store);
        for (int i = 0; i < count; ++i) {
            const QString text = QStringLiteral("note %1 ").arg(i) + QString(900, QChar(0x1000 + i % 32));
            ASSERT_TRUE(store->insert(makeNote(QStringLiteral("n%1").arg(i), text)));
        }
    }

    QTemporaryDir m_dir;
};

TEST_F(NoteStoreTest, SchemaKeepsByteFieldsOutOfTheNotesTable)
{
    ASSERT_TRUE(NoteStore::open(m_dir.path()));
    EXPECT_EQ(columnsOf(databasePath(), QStringLiteral("notes")),
              (QStringList{QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("plainText"),
                           QStringLiteral("createdAt"), QStringLiteral("modifiedAt"),
                           QStringLiteral("paperStyleRawValue"), QStringLiteral("backgroundRawValue"),
                           QStringLiteral("uuid")}));
    EXPECT_TRUE(
        columnsOf(databasePath(), QStringLiteral("note_data")).contains(QStringLiteral("contentData")));
}

TEST_F(NoteStoreTest, EverythingWrittenIsThereAfterReopening)
{
    const QByteArray archive =
        encodeContentArchive(AttributedText(QStringLiteral("hello"), defaultAttributes()));
    const QString tricky = QStringLiteral("Robert'); DROP TABLE notes;-- \u1006\U000116DB");
    qint64 id = 0;
    qint64 created = 0;
    {
        auto store = NoteStore::open(m_dir.path());
        ASSERT_TRUE(store);
        Note *note = store->insert(makeNote(tricky, QStringLiteral("body"), archive));
        ASSERT_TRUE(note);
        id = note->id();
        created = note->createdAtMs();
        note->setBackground(NoteBackground::custom(0x102030));
        note->setPaperStyle(PaperStyle::dots);
        note->setBackgroundImageData(QByteArray("\0\1\2", 3));
        Note *empty = store->insert(makeNote(QStringLiteral("empty bytes"), {}, QByteArray()));
        ASSERT_TRUE(empty);
    }
    auto store = NoteStore::open(m_dir.path());
    ASSERT_TRUE(store);
    ASSERT_EQ(store->notes().size(), 2);
    const Note *note = store->noteWithId(id);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->title(), tricky);
    EXPECT_EQ(note->plainText(), QStringLiteral("body"));
    EXPECT_EQ(note->contentData(), archive);
    EXPECT_EQ(note->createdAtMs(), created);
    EXPECT_EQ(note->backgroundRawValue(), QStringLiteral("#102030"));
    EXPECT_EQ(note->paperStyle(), PaperStyle::dots);
    EXPECT_EQ(note->backgroundImageData(), QByteArray("\0\1\2", 3));
    // Present but empty bytes stay present.
    const Note *empty = store->notes().front()->title() == QStringLiteral("empty bytes")
                            ? store->notes().front()
                            : store->notes().back();
    ASSERT_TRUE(empty->contentData());
    EXPECT_TRUE(empty->contentData()->isEmpty());
}

TEST_F(NoteStoreTest, ListsNewestModifiedFirstAndFollowsChanges)
{
    auto store = NoteStore::open(m_dir.path());
    ASSERT_TRUE(store);
    QSignalSpy listChanged(store.get(), &NoteStore::notesChanged);
    Note *a = store->insert(makeNote(QStringLiteral("a")));
    Note *b = store->insert(makeNote(QStringLiteral("b")));
    Note *c = store->insert(makeNote(QStringLiteral("c")));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(listChanged.count(), 3);
    a->setModifiedAt(QDateTime::fromMSecsSinceEpoch(c->modifiedAtMs() + 5000));
    b->setModifiedAt(QDateTime::fromMSecsSinceEpoch(c->modifiedAtMs() - 5000));
    EXPECT_EQ(titles(*store), (QStringList{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("b")}));
    // Only a move of `a` changed the order; `b` stayed last.
    EXPECT_EQ(listChanged.count(), 4);

    // A title change keeps the order and the list.
    c->setTitle(QStringLiteral("c2"));
    EXPECT_EQ(listChanged.count(), 4);

    EXPECT_TRUE(store->remove(c));
    EXPECT_EQ(titles(*store), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(listChanged.count(), 5);

    store.reset();
    auto reopened = NoteStore::open(m_dir.path());
    EXPECT_EQ(titles(*reopened), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(NoteStoreTest, RemovedNoteTakesItsBytesAlong)
{
    auto store = NoteStore::open(m_dir.path());
    Note *note = store->insert(makeNote(QStringLiteral("gone"), {}, QByteArray("bytes")));
    const qint64 id = note->id();
    ASSERT_TRUE(store->remove(note));
    EXPECT_FALSE(store->noteWithId(id));
    EXPECT_FALSE(store->remove(note)); // no longer in this store
    store.reset();
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(QStringLiteral("SELECT count(*) FROM note_data"), db);
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toInt(), 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
}

// Where a note was left is kept apart from the note: writing it leaves the row, the time and
// the list alone, it outlasts reopening, and it goes with the note.
TEST_F(NoteStoreTest, AReadingPlaceIsKeptBesideTheNoteAndGoesWithIt)
{
    qint64 keptId = 0;
    qint64 goneId = 0;
    const ReadingPlace place{120, 95, 80, 14};
    {
        auto store = NoteStore::open(m_dir.path());
        Note *kept = store->insert(makeNote(QStringLiteral("kept"), QStringLiteral("text")));
        Note *gone = store->insert(makeNote(QStringLiteral("gone"), QStringLiteral("text")));
        ASSERT_TRUE(kept && gone);
        keptId = kept->id();
        goneId = gone->id();
        const qint64 modified = kept->modifiedAtMs();
        const QList<Note *> order = store->notes();
        EXPECT_FALSE(store->readingPlace(keptId)); // never opened here
        QSignalSpy listChanges(store.get(), &NoteStore::notesChanged);
        QSignalSpy noteChanges(store.get(), &NoteStore::noteChanged);
        ASSERT_TRUE(store->setReadingPlace(keptId, place));
        ASSERT_TRUE(store->setReadingPlace(goneId, place));
        EXPECT_EQ(store->readingPlace(keptId), place);
        EXPECT_EQ(kept->modifiedAtMs(), modified);
        EXPECT_EQ(store->notes(), order);
        EXPECT_EQ(listChanges.count() + noteChanges.count(), 0);
        EXPECT_FALSE(store->setReadingPlace(goneId + 100, place)); // no such note
        ASSERT_TRUE(store->remove(gone));
    }
    auto store = NoteStore::open(m_dir.path());
    EXPECT_EQ(store->readingPlace(keptId), place);
    EXPECT_FALSE(store->readingPlace(goneId));
    // A store made before places were kept gets the table when it is opened.
    store.reset();
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("drop"));
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("DROP TABLE note_places")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("drop"));
    store = NoteStore::open(m_dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->notes().size(), 1);
    EXPECT_FALSE(store->readingPlace(keptId));
    EXPECT_TRUE(store->setReadingPlace(keptId, place));

    // A place that fits where the note's text did not leaves the store's problem as it was.
    Note *kept = store->noteWithId(keptId);
    ASSERT_TRUE(store->setMaximumPageCountForTesting(1));
    EXPECT_FALSE(kept->setPlainText(QString(100'000, QLatin1Char('x'))));
    ASSERT_EQ(store->lastWriteProblem(), NoteStore::WriteProblem::diskFull);
    EXPECT_TRUE(store->setReadingPlace(keptId, {1, 1, 0, 0}));
    EXPECT_EQ(store->lastWriteProblem(), NoteStore::WriteProblem::diskFull);
}

// A process that writes to the store and is killed at once, with no chance to
// clean up, must leave a store that opens and holds what was written.
TEST_F(NoteStoreTest, WritesSurviveSigkillRightAfter)
{
    // The child is a fresh run of this test program, so it learns the folder from the environment.
    const char *const variable = "QUILLO_KILL_TEST_DIR";
    if (qEnvironmentVariableIsEmpty(variable))
        qputenv(variable, m_dir.path().toUtf8());
    const QString directory = qEnvironmentVariable(variable);
    EXPECT_EXIT(
        {
            auto store = NoteStore::open(directory);
            if (!store)
                std::_Exit(3);
            Note *note = store->insert(makeNote(QStringLiteral("before kill")));
            note->updateContent(AttributedText(QStringLiteral("\u1006\u1010 typed"), defaultAttributes()));
            note->setTitle(QStringLiteral("killed"));
            ::kill(::getpid(), SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    qunsetenv(variable);

    auto store = NoteStore::open(directory);
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->movedAsidePath().isEmpty());
    ASSERT_EQ(store->notes().size(), 1);
    const Note *note = store->notes().front();
    EXPECT_EQ(note->title(), QStringLiteral("killed"));
    EXPECT_EQ(note->plainText(), QStringLiteral("\u1006\u1010 typed"));
    ASSERT_TRUE(note->attributedContent());
    EXPECT_EQ(note->attributedContent()->string(), QStringLiteral("\u1006\u1010 typed"));
}

TEST_F(NoteStoreTest, UnreadableFilesAreMovedAsideNeverDeleted)
{
    struct Case
    {
        const char *name;
        QByteArray content;
    };
    QByteArray foreignDatabase;
    {
        // A real SQLite database, but not one of ours.
        const QString path = m_dir.filePath(QStringLiteral("foreign.sqlite"));
        {
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            QSqlQuery(QStringLiteral("CREATE TABLE notes (name TEXT)"), db);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        foreignDatabase = file.readAll();
    }
    const Case cases[] = {
        {"garbage", QByteArray(4096, 'x')},
        {"truncated header", QByteArray("SQLite format 3\0\x10\x00", 19)},
        {"foreign database", foreignDatabase},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.sqlite"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(testCase.content);
        }
        auto store = NoteStore::open(dir.path());
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->notes().isEmpty());
        ASSERT_FALSE(store->movedAsidePath().isEmpty());
        EXPECT_TRUE(store->movedAsidePath().startsWith(path + QStringLiteral(".unreadable-")));
        QFile aside(store->movedAsidePath());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), testCase.content);
        // The new store works.
        ASSERT_TRUE(store->insert(makeNote(QStringLiteral("fresh"))));
        store.reset();
        EXPECT_EQ(NoteStore::open(dir.path())->notes().size(), 1);
    }
}

TEST_F(NoteStoreTest, DefaultLocationFollowsXdgDataHome)
{
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
    EXPECT_EQ(NoteStore::defaultDataDirectory(), m_dir.filePath(QStringLiteral("Quillo")));
    auto store = NoteStore::open();
    ASSERT_TRUE(store);
    EXPECT_EQ(store->databasePath(), m_dir.filePath(QStringLiteral("Quillo/notes.sqlite")));
    qputenv("XDG_DATA_HOME", saved);
}

namespace {

// Runs one statement through a second connection to the store's file.
void runOnSide(const QString &databasePath, const QString &statement)
{
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
        db.setDatabaseName(databasePath);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("side"));
}

} // namespace

// When the store refuses a write the note keeps what the store holds, and says so.
TEST_F(NoteStoreTest, RefusedWritesLeaveTheNoteAsStored)
{
    auto store = NoteStore::open(m_dir.path());
    Note *note = store->insert(makeNote(QStringLiteral("kept"), QStringLiteral("old text")));
    ASSERT_TRUE(note);
    const qint64 modified = note->modifiedAtMs();
    QSignalSpy failures(store.get(), &NoteStore::writeFailed);
    // A trigger stands in for a full disk or a lock: every change of a note fails.
    runOnSide(databasePath(), QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON notes "
                                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"));

    EXPECT_FALSE(note->updateContent(AttributedText(QStringLiteral("new text"), defaultAttributes())));
    EXPECT_EQ(note->plainText(), QStringLiteral("old text"));
    EXPECT_EQ(note->modifiedAtMs(), modified);
    EXPECT_FALSE(note->contentData()); // the archive was rolled back with the row
    note->setTitle(QStringLiteral("renamed"));
    EXPECT_EQ(note->title(), QStringLiteral("kept"));
    EXPECT_EQ(failures.count(), 2);

    runOnSide(databasePath(), QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_TRUE(note->updateContent(AttributedText(QStringLiteral("new text"), defaultAttributes())));
    store.reset();
    EXPECT_EQ(NoteStore::open(m_dir.path())->notes().front()->plainText(), QStringLiteral("new text"));
}

// A store that another program holds locked is not set aside as unreadable.
TEST_F(NoteStoreTest, LockedStoreIsReportedNotMovedAside)
{
    ASSERT_TRUE(NoteStore::open(m_dir.path())->insert(makeNote(QStringLiteral("mine"))));
    {
        auto locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        locker.setDatabaseName(databasePath());
        locker.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        ASSERT_TRUE(locker.open());
        QSqlQuery lock(locker);
        ASSERT_TRUE(lock.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        ASSERT_TRUE(lock.exec(QStringLiteral("UPDATE notes SET title = title")));

        QString error;
        EXPECT_FALSE(NoteStore::open(m_dir.path(), &error));
        EXPECT_FALSE(error.isEmpty());
        lock.exec(QStringLiteral("ROLLBACK"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("*unreadable*")}).size(), 0);
    auto store = NoteStore::open(m_dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->notes().size(), 1);
}

// One damaged page of the notes table costs only the notes on it: the store finds the damage
// in the background (the list is read from an index, not from the rows), says so, and the
// next start copies everything else into a new store and keeps the old file.
TEST_F(NoteStoreTest, ADamagedPageKeepsTheReadableNotes)
{
    constexpr int count = 300;
    ASSERT_NO_FATAL_FAILURE(fillWithLongNotes(count));
    // Closing the last connection folded the journal into the file; damage a page of the
    // notes table in the middle.
    ASSERT_FALSE(QFileInfo::exists(databasePath() + QStringLiteral("-wal")));
    QList<qint64> pages;
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pages"));
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral(
            "SELECT pageno FROM dbstat WHERE name = 'notes' AND pagetype = 'leaf' ORDER BY pageno")));
        while (query.next())
            pages.append(query.value(0).toLongLong());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pages"));
    ASSERT_GT(pages.size(), 50);
    // The file says it handed out far more identities than it holds: each is looked for.
    runOnSide(databasePath(), QStringLiteral("UPDATE sqlite_sequence SET seq = 200000 WHERE name = 'notes'"));
    {
        QFile file(databasePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 pageSize = 4096;
        file.seek(pageSize * (pages[pages.size() / 2] - 1));
        file.write(QByteArray(pageSize, '\xff'));
    }

    {
        auto store = NoteStore::open(m_dir.path());
        ASSERT_TRUE(store);
        EXPECT_TRUE(store->movedAsidePath().isEmpty());
        QSignalSpy said(store.get(), &NoteStore::filesChanged);
        store->checkWholeFile();
        ASSERT_TRUE(said.wait(10000));
        EXPECT_TRUE(said.front().front().toString().contains(QStringLiteral("is damaged")));
    }

    // Copying is told in steps, for a window to show.
    QList<std::pair<qint64, qint64>> told;
    auto store = NoteStore::open(m_dir.path(), nullptr, [&told](qint64 done, qint64 total) {
        told.append({done, total});
    });
    ASSERT_TRUE(store);
    ASSERT_FALSE(store->movedAsidePath().isEmpty());
    ASSERT_FALSE(told.isEmpty());
    for (qsizetype i = 0; i < told.size(); ++i) {
        EXPECT_GE(told[i].second, 200000);
        EXPECT_LE(told[i].first, told[i].second);
        if (i > 0) {
            EXPECT_GT(told[i].first, told[i - 1].first);
        }
    }
    EXPECT_TRUE(QFileInfo::exists(store->movedAsidePath()));
    const int kept = int(store->notes().size());
    EXPECT_EQ(store->salvagedNoteCount(), kept);
    EXPECT_GE(kept, count - 10);
    EXPECT_LT(kept, count);
    for (const Note *note : store->notes()) {
        const int i = note->title().mid(1).toInt();
        EXPECT_EQ(note->plainText(),
                  QStringLiteral("note %1 ").arg(i) + QString(900, QChar(0x1000 + i % 32)));
    }
    // The copy is a working store.
    ASSERT_TRUE(store->insert(makeNote(QStringLiteral("after"))));
}

// The list is read from its own index, on a thread of its own: a damaged page there is found
// as the store opens, the file is set aside, and every note is copied from the notes table.
TEST_F(NoteStoreTest, ADamagedPageOfTheListSetsTheFileAsideAndKeepsEveryNote)
{
    constexpr int count = 300;
    ASSERT_NO_FATAL_FAILURE(fillWithLongNotes(count));
    qint64 page = 0;
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pages"));
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT pageno FROM dbstat WHERE name = 'notes_listing' AND "
                                              "pagetype = 'leaf' ORDER BY pageno")));
        ASSERT_TRUE(query.next());
        page = query.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("pages"));
    {
        QFile file(databasePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(4096 * (page - 1));
        file.write(QByteArray(4096, '\xff'));
    }
    auto store = NoteStore::open(m_dir.path());
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->movedAsidePath().isEmpty());
    EXPECT_EQ(store->notes().size(), count);
    EXPECT_EQ(store->salvagedNoteCount(), count);
}

// Byte fields refused by the store leave the note as stored and say so.
TEST_F(NoteStoreTest, RefusedByteFieldsLeaveTheNoteAsStored)
{
    auto store = NoteStore::open(m_dir.path());
    Note *note = store->insert(makeNote(QStringLiteral("n"), QString(), QByteArray("before")));
    ASSERT_TRUE(note);
    QSignalSpy changes(note, &Note::changed);
    QSignalSpy failures(store.get(), &NoteStore::writeFailed);
    ASSERT_TRUE(store->setReadOnlyForTesting(true));
    EXPECT_FALSE(note->setContentData(QByteArray("after")));
    EXPECT_FALSE(note->setBackgroundImageData(QByteArray("image")));
    EXPECT_EQ(store->lastWriteProblem(), NoteStore::WriteProblem::readOnly);
    EXPECT_EQ(failures.count(), 2);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(note->contentData(), QByteArray("before"));
    EXPECT_FALSE(note->backgroundImageData());
    ASSERT_TRUE(store->setReadOnlyForTesting(false));
    EXPECT_TRUE(note->setContentData(QByteArray("after")));
    EXPECT_EQ(store->lastWriteProblem(), NoteStore::WriteProblem::none);
    EXPECT_EQ(note->contentData(), QByteArray("after"));
}

// A lock held elsewhere fails a write quickly instead of freezing the caller for seconds.
TEST_F(NoteStoreTest, ALockHeldElsewhereFailsQuickly)
{
    auto store = NoteStore::open(m_dir.path());
    Note *note = store->insert(makeNote(QStringLiteral("n")));
    {
        auto locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        locker.setDatabaseName(databasePath());
        ASSERT_TRUE(locker.open());
        QSqlQuery lock(locker);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(note->updateContent(AttributedText(QStringLiteral("x"), defaultAttributes())));
        EXPECT_LT(clock.elapsed(), 1000);
        EXPECT_EQ(store->lastWriteProblem(), NoteStore::WriteProblem::locked);
        lock.exec(QStringLiteral("ROLLBACK"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    EXPECT_TRUE(note->updateContent(AttributedText(QStringLiteral("x"), defaultAttributes())));
}

// Times written by a damaged or foreign file: text, bytes, numbers no date can show. They
// read as unknown and sort last, the list stays in the order insertions rely on, and the
// stored values stay as they were.
TEST_F(NoteStoreTest, UnreadableTimesSortLastAndStayStored)
{
    constexpr qint64 unknown = Note::unknownTime;
    const struct
    {
        const char *title;
        const char *stored; // an SQL literal
        qint64 readsAs;
    } cases[] = {
        {"text", "'last Tuesday'", unknown},
        {"old", "1000000000000", 1'000'000'000'000},
        {"bytes", "X'0102'", unknown},
        {"largest", "9223372036854775807", unknown},
        {"year 9999", "253402300799999", 253'402'300'799'999},
        {"smallest", "-9223372036854775808", unknown},
        {"year 10000", "253402300800000", unknown},
        {"year 1", "-62135596800000", -62'135'596'800'000},
        {"real", "1600000000000.25", 1'600'000'000'000},
        {"infinite", "1e999", unknown},
    };
    {
        auto store = NoteStore::open(m_dir.path());
        for (const auto &c : cases)
            ASSERT_TRUE(store->insert(makeNote(QString::fromLatin1(c.title))));
    }
    for (const auto &c : cases)
        runOnSide(databasePath(), QStringLiteral("UPDATE notes SET modifiedAt = %1 WHERE title = '%2'")
                                      .arg(QLatin1String(c.stored), QLatin1String(c.title)));
    runOnSide(databasePath(), QStringLiteral("UPDATE notes SET createdAt = 'then' WHERE title = 'old'"));

    // The list is read through SQLite's own interface where the driver's library has it (as
    // on this system), and through the driver's variants elsewhere: both read alike.
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        EXPECT_TRUE(DriverSqlite::of(db));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    const auto throughDriver = qScopeGuard([] { NoteStore::setListReadThroughDriverForTesting(false); });
    for (const bool driver : {true, false}) {
        SCOPED_TRACE(driver ? "through the driver" : "through SQLite's interface");
        NoteStore::setListReadThroughDriverForTesting(driver);
        auto store = NoteStore::open(m_dir.path());
        ASSERT_TRUE(store);
        ASSERT_TRUE(store->movedAsidePath().isEmpty());
        for (const Note *note : store->notes()) {
            const auto c = std::find_if(std::begin(cases), std::end(cases), [&](const auto &e) {
                return note->title() == QLatin1String(e.title);
            });
            ASSERT_NE(c, std::end(cases));
            EXPECT_EQ(note->modifiedAtMs(), c->readsAs) << c->title;
            EXPECT_EQ(note->modifiedAt().isValid(), c->readsAs != unknown) << c->title;
            EXPECT_EQ(note->paperStyleRawValue(), QStringLiteral("lines")) << c->title;
        }
        const Note *old = store->notes()[2];
        EXPECT_FALSE(old->createdAt().isValid());
        EXPECT_EQ(old->createdAtMs(), unknown);
        // Known times newest first, then the unknown ones, newest insertion first.
        const QStringList loaded{"year 9999",  "real",     "old",     "year 1", "infinite",
                                 "year 10000", "smallest", "largest", "bytes",  "text"};
        EXPECT_EQ(titles(*store), loaded);
    }
    auto store = NoteStore::open(m_dir.path());
    ASSERT_TRUE(store);

    // New and changed notes find their places in that order.
    Note *fresh = store->insert(makeNote(QStringLiteral("fresh")));
    ASSERT_TRUE(fresh);
    Note *text = store->notes().back();
    text->setModifiedAt(QDateTime::fromMSecsSinceEpoch(1'500'000'000'000));
    EXPECT_EQ(titles(*store), (QStringList{"year 9999", "fresh", "real", "text", "old", "year 1", "infinite",
                                           "year 10000", "smallest", "largest", "bytes"}));

    // Reading and other writes leave the stored values as they were.
    store->notes().back()->setTitle(QStringLiteral("bytes renamed"));
    store.reset();
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(QStringLiteral("SELECT typeof(modifiedAt), hex(modifiedAt), typeof(createdAt) "
                                       "FROM notes WHERE title IN ('bytes renamed', 'old') ORDER BY title"),
                        db);
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(0).toString(), "blob");
        EXPECT_EQ(query.value(1).toString(), "0102");
        ASSERT_TRUE(query.next());
        EXPECT_EQ(query.value(2).toString(), "text");
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
}

// A store truncated part way keeps the notes on the pages that are left, and one written by
// another build with a renamed column gives every note by the columns both know. The file
// set aside is kept as it was.
TEST_F(NoteStoreTest, SalvageReadsTruncatedStoresAndForeignColumns)
{
    constexpr int count = 300;
    ASSERT_NO_FATAL_FAILURE(fillWithLongNotes(count));
    QByteArray cut;
    {
        QFile file(databasePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() * 45 / 100));
        file.seek(0);
        cut = file.readAll();
    }
    {
        auto store = NoteStore::open(m_dir.path());
        ASSERT_TRUE(store);
        ASSERT_FALSE(store->movedAsidePath().isEmpty());
        EXPECT_GE(store->salvagedNoteCount(), 100) << store->salvageProblem().toStdString();
        EXPECT_EQ(int(store->notes().size()), store->salvagedNoteCount());
        for (const Note *note : store->notes())
            EXPECT_TRUE(note->plainText().startsWith(QStringLiteral("note %1 ").arg(note->title().mid(1))));
        QFile aside(store->movedAsidePath());
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), cut);
    }

    QTemporaryDir other;
    {
        auto store = NoteStore::open(other.path());
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(
                store->insert(makeNote(QStringLiteral("t%1").arg(i), QStringLiteral("body %1").arg(i))));
    }
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer"));
        db.setDatabaseName(other.filePath(QStringLiteral("notes.sqlite")));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("ALTER TABLE notes RENAME COLUMN title TO heading")));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer"));
    auto store = NoteStore::open(other.path());
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->movedAsidePath().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(store->movedAsidePath()));
    ASSERT_EQ(store->salvagedNoteCount(), 20);
    QStringList bodies;
    for (const Note *note : store->notes())
        bodies.append(note->plainText());
    EXPECT_TRUE(bodies.contains(QStringLiteral("body 0")) && bodies.contains(QStringLiteral("body 19")));
}

// Deleting the write-ahead log underneath loses nothing: the store notices, writes what the log
// held into the file, and from then on the file alone holds every note, as after each quiet
// moment. A file put in the store's place is left alone and the open notes are kept beside it.
TEST_F(NoteStoreTest, TheFileAloneHoldsTheNotesWhenItsLogIsDeletedOrItIsReplaced)
{
    auto notesInCopyOfTheFileAlone = [&](const QString &path) {
        QTemporaryDir copy;
        EXPECT_TRUE(QFile::copy(path, copy.filePath(QStringLiteral("notes.sqlite"))));
        auto reopened = NoteStore::open(copy.path());
        return reopened ? int(reopened->notes().size()) : -1;
    };
    auto store = NoteStore::open(m_dir.path());
    ASSERT_TRUE(store);
    QSignalSpy told(store.get(), &NoteStore::filesChanged);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(store->insert(makeNote(QStringLiteral("n%1").arg(i), QStringLiteral("kept"))));
    const QString log = databasePath() + QStringLiteral("-wal");
    ASSERT_TRUE(QFile::remove(log));
    store->checkFiles();
    ASSERT_EQ(told.count(), 1);
    EXPECT_TRUE(told.front().front().toString().contains(QStringLiteral("nothing was lost")));
    EXPECT_EQ(notesInCopyOfTheFileAlone(databasePath()), 3);

    // Later writes go to a log of the store's own again, and a quiet moment folds it in.
    ASSERT_TRUE(store->insert(makeNote(QStringLiteral("n3"))));
    EXPECT_TRUE(QFileInfo::exists(log));
    QElapsedTimer waited;
    waited.start();
    while (notesInCopyOfTheFileAlone(databasePath()) != 4 && waited.elapsed() < 10'000)
        QTest::qWait(100);
    EXPECT_EQ(notesInCopyOfTheFileAlone(databasePath()), 4);
    EXPECT_EQ(told.count(), 1);

    // Another file in its place.
    QTemporaryDir elsewhere;
    {
        auto foreign = NoteStore::open(elsewhere.path());
        ASSERT_TRUE(foreign->insert(makeNote(QStringLiteral("theirs"))));
    }
    QFile::remove(databasePath() + QStringLiteral(".tmp"));
    ASSERT_TRUE(QFile::copy(elsewhere.filePath(QStringLiteral("notes.sqlite")),
                            databasePath() + QStringLiteral(".tmp")));
    ASSERT_EQ(::rename(QFile::encodeName(databasePath() + QStringLiteral(".tmp")).constData(),
                       QFile::encodeName(databasePath()).constData()),
              0);
    store->checkFiles();
    ASSERT_EQ(told.count(), 2);
    const QString message = told.back().front().toString();
    EXPECT_TRUE(message.contains(QStringLiteral("replaced"))) << message.toStdString();
    const QStringList copies = QDir(m_dir.path()).entryList({QStringLiteral("notes.sqlite.open-copy-*")});
    ASSERT_EQ(copies.size(), 1);
    ASSERT_TRUE(store->insert(makeNote(QStringLiteral("n4"))));
    store.reset();
    EXPECT_EQ(notesInCopyOfTheFileAlone(m_dir.filePath(copies.front())), 5);
    EXPECT_EQ(notesInCopyOfTheFileAlone(databasePath()), 1);
}

// A write that a full disk refuses says that the disk is full.
TEST_F(NoteStoreTest, AFullDiskIsNamed)
{
    FullFileSystem disk;
    if (!disk.isMounted())
        GTEST_SKIP() << disk.reason().toStdString();
    auto store = NoteStore::open(disk.path());
    ASSERT_TRUE(store);
    Note *note = store->insert(makeNote(QStringLiteral("small")));
    ASSERT_TRUE(note);
    store->checkFiles();
    disk.fill();
    QSignalSpy failed(store.get(), &NoteStore::writeFailed);
    EXPECT_FALSE(note->updateContent(AttributedText(QString(200'000, QChar(0x1000)), defaultAttributes())));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(NoteStore::describe(store->lastWriteProblem()), QStringLiteral("the disk is full"))
        << (failed.isEmpty() ? std::string() : failed.front().front().toString().toStdString());
}

namespace {

// The notes whose folded title or text holds the folded search, found by reading each.
QSet<qint64> foundByReading(const NoteStore &store, const QString &search)
{
    QSet<qint64> found;
    const QString needle = foldedForSearch(search);
    for (const Note *note : store.notes()) {
        if (foldedForSearch(note->title()).contains(needle) ||
            foldedForSearch(note->plainText()).contains(needle))
            found.insert(note->id());
    }
    return found;
}

// Searches of one, two and more characters in English, Myanmar and Sgaw Karen text, with
// accents, a ligature and the characters SQL and the index give a meaning to.
const QStringList &searches()
{
    static const QStringList list = {
        QStringLiteral("a"),
        QStringLiteral("Ca"),
        QStringLiteral("CAFE hours"),
        QStringLiteral("office"),
        QStringLiteral("ﬁ"),
        QStringLiteral("\u1000"),
        QStringLiteral("\u1000\u102D"),
        QStringLiteral("\u1000\u102D\u102F"),
        QStringLiteral("\u1000\u1036\u101E\u1032"),
        QStringLiteral("\"q"),
        QStringLiteral("50%_"),
        QStringLiteral("zzz"),
        QStringLiteral("milk"),
        QStringLiteral("renamed"),
    };
    return list;
}

void expectSameAsReading(NoteStore &store, const char *when)
{
    // A sound index is searched as it is: nothing is marked to be taken in again.
    const int awaiting = store.notesAwaitingIndex();
    for (const QString &search : searches())
        EXPECT_EQ(store.notesMatching(search), foundByReading(store, search))
            << when << ": " << search.toStdString();
    EXPECT_EQ(store.notesAwaitingIndex(), awaiting) << when;
}

void indexEverything(NoteStore &store)
{
    while (store.indexSome(1000)) {
    }
    EXPECT_EQ(store.notesAwaitingIndex(), 0);
}

void fillForSearch(NoteStore &store)
{
    const QStringList texts = {
        QStringLiteral("Café hours: 9–5\n☐ milk\n☑ bread"),
        QStringLiteral(
            "\u1000\u102D\u102F\u101E\u102C \u1019\u1004\u103A\u1039\u1002\u101C\u102C\u1015\u102B"),
        QStringLiteral("\u1000\u1036\u101E\u1032 \u1021\u102B\u1000\u102C\u101E\u102C\u1038 \u2610 \u1000"),
        QStringLiteral("The oﬃce said \"quote\" and 50%_ off"),
        QStringLiteral("a"),
        QString(),
    };
    for (int i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(store.insert(
            makeNote(i == 0 ? QStringLiteral("CAFÉ list") : QStringLiteral("Note %1").arg(i), texts[i])));
}

} // namespace

// Search answers from the index exactly as reading every note would, after every kind of
// write, and the index is made again from the notes when it is deleted or damaged.
TEST_F(NoteStoreTest, TheSearchIndexFollowsEveryWriteAndIsMadeAgainFromTheNotes)
{
    {
        auto store = NoteStore::open(m_dir.path());
        ASSERT_TRUE(store);
        ASSERT_NO_FATAL_FAILURE(fillForSearch(*store));
        expectSameAsReading(*store, "inserted");
        EXPECT_EQ(store->notesMatching(QStringLiteral("cafe")).size(), 1);

        Note *first = store->notes().last();
        ASSERT_TRUE(first->setPlainText(QStringLiteral("now about milk only")));
        ASSERT_TRUE(store->notes().first()->setTitle(QStringLiteral("Renamed")));
        ASSERT_TRUE(store->notes()[1]->updateContent(
            AttributedText(QStringLiteral("oﬃce milk"), defaultAttributes())));
        const auto removed = store->removeKeepingCopy(store->notes()[2]);
        ASSERT_TRUE(removed);
        expectSameAsReading(*store, "after writes");
        ASSERT_TRUE(store->restore(*removed));
        expectSameAsReading(*store, "after undoing the deletion");
    }

    // Deleted by another program: made again, and found meanwhile by reading the notes.
    runOnSide(databasePath(), QStringLiteral("DROP TABLE note_search"));
    NoteStore::setIndexedAtOpenForTesting(0);
    const auto atOpen = qScopeGuard([] { NoteStore::setIndexedAtOpenForTesting(200); });
    {
        auto store = NoteStore::open(m_dir.path());
        ASSERT_TRUE(store);
        EXPECT_EQ(store->notesAwaitingIndex(), store->notes().size());
        expectSameAsReading(*store, "while the index is made again");
        // Taken in on the writer thread while the event loop runs, with progress told.
        QSignalSpy progress(store.get(), &NoteStore::indexProgress);
        ASSERT_TRUE(QTest::qWaitFor([&] { return store->notesAwaitingIndex() == 0; }, 10000));
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_EQ(progress.last().at(0).toInt(), progress.last().at(1).toInt());
        expectSameAsReading(*store, "index deleted");
    }

    // Damaged: the index's own rows no longer match the notes.
    runOnSide(databasePath(), QStringLiteral("DELETE FROM note_search_data WHERE id > 10"));
    {
        auto store = NoteStore::open(m_dir.path());
        ASSERT_TRUE(store);
        EXPECT_EQ(store->notesAwaitingIndex(), store->notes().size());
        indexEverything(*store);
        expectSameAsReading(*store, "index damaged");
        EXPECT_EQ(store->notesMatching(QStringLiteral("hours")).size(), 0);
        EXPECT_EQ(store->notesMatching(QStringLiteral("milk")).size(), 2);
    }
}

// A store written by a build without the index and the to-do table, and notes added or
// changed by such a build later, are searched and listed like any other.
TEST_F(NoteStoreTest, NotesWrittenByAnOlderBuildAreFoundAndTheirToDosShown)
{
    runOnSide(databasePath(),
              QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "title TEXT NOT NULL, plainText TEXT NOT NULL, createdAt INTEGER NOT "
                             "NULL, modifiedAt INTEGER NOT NULL, paperStyleRawValue TEXT NOT NULL, "
                             "backgroundRawValue TEXT NOT NULL)"));
    runOnSide(databasePath(),
              QStringLiteral("INSERT INTO notes (title, plainText, createdAt, modifiedAt, "
                             "paperStyleRawValue, backgroundRawValue) VALUES "
                             "('Shopping', '☐ milk\n☑ eggs\n☐ \u1000\u102D\u102F', 1, 2, 'lines', 'paper'), "
                             "('Plain', 'no list here', 1, 1, 'lines', 'paper'), "
                             "('Boxes', 'a ☐ in a line', 1, 3, 'lines', 'paper')"));
    const auto listOf = [](const NoteStore &store, const QString &title) -> const Note * {
        for (const Note *note : store.notes())
            if (note->title() == title)
                return note;
        return nullptr;
    };
    {
        auto store = NoteStore::open(m_dir.path());
        ASSERT_TRUE(store);
        // A few notes are taken in as the store opens.
        EXPECT_EQ(store->notesAwaitingIndex(), 0);
        const Note *shopping = listOf(*store, QStringLiteral("Shopping"));
        ASSERT_TRUE(shopping);
        EXPECT_TRUE(shopping->isTodoList());
        EXPECT_EQ(shopping->checklistProgress(), std::pair(1, 3));
        EXPECT_EQ(shopping->checklistItems(), checklistItems(shopping->plainText()));
        EXPECT_TRUE(listOf(*store, QStringLiteral("Boxes"))->isTodoList());
        EXPECT_EQ(listOf(*store, QStringLiteral("Boxes"))->checklistProgress(), std::pair(0, 0));
        EXPECT_FALSE(listOf(*store, QStringLiteral("Plain"))->isTodoList());
        EXPECT_EQ(store->notesMatching(QStringLiteral("\u1000\u102D\u102F")), QSet<qint64>{shopping->id()});
        expectSameAsReading(*store, "older store");
    }
    // That build writes again, beside this one's tables.
    runOnSide(databasePath(),
              QStringLiteral("UPDATE notes SET plainText = '☑ milk\n☑ eggs' WHERE title = 'Shopping'"));
    runOnSide(databasePath(), QStringLiteral("INSERT INTO notes (title, plainText, createdAt, modifiedAt, "
                                             "paperStyleRawValue, backgroundRawValue) VALUES "
                                             "('Later', '☐ renamed thing', 1, 4, 'lines', 'paper')"));
    runOnSide(databasePath(), QStringLiteral("DELETE FROM notes WHERE title = 'Plain'"));
    auto store = NoteStore::open(m_dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->notes().size(), 3);
    EXPECT_EQ(listOf(*store, QStringLiteral("Shopping"))->checklistProgress(), std::pair(2, 2));
    EXPECT_EQ(listOf(*store, QStringLiteral("Later"))->checklistProgress(), std::pair(0, 1));
    EXPECT_TRUE(store->notesMatching(QStringLiteral("\u1000\u102D\u102F")).isEmpty());
    EXPECT_TRUE(store->notesMatching(QStringLiteral("here")).isEmpty());
    expectSameAsReading(*store, "written by the older build again");
}

namespace {
// Every row of `table` with the columns given, in identity order, as one text per row.
QStringList rowsOf(const QString &databasePath, const QString &columns, const QString &table)
{
    QStringList rows;
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rows"));
        db.setDatabaseName(databasePath);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(columns, table), db);
            while (query.next()) {
                QStringList values;
                for (int i = 0; i < query.record().count(); ++i)
                    values.append(query.value(i).toString());
                rows.append(values.join(QLatin1Char('|')));
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("rows"));
    return rows;
}
} // namespace

// A store of a build before UUIDs gets one per note when it opens, and nothing else of it
// changes: rows, byte fields, order. Rows such a build adds later get theirs at the next open.
TEST_F(NoteStoreTest, NotesOfAStoreWithoutUuidsGetLastingOnesAndKeepEverythingElse)
{
    runOnSide(databasePath(),
              QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "title TEXT NOT NULL, plainText TEXT NOT NULL, createdAt INTEGER NOT "
                             "NULL, modifiedAt INTEGER NOT NULL, paperStyleRawValue TEXT NOT NULL, "
                             "backgroundRawValue TEXT NOT NULL)"));
    runOnSide(databasePath(), QStringLiteral("CREATE TABLE note_data (noteId INTEGER PRIMARY KEY REFERENCES "
                                             "notes(id) ON DELETE CASCADE, contentData BLOB, "
                                             "backgroundImageData BLOB)"));
    runOnSide(databasePath(), QStringLiteral("INSERT INTO notes (title, plainText, createdAt, modifiedAt, "
                                             "paperStyleRawValue, backgroundRawValue) VALUES "
                                             "('Old', 'first text', 10, 20, 'lines', 'paper'), "
                                             "('Newest', 'second', 11, 90, 'grid', 'mint'), "
                                             "('Middle', '\u1000\u102D\u102F', 12, 50, 'plain', 'paper')"));
    runOnSide(databasePath(), QStringLiteral("INSERT INTO note_data VALUES (2, x'a1b2', x'00ff')"));
    // The sync records of the build before change counts.
    runOnSide(databasePath(),
              QStringLiteral("CREATE TABLE sync_state (target TEXT NOT NULL, uuid TEXT NOT NULL, "
                             "remote_tag TEXT NOT NULL, remote_hash TEXT NOT NULL, "
                             "local_hash TEXT NOT NULL, PRIMARY KEY (target, uuid)) WITHOUT ROWID"));
    runOnSide(databasePath(), QStringLiteral("INSERT INTO sync_state VALUES ('folder', 'u', 't', 'r', 'l')"));
    const QString columns =
        QStringLiteral("id, title, plainText, createdAt, modifiedAt, paperStyleRawValue, backgroundRawValue");
    const QStringList before = rowsOf(databasePath(), columns, QStringLiteral("notes"));
    const QStringList dataBefore = rowsOf(databasePath(), QStringLiteral("*"), QStringLiteral("note_data"));
    ASSERT_EQ(before.size(), 3);

    QHash<qint64, QString> uuids;
    {
        auto store = NoteStore::open(m_dir.path());
        ASSERT_TRUE(store);
        QStringList order;
        for (const Note *note : store->notes()) {
            order.append(note->title());
            EXPECT_FALSE(QUuid::fromString(note->uuid()).isNull()) << note->uuid().toStdString();
            uuids.insert(note->id(), note->uuid());
        }
        EXPECT_EQ(order,
                  (QStringList{QStringLiteral("Newest"), QStringLiteral("Middle"), QStringLiteral("Old")}));
        EXPECT_EQ(QSet<QString>(uuids.cbegin(), uuids.cend()).size(), 3);
        EXPECT_EQ(store->stampedNotesByUuid().size(), 3);
        for (const NoteStore::StampedNote &stamped : store->stampedNotesByUuid())
            EXPECT_NE(stamped.stamp, NoteStore::unknownStamp);
        bool read = false;
        const auto records = store->syncRecords(QStringLiteral("folder"), &read);
        ASSERT_TRUE(read);
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records.value(QStringLiteral("u")).localHash, QStringLiteral("l"));
        EXPECT_EQ(records.value(QStringLiteral("u")).localStamp, NoteStore::unknownStamp);
        ASSERT_TRUE(store->writeSyncRecords(
            QStringLiteral("folder"),
            {{QStringLiteral("u"), NoteStore::SyncRecord{QStringLiteral("t2"), {}, {}, 7}}}));
        EXPECT_EQ(store->syncRecords(QStringLiteral("folder")).value(QStringLiteral("u")).localStamp, 7);
    }
    EXPECT_EQ(rowsOf(databasePath(), columns, QStringLiteral("notes")), before);
    EXPECT_EQ(rowsOf(databasePath(), QStringLiteral("*"), QStringLiteral("note_data")), dataBefore);

    runOnSide(databasePath(), QStringLiteral("INSERT INTO notes (title, plainText, createdAt, modifiedAt, "
                                             "paperStyleRawValue, backgroundRawValue) VALUES "
                                             "('Later', 'by the old build', 1, 4, 'lines', 'paper')"));
    auto store = NoteStore::open(m_dir.path());
    ASSERT_TRUE(store);
    ASSERT_EQ(store->notes().size(), 4);
    for (const Note *note : store->notes()) {
        if (uuids.contains(note->id()))
            EXPECT_EQ(note->uuid(), uuids.value(note->id())) << "a UUID lasts";
        else
            EXPECT_FALSE(QUuid::fromString(note->uuid()).isNull());
    }
}

// New notes, duplicates and notes put back after a deletion: each keeps or gets the UUID
// that makes it the same or another note everywhere.
TEST_F(NoteStoreTest, UuidsOfNewDuplicatedAndRestoredNotes)
{
    auto store = NoteStore::open(m_dir.path());
    ASSERT_TRUE(store);
    Note *note = store->insert(makeNote(QStringLiteral("A"), QStringLiteral("text")));
    ASSERT_TRUE(note);
    const QString uuid = note->uuid();
    EXPECT_FALSE(QUuid::fromString(uuid).isNull());
    EXPECT_EQ(store->uuidOf(note->id()), uuid);
    Note *copy = store->insert(note->duplicate());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy->uuid(), uuid);
    EXPECT_FALSE(QUuid::fromString(copy->uuid()).isNull());

    auto deleted = store->removeKeepingCopy(note);
    ASSERT_TRUE(deleted);
    Note *back = store->restore(*deleted);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->uuid(), uuid);
    // Put back twice, the second cannot share it.
    Note *again = store->restore(*deleted);
    ASSERT_TRUE(again);
    EXPECT_NE(again->uuid(), uuid);
}
