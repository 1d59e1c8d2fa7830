/*
 * Runs the sync engine on real stores and a real folder: two machines, A and B, have a store each
 * and share nothing but that folder. A test changes notes in one or both stores, syncs them in a
 * chosen order and checks the summaries, the files and the notes that result. The order matters,
 * since the machine that syncs first puts its version in the folder and the second one meets the
 * difference. Wrappers around the target and the store count what the engine asks for. The last
 * test drives a folder target without an engine.
 */
#include "sync/SyncEngine.h"
#include "model/AttributedText.h"
#include "model/Note.h"
#include "model/NoteRecovery.h"
#include "model/NoteStore.h"
#include "model/TextAttributes.h"
#include "sync/FolderTarget.h"
#include "sync/NoteFile.h"
#include "sync/RemoteName.h"

#include <QCborMap>
#include <QCborValue>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "StoreNotes.h"

#include <gtest/gtest.h>

#include <algorithm>

// GoogleTest looks for PrintTo in the namespace of the printed type, so this one must be in Qt's,
// which these macros open when Qt is built with a namespace of its own.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

using namespace quillo;
using model::Note;
using model::NoteStore;
using sync::FolderTarget;
using sync::RemoteName;
using sync::SyncEngine;
using sync::SyncSummary;
using sync::SyncTarget;

using test::add;
using test::edit;
using test::notesOf;
using test::titled;

namespace {

// A folder target that counts what the engine asks of it.
class CountingTarget : public SyncTarget
{
public:
    explicit CountingTarget(const QString &path) : m_folder(path) {}
    QString key() const override { return m_folder.key(); }
    QString describe() const override { return m_folder.describe(); }
    std::optional<QList<Entry>> list(QString *error) override
    {
        // The wrapper notes a call before passing it on, so one that fails counts as well.
        ++lists;
        return m_folder.list(error);
    }
    std::optional<QByteArray> read(const QString &name, QString *tag, QString *error) override
    {
        reads.append(name);
        return m_folder.read(name, tag, error);
    }
    bool write(const QString &name, const QByteArray &bytes, const QString &expectedTag, QString *tag,
               QString *error) override
    {
        writes.append(name);
        return m_folder.write(name, bytes, expectedTag, tag, error);
    }
    bool remove(const QString &name, const QString &expectedTag, QString *error) override
    {
        removes.append(name);
        // The attempt is already in removes. The file stays and the engine gets an error, as it
        // would for a file that cannot be deleted.
        if (refuseRemoves) {
            *error = QStringLiteral("%1 cannot be removed").arg(name);
            return false;
        }
        return m_folder.remove(name, expectedTag, error);
    }
    // Leaves refuseRemoves as it is: sync() calls this before each run, and a refusal has to last
    // over several runs.
    void reset()
    {
        lists = 0;
        reads.clear();
        writes.clear();
        removes.clear();
    }

    int lists = 0;
    QStringList reads, writes, removes;
    bool refuseRemoves = false;

private:
    FolderTarget m_folder;
};

// Two machines: two data folders with a store each, kept in step through one folder.
class SyncEngineTest : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps GoogleTest from running the test body, so the tests can use a and
    // b without checking them for null.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid() && m_dataA.isValid() && m_dataB.isValid());
        a = NoteStore::open(m_dataA.path());
        b = NoteStore::open(m_dataB.path());
        ASSERT_TRUE(a && b);
    }

    SyncSummary syncA() { return sync(*a); }
    SyncSummary syncB() { return sync(*b); }
    // Clears the target's counts so that they cover this run alone, and makes a new engine, so
    // that nothing carries over inside the engine object. A failed run fails the test; problems
    // with single files do not and are left to the caller.
    SyncSummary sync(NoteStore &store)
    {
        target.reset();
        SyncSummary summary = SyncEngine(store, target).run();
        EXPECT_FALSE(summary.failed()) << summary.failure.toStdString();
        return summary;
    }

    QString remotePath(const QString &name) const { return m_folder.filePath(name); }

    // The order of the members counts. target takes its path from m_folder, which must exist by
    // then, and destruction runs backwards, so the stores go before the folders that hold their
    // data.
    QTemporaryDir m_folder, m_dataA, m_dataB;
    std::unique_ptr<NoteStore> a, b;
    CountingTarget target{m_folder.path()};
};

} // namespace

TEST_F(SyncEngineTest, NewNotesEditsRenamesAndDeletionsTravelBothWays)
{
    Note *first = add(*a, QStringLiteral("Shopping"), QStringLiteral("milk"));
    ASSERT_TRUE(first);
    first->setBackgroundImageData(QByteArray("\x89PNG", 4));
    const QString uuid = first->uuid();
    EXPECT_EQ(syncA().sent, QStringList{QStringLiteral("Shopping")});
    EXPECT_TRUE(QFile::exists(remotePath(uuid + QStringLiteral(".quillo-note"))));
    EXPECT_TRUE(QFile::exists(remotePath(QStringLiteral("quillo-sync.cbor"))));

    EXPECT_EQ(syncB().taken, QStringList{QStringLiteral("Shopping")});
    Note *there = titled(*b, QStringLiteral("Shopping"));
    ASSERT_TRUE(there);
    EXPECT_EQ(there->uuid(), uuid);
    EXPECT_EQ(there->plainText(), QStringLiteral("milk"));
    // The note keeps the times it had on A instead of getting the moment it arrived on B.
    EXPECT_EQ(there->createdAtMs(), first->createdAtMs());
    EXPECT_EQ(there->modifiedAtMs(), first->modifiedAtMs());
    EXPECT_EQ(there->backgroundImageData(), QByteArray("\x89PNG", 4));
    EXPECT_EQ(there->contentData(), first->contentData());

    // An edit there, and a note made there, come here.
    ASSERT_TRUE(edit(there, QStringLiteral("milk\neggs")));
    ASSERT_TRUE(add(*b, QStringLiteral("Ideas"), QStringLiteral("a boat")));
    const SyncSummary sentFromB = syncB();
    // Shopping, edited on B, and Ideas, made there. The folder still held A's older Shopping, but
    // taken stays empty because only B's side moved since the last sync.
    EXPECT_EQ(sentFromB.sent.size(), 2);
    EXPECT_TRUE(sentFromB.taken.isEmpty());
    const SyncSummary takenByA = syncA();
    EXPECT_EQ(takenByA.taken.size(), 2);
    EXPECT_TRUE(takenByA.sent.isEmpty());
    EXPECT_EQ(notesOf(*a),
              (QStringList{QStringLiteral("Ideas: a boat"), QStringLiteral("Shopping: milk\neggs")}));
    EXPECT_NE(first->contentData(), std::nullopt) << "the archive travels with the text";

    // A rename here goes there.
    ASSERT_TRUE(first->setTitle(QStringLiteral("Groceries")));
    EXPECT_EQ(syncA().sent, QStringList{QStringLiteral("Groceries")});
    syncB();
    EXPECT_EQ(notesOf(*b), notesOf(*a));
    // The sync changed the existing Note object and did not replace it, so the pointer is still
    // good for the removal below.
    EXPECT_EQ(titled(*b, QStringLiteral("Groceries")), there);

    // A deletion there: a tombstone replaces the file, and the note goes here, into a
    // recovery file.
    ASSERT_TRUE(b->remove(there));
    const SyncSummary deletedOnB = syncB();
    EXPECT_EQ(deletedOnB.deletedThere.size(), 1);
    EXPECT_FALSE(QFile::exists(remotePath(uuid + QStringLiteral(".quillo-note"))));
    EXPECT_TRUE(QFile::exists(remotePath(uuid + QStringLiteral(".quillo-deleted"))));
    // No recovery file exists before A learns of the deletion, so the one found afterwards comes
    // from that sync.
    EXPECT_EQ(model::pendingRecoveryFiles(m_dataA.path()).size(), 0);
    EXPECT_EQ(syncA().deletedHere, QStringList{QStringLiteral("Groceries")});
    EXPECT_EQ(notesOf(*a), QStringList{QStringLiteral("Ideas: a boat")});
    const QStringList recovered = model::pendingRecoveryFiles(m_dataA.path());
    ASSERT_EQ(recovered.size(), 1);
    const auto kept = model::readRecoveryFile(recovered.first());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->text.string(), QStringLiteral("milk\neggs"));

    // Both agree now: nothing moves either way.
    for (NoteStore *store : {a.get(), b.get()}) {
        // The tombstone is still in the folder during these runs; it must not be acted on or
        // reported a second time.
        const SyncSummary idle = sync(*store);
        EXPECT_TRUE(idle.sent.isEmpty() && idle.taken.isEmpty() && idle.deletedHere.isEmpty() &&
                    idle.deletedThere.isEmpty() && idle.problems.isEmpty());
    }
}

TEST_F(SyncEngineTest, AnEditOnBothSidesKeepsBothVersionsOnBothSides)
{
    Note *here = add(*a, QStringLiteral("Plan"), QStringLiteral("start"));
    ASSERT_TRUE(here);
    syncA();
    syncB();
    Note *there = titled(*b, QStringLiteral("Plan"));
    ASSERT_TRUE(there);
    ASSERT_TRUE(edit(here, QStringLiteral("written on A")));
    ASSERT_TRUE(edit(there, QStringLiteral("written on B")));

    // A syncs first, so its text is in the folder when B runs with a changed note of its own.
    EXPECT_EQ(syncA().sent, QStringList{QStringLiteral("Plan")});
    const SyncSummary onB = syncB();
    ASSERT_EQ(onB.conflicts.size(), 1);
    EXPECT_TRUE(onB.conflicts.first().startsWith(QStringLiteral("Plan (conflict ")))
        << onB.conflicts.first().toStdString();
    // B's note keeps its text, and A's version joins it as a second note.
    EXPECT_EQ(there->plainText(), QStringLiteral("written on B")) << "nothing here is overwritten";
    // One run on A is enough to bring it both versions, so B must have sent what A lacks in the
    // same run that found the conflict.
    syncA();

    for (const NoteStore *store : {a.get(), b.get()}) {
        QStringList texts;
        for (const Note *note : store->notes())
            texts.append(note->plainText());
        texts.sort();
        EXPECT_EQ(texts, (QStringList{QStringLiteral("written on A"), QStringLiteral("written on B")}));
        ASSERT_EQ(store->notes().size(), 2);
    }
    // notesOf joins title and text, so the conflict title has to sit on the same version on both
    // machines.
    EXPECT_EQ(notesOf(*a), notesOf(*b));
    EXPECT_NE(a->notes().at(0)->uuid(), a->notes().at(1)->uuid());
}

TEST_F(SyncEngineTest, ADeletionThereOfANoteChangedHereBringsItBackEverywhere)
{
    Note *here = add(*a, QStringLiteral("Keep me"), QStringLiteral("v1"));
    ASSERT_TRUE(here);
    const QString uuid = here->uuid();
    syncA();
    syncB();
    // B deletes v1, the text both had agreed on, while A moves on to v2, which B has never seen.
    ASSERT_TRUE(b->remove(titled(*b, QStringLiteral("Keep me"))));
    ASSERT_TRUE(edit(here, QStringLiteral("v2, changed while deleted there")));
    syncB();
    ASSERT_TRUE(QFile::exists(remotePath(uuid + QStringLiteral(".quillo-deleted"))));

    const SyncSummary onA = syncA();
    EXPECT_TRUE(onA.deletedHere.isEmpty());
    // The change wins over the deletion: A sends its note again and does not drop it.
    EXPECT_EQ(onA.sent, QStringList{QStringLiteral("Keep me")});
    EXPECT_EQ(a->notes().size(), 1);
    // With the tombstone left beside the new file, the folder would hold the note and call it
    // deleted at the same time.
    EXPECT_FALSE(QFile::exists(remotePath(uuid + QStringLiteral(".quillo-deleted"))));
    EXPECT_EQ(syncB().taken, QStringList{QStringLiteral("Keep me")});
    EXPECT_EQ(notesOf(*b), QStringList{QStringLiteral("Keep me: v2, changed while deleted there")});
}

TEST_F(SyncEngineTest, ADamagedRemoteFileIsReportedAndTheNoteHereStays)
{
    Note *here = add(*a, QStringLiteral("Diary"), QStringLiteral("dear diary"));
    ASSERT_TRUE(here);
    const QString name = here->uuid() + QStringLiteral(".quillo-note");
    syncA();
    syncB();
    QFile file(remotePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray bytes = file.readAll();
    // Half a file, as after a copy that was cut short. B still has the whole note, so the file
    // must neither replace it nor pass for a deletion.
    ASSERT_TRUE(file.resize(bytes.size() / 2));
    file.close();

    const SyncSummary onB = syncB();
    ASSERT_EQ(onB.problems.size(), 1);
    EXPECT_TRUE(onB.problems.first().contains(name)) << onB.problems.first().toStdString();
    EXPECT_TRUE(onB.taken.isEmpty());
    EXPECT_EQ(notesOf(*b), QStringList{QStringLiteral("Diary: dear diary")});
    // Said again at the next sync, not taken for agreed.
    EXPECT_EQ(syncB().problems.size(), 1);

    // A file of a foreign note named as another: refused the same way.
    NoteStore::NoteContents other = *a->contentsOf(here);
    // The content now carries another uuid than the file's name, so it is refused although the
    // bytes are well-formed. Taking it in would put one note's content in place of another's.
    other.uuid = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");
    QFile foreign(remotePath(name));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(foreign.write(sync::NoteFile::encode(other)), sync::NoteFile::encode(other).size());
    foreign.close();
    const SyncSummary again = syncB();
    ASSERT_EQ(again.problems.size(), 1);
    EXPECT_TRUE(again.problems.first().contains(QStringLiteral("another note")))
        << again.problems.first().toStdString();
    EXPECT_EQ(b->notes().size(), 1);
}

TEST_F(SyncEngineTest, AnUnchangedSyncListsOnceAndReadsAndWritesNoFile)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(add(*a, QStringLiteral("Note %1").arg(i), QStringLiteral("text %1").arg(i)));
    syncA();
    syncB();
    // A deletion is part of the setup so that the idle runs below meet a tombstone as well as
    // notes.
    ASSERT_TRUE(b->remove(titled(*b, QStringLiteral("Note 0"))));
    syncB();
    syncA(); // a tombstone stays in the folder, as it must for machines not synced yet

    for (NoteStore *store : {a.get(), b.get()}) {
        const SyncSummary summary = sync(*store);
        EXPECT_TRUE(summary.sent.isEmpty() && summary.taken.isEmpty() && summary.problems.isEmpty());
        // The listing alone has to show that nothing moved; not even the tombstone or the format
        // file is read.
        EXPECT_EQ(target.lists, 1);
        EXPECT_EQ(target.reads, QStringList());
        EXPECT_EQ(target.writes, QStringList());
        EXPECT_EQ(target.removes, QStringList());
    }
    // A file touched without a change is read once, then agreed again.
    const QString name = titled(*a, QStringLiteral("Note 1"))->uuid() + QStringLiteral(".quillo-note");
    QFile file(remotePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // Removed and made anew with the same bytes, the file no longer passes for the one agreed on,
    // so the engine has to read it. It then finds the content equal and neither takes nor writes
    // anything.
    ASSERT_TRUE(QFile::remove(remotePath(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    EXPECT_TRUE(sync(*a).taken.isEmpty());
    EXPECT_EQ(target.reads, QStringList{name});
    EXPECT_EQ(target.writes, QStringList());
    // The run before must have recorded the file as it is now, or every later sync would read it
    // again.
    sync(*a);
    EXPECT_EQ(target.reads, QStringList());
}

namespace {

// The store as the engine sees it, counting the notes it reads whole.
class ReadCountingStore : public sync::DirectSyncStore
{
public:
    using DirectSyncStore::DirectSyncStore;
    // The engine fetches whole notes through this virtual call, so the count tells how many notes
    // it did not settle by their change count.
    Read contentsOf(qint64 noteId) override
    {
        ++reads;
        return DirectSyncStore::contentsOf(noteId);
    }
    int reads = 0;
};

} // namespace

// A note is read here only when its change count moved since the last sync: whatever wrote
// it (the window, a sync, another program with plain SQL, a deletion undone), the count moves.
TEST_F(SyncEngineTest, OnlyNotesWhoseChangeCountMovedAreReadHere)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(add(*a, QStringLiteral("Note %1").arg(i), QStringLiteral("text %1").arg(i)));
    syncA();
    syncB();
    // Does the work of sync() through a counting store. The wrapper is new for each run, so its
    // count starts at 0. The target's own counts are not cleared here, and this test does not look
    // at them.
    const auto syncCounting = [&](NoteStore &store, int *reads) {
        ReadCountingStore counting(store);
        const SyncSummary summary = SyncEngine(counting, target).run();
        EXPECT_FALSE(summary.failed()) << summary.failure.toStdString();
        *reads = counting.reads;
        return summary;
    };
    // No run can give -1, so the 0 expected below must have been set by the run.
    int reads = -1;
    EXPECT_TRUE(syncCounting(*a, &reads).sent.isEmpty());
    EXPECT_EQ(reads, 0);

    // Through the store: a new paper, which leaves the text alone.
    ASSERT_TRUE(titled(*a, QStringLiteral("Note 1"))->setPaperStyle(model::PaperStyle::grid));
    EXPECT_EQ(syncCounting(*a, &reads).sent, QStringList{QStringLiteral("Note 1")});
    EXPECT_EQ(reads, 1);

    // A deletion undone brings back what was deleted, which differs from what was agreed.
    Note *two = titled(*a, QStringLiteral("Note 2"));
    ASSERT_TRUE(edit(two, QStringLiteral("text 2, changed")));
    // Removed and restored between two syncs, so the folder never hears of the deletion, and the
    // edited text goes out as an ordinary change.
    std::optional<NoteStore::DeletedNote> deleted = a->removeKeepingCopy(two);
    ASSERT_TRUE(deleted);
    ASSERT_TRUE(a->restore(*deleted));
    EXPECT_EQ(syncCounting(*a, &reads).sent, QStringList{QStringLiteral("Note 2")});

    // Another program writes the file while Quillo is closed.
    const QString path = a->databasePath();
    // The path is fetched first because the store is gone after this. The second connection then
    // writes with plain SQL, past the store's own code.
    a.reset();
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(QSqlQuery(db).exec(
            QStringLiteral("UPDATE notes SET title = 'Note 3, renamed' WHERE title = 'Note 3'")));
    }
    // Comes after the block because Qt wants no QSqlDatabase or QSqlQuery of a connection left
    // alive when the connection is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    a = NoteStore::open(m_dataA.path());
    ASSERT_TRUE(a);
    EXPECT_EQ(syncCounting(*a, &reads).sent, QStringList{QStringLiteral("Note 3, renamed")});
    // The counts agreed at the last sync outlive the store object that was closed; had they been
    // lost, all five notes would be read here.
    EXPECT_EQ(reads, 1);

    // What the other side takes in is counted as agreed there too.
    const SyncSummary taken = syncCounting(*b, &reads);
    // Note 1 with its new paper, Note 2 with its new text and the renamed Note 3. The other two
    // did not change.
    EXPECT_EQ(taken.taken.size(), 3);
    EXPECT_EQ(syncCounting(*b, &reads).taken.size(), 0);
    // Taking notes in moves B's change counts too. The sync has to record the counts reached after
    // its own writes, or this run would read the three notes again.
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(notesOf(*a), notesOf(*b));
}

TEST_F(SyncEngineTest, ConflictCopiesOfTheFileSyncProgramComeInAsConflictNotes)
{
    Note *here = add(*a, QStringLiteral("Recipe"), QStringLiteral("flour"));
    ASSERT_TRUE(here);
    syncA();
    // Both copies hold this same changed text under the original's uuid, so the engine can tell
    // them from the note's own file only by their names.
    NoteStore::NoteContents theirs = *a->contentsOf(here);
    theirs.plainText = QStringLiteral("flour and sugar");
    const QString copies[] = {here->uuid() +
                                  QStringLiteral(".sync-conflict-20250101-101010-ABCDEFG.quillo-note"),
                              here->uuid() + QStringLiteral(" (conflicted copy 2025-01-01).quillo-note")};
    for (const QString &name : copies) {
        QFile copy(remotePath(name));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        ASSERT_EQ(copy.write(sync::NoteFile::encode(theirs)), sync::NoteFile::encode(theirs).size());
    }
    // A copy that cannot be removed is still taken in once only.
    target.refuseRemoves = true;
    SyncSummary summary = syncA();
    // Both copies become notes although neither file can be deleted, and each refused removal is
    // one problem.
    EXPECT_EQ(summary.conflicts.size(), 2);
    EXPECT_EQ(summary.problems.size(), 2);
    summary = syncA();
    // The files still lie there, so the problems come back, but the engine must remember what it
    // took in, or each sync would add two more notes.
    EXPECT_TRUE(summary.conflicts.isEmpty());
    EXPECT_EQ(summary.problems.size(), 2);
    target.refuseRemoves = false;
    summary = syncA();
    EXPECT_TRUE(summary.conflicts.isEmpty() && summary.problems.isEmpty());
    // Recipe itself and the two notes from the copies; a larger number would mean that a copy came
    // in again.
    EXPECT_EQ(a->notes().size(), 3);
    EXPECT_EQ(here->plainText(), QStringLiteral("flour"));
    for (const QString &name : copies)
        EXPECT_FALSE(QFile::exists(remotePath(name))) << "taken in once";
    bool read = false;
    // No record is left under the names of the two copies, which would make it six.
    EXPECT_EQ(a->syncRecords(target.key(), &read).size(), 4)
        << "the format file, the note and the two notes kept from the copies";
    syncB();
    EXPECT_EQ(notesOf(*b), notesOf(*a));
    EXPECT_TRUE(syncA().conflicts.isEmpty());
}

TEST_F(SyncEngineTest, TheFolderMustExistAndBeAFolderAndOnlyItsOwnNamesAreTouched)
{
    for (const QString &path :
         {m_folder.filePath(QStringLiteral("missing")), m_dataA.filePath(QStringLiteral("notes.sqlite"))}) {
        FolderTarget folder(path);
        EXPECT_FALSE(folder.check().isEmpty());
        // Run directly because the fixture's sync() expects a run that does not fail.
        const SyncSummary summary = SyncEngine(*a, folder).run();
        EXPECT_TRUE(summary.failed());
        EXPECT_TRUE(summary.failure.contains(path)) << summary.failure.toStdString();
    }
    // A folder written by a newer Quillo is left alone.
    {
        QTemporaryDir newer;
        ASSERT_TRUE(newer.isValid());
        QCborMap format;
        format.insert(QStringLiteral("format"), QStringLiteral("quillo-sync"));
        format.insert(QStringLiteral("version"), 2);
        QFile file(newer.filePath(QStringLiteral("quillo-sync.cbor")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QCborValue(format).toCbor());
        file.close();
        // Gives the engine something to send, so that finding nothing but the format file in the
        // folder afterwards means it held back.
        ASSERT_TRUE(add(*a, QStringLiteral("Not sent"), QStringLiteral("t")));
        FolderTarget folder(newer.path());
        const SyncSummary summary = SyncEngine(*a, folder).run();
        EXPECT_TRUE(summary.failure.contains(QStringLiteral("newer Quillo")))
            << summary.failure.toStdString();
        EXPECT_EQ(QDir(newer.path()).entryList(QDir::Files), QStringList{QStringLiteral("quillo-sync.cbor")});
        // Taken out again, or it would go to the shared folder below and make the count of A's
        // notes two.
        ASSERT_TRUE(a->remove(titled(*a, QStringLiteral("Not sent"))));
    }
    // Files that are not of the layout stay as they are; a link named as a note is not
    // followed.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString secret = outside.filePath(QStringLiteral("secret.txt"));
    QFile secretFile(secret);
    ASSERT_TRUE(secretFile.open(QIODevice::WriteOnly));
    secretFile.write("private");
    secretFile.close();
    const QString linkName = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7.quillo-note");
    // The name is a valid one for a note, so the name check alone would let it through. Following
    // the link would read or overwrite a file outside the folder.
    ASSERT_TRUE(QFile::link(secret, remotePath(linkName)));
    QFile other(remotePath(QStringLiteral("readme.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("not a note");
    other.close();
    ASSERT_TRUE(add(*a, QStringLiteral("N"), QStringLiteral("t")));
    const SyncSummary summary = syncA();
    // The link and readme.txt are passed over in silence: neither shows up as a problem.
    EXPECT_TRUE(summary.problems.isEmpty()) << summary.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(target.reads.contains(linkName));
    EXPECT_EQ(a->notes().size(), 1);
    QString error;
    // The target itself refuses too. Writing through the link would change secret.txt, whose bytes
    // are compared below.
    EXPECT_FALSE(FolderTarget(m_folder.path()).write(linkName, "x", QString(), nullptr, &error));
    EXPECT_FALSE(FolderTarget(m_folder.path()).read(QStringLiteral("../secret.txt"), nullptr, &error));
    ASSERT_TRUE(secretFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(secretFile.readAll(), QByteArray("private"));
    EXPECT_TRUE(QFile::exists(remotePath(QStringLiteral("readme.txt"))));
}

TEST_F(SyncEngineTest, ANoteDeletedHereButChangedThereComesBack)
{
    Note *here = add(*a, QStringLiteral("Letter"), QStringLiteral("draft"));
    ASSERT_TRUE(here);
    const QString uuid = here->uuid();
    syncA();
    syncB();
    ASSERT_TRUE(edit(titled(*b, QStringLiteral("Letter")), QStringLiteral("final")));
    syncB();
    // A deletes its draft before it has seen the final text that B put in the folder, so the
    // deletion does not cover that text.
    ASSERT_TRUE(a->remove(here));

    const SyncSummary onA = syncA();
    EXPECT_TRUE(onA.deletedThere.isEmpty());
    // As with a tombstone that meets a change, the change wins: the note comes back under its old
    // uuid, and no tombstone is written.
    EXPECT_EQ(onA.taken, QStringList{QStringLiteral("Letter")});
    EXPECT_EQ(notesOf(*a), QStringList{QStringLiteral("Letter: final")});
    EXPECT_EQ(a->notes().front()->uuid(), uuid);
    EXPECT_FALSE(QFile::exists(remotePath(uuid + QStringLiteral(".quillo-deleted"))));
}

TEST(FolderTargetTest, AWriteIsRefusedUnlessTheFileHasTheExpectedTag)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    FolderTarget target(folder.path());
    const QString name = RemoteName::noteFileName(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));
    QString tag, error;
    // An empty expected tag asks for a file that does not exist yet; any other has to equal the
    // file's present tag. A write hands back the new tag, which the next write must show.
    ASSERT_TRUE(target.write(name, "first", QString(), &tag, &error)) << error.toStdString();
    // A new file where one exists, or an old tag, would overwrite what another machine wrote.
    EXPECT_FALSE(target.write(name, "second", QString(), nullptr, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("meanwhile"))) << error.toStdString();
    EXPECT_FALSE(target.write(name, "second", tag + QLatin1Char('x'), nullptr, &error));
    // A failed read gives an empty optional, which equals no QByteArray, so this checks that the
    // read works and also that the refused writes left the bytes alone.
    EXPECT_EQ(target.read(name, nullptr, &error), QByteArray("first"));
    QString newTag;
    ASSERT_TRUE(target.write(name, "second", tag, &newTag, &error)) << error.toStdString();
    // Were the tag to stay the same, a machine that still holds the old one could overwrite the
    // second version without noticing.
    EXPECT_NE(newTag, tag);
    EXPECT_EQ(target.read(name, nullptr, &error), QByteArray("second"));
}
