#include "sync/SyncService.h"

#include "model/Note.h"
#include "model/NoteRecovery.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "StoreNotes.h"
#include "WebDavServer.h"

#include <gtest/gtest.h>

using namespace quillo;
using model::Note;
using model::NoteStore;
using model::Preferences;
using sync::SyncService;
using sync::SyncSummary;
using Open = sync::DirectSyncStore::Editor::Open;

using test::add;
using test::edit;
using test::notesOf;
using test::titled;

namespace {

// Two machines kept in step through one folder, each store synced by a service as its
// window syncs it.
class SyncServiceTest : public ::testing::Test
{
protected:
    struct Machine
    {
        explicit Machine(const QString &folder)
        {
            EXPECT_TRUE(data.isValid());
            store = NoteStore::open(data.path());
            preferences = std::make_unique<Preferences>(data.path());
            preferences->setSyncTarget(folder);
            service = std::make_unique<SyncService>(*store, *preferences);
        }
        // Runs one sync as File > Sync Now does and gives what it did.
        SyncSummary sync()
        {
            QSignalSpy finished(service.get(), &SyncService::syncFinished);
            service->syncNow();
            EXPECT_TRUE(finished.wait(20'000));
            if (finished.isEmpty())
                return {};
            const auto summary = finished.takeFirst().at(0).value<SyncSummary>();
            store->waitForBackgroundWrites();
            return summary;
        }

        QTemporaryDir data;
        std::unique_ptr<NoteStore> store;
        std::unique_ptr<Preferences> preferences;
        std::unique_ptr<SyncService> service;
    };

    void SetUp() override { ASSERT_TRUE(m_folder.isValid()); }

    QTemporaryDir m_folder;
    Machine a{m_folder.path()};
    Machine b{m_folder.path()};
};

} // namespace

TEST_F(SyncServiceTest, SyncsOnAThreadOfItsOwnAndSaysWhenItLastCompleted)
{
    add(*a.store, QStringLiteral("Shopping"), QStringLiteral("Rice"));
    // The engine's calls reach the store on its own thread, so the store sees only this one.
    QThread *storeThread = nullptr;
    a.service->setEditor({[&](qint64) {
                              storeThread = QThread::currentThread();
                              return Open::no;
                          },
                          {}});
    QSignalSpy started(a.service.get(), &SyncService::syncStarted);
    EXPECT_FALSE(a.service->lastSyncTime().isValid());
    const SyncSummary sent = a.sync();
    EXPECT_FALSE(sent.failed()) << sent.failure.toStdString();
    EXPECT_EQ(sent.sent, QStringList{QStringLiteral("Shopping")});
    EXPECT_EQ(started.size(), 1);
    EXPECT_TRUE(a.service->lastSyncTime().isValid());
    EXPECT_TRUE(a.service->lastFailure().isEmpty());

    const SyncSummary taken = b.sync();
    EXPECT_EQ(taken.taken, QStringList{QStringLiteral("Shopping")});
    edit(titled(*b.store, QStringLiteral("Shopping")), QStringLiteral("Rice and beans"));
    b.sync();
    const SyncSummary changed = a.sync();
    EXPECT_EQ(changed.taken, QStringList{QStringLiteral("Shopping")});
    EXPECT_EQ(storeThread, QThread::currentThread());
    EXPECT_EQ(notesOf(*a.store), QStringList{QStringLiteral("Shopping: Rice and beans")});
}

TEST_F(SyncServiceTest, TextTypedWhileTheSyncRanIsKeptAndBothVersionsSurvive)
{
    add(*a.store, QStringLiteral("Letter"), QStringLiteral("Dear Naw"));
    a.sync();
    b.sync();
    edit(titled(*b.store, QStringLiteral("Letter")), QStringLiteral("Dear Naw, from B"));
    b.sync();

    // The note is open on A and the user's last keystrokes are saved just as the sync
    // comes to change it: the sync's version must not replace them.
    Note *letter = titled(*a.store, QStringLiteral("Letter"));
    const qint64 letterId = letter->id();
    bool typed = false;
    int shownAnew = 0;
    a.service->setEditor({[&](qint64 id) {
                              if (id != letterId)
                                  return Open::no;
                              if (!typed)
                                  typed = edit(letter, QStringLiteral("Dear Naw, from A"));
                              return Open::saved;
                          },
                          [&](qint64) { ++shownAnew; }});
    const SyncSummary first = a.sync();
    EXPECT_FALSE(first.failed());
    EXPECT_TRUE(first.taken.isEmpty());
    ASSERT_EQ(first.deferred.size(), 1);
    EXPECT_EQ(letter->plainText(), QStringLiteral("Dear Naw, from A"));
    EXPECT_EQ(shownAnew, 0);

    // The next sync sees it changed on both sides and keeps both.
    const SyncSummary second = a.sync();
    EXPECT_EQ(second.conflicts.size(), 1);
    b.sync();
    const QStringList texts = {QStringLiteral("Dear Naw, from A"), QStringLiteral("Dear Naw, from B")};
    for (Machine *machine : {&a, &b}) {
        QStringList found;
        for (const Note *note : machine->store->notes())
            found.append(note->plainText());
        found.sort();
        EXPECT_EQ(found, texts);
    }
}

TEST_F(SyncServiceTest, AnOpenNoteIsShownAnewWhenTakenAndDeletedOnlyOnceClosed)
{
    add(*a.store, QStringLiteral("Recipe"), QStringLiteral("Tea"));
    a.sync();
    b.sync();
    const qint64 recipeId = titled(*a.store, QStringLiteral("Recipe"))->id();
    Open open = Open::unsaved; // its last save was refused (a full disk)
    QList<qint64> shownAnew;
    a.service->setEditor({[&](qint64 id) { return id == recipeId ? open : Open::no; },
                          [&](qint64 id) { shownAnew.append(id); }});

    edit(titled(*b.store, QStringLiteral("Recipe")), QStringLiteral("Tea with ginger"));
    b.sync();
    const SyncSummary unsaved = a.sync();
    EXPECT_TRUE(unsaved.taken.isEmpty());
    EXPECT_EQ(unsaved.deferred.size(), 1);
    EXPECT_TRUE(shownAnew.isEmpty());

    open = Open::saved;
    EXPECT_EQ(a.sync().taken, QStringList{QStringLiteral("Recipe")});
    EXPECT_EQ(shownAnew, QList<qint64>{recipeId});
    EXPECT_EQ(notesOf(*a.store), QStringList{QStringLiteral("Recipe: Tea with ginger")});

    ASSERT_TRUE(b.store->remove(titled(*b.store, QStringLiteral("Recipe"))));
    b.sync();
    const SyncSummary whileOpen = a.sync();
    EXPECT_TRUE(whileOpen.deletedHere.isEmpty());
    EXPECT_EQ(whileOpen.deferred.size(), 1);
    EXPECT_EQ(a.store->notes().size(), 1);

    open = Open::no;
    EXPECT_EQ(a.sync().deletedHere, QStringList{QStringLiteral("Recipe")});
    EXPECT_TRUE(a.store->notes().isEmpty());
    EXPECT_EQ(model::pendingRecoveryFiles(a.store->dataDirectory()).size(), 1);
}

TEST_F(SyncServiceTest, ChangesHereStartASyncOnceTheySettleButTheSyncsOwnDoNot)
{
    a.service->setDelaysForTesting(10, 50);
    QSignalSpy finished(a.service.get(), &SyncService::syncFinished);
    a.service->start();
    ASSERT_TRUE(finished.wait(10'000)); // the one at the start
    add(*a.store, QStringLiteral("Later"), QStringLiteral("Written after the start"));
    ASSERT_TRUE(finished.wait(10'000));
    EXPECT_EQ(finished.last().at(0).value<SyncSummary>().sent, QStringList{QStringLiteral("Later")});

    // What B takes in is the sync's own change: it starts no further sync.
    b.service->setDelaysForTesting(10, 50);
    QSignalSpy bFinished(b.service.get(), &SyncService::syncFinished);
    b.service->start();
    ASSERT_TRUE(bFinished.wait(10'000));
    EXPECT_EQ(bFinished.last().at(0).value<SyncSummary>().taken, QStringList{QStringLiteral("Later")});
    EXPECT_FALSE(bFinished.wait(500));

    // Without automatic syncs, changes wait for Sync Now.
    a.preferences->setSyncsAutomatically(false);
    add(*a.store, QStringLiteral("Quiet"), QString());
    EXPECT_FALSE(finished.wait(500));
}

TEST_F(SyncServiceTest, GoingAwayInTheMiddleOfASyncNeitherHangsNorLosesNotes)
{
    for (int i = 0; i < 300; ++i)
        add(*a.store, QStringLiteral("Note %1").arg(i), QStringLiteral("Text %1").arg(i));
    QSignalSpy started(a.service.get(), &SyncService::syncStarted);
    a.service->syncNow();
    ASSERT_EQ(started.size(), 1);
    // Some notes are sent by then, and the engine waits on this thread for its next call.
    const QDir folder(m_folder.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return folder.entryList(QDir::Files).size() > 20; }, 20'000));
    a.service.reset(); // the window closing while the sync runs
    EXPECT_EQ(a.store->notes().size(), 300);
    EXPECT_LT(folder.entryList(QDir::Files).size(), 300);

    // A new service finishes what the first did not reach.
    a.service = std::make_unique<SyncService>(*a.store, *a.preferences);
    const SyncSummary rest = a.sync();
    EXPECT_FALSE(rest.failed()) << rest.failure.toStdString();
    EXPECT_GT(rest.sent.size(), 0);
    EXPECT_LT(rest.sent.size(), 300);
    EXPECT_EQ(b.sync().taken.size(), 300);
}

TEST_F(SyncServiceTest, AFolderThatIsGoneIsAFailureSaid)
{
    a.preferences->setSyncTarget(m_folder.filePath(QStringLiteral("missing")));
    const SyncSummary summary = a.sync();
    EXPECT_TRUE(summary.failed());
    EXPECT_EQ(a.service->lastFailure(), summary.failure);
    EXPECT_FALSE(a.service->lastSyncTime().isValid());

    std::optional<bool> ok;
    QString message;
    a.service->testConnection(m_folder.filePath(QStringLiteral("missing")), {},
                              [&](bool o, const QString &m) {
                                  ok = o;
                                  message = m;
                              });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok.has_value(); }, 10'000));
    EXPECT_FALSE(*ok);
    EXPECT_TRUE(message.contains(QStringLiteral("missing"))) << message.toStdString();

    ok.reset();
    a.service->testConnection(m_folder.path(), {}, [&](bool o, const QString &m) {
        ok = o;
        message = m;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return ok.has_value(); }, 10'000));
    EXPECT_TRUE(*ok) << message.toStdString();
}

// A server that refuses the password in use: the user is asked again, unless they already
// gave another one while that sync ran, which the sync that follows then uses.
TEST_F(SyncServiceTest, ARefusedPasswordIsAskedForAgainUnlessANewOneCameMeanwhile)
{
    QTemporaryDir served;
    test::WebDavServer server(served.path());
    if (const QString failure = server.start(); !failure.isEmpty())
        GTEST_FAIL() << failure.toStdString();
    const QString address = server.url(QStringLiteral("notes"));
    a.preferences->setSyncTarget(address);
    add(*a.store, QStringLiteral("Key"), QStringLiteral("Under the mat"));
    QSignalSpy asked(a.service.get(), &SyncService::passwordNeeded);
    QSignalSpy finished(a.service.get(), &SyncService::syncFinished);

    a.service->setPassword(address, QStringLiteral("wrong"), false);
    a.service->syncNow();
    ASSERT_TRUE(asked.wait(20'000));
    EXPECT_EQ(asked.first().at(1).toString(), QStringLiteral("the server refused the user name or password"));
    EXPECT_TRUE(finished.isEmpty());

    // The refused one is forgotten: without a new one there is nothing to try.
    a.service->setPassword(address, QStringLiteral("wrong again"), false);
    a.service->syncNow();
    a.service->setPassword(address, test::WebDavServer::password, false);
    a.service->syncNow(); // follows the one under way
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.size() == 2; }, 20'000));
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(finished.at(0).at(0).value<SyncSummary>().failed());
    const auto second = finished.at(1).at(0).value<SyncSummary>();
    EXPECT_FALSE(second.failed()) << second.failure.toStdString();
    EXPECT_EQ(second.sent, QStringList{QStringLiteral("Key")});
}

// A sync whose target is replaced while it runs says nothing of the new target.
TEST_F(SyncServiceTest, ASyncOfATargetReplacedMeanwhileCountsForNothing)
{
    for (int i = 0; i < 200; ++i)
        add(*a.store, QStringLiteral("Note %1").arg(i), QString());
    QSignalSpy finished(a.service.get(), &SyncService::syncFinished);
    a.service->syncNow();
    QTemporaryDir other;
    a.preferences->setSyncTarget(other.path());
    ASSERT_TRUE(finished.wait(20'000));
    EXPECT_EQ(finished.first().at(0).value<SyncSummary>().target, m_folder.path());
    EXPECT_FALSE(a.service->lastSyncTime().isValid());
    EXPECT_TRUE(a.service->lastFailure().isEmpty());
}
