#include "editor/EditorController.h"
#include "editor/KeyboardDock.h"
#include "editor/NoteEditorView.h"
#include "editor/NoteTextView.h"
#include "editor/RichTextEditor.h"
#include "input/KeyboardLayout.h"
#include "keyboard/FloatingLanguageButton.h"
#include "keyboard/KeyCap.h"
#include "keyboard/ScriptKeyboardView.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"

#include <QAbstractButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace quillo;
using namespace quillo::editor;
using keyboard::KeyKind;

namespace {

class OnScreenKeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        store = model::NoteStore::open(dir.path());
        ASSERT_TRUE(store);
        preferences = std::make_unique<model::Preferences>(dir.path());
    }

    // The store takes ownership of the note, and the returned raw pointer is what the screens work
    // on. With empty text the content is never set.
    model::Note *insertNote(const QString &text = {})
    {
        auto note = std::make_unique<model::Note>(QStringLiteral("Note"), QString(), std::nullopt,
                                                  model::PaperStyle::lines);
        if (!text.isEmpty())
            note->updateContent(model::AttributedText(text, model::defaultAttributes()));
        return store->insert(std::move(note));
    }

    void setLanguage(const char *raw) { preferences->setKeyboardLanguageRawValue(QString::fromLatin1(raw)); }

    // A null layout means no keyboard is visible; it becomes "none" so that one string comparison
    // covers both cases.
    static QString layoutName(const NoteEditorView &screen)
    {
        const input::KeyboardLayout *layout = screen.visibleKeyboardLayout();
        return layout ? layout->name() : QStringLiteral("none");
    }

    static void click(keyboard::ScriptKeyboardView *view, const KeyKind &kind)
    {
        keyboard::KeyCap *cap = view->control(kind);
        QTest::mouseClick(cap, Qt::LeftButton, {}, cap->rect().center());
    }

    // Members are destroyed in reverse order, so the preferences and the store are gone before the
    // temporary directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<model::NoteStore> store;
    std::unique_ptr<model::Preferences> preferences;
};

TEST_F(OnScreenKeyboardTest, EnglishKeyboardIsPerScreenScriptKeyboardIsRemembered)
{
    model::Note *note = insertNote();
    NoteEditorView screen(note, preferences.get());
    screen.resize(1000, 700);
    screen.show();
    // English starts without a keyboard; the button shows it for this screen only.
    EXPECT_EQ(layoutName(screen), QStringLiteral("none"));
    EXPECT_EQ(screen.keyboardButton()->property("symbolName").toString(), QStringLiteral("keyboard"));
    screen.toggleKeyboard();
    EXPECT_EQ(layoutName(screen), QStringLiteral("English"));
    EXPECT_EQ(screen.keyboardButton()->property("symbolName").toString(), QStringLiteral("keyboard.fill"));
    EXPECT_TRUE(screen.scriptKeyboard()->isShowing());
    // It slides in under the text and ends fully shown, the divider above the keyboard.
    KeyboardDock *strip = screen.scriptKeyboard();
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip->progress() == 1; }, 3000));
    EXPECT_EQ(strip->height(), KeyboardDock::keyboardHeight + 1);
    EXPECT_EQ(strip->keyboardView()->geometry(), QRect(0, 1, strip->width(), KeyboardDock::keyboardHeight));
    EXPECT_EQ(screen.editor()->geometry().bottom() + 1, strip->geometry().top());
    {
        NoteEditorView other(note, preferences.get());
        EXPECT_EQ(layoutName(other), QStringLiteral("none"));
    }

    // A script language shows its keyboard by the stored choice, and leaving English forgets
    // the English keyboard.
    setLanguage("karen");
    EXPECT_EQ(layoutName(screen), QStringLiteral("Sgaw"));
    EXPECT_FALSE(screen.showsEnglishKeyboard());
    setLanguage("english");
    EXPECT_EQ(layoutName(screen), QStringLiteral("none"));

    // Hiding the script keyboard is stored and reaches every screen.
    setLanguage("myanmar");
    NoteEditorView second(note, preferences.get());
    screen.dismissKeyboard();
    EXPECT_FALSE(preferences->showsOnScreenKeyboard());
    EXPECT_EQ(layoutName(screen), QStringLiteral("none"));
    EXPECT_EQ(layoutName(second), QStringLiteral("none"));
    EXPECT_FALSE(screen.scriptKeyboard()->isShowing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip->isHidden() && strip->height() == 0; }, 3000));
    screen.toggleKeyboard();
    EXPECT_TRUE(preferences->showsOnScreenKeyboard());
    EXPECT_EQ(layoutName(second), QStringLiteral("Myanmar"));

    // With the script keyboard off, English shown, then a switch to a script: all hidden.
    preferences->setShowsOnScreenKeyboard(false);
    setLanguage("english");
    screen.toggleKeyboard();
    EXPECT_EQ(layoutName(screen), QStringLiteral("English"));
    setLanguage("karen");
    EXPECT_EQ(layoutName(screen), QStringLiteral("none"));
    setLanguage("english");
    EXPECT_EQ(layoutName(screen), QStringLiteral("none"));
}

TEST_F(OnScreenKeyboardTest, KeysTypeIntoTheNoteAsTypedTextAndSwitchLanguages)
{
    setLanguage("karen");
    model::Note *note = insertNote(QStringLiteral("\u2610 tea"));
    NoteEditorView screen(note, preferences.get());
    screen.resize(1000, 700);
    screen.show();
    keyboard::ScriptKeyboardView *view = screen.scriptKeyboard()->keyboardView();
    ASSERT_NE(view, nullptr);
    NoteTextView *text = screen.controller()->textView();
    EXPECT_EQ(view->textView(), text);
    QTextCursor caret = text->textCursor();
    caret.movePosition(QTextCursor::End);
    text->setTextCursor(caret);

    screen.setFocus(); // elsewhere on the screen; a key moves the focus to the note, never to itself
    click(view, KeyKind::characterKey(QStringLiteral("q")));
    EXPECT_EQ(screen.focusWidget(), text);
    click(view, KeyKind::of(KeyKind::Type::space));
    click(view, KeyKind::characterKey(QStringLiteral("w")));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("\u2610 tea\u1006 \u1010"));
    EXPECT_EQ(text->undoActionName(), QStringLiteral("Typing"));

    // Backspace deletes one character; Return continues the checklist as the key does.
    keyboard::KeyCap *backspace = view->control(KeyKind::of(KeyKind::Type::backspace));
    QTest::mousePress(backspace, Qt::LeftButton, {}, backspace->rect().center());
    QTest::mouseRelease(backspace, Qt::LeftButton, {}, backspace->rect().center());
    EXPECT_EQ(text->toPlainText(), QStringLiteral("\u2610 tea\u1006 "));
    click(view, KeyKind::of(KeyKind::Type::newline));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("\u2610 tea\u1006 \n\u2610 "));

    // The typing is saved like typed text.
    ASSERT_TRUE(screen.flush());
    EXPECT_EQ(note->plainText(), QStringLiteral("\u2610 tea\u1006 \n\u2610 "));

    // The language key goes to the next language; from West Pwo it comes back to English.
    click(view, KeyKind::of(KeyKind::Type::nextLanguage));
    EXPECT_EQ(preferences->keyboardLanguageRawValue(), QStringLiteral("myanmar"));
    EXPECT_EQ(screen.languageButton()->mainButton()->accessibleName(),
              QStringLiteral("Keyboard language, Myanmar"));
    EXPECT_EQ(view->keyboardLayout().name(), QStringLiteral("Myanmar"));
    setLanguage("westPwo");
    click(view, KeyKind::of(KeyKind::Type::nextLanguage));
    EXPECT_EQ(preferences->keyboardLanguageRawValue(), QStringLiteral("english"));
    EXPECT_FALSE(screen.scriptKeyboard()->isShowing());
}

TEST_F(OnScreenKeyboardTest, LanguageButtonChoosesTheLanguageAndItsSideIsStoredForEveryScreen)
{
    model::Note *note = insertNote();
    NoteEditorView screen(note, preferences.get());
    NoteEditorView other(note, preferences.get());
    keyboard::FloatingLanguageButton *button = screen.languageButton();
    EXPECT_FALSE(button->isOnLeft());

    // A language picked from the list becomes the current one, on every screen.
    button->toggleExpanded();
    QTest::mouseClick(button->languageRows().at(int(input::KeyboardLanguage::myanmar)), Qt::LeftButton);
    EXPECT_EQ(preferences->keyboardLanguageRawValue(), QStringLiteral("myanmar"));
    EXPECT_EQ(other.languageButton()->language(), input::KeyboardLanguage::myanmar);

    // Moving the button stores its side, and the other screen's button follows.
    button->toggleExpanded();
    QTest::mouseClick(button->moveButton(), Qt::LeftButton);
    EXPECT_TRUE(button->isOnLeft());
    EXPECT_TRUE(preferences->floatingButtonOnLeft());
    EXPECT_TRUE(other.languageButton()->isOnLeft());

    // A new screen and a new start begin on the stored side.
    EXPECT_TRUE(NoteEditorView(note, preferences.get()).languageButton()->isOnLeft());
    model::Preferences restarted(dir.path());
    EXPECT_TRUE(NoteEditorView(note, &restarted).languageButton()->isOnLeft());

    // A side stored elsewhere moves the buttons already shown.
    preferences->setFloatingButtonOnLeft(false);
    EXPECT_FALSE(button->isOnLeft());
    EXPECT_FALSE(other.languageButton()->isOnLeft());
}

} // namespace
