// What the editor does when the store holds damaged content, refuses writes, or loses the
// note underneath it: the user's text is never dropped, and the problem is shown.
#include "editor/EditorController.h"
#include "editor/NoteAutosaver.h"
#include "editor/NoteEditorView.h"
#include "editor/NoteTextView.h"
#include "editor/RichTextEditor.h"
#include "model/ContentArchive.h"
#include "model/Note.h"
#include "model/NoteRecovery.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"
#include "ui/NoticeBar.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace quillo;
using namespace quillo::editor;

namespace {

// Runs one statement, with an optional bound value, through a second connection.
void runOnSide(const QString &databasePath, const QString &statement, const QVariant &value = {})
{
    {
        // The connection and the query live in an inner block so that both are destroyed before
        // the name is removed below; Qt warns and breaks open queries when a connection is removed
        // while still in use.
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
        db.setDatabaseName(databasePath);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        query.prepare(statement);
        // An invalid QVariant means the statement has no placeholder. An empty byte array is still
        // a valid value and is bound, which the "empty" case below relies on.
        if (value.isValid())
            query.addBindValue(value);
        ASSERT_TRUE(query.exec()) << query.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("side"));
}

void typeAtEnd(NoteTextView *view, const QString &text)
{
    // textCursor() returns a copy, so moving it does nothing to the view until setTextCursor()
    // puts it back. The text then goes in as a document edit, without key events.
    QTextCursor cursor = view->textCursor();
    cursor.movePosition(QTextCursor::End);
    view->setTextCursor(cursor);
    view->textCursor().insertText(text);
}

QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SaveSafetyTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests use m_store without
    // checking it.
    void SetUp() override
    {
        m_store = model::NoteStore::open(m_dir.path());
        ASSERT_TRUE(m_store);
    }
    QString databasePath() const { return m_dir.filePath(QStringLiteral("notes.sqlite")); }

    // The store takes over the note. The returned pointer is borrowed and must not be used once
    // the store is gone.
    model::Note *insertNote(const QString &title, const QString &text)
    {
        auto note = std::make_unique<model::Note>(title, QString(), std::nullopt, model::PaperStyle::lines);
        note->updateContent(model::AttributedText(text, model::defaultAttributes()));
        return m_store->insert(std::move(note));
    }

    // Declared before the store and so destroyed after it: the store goes before the folder with
    // its database is deleted.
    QTemporaryDir m_dir;
    std::unique_ptr<model::NoteStore> m_store;
};

// Content that cannot be read never wipes the note: the editor opens the plain text, the
// first save keeps the old text, and the unreadable bytes are kept in the recovery folder.
TEST_F(SaveSafetyTest, BrokenContentOpensThePlainTextAndKeepsTheBytes)
{
    const QByteArray archive = model::encodeContentArchive(
        model::AttributedText(QStringLiteral("old text \u1006\u103A"), model::defaultAttributes()));
    QByteArray flipped = archive;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x04);
    QByteArray version2 = archive;
    const qsizetype at = version2.indexOf(QByteArray("version\x01", 8));
    ASSERT_GE(at, 0);
    version2[at + 7] = 0x02;
    QByteArray random(600, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);

    struct Case
    {
        const char *name;
        QString statement;
        QVariant value;
        bool keepsBytes;
    };
    const QString update = QStringLiteral("UPDATE note_data SET contentData = ?");
    const Case cases[] = {
        {"NULL", QStringLiteral("UPDATE note_data SET contentData = NULL"), {}, false},
        {"no row", QStringLiteral("DELETE FROM note_data"), {}, false},
        {"empty", update, QByteArray(""), false},
        {"random bytes", update, random, true},
        {"truncated", update, archive.left(archive.size() - 9), true},
        {"one bit flipped", update, flipped, true},
        {"version 2", update, version2, true},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QTemporaryDir dir;
        auto store = model::NoteStore::open(dir.path());
        auto fresh = std::make_unique<model::Note>(QStringLiteral("N"), QString(), std::nullopt,
                                                   model::PaperStyle::plain);
        fresh->updateContent(
            model::AttributedText(QStringLiteral("old text \u1006\u103A"), model::defaultAttributes()));
        model::Note *note = store->insert(std::move(fresh));
        ASSERT_TRUE(note);
        runOnSide(dir.filePath(QStringLiteral("notes.sqlite")), testCase.statement, testCase.value);
        const std::optional<QByteArray> stored = note->contentData();

        {
            EditorController controller;
            RichTextEditor editor(note, &controller);
            typeAtEnd(editor.textView(), QStringLiteral("!"));
            EXPECT_TRUE(editor.autosaver()->saveNow());
        }
        EXPECT_EQ(note->plainText(), QStringLiteral("old text \u1006\u103A!"));
        const auto reread = note->attributedContent();
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->string(), QStringLiteral("old text \u1006\u103A!"));

        const QDir recovery(model::recoveryDirectory(dir.path()));
        const QStringList kept = recovery.entryList({QStringLiteral("*.unreadable-content")}, QDir::Files);
        if (testCase.keepsBytes) {
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(fileContents(recovery.filePath(kept.front())), *stored);
        } else {
            EXPECT_TRUE(kept.isEmpty());
        }
    }
}

// A full disk and a read-only store are named in the editor while the text stays; once
// writes work again the retry saves it and the bar goes.
TEST_F(SaveSafetyTest, RefusedSavesAreShownAndRetried)
{
    model::Note *note = insertNote(QStringLiteral("Plan"), QStringLiteral("start"));
    model::Preferences preferences(m_dir.path());
    NoteEditorView screen(note, &preferences);
    screen.show();
    NoteTextView *view = screen.controller()->textView();

    struct Case
    {
        const char *name;
        std::function<bool()> fault;
        QString problem;
    };
    const Case cases[] = {
        {"full disk", [&] { return m_store->setMaximumPageCountForTesting(1); },
         QStringLiteral("the disk is full")},
        {"read-only", [&] { return m_store->setReadOnlyForTesting(true); },
         QStringLiteral("the note store is read-only")},
    };
    QString expected = QStringLiteral("start");
    QString saved = expected;
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        ASSERT_TRUE(testCase.fault());
        // Enough text to need new pages in the file.
        const QString typed = QString(20000, QLatin1Char('x'));
        typeAtEnd(view, typed);
        expected += typed;
        EXPECT_FALSE(screen.flush());
        EXPECT_TRUE(screen.noticeBar()->isVisible());
        EXPECT_TRUE(screen.noticeBar()->message().contains(testCase.problem))
            << screen.noticeBar()->message().toStdString();
        EXPECT_EQ(note->plainText(), saved);
        EXPECT_TRUE(screen.editor()->autosaver()->isSavePending()); // it keeps trying
        EXPECT_EQ(view->toPlainText(), expected);

        m_store->setMaximumPageCountForTesting(1073741823);
        m_store->setReadOnlyForTesting(false);
        QTest::qWait(NoteAutosaver::saveDelayMs + 200);
        EXPECT_FALSE(screen.noticeBar()->isVisible());
        EXPECT_EQ(note->plainText(), expected);
        saved = expected;
    }
}

// A text the store cannot read (a damaged page, a disk error) is never taken for an empty
// one: nothing is written over it, copied or exported in its place, and the user is told.
// A readable archive stands in for it, since the two are written together.
TEST_F(SaveSafetyTest, AnUnreadableTextIsNeverReplacedByNothing)
{
    auto plain = std::make_unique<model::Note>(QStringLiteral("Shopping"), QStringLiteral("☐ milk\n☐ eggs"),
                                               std::nullopt, model::PaperStyle::lines);
    model::Note *plainOnly = m_store->insert(std::move(plain));
    ASSERT_TRUE(plainOnly);
    model::Note *withArchive = insertNote(QStringLiteral("Rich"), QStringLiteral("☐ tea"));
    const int notes = m_store->notes().size();
    QSignalSpy readFailed(m_store.get(), &model::NoteStore::readFailed);
    m_store->setTextReadsFailForTesting(true);

    EXPECT_FALSE(plainOnly->currentContent());
    EXPECT_FALSE(plainOnly->toggleChecklistItem(0));
    EXPECT_FALSE(plainOnly->appendChecklistItem(QStringLiteral("bread")));
    EXPECT_FALSE(plainOnly->duplicate());
    ASSERT_FALSE(readFailed.isEmpty());
    EXPECT_TRUE(readFailed.last().at(0).toString().contains(QStringLiteral("“Shopping”")));
    EXPECT_TRUE(
        readFailed.last().at(0).toString().contains(QStringLiteral("damaged or the disk reported an error")));

    model::Preferences preferences(m_dir.path());
    {
        NoteEditorView screen(plainOnly, &preferences);
        screen.show();
        NoteTextView *view = screen.controller()->textView();
        EXPECT_FALSE(screen.editor()->isContentReadable());
        EXPECT_TRUE(view->isReadOnly());
        EXPECT_TRUE(view->toPlainText().isEmpty());
        EXPECT_FALSE(screen.exportContent());
        EXPECT_TRUE(screen.noticeBar()->isVisible());
        EXPECT_TRUE(screen.noticeBar()->message().contains(QStringLiteral("can't read this note's text")))
            << screen.noticeBar()->message().toStdString();
        // Even text put in past the read-only view (the on-screen keyboard inserts directly).
        typeAtEnd(view, QStringLiteral("x"));
        screen.flush();
    }
    {
        NoteEditorView screen(withArchive, &preferences);
        EXPECT_TRUE(screen.editor()->isContentReadable());
        EXPECT_EQ(screen.controller()->textView()->toPlainText(), QStringLiteral("☐ tea"));
        EXPECT_EQ(withArchive->currentContent().value().string(), QStringLiteral("☐ tea"));
    }

    m_store->setTextReadsFailForTesting(false);
    EXPECT_EQ(plainOnly->plainText(), QStringLiteral("☐ milk\n☐ eggs"));
    EXPECT_EQ(withArchive->plainText(), QStringLiteral("☐ tea"));
    EXPECT_EQ(m_store->notes().size(), notes);
}

// A note deleted by another program while it is open is written again, with its text.
TEST_F(SaveSafetyTest, ANoteDeletedUnderneathIsSavedAgain)
{
    model::Note *note = insertNote(QStringLiteral("Kept"), QStringLiteral("first"));
    const qint64 id = note->id();
    {
        EditorController controller;
        RichTextEditor editor(note, &controller);
        runOnSide(databasePath(), QStringLiteral("DELETE FROM notes WHERE id = %1").arg(id));
        typeAtEnd(editor.textView(), QStringLiteral(" and more"));
        EXPECT_TRUE(editor.autosaver()->saveNow());
    }
    m_store.reset();
    auto reopened = model::NoteStore::open(m_dir.path());
    ASSERT_EQ(reopened->notes().size(), 1);
    const model::Note *saved = reopened->notes().front();
    EXPECT_EQ(saved->title(), QStringLiteral("Kept"));
    EXPECT_EQ(saved->plainText(), QStringLiteral("first and more"));
    ASSERT_TRUE(saved->attributedContent());
    EXPECT_EQ(saved->attributedContent()->string(), QStringLiteral("first and more"));
}

// Opening a note and leaving it changes nothing, whatever its title looks like.
TEST_F(SaveSafetyTest, OpeningAndLeavingLeavesTitleAndTimeAlone)
{
    // The blanks at both ends would reveal any trimming done when the title field loses focus.
    model::Note *note = insertNote(QStringLiteral("  spaced title "), QStringLiteral("body"));
    const qint64 modified = note->modifiedAtMs();
    {
        model::Preferences preferences(m_dir.path());
        NoteEditorView screen(note, &preferences);
        screen.show();
        screen.titleField()->setFocus();
        screen.controller()->textView()->setFocus(); // focus passes through the field
        EXPECT_TRUE(screen.flush());
    }
    EXPECT_EQ(note->title(), QStringLiteral("  spaced title "));
    EXPECT_EQ(note->modifiedAtMs(), modified);
}

// The save that runs by itself is written on the store's writer thread: a refusal there still
// shows the bar and keeps the text, quitting still ends in a recovery file, and the next save
// that works takes the bar away.
TEST_F(SaveSafetyTest, ARefusedBackgroundSaveIsShownAndKept)
{
    model::Note *note = insertNote(QStringLiteral("Plan"), QStringLiteral("start"));
    model::Preferences preferences(m_dir.path());
    NoteEditorView screen(note, &preferences);
    screen.show();
    NoteAutosaver *autosaver = screen.editor()->autosaver();
    ASSERT_TRUE(m_store->setReadOnlyForTesting(true));
    typeAtEnd(screen.controller()->textView(), QStringLiteral(" more"));
    // The save delay hands the text to the writer thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return autosaver->isSaveInFlight(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.noticeBar()->isVisible(); }, 5000));
    EXPECT_TRUE(screen.noticeBar()->message().contains(QStringLiteral("read-only")))
        << screen.noticeBar()->message().toStdString();
    EXPECT_TRUE(autosaver->hasUnsavedChanges());
    EXPECT_EQ(note->plainText(), QStringLiteral("start"));

    EXPECT_FALSE(screen.flush());
    QString error;
    const QString path = screen.keepAsRecoveryFile(&error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    const auto recovered = model::readRecoveryFile(path);
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->text.string(), QStringLiteral("start more"));

    ASSERT_TRUE(m_store->setReadOnlyForTesting(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.noticeBar()->isVisible(); }, 5000));
    EXPECT_EQ(note->plainText(), QStringLiteral("start more"));
    EXPECT_FALSE(autosaver->hasUnsavedChanges());
}

// Text typed while a save is being written is not taken for saved when that save comes back:
// it goes with the next one.
TEST_F(SaveSafetyTest, TextTypedWhileASaveIsWrittenGoesWithTheNext)
{
    model::Note *note = insertNote(QStringLiteral("Plan"), QStringLiteral("start"));
    model::Preferences preferences(m_dir.path());
    NoteEditorView screen(note, &preferences);
    screen.show();
    NoteAutosaver *autosaver = screen.editor()->autosaver();
    NoteTextView *view = screen.controller()->textView();
    typeAtEnd(view, QStringLiteral(" one"));
    autosaver->saveInBackground();
    ASSERT_TRUE(autosaver->isSaveInFlight());
    // The save's result is taken in by the event loop, so this comes before it.
    typeAtEnd(view, QStringLiteral(" two"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !autosaver->isSaveInFlight(); }, 5000));
    EXPECT_TRUE(autosaver->hasUnsavedChanges());
    EXPECT_EQ(note->plainText(), QStringLiteral("start one"));
    EXPECT_TRUE(autosaver->saveNow());
    EXPECT_EQ(note->plainText(), QStringLiteral("start one two"));
    EXPECT_FALSE(autosaver->hasUnsavedChanges());
}

// What cannot be saved at all is written as a recovery file that reads back whole.
TEST_F(SaveSafetyTest, UnsavableTextIsKeptAsARecoveryFile)
{
    model::Note *note = insertNote(QStringLiteral("Plan"), QStringLiteral("start"));
    // Set while the store still accepts writes, so that the recovery file can be checked for more
    // than title and text.
    note->setBackgroundRawValue(QStringLiteral("graphite"));
    model::Preferences preferences(m_dir.path());
    NoteEditorView screen(note, &preferences);
    ASSERT_TRUE(m_store->setReadOnlyForTesting(true));
    typeAtEnd(screen.controller()->textView(), QStringLiteral(" \u1006\u103A"));
    EXPECT_FALSE(screen.flush());

    QString error;
    const QString path = screen.keepAsRecoveryFile(&error);
    ASSERT_FALSE(path.isEmpty()) << error.toStdString();
    // Just the note file is listed, although a .txt copy lies beside it.
    EXPECT_EQ(model::pendingRecoveryFiles(m_dir.path()), QStringList{path});
    const auto recovered = model::readRecoveryFile(path);
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->title, QStringLiteral("Plan"));
    EXPECT_EQ(recovered->backgroundRawValue, QStringLiteral("graphite"));
    EXPECT_EQ(recovered->text.string(), QStringLiteral("start \u1006\u103A"));
    // The 12-character suffix is swapped to find that copy: "x.quillo-note" becomes "x.txt".
    EXPECT_EQ(QString::fromUtf8(fileContents(path.chopped(int(QStringLiteral(".quillo-note").size())) +
                                             QStringLiteral(".txt"))),
              QStringLiteral("start \u1006\u103A"));
    // Lifted before `screen`, which still holds the unsaved text, is destroyed at the end of the
    // test.
    m_store->setReadOnlyForTesting(false);
}
