#include "editor/RichTextEditor.h"
#include "editor/EditorController.h"
#include "editor/NoteAutosaver.h"
#include "editor/NoteEditorView.h"
#include "editor/NoteTextView.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"
#include "text/RuledDocumentLayout.h"
#include "text/TextDocumentConversion.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <cmath>

using namespace quillo;
using namespace quillo::editor;
using namespace quillo::text;

namespace {

model::AttributedText doneLine()
{
    model::AttributedText text(QStringLiteral("\u2611 "), model::defaultAttributes());
    model::TextAttributes done = model::defaultAttributes();
    done.strikethroughStyle = 1;
    done.foregroundColor = model::TextColor::role(model::ColorRole::secondaryLabel);
    text.append(QStringLiteral("buy milk"), done);
    return text;
}

void pressReturn(QWidget *view)
{
    QTest::keyClick(view, Qt::Key_Return);
}

} // namespace

class RichTextEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_store = model::NoteStore::open(m_dir.path());
        ASSERT_TRUE(m_store);
    }

    model::Note *insertNote(const std::optional<model::AttributedText> &content = std::nullopt)
    {
        auto note = std::make_unique<model::Note>(QStringLiteral("Note"), QString(), std::nullopt,
                                                  model::PaperStyle::lines);
        if (content)
            note->updateContent(*content);
        return m_store->insert(std::move(note));
    }

    // The note's editor, shown at 800 x 600 and drawn once, as a window shows it.
    static std::unique_ptr<RichTextEditor> showEditor(model::Note *note, EditorController &controller)
    {
        auto editor = std::make_unique<RichTextEditor>(note, &controller);
        editor->resize(800, 600);
        editor->show();
        editor->grab();
        return editor;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<model::NoteStore> m_store;
};

TEST_F(RichTextEditorTest, OneSaveAfterABurstOfTyping)
{
    model::Note *note = insertNote();
    EditorController controller;
    RichTextEditor editor(note, &controller);
    QSignalSpy saves(note, &model::Note::changed);
    NoteTextView *view = editor.textView();
    for (const char *letter : {"a", "b", "c", "d", "e"}) {
        view->textCursor().insertText(QLatin1String(letter));
        QTest::qWait(200);
    }
    EXPECT_EQ(saves.count(), 0); // every change restarted the wait
    EXPECT_TRUE(editor.autosaver()->isSavePending());
    QTest::qWait(NoteAutosaver::saveDelayMs + 150);
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(note->plainText(), QStringLiteral("abcde"));
    EXPECT_FALSE(editor.autosaver()->hasUnsavedChanges());
}

TEST_F(RichTextEditorTest, OpeningAndLeavingWithoutTypingLeavesTheNoteAlone)
{
    model::Note *note = insertNote(doneLine());
    const qint64 modified = note->modifiedAtMs();
    const auto archive = note->contentData();
    {
        EditorController controller;
        RichTextEditor editor(note, &controller);
        EXPECT_EQ(attributedText(*editor.textView()->document()), doneLine());
        EXPECT_FALSE(editor.autosaver()->hasUnsavedChanges());
        EXPECT_EQ(editor.textView()->typingAttributes(), model::defaultAttributes());
        EXPECT_EQ(editor.textView()->document()->availableUndoSteps(), 0);
        Q_EMIT controller.saveRequested();
    }
    EXPECT_EQ(note->modifiedAtMs(), modified);
    EXPECT_EQ(note->contentData(), archive);
}

TEST_F(RichTextEditorTest, LeavingSavesAtOnceAndThePendingSaveDoesNothing)
{
    model::Note *note = insertNote();
    QSignalSpy saves(note, &model::Note::changed);
    {
        EditorController controller;
        RichTextEditor editor(note, &controller);
        editor.textView()->textCursor().insertText(QStringLiteral("hello"));
        QTest::qWait(300);
    }
    EXPECT_EQ(saves.count(), 1);
    EXPECT_EQ(note->plainText(), QStringLiteral("hello"));
    QTest::qWait(NoteAutosaver::saveDelayMs);
    EXPECT_EQ(saves.count(), 1);
}

TEST_F(RichTextEditorTest, ReturnContinuesListsAndEndsEmptyItems)
{
    model::Note *note = insertNote(doneLine());
    EditorController controller;
    RichTextEditor editor(note, &controller);
    NoteTextView *view = editor.textView();
    QTextCursor caret = view->textCursor();
    caret.movePosition(QTextCursor::End);
    view->setTextCursor(caret);

    // After a done line the new item is open, and what is typed is plain.
    pressReturn(view);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("\u2611 buy milk\n\u2610 "));
    view->textCursor().insertText(QStringLiteral("eggs"));
    const model::TextAttributes typed =
        attributedText(*view->document()).attributesAt(view->toPlainText().size() - 1);
    EXPECT_EQ(typed.strikethroughStyle, 0);
    EXPECT_EQ(typed.foregroundColor, model::TextColor::role(model::ColorRole::label));

    // An empty item loses its box instead of adding a line; then Return is a plain break.
    pressReturn(view);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("\u2611 buy milk\n\u2610 eggs\n\u2610 "));
    pressReturn(view);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("\u2611 buy milk\n\u2610 eggs\n"));
    pressReturn(view);
    EXPECT_EQ(view->toPlainText(), QStringLiteral("\u2611 buy milk\n\u2610 eggs\n\n"));

    // Bullets continue as bullets; a selection inside a list line gets a plain break.
    view->textCursor().insertText(QStringLiteral("\u2022 tea"));
    pressReturn(view);
    EXPECT_TRUE(view->toPlainText().endsWith(QStringLiteral("\u2022 tea\n\u2022 ")));
    QTextCursor select(view->document()->findBlockByNumber(1));
    select.setPosition(select.position() + 2);
    select.setPosition(select.position() + 2, QTextCursor::KeepAnchor);
    view->setTextCursor(select);
    pressReturn(view);
    EXPECT_EQ(view->document()->findBlockByNumber(1).text(), QStringLiteral("\u2610 "));
    EXPECT_EQ(view->document()->findBlockByNumber(2).text(), QStringLiteral("gs"));
}

TEST_F(RichTextEditorTest, PageColorForcesTheAppearance)
{
    model::Note *note = insertNote();
    EditorController controller;
    RichTextEditor editor(note, &controller);
    RichTextEditor::Configuration configuration;
    configuration.background = model::NoteBackground(model::NoteBackground::Kind::graphite);
    editor.setConfiguration(configuration);
    EXPECT_TRUE(editor.textView()->isDarkAppearance());
    configuration.background = model::NoteBackground(model::NoteBackground::Kind::mint);
    editor.setConfiguration(configuration);
    EXPECT_FALSE(editor.textView()->isDarkAppearance());
}

TEST_F(RichTextEditorTest, EditorScreenTitleAndLanguage)
{
    model::Note *note = insertNote();
    model::Preferences preferences(m_dir.path());
    NoteEditorView screen(note, &preferences);
    screen.show();
    const qint64 opened = note->modifiedAtMs();
    QTest::qWait(5);
    EXPECT_EQ(note->modifiedAtMs(), opened);

    // Title keystrokes are written once typing pauses, title and time together.
    QLineEdit *field = screen.titleField();
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("  Plan "));
    EXPECT_EQ(note->title(), QStringLiteral("Note"));
    QTest::qWait(NoteAutosaver::saveDelayMs + 150);
    EXPECT_EQ(note->title(), QStringLiteral("  Plan "));
    EXPECT_GT(note->modifiedAtMs(), opened);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(note->title(), QStringLiteral("Plan"));
    EXPECT_TRUE(screen.controller()->textView()->hasFocus());

    // A title the user blanks becomes "Untitled" when editing ends.
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("  "));
    screen.commitTitle();
    EXPECT_EQ(note->title(), QStringLiteral("Untitled"));
    EXPECT_EQ(field->text(), QStringLiteral("Untitled"));

    // The language preference reaches the text view; Ctrl+3 in the text view writes it.
    preferences.setKeyboardLanguageRawValue(QStringLiteral("karen"));
    EXPECT_EQ(screen.controller()->textView()->language(), input::KeyboardLanguage::karen);
    Q_EMIT screen.controller()->textView()->languageChangeRequested(input::KeyboardLanguage::myanmar);
    EXPECT_EQ(preferences.keyboardLanguageRawValue(), QStringLiteral("myanmar"));
    EXPECT_EQ(screen.controller()->textView()->language(), input::KeyboardLanguage::myanmar);
}

TEST_F(RichTextEditorTest, ARefusedSaveKeepsTheChangesUnsavedAndTriesAgain)
{
    model::Note *note = insertNote();
    EditorController controller;
    RichTextEditor editor(note, &controller);
    auto sideStatement = [&](const QString &statement) {
        {
            auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
            db.setDatabaseName(m_dir.filePath(QStringLiteral("notes.sqlite")));
            ASSERT_TRUE(db.open());
            ASSERT_TRUE(QSqlQuery(db).exec(statement));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("side"));
    };
    sideStatement(QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON notes BEGIN SELECT RAISE(ABORT, 'full'); END"));
    editor.textView()->textCursor().insertText(QStringLiteral("keep me"));
    editor.autosaver()->saveNow();
    EXPECT_TRUE(editor.autosaver()->hasUnsavedChanges());
    EXPECT_TRUE(editor.autosaver()->isSavePending());
    EXPECT_EQ(note->plainText(), QString());

    sideStatement(QStringLiteral("DROP TRIGGER refuse"));
    QTest::qWait(NoteAutosaver::saveDelayMs + 150);
    EXPECT_FALSE(editor.autosaver()->hasUnsavedChanges());
    EXPECT_EQ(note->plainText(), QStringLiteral("keep me"));
}

// A long note opens at its top and shows its first screen without waiting for the layout
// of the rest, which follows in idle time.
TEST_F(RichTextEditorTest, ALongNoteShowsBeforeItIsLaidOutWhole)
{
    QString text;
    for (int i = 0; i < 3000; ++i)
        text +=
            QStringLiteral("paragraph %1 \u1000\u103B\u103D\u1014\u103A\u1010\u1031\u102C\u103A\n").arg(i);
    model::Note *note = insertNote(model::AttributedText(text, model::defaultAttributes()));
    EditorController controller;
    const auto editor = showEditor(note, controller);
    EXPECT_EQ(editor->textView()->textCursor().position(), 0);
    EXPECT_FALSE(editor->textView()->textCursor().hasSelection());
    EXPECT_FALSE(editor->textView()->ruledLayout()->isLayoutComplete());
    EXPECT_EQ(editor->textView()->verticalScrollBar()->value(), 0);
}

// A note opened again comes back with its selection and its top line where they were left,
// and opening and leaving it changes nothing of the note. The fixture has a paragraph long
// enough to be laid out in runs, and the top line is kept inside it.
TEST_F(RichTextEditorTest, ANoteOpenedAgainComesBackWhereItWasLeft)
{
    QString text;
    for (int i = 0; i < 1500; ++i)
        text +=
            QStringLiteral("paragraph %1 \u1000\u103B\u103D\u1014\u103A\u1010\u1031\u102C\u103A\n").arg(i);
    const int longStart = int(text.size());
    for (int i = 0; i < 4000; ++i)
        text += QStringLiteral("word%1 \u1000\u102D\u102F ").arg(i);
    text += QLatin1Char('\n');
    for (int i = 0; i < 1500; ++i)
        text += QStringLiteral("after %1\n").arg(i);
    model::Note *note = insertNote(model::AttributedText(text, model::defaultAttributes()));
    const qint64 modified = note->modifiedAtMs();
    const auto archive = note->contentData();
    QSignalSpy noteChanges(note, &model::Note::changed);

    model::ReadingPlace left;
    int leftScroll = 0;
    {
        EditorController controller;
        const auto editor = showEditor(note, controller);
        NoteTextView *view = editor->textView();
        QTextCursor selection(view->document());
        selection.setPosition(longStart + 5000);
        selection.setPosition(longStart + 5012, QTextCursor::KeepAnchor);
        view->setTextCursor(selection);
        editor->grab();
        // The user scrolls on past the selection.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + 700);
        editor->grab();
        leftScroll = view->verticalScrollBar()->value();
        left = view->readingPlace();
        EXPECT_GT(left.topPosition, longStart);
    }
    EXPECT_EQ(m_store->readingPlace(note->id()), left);
    EXPECT_EQ(note->modifiedAtMs(), modified);
    EXPECT_EQ(note->contentData(), archive);
    EXPECT_EQ(noteChanges.count(), 0);

    {
        EditorController controller;
        const auto editor = showEditor(note, controller);
        NoteTextView *view = editor->textView();
        EXPECT_EQ(view->textCursor().anchor(), longStart + 5000);
        EXPECT_EQ(view->textCursor().position(), longStart + 5012);
        EXPECT_EQ(view->verticalScrollBar()->value(), leftScroll);
        // A narrower window keeps the same text at the top.
        editor->resize(600, 600);
        editor->grab();
        EXPECT_EQ(view->readingPlace().topPosition, left.topPosition);
        const QRectF line = view->ruledLayout()->lineAt(left.topPosition).fragment;
        EXPECT_NEAR(view->verticalScrollBar()->value(), line.top() + left.topOffset, 1.0);
    }
    EXPECT_EQ(note->modifiedAtMs(), modified);

    // A place beyond the text (it was shortened elsewhere) comes back clamped to its end.
    ASSERT_TRUE(m_store->setReadingPlace(note->id(), {900000, 900000, 900000, 10}));
    ASSERT_TRUE(note->updateContent(
        model::AttributedText(QStringLiteral("short\n\u1000\u102D"), model::defaultAttributes())));
    EditorController controller;
    const auto editor = showEditor(note, controller);
    EXPECT_EQ(editor->textView()->textCursor().position(), 8);
    EXPECT_EQ(editor->textView()->verticalScrollBar()->value(), 0);
}

// What the user does after a note came back is where they are: a caret moved to the end
// is not scrolled back to the old top line by a resize, and is what is kept next.
TEST_F(RichTextEditorTest, MovingAfterComingBackIsWhereTheUserIs)
{
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("paragraph %1 of the diary\n").arg(i);
    model::Note *note = insertNote(model::AttributedText(text, model::defaultAttributes()));
    const int middle = int(text.size()) / 2;
    ASSERT_TRUE(m_store->setReadingPlace(note->id(), {middle, middle, middle, 0}));
    EditorController controller;
    auto editor = showEditor(note, controller);
    NoteTextView *view = editor->textView();
    const int restored = view->verticalScrollBar()->value();
    EXPECT_GT(restored, 0);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    const int atEnd = view->verticalScrollBar()->value();
    EXPECT_GT(atEnd, restored);
    editor->resize(760, 560);
    editor->grab();
    QTest::qWait(50);
    EXPECT_GT(view->verticalScrollBar()->value(), restored + 1000);
    editor.reset();
    const auto kept = m_store->readingPlace(note->id());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->position, int(text.size()));
    EXPECT_GT(kept->topPosition, middle);
}

// A caret left far below the line the user was reading does not make opening lay the text
// out down to it: the caret waits at the top line until the idle layout has come that far,
// then goes where it was left, without moving the view.
TEST_F(RichTextEditorTest, ACaretFarBelowTheTopLineComesBackOnceLaidOut)
{
    QString text;
    for (int i = 0; i < 6000; ++i)
        text +=
            QStringLiteral("paragraph %1 \u1000\u103B\u103D\u1014\u103A\u1010\u1031\u102C\u103A\n").arg(i);
    model::Note *note = insertNote(model::AttributedText(text, model::defaultAttributes()));
    const int end = int(text.size());
    ASSERT_TRUE(m_store->setReadingPlace(note->id(), {end, end, 120, 0}));
    EditorController controller;
    const auto editor = showEditor(note, controller);
    NoteTextView *view = editor->textView();
    EXPECT_FALSE(view->ruledLayout()->isLayoutComplete());
    EXPECT_LT(view->textCursor().position(), 1000);
    const int scroll = view->verticalScrollBar()->value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->textCursor().position() == end; }, 20'000));
    EXPECT_EQ(view->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(view->readingPlace().position, end);
}
