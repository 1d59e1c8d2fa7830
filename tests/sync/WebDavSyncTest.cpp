#include "FakeDavServer.h"
#include "WebDavServer.h"

#include "model/ContentArchive.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "sync/NoteFile.h"
#include "sync/RemoteName.h"
#include "sync/SyncEngine.h"
#include "sync/WebDavTarget.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "StoreNotes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quillo;
using model::Note;
using model::NoteStore;
using sync::SyncEngine;
using sync::SyncSummary;
using sync::SyncTarget;
using sync::WebDavTarget;
using test::WebDavServer;

using test::add;
using test::edit;
using test::notesOf;
using test::titled;

namespace {

const QString collection = QStringLiteral("notes");

QUrl collectionUrl(const QString &address)
{
    QString error;
    const std::optional<QUrl> url = WebDavTarget::collectionUrl(address, &error);
    EXPECT_TRUE(url) << error.toStdString();
    return url.value_or(QUrl());
}

// Passes every call on to a WebDAV target, and calls `beforeWrite` before each write.
class InterruptedTarget : public SyncTarget
{
public:
    InterruptedTarget(SyncTarget &target, std::function<void(int)> beforeWrite)
        : m_target(target), m_beforeWrite(std::move(beforeWrite))
    {
    }
    QString key() const override { return m_target.key(); }
    QString describe() const override { return m_target.describe(); }
    std::optional<QList<Entry>> list(QString *error) override { return m_target.list(error); }
    std::optional<QByteArray> read(const QString &name, QString *tag, QString *error) override
    {
        return m_target.read(name, tag, error);
    }
    bool write(const QString &name, const QByteArray &bytes, const QString &expectedTag, QString *tag,
               QString *error) override
    {
        m_beforeWrite(m_writes++);
        return m_target.write(name, bytes, expectedTag, tag, error);
    }
    bool remove(const QString &name, const QString &expectedTag, QString *error) override
    {
        return m_target.remove(name, expectedTag, error);
    }
    bool lostContact() const override { return m_target.lostContact(); }

private:
    SyncTarget &m_target;
    std::function<void(int)> m_beforeWrite;
    int m_writes = 0;
};

// Two machines, two data folders with a store each, kept in step through one collection
// on a WebDAV server of this machine.
class WebDavSyncTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_served.isValid() && m_dataA.isValid() && m_dataB.isValid());
        const QString problem = server.start();
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
        a = NoteStore::open(m_dataA.path());
        b = NoteStore::open(m_dataB.path());
        ASSERT_TRUE(a && b);
    }

    std::unique_ptr<WebDavTarget> target(const QString &password = WebDavServer::password) const
    {
        return std::make_unique<WebDavTarget>(collectionUrl(server.url(collection)), password, 5'000);
    }
    // A sync that must succeed with no problem; `requests` gets what it asked of the server.
    SyncSummary sync(NoteStore &store, QHash<QString, int> *requests = nullptr)
    {
        const auto webDav = target();
        SyncSummary summary = SyncEngine(store, *webDav).run();
        EXPECT_FALSE(summary.failed()) << summary.failure.toStdString();
        EXPECT_TRUE(summary.problems.isEmpty()) << summary.problems.join(QLatin1Char('\n')).toStdString();
        if (requests)
            *requests = webDav->requestCounts();
        return summary;
    }
    QString servedPath(const QString &name) const
    {
        return m_served.filePath(collection + QLatin1Char('/') + name);
    }

    QTemporaryDir m_served, m_dataA, m_dataB;
    WebDavServer server{m_served.path()};
    std::unique_ptr<NoteStore> a, b;
};

} // namespace

TEST_F(WebDavSyncTest, NewNotesEditsRenamesAndDeletionsTravelBothWays)
{
    Note *first = add(*a, QStringLiteral("Shopping"), QStringLiteral("milk"));
    ASSERT_TRUE(first);
    const QString uuid = first->uuid();
    // The first sync makes the collection.
    EXPECT_EQ(sync(*a).sent, QStringList{QStringLiteral("Shopping")});
    EXPECT_TRUE(QFile::exists(servedPath(uuid + QStringLiteral(".quillo-note"))));

    EXPECT_EQ(sync(*b).taken, QStringList{QStringLiteral("Shopping")});
    Note *there = titled(*b, QStringLiteral("Shopping"));
    ASSERT_TRUE(there);
    EXPECT_EQ(there->uuid(), uuid);

    ASSERT_TRUE(edit(there, QStringLiteral("milk\neggs")));
    ASSERT_TRUE(add(*b, QStringLiteral("Ideas"), QStringLiteral("a boat")));
    EXPECT_EQ(sync(*b).sent.size(), 2);
    EXPECT_EQ(sync(*a).taken.size(), 2);
    EXPECT_EQ(notesOf(*a),
              (QStringList{QStringLiteral("Ideas: a boat"), QStringLiteral("Shopping: milk\neggs")}));

    ASSERT_TRUE(first->setTitle(QStringLiteral("Groceries")));
    EXPECT_EQ(sync(*a).sent, QStringList{QStringLiteral("Groceries")});
    EXPECT_EQ(sync(*b).taken, QStringList{QStringLiteral("Groceries")});
    EXPECT_EQ(notesOf(*b), notesOf(*a));

    ASSERT_TRUE(b->remove(there));
    EXPECT_EQ(sync(*b).deletedThere.size(), 1);
    EXPECT_FALSE(QFile::exists(servedPath(uuid + QStringLiteral(".quillo-note"))));
    EXPECT_TRUE(QFile::exists(servedPath(uuid + QStringLiteral(".quillo-deleted"))));
    EXPECT_EQ(sync(*a).deletedHere, QStringList{QStringLiteral("Groceries")});
    EXPECT_EQ(notesOf(*a), QStringList{QStringLiteral("Ideas: a boat")});
    EXPECT_EQ(notesOf(*b), notesOf(*a));
}

TEST_F(WebDavSyncTest, AnEditOnBothSidesKeepsBothTexts)
{
    Note *here = add(*a, QStringLiteral("Plan"), QStringLiteral("start"));
    ASSERT_TRUE(here);
    sync(*a);
    sync(*b);
    Note *there = titled(*b, QStringLiteral("Plan"));
    ASSERT_TRUE(there);
    ASSERT_TRUE(edit(here, QStringLiteral("from A")));
    ASSERT_TRUE(edit(there, QStringLiteral("from B")));
    sync(*a);
    const SyncSummary both = sync(*b);
    EXPECT_EQ(both.conflicts.size(), 1);
    sync(*a);
    for (const NoteStore *store : {a.get(), b.get()}) {
        const QStringList notes = notesOf(*store);
        ASSERT_EQ(notes.size(), 2) << notes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(notes.filter(QStringLiteral(": from A")).size() == 1 &&
                    notes.filter(QStringLiteral(": from B")).size() == 1)
            << notes.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(WebDavSyncTest, AnUnchangedSyncAsksForTheListingOnly)
{
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(add(*a, QStringLiteral("Note %1").arg(i), QStringLiteral("text %1").arg(i)));
    sync(*a);
    sync(*b);
    for (NoteStore *store : {a.get(), b.get()}) {
        QHash<QString, int> requests;
        const SyncSummary idle = sync(*store, &requests);
        EXPECT_TRUE(idle.sent.isEmpty() && idle.taken.isEmpty());
        EXPECT_EQ(requests, (QHash<QString, int>{{QStringLiteral("PROPFIND"), 1}}));
    }
}

TEST_F(WebDavSyncTest, AWrongPasswordIsSaidAsSuch)
{
    ASSERT_TRUE(add(*a, QStringLiteral("Secret"), QStringLiteral("text")));
    const QString wrong = QStringLiteral("not-the-password");
    const auto webDav = target(wrong);
    const SyncSummary summary = SyncEngine(*a, *webDav).run();
    ASSERT_TRUE(summary.failed());
    EXPECT_TRUE(summary.failure.contains(QStringLiteral("refused the user name or password")))
        << summary.failure.toStdString();
    EXPECT_FALSE(summary.failure.contains(wrong));
    EXPECT_TRUE(summary.sent.isEmpty());
    EXPECT_FALSE(QDir(m_served.filePath(collection)).exists());
}

TEST_F(WebDavSyncTest, AServerThatStopsMidwayLosesNothingAndTheNextSyncCompletes)
{
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(add(*a, QStringLiteral("Note %1").arg(i), QStringLiteral("text %1").arg(i)));
    const auto webDav = target();
    InterruptedTarget interrupted(*webDav, [this](int write) {
        if (write == 3)
            server.stop();
    });
    // The sync stops at the first note the server does not take, and says which server;
    // the notes left are not each reported.
    const SyncSummary broken = SyncEngine(*a, interrupted).run();
    ASSERT_TRUE(broken.failed());
    EXPECT_TRUE(broken.failure.contains(QStringLiteral("127.0.0.1"))) << broken.failure.toStdString();
    EXPECT_EQ(broken.problems.size(), 1);
    EXPECT_LT(broken.sent.size(), 8);
    EXPECT_EQ(a->notes().size(), 8);

    // With no server at all, the sync fails as a whole and says which server.
    const SyncSummary unreachable = SyncEngine(*a, *target()).run();
    ASSERT_TRUE(unreachable.failed());
    EXPECT_TRUE(unreachable.failure.contains(QStringLiteral("127.0.0.1")))
        << unreachable.failure.toStdString();

    const QString problem = server.start();
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    EXPECT_EQ(sync(*a).sent.size() + broken.sent.size(), 8);
    EXPECT_EQ(sync(*b).taken.size(), 8);
    EXPECT_EQ(notesOf(*b), notesOf(*a));
}

TEST(WebDavAddressTest, OnlySafeAddressesAreSyncedWith)
{
    struct Case
    {
        QString address;
        QString normalized; // empty: refused
        QString reason;
    };
    const QList<Case> cases{
        {QStringLiteral("https://ana@Dav.Example.org:443/notes"),
         QStringLiteral("https://ana@dav.example.org/notes/"),
         {}},
        {QStringLiteral("https://dav.example.org"), QStringLiteral("https://dav.example.org/"), {}},
        {QStringLiteral("http://u@127.0.0.1:8080/a/b/../c/"),
         QStringLiteral("http://u@127.0.0.1:8080/a/c/"),
         {}},
        {QStringLiteral("http://localhost/dav/"), QStringLiteral("http://localhost/dav/"), {}},
        {QStringLiteral("http://[::1]:9/x"), QStringLiteral("http://[::1]:9/x/"), {}},
        {QStringLiteral("http://dav.example.org/notes/"), {}, QStringLiteral("plain http")},
        {QStringLiteral("http://192.168.1.4/notes/"), {}, QStringLiteral("plain http")},
        {QStringLiteral("https://ana:hunter2@dav.example.org/notes/"),
         {},
         QStringLiteral("holds a password")},
        {QStringLiteral("https://dav.example.org/notes/?x=1"), {}, QStringLiteral("'?'")},
        {QStringLiteral("ftp://dav.example.org/notes/"), {}, QStringLiteral("looks like")},
        {QStringLiteral("https:///notes/"), {}, QStringLiteral("looks like")},
    };
    for (const Case &c : cases) {
        QString error;
        const std::optional<QUrl> url = WebDavTarget::collectionUrl(c.address, &error);
        if (c.normalized.isEmpty()) {
            EXPECT_FALSE(url) << c.address.toStdString();
            EXPECT_TRUE(error.contains(c.reason)) << c.address.toStdString() << ": " << error.toStdString();
            EXPECT_FALSE(error.contains(QStringLiteral("hunter2")));
        } else {
            ASSERT_TRUE(url) << c.address.toStdString() << ": " << error.toStdString();
            EXPECT_EQ(url->toString(), c.normalized) << c.address.toStdString();
            const WebDavTarget target(*url, QStringLiteral("pw"));
            EXPECT_EQ(target.describe(), c.normalized);
            EXPECT_FALSE(target.key().contains(QStringLiteral("pw")));
        }
    }
}

TEST(WebDavListingTest, OnlyFilesOfTheLayoutDirectlyInTheCollectionAreTaken)
{
    const WebDavTarget target(collectionUrl(QStringLiteral("https://ana@dav.example.org/my%20notes/")),
                              QString());
    const QString uuid = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    auto response = [](const QString &href, const QString &props) {
        return QStringLiteral("<d:response><d:href>%1</d:href><d:propstat><d:prop>%2</d:prop>"
                              "<d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>")
            .arg(href, props);
    };
    const QString etag = QStringLiteral("<d:getetag>\"e1\"</d:getetag>");
    const QString note = uuid + QStringLiteral(".quillo-note");
    const QString body =
        response(QStringLiteral("/my%20notes/"),
                 QStringLiteral("<d:resourcetype><d:collection/></d:resourcetype>")) +
        response(QStringLiteral("/my%20notes/") + note, etag) +
        // The same file by its full address, and a deletion with no entity tag.
        response(QStringLiteral("https://dav.example.org/my%20notes/") + uuid +
                     QStringLiteral(".quillo-deleted"),
                 QStringLiteral("<d:getcontentlength>12</d:getcontentlength>"
                                "<d:getlastmodified>Sun, 03 Jan 2027 18:31:30 GMT</d:getlastmodified>")) +
        // Elsewhere, further down, above, escaping, or not ours: all left out.
        response(QStringLiteral("https://evil.example.org/my%20notes/1") + note.mid(1), etag) +
        response(QStringLiteral("/my%20notes/sub/") + note, etag) +
        response(QStringLiteral("/my%20notes/sub%2F") + note, etag) +
        response(QStringLiteral("/") + note, etag) +
        response(QStringLiteral("/my%20notes/../") + note, etag) +
        response(QStringLiteral("/my%20notes/.."), etag) +
        response(QStringLiteral("/my%20notes/passwords.txt"), etag) +
        response(QStringLiteral("/my%20notes/1") + note.mid(1),
                 etag + QStringLiteral("<d:resourcetype><d:collection/></d:resourcetype>"));
    const QByteArray xml = (QStringLiteral("<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">") + body +
                            QStringLiteral("</d:multistatus>"))
                               .toUtf8();
    QString error;
    const std::optional<QList<SyncTarget::Entry>> entries = target.parseListing(xml, &error);
    ASSERT_TRUE(entries) << error.toStdString();
    QStringList found;
    for (const SyncTarget::Entry &entry : *entries)
        found.append(entry.name + QLatin1Char('=') + entry.tag);
    EXPECT_EQ(found,
              (QStringList{note + QStringLiteral("=\"e1\""),
                           uuid + QStringLiteral(".quillo-deleted=length 12, modified Sun, 03 Jan 2027 "
                                                 "18:31:30 GMT")}));

    // A document type could declare entities that expand without end: the answer is refused.
    const QByteArray withEntities = "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaa\">]>"
                                    "<d:multistatus xmlns:d=\"DAV:\"></d:multistatus>";
    EXPECT_FALSE(target.parseListing(withEntities, &error));
    EXPECT_FALSE(target.parseListing("<d:multistatus xmlns:d=\"DAV:\"><d:response>", &error));
}

// Writes on condition: a new file only where there is none, a changed one only over the
// version agreed on. A file changed on the server meanwhile stays a problem of that note,
// and the next sync takes it in.
TEST(WebDavConditionalWriteTest, AFileChangedOnTheServerMeanwhileIsLeftForTheNextSync)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    auto store = NoteStore::open(data.path());
    ASSERT_TRUE(store);
    Note *note = store->insert(std::make_unique<Note>(QStringLiteral("Plan"), QStringLiteral("one"),
                                                      std::nullopt, model::PaperStyle::lines));
    ASSERT_TRUE(note);
    test::FakeDavServer server;
    WebDavTarget target(collectionUrl(server.url()), QStringLiteral("pw"), 5'000);
    SyncSummary summary = SyncEngine(*store, target).run();
    ASSERT_FALSE(summary.failed()) << summary.failure.toStdString();
    ASSERT_EQ(summary.sent, QStringList{QStringLiteral("Plan")});
    const QByteArray name = (note->uuid() + QStringLiteral(".quillo-note")).toUtf8();
    QList<QByteArray> puts;
    for (const test::FakeDavServer::Request &request : std::as_const(server.requests))
        if (request.method == "PUT")
            puts.append(request.headers.value("if-none-match"));
    EXPECT_EQ(puts, (QList<QByteArray>{"*", "*"})) << "the format file and the note, both new";
    const QByteArray agreed = server.files.value(name).etag;

    // Another machine writes the note after this one listed the collection: the write over
    // the agreed version is refused.
    ASSERT_TRUE(
        note->updateContent(model::AttributedText(QStringLiteral("two"), model::defaultAttributes())));
    server.putStatus = 412;
    server.requests.clear();
    summary = SyncEngine(*store, target).run();
    EXPECT_FALSE(summary.failed()) << summary.failure.toStdString();
    ASSERT_EQ(summary.problems.size(), 1);
    EXPECT_TRUE(summary.problems.first().contains(QStringLiteral("changed on the server meanwhile")))
        << summary.problems.first().toStdString();
    ASSERT_EQ(server.requests.size(), 2);
    EXPECT_EQ(server.requests.last().method, "PUT");
    EXPECT_EQ(server.requests.last().headers.value("if-match"), agreed);
    EXPECT_FALSE(server.requests.last().headers.contains("if-none-match"));

    // The next sync reads what the other machine wrote and keeps both versions.
    QString reason;
    std::optional<NoteStore::NoteContents> theirs =
        sync::NoteFile::decode(server.files.value(name).bytes, note->uuid(), &reason);
    ASSERT_TRUE(theirs) << reason.toStdString();
    theirs->plainText = QStringLiteral("three");
    theirs->contentData = model::encodeContentArchive(
        model::AttributedText(QStringLiteral("three"), model::defaultAttributes()));
    server.files[name] = {"\"elsewhere\"", sync::NoteFile::encode(*theirs)};
    server.putStatus = 0;
    summary = SyncEngine(*store, target).run();
    EXPECT_FALSE(summary.failed()) << summary.failure.toStdString();
    EXPECT_TRUE(summary.problems.isEmpty()) << summary.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(summary.conflicts.size(), 1);
    QStringList texts;
    for (const Note *each : store->notes())
        texts.append(each->plainText());
    texts.sort();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("three"), QStringLiteral("two")}));
}

// A note deleted here whose file another machine rewrites just before the deletion reaches
// the server: the server refuses to remove it, and the other machine's version stays.
TEST(WebDavConditionalWriteTest, ADeletionOverAChangeOnTheServerIsRefused)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    auto store = NoteStore::open(data.path());
    ASSERT_TRUE(store);
    Note *note = store->insert(std::make_unique<Note>(QStringLiteral("Plan"), QStringLiteral("one"),
                                                      std::nullopt, model::PaperStyle::lines));
    ASSERT_TRUE(note);
    const QString uuid = note->uuid();
    test::FakeDavServer server;
    WebDavTarget target(collectionUrl(server.url()), QStringLiteral("pw"), 5'000);
    ASSERT_FALSE(SyncEngine(*store, target).run().failed());
    const QByteArray name = (uuid + QStringLiteral(".quillo-note")).toUtf8();
    const QByteArray agreed = server.files.value(name).etag;
    ASSERT_FALSE(agreed.isEmpty());

    ASSERT_TRUE(store->remove(note));
    server.changedBeforeDelete = name;
    server.requests.clear();
    const SyncSummary summary = SyncEngine(*store, target).run();
    EXPECT_FALSE(summary.failed()) << summary.failure.toStdString();
    ASSERT_EQ(summary.problems.size(), 1);
    EXPECT_TRUE(summary.problems.first().contains(QStringLiteral("changed on the server meanwhile")));
    QByteArray deleteCondition;
    for (const test::FakeDavServer::Request &request : std::as_const(server.requests))
        if (request.method == "DELETE")
            deleteCondition = request.headers.value("if-match");
    EXPECT_EQ(deleteCondition, agreed);
    EXPECT_TRUE(server.files.contains(name)) << "the other machine's version is kept";
}

TEST(WebDavConditionalWriteTest, AServerThatDoesNotAnswerFailsTheSyncInTime)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    auto store = NoteStore::open(data.path());
    ASSERT_TRUE(store);
    test::FakeDavServer server;
    server.silent = true;
    WebDavTarget target(collectionUrl(server.url()), QStringLiteral("pw"), 300);
    const SyncSummary summary = SyncEngine(*store, target).run();
    ASSERT_TRUE(summary.failed());
    EXPECT_TRUE(summary.failure.contains(QStringLiteral("127.0.0.1")) &&
                summary.failure.contains(QStringLiteral("did not answer")))
        << summary.failure.toStdString();
}
