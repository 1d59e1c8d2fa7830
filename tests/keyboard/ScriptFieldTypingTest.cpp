// Every line edit types the current language as the note's text view does, and the
// on-screen keyboard types into the field of its window that has the keyboard.
#include "keyboard/ScriptFieldTyping.h"
#include "input/KeyTranslation.h"
#include "input/KeyboardLayout.h"
#include "input/PhysicalKeys.h"
#include "keyboard/KeyCap.h"
#include "keyboard/KeyKind.h"
#include "keyboard/ScriptKeyboardView.h"
#include "keyboard/TextInputTarget.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace quillo;
using namespace quillo::keyboard;
using input::KeyboardLanguage;

namespace {

// Fixed at compile time, so the codes below and the event field that carries them both match the
// platform the tests are built for.
constexpr input::KeyPlatform kPlatform = input::currentKeyPlatform();

// Searches the position table backwards, from character to code. The match is exact, so letters
// are passed in lower case. The result is 0 when no position gives the character.
quint32 codeOf(QChar character)
{
    for (const quint32 code : input::keyPositionCodes(kPlatform))
        if (input::keyCharacterForCode(code, kPlatform) == character)
            return code;
    return 0;
}

// A key as the window system delivers it: its position, its Qt key and its text.
bool sendKey(QWidget *target, QEvent::Type type, Qt::Key key, const QString &text, quint32 code,
             Qt::KeyboardModifiers modifiers = {})
{
    // Qt has two places for a native code: on the Mac the position goes in as the virtual key,
    // elsewhere as the scan code. The other one stays 0.
    const bool mac = kPlatform == input::KeyPlatform::mac;
    QKeyEvent event(type, key, modifiers, mac ? 0 : code, mac ? code : 0, 0, text);
    // sendEvent delivers synchronously, so the event can live on the stack and its accepted flag
    // is final when the call returns.
    QApplication::sendEvent(target, &event);
    return event.isAccepted();
}

// Sends a press without a release. The text is what a US keyboard would give, so a field that
// shows script text can only have got it by translation.
void pressKey(QWidget *target, QChar us, Qt::KeyboardModifiers modifiers = {})
{
    // Qt's letter keys have the values of the ASCII capitals: 'q' becomes 'Q', 0x51, which is
    // Qt::Key_Q.
    const Qt::Key key = Qt::Key(QChar(us).toUpper().unicode());
    QString text = modifiers & Qt::ShiftModifier ? QString(us.toUpper()) : QString(us);
    // Ctrl with a letter carries a control character as its text: 'a' gives 'A' - 'A' + 1 = 1.
    // This holds for letters only, and it replaces the shifted text chosen above.
    if (modifiers & Qt::ControlModifier)
        text = QString(QChar(us.toUpper().unicode() - 'A' + 1));
    sendKey(target, QEvent::KeyPress, key, text, codeOf(us), modifiers);
}

class ScriptFieldTypingTest : public testing::Test
{
protected:
    void SetUp() override
    {
        field = new QLineEdit(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        window.show();
        // The window is not active yet; Qt remembers the field as its focus widget and gives it
        // the keyboard on activation.
        field->setFocus();
        QApplication::setActiveWindow(&window);
        // The signal only asks for a language. The change happens here, in the variable that the
        // callback below reads.
        QObject::connect(&typing, &ScriptFieldTyping::languageRequested,
                         [this](KeyboardLanguage chosen) { language = chosen; });
    }

    KeyboardLanguage language = KeyboardLanguage::karen;
    // The language is asked for through this callback, so a test switches it by assigning the
    // member. That member is declared first and therefore outlives this object.
    ScriptFieldTyping typing{[this] { return language; }};
    QWidget window;
    QLineEdit *field = nullptr;
};

TEST_F(ScriptFieldTypingTest, FieldsTranslateKeysByPositionAsTheNoteDoes)
{
    struct Case
    {
        const char *name;
        KeyboardLanguage language;
        QChar key;
        Qt::KeyboardModifiers modifiers;
        QString expected; // empty: what the note's translation gives
    };
    const Case cases[] = {
        {"Sgaw", KeyboardLanguage::karen, u'q', {}, {}},
        {"Sgaw shifted", KeyboardLanguage::karen, u'u', Qt::ShiftModifier, {}},
        {"Myanmar", KeyboardLanguage::myanmar, u'u', {}, {}},
        {"East Pwo", KeyboardLanguage::eastPwo, u'n', {}, {}},
        {"Alt types English", KeyboardLanguage::karen, u'q', Qt::AltModifier, QStringLiteral("q")},
        {"English is the keyboard's own", KeyboardLanguage::english, u'q', {}, QStringLiteral("q")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        language = c.language;
        field->clear();
        ASSERT_NE(codeOf(c.key), 0u);
        // An empty expectation is filled in from the translation itself. If that gives nothing,
        // the assertion below fails instead of letting two empty strings compare equal.
        const QString expected =
            c.expected.isEmpty()
                ? input::translate(codeOf(c.key), kPlatform, c.modifiers, c.language).value_or(QString())
                : c.expected;
        ASSERT_FALSE(expected.isEmpty());
        pressKey(field, c.key, c.modifiers);
        EXPECT_EQ(field->text(), expected);
    }

    // What the translation leaves alone reaches the field: editing and selection keys, and
    // Ctrl with a letter.
    language = KeyboardLanguage::karen;
    field->clear();
    pressKey(field, u'u');
    pressKey(field, u'n');
    const QString typed = field->text();
    // Each of the two keys must give one UTF-16 unit, since the checks below take left(1) as what
    // one Backspace leaves.
    ASSERT_EQ(typed.size(), 2);
    sendKey(field, QEvent::KeyPress, Qt::Key_Backspace, QString(), 22);
    EXPECT_EQ(field->text(), typed.left(1));
    pressKey(field, u'a', Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), typed.left(1));
    // A typed key is claimed before any shortcut: Alt with a letter must reach the field.
    QKeyEvent alt(QEvent::ShortcutOverride, Qt::Key_Q, Qt::AltModifier, codeOf(u'q'), 0, 0,
                  QStringLiteral("q"));
    QApplication::sendEvent(field, &alt);
    EXPECT_TRUE(alt.isAccepted());

    // A password field keeps the keyboard as it is.
    field->clear();
    field->setEchoMode(QLineEdit::Password);
    // The language is still Karen here, so a plain q shows that the echo mode decides.
    pressKey(field, u'q');
    EXPECT_EQ(field->text(), QStringLiteral("q"));
}

// Ctrl+1 … Ctrl+5 switch the language from any field, also from one in a dialog, where the
// main window's Keyboard menu does not reach; and while a completer's list is open (it has
// the keyboard then) the field still types the language.
TEST_F(ScriptFieldTypingTest, LanguageKeysAndCompletersWorkInEveryField)
{
    QDialog dialog;
    // This field is never handed to the typing object, which was built before it existed.
    auto *inDialog = new QLineEdit(&dialog);
    (new QVBoxLayout(&dialog))->addWidget(inDialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    inDialog->setFocus();
    ASSERT_TRUE(inDialog->hasFocus());
    // Each step asks for a language other than the current one, starting from Karen, so an ignored
    // key cannot pass. The last step returns to Karen, which the completer check below expects.
    const struct
    {
        QChar digit;
        KeyboardLanguage language;
    } switches[] = {{u'3', KeyboardLanguage::myanmar},
                    {u'1', KeyboardLanguage::english},
                    {u'2', KeyboardLanguage::karen}};
    for (const auto &s : switches) {
        const Qt::Key key = Qt::Key(s.digit.unicode());
        QKeyEvent override(QEvent::ShortcutOverride, key, Qt::ControlModifier, codeOf(s.digit), 0, 0,
                           QString());
        QApplication::sendEvent(inDialog, &override);
        EXPECT_TRUE(override.isAccepted());
        sendKey(inDialog, QEvent::KeyPress, key, QString(), codeOf(s.digit), Qt::ControlModifier);
        EXPECT_EQ(language, s.language);
    }
    // The digits switched the language without being typed.
    EXPECT_TRUE(inDialog->text().isEmpty());

    QCompleter completer(QStringList{QStringLiteral("alpha"), QStringLiteral("alps")});
    completer.setCompletionMode(QCompleter::PopupCompletion);
    inDialog->setCompleter(&completer);
    // Leaving and returning makes the focus-in happen with the completer already set.
    inDialog->clearFocus();
    inDialog->setFocus();
    // The field is empty, so the completion prefix is too and both words are listed.
    completer.complete();
    ASSERT_TRUE(completer.popup()->isVisible());
    // The key goes to the popup, yet the text is expected in the field.
    pressKey(completer.popup(), u'q');
    EXPECT_EQ(inDialog->text(),
              input::translate(codeOf(u'q'), kPlatform, {}, KeyboardLanguage::karen).value());
}

TEST_F(ScriptFieldTypingTest, TheInputMethodIsOffWhileAScriptIsCurrent)
{
    QLineEdit other(&window);
    window.layout()->addWidget(&other);
    other.show();
    other.setFocus();
    ASSERT_TRUE(other.hasFocus());
    EXPECT_FALSE(other.testAttribute(Qt::WA_InputMethodEnabled));
    language = KeyboardLanguage::english;
    // Assigning the variable notifies nobody; this call updates the field that already has the
    // focus.
    typing.languageChanged();
    EXPECT_TRUE(other.testAttribute(Qt::WA_InputMethodEnabled));
    // This field last gained the focus under Karen, so returning to it checks that focus-in
    // applies the current language.
    field->setFocus();
    EXPECT_TRUE(field->testAttribute(Qt::WA_InputMethodEnabled));
}

// Where the on-screen keyboard types: the field of its window that has the keyboard, else
// the note's text view.
class RecordingView : public QWidget, public TextInputTarget
{
public:
    QString text;
    QWidget *inputWidget() override { return this; }
    void insertTypedText(const QString &typed) override { text += typed; }
    // Chopping an empty string does nothing, so a Backspace with no text is harmless.
    void deleteBackward() override { text.chop(1); }
    void insertNewline() override { text += QLatin1Char('\n'); }
};

TEST_F(ScriptFieldTypingTest, TheOnScreenKeyboardTypesIntoTheFieldWithTheKeyboard)
{
    auto *note = new RecordingView;
    note->setFocusPolicy(Qt::StrongFocus);
    window.layout()->addWidget(note);
    auto *keys = new ScriptKeyboardView(input::KeyboardLayout::sgaw(), &window);
    keys->resize(1040, 248);
    window.layout()->addWidget(keys);
    keys->applyLayout(input::KeyboardLayout::sgaw(), note);
    window.resize(1040, 400);
    // Lets the pending layout work run, so the caps have their final sizes before a click aims at
    // a centre.
    QApplication::processEvents();
    const auto click = [&](const KeyKind &kind) {
        KeyCap *cap = keys->control(kind);
        // A failed assertion leaves only this lambda, not the test, but it still records the
        // failure.
        ASSERT_TRUE(cap);
        QTest::mouseClick(cap, Qt::LeftButton, {}, cap->rect().center());
    };
    const QString q = input::KeyboardLayout::sgaw().text(QStringLiteral("q"), false).value_or(QString());
    ASSERT_FALSE(q.isEmpty());

    field->setFocus();
    QSignalSpy returned(field, &QLineEdit::returnPressed);
    click(KeyKind::characterKey(QStringLiteral("q")));
    click(KeyKind::of(KeyKind::Type::space));
    click(KeyKind::characterKey(QStringLiteral("q")));
    click(KeyKind::of(KeyKind::Type::backspace));
    click(KeyKind::of(KeyKind::Type::newline));
    // The clicks type q, a space and q again; Backspace removes the second q, and newline adds no
    // text but fires returnPressed once.
    EXPECT_EQ(field->text(), q + QStringLiteral(" "));
    EXPECT_EQ(returned.size(), 1);
    // Clicking caps must not move the focus, because the focus decides where the next key types.
    EXPECT_TRUE(field->hasFocus());
    EXPECT_TRUE(note->text.isEmpty());

    // Moving the focus is enough to change the target; applyLayout is not called again.
    note->setFocus();
    click(KeyKind::characterKey(QStringLiteral("q")));
    EXPECT_EQ(note->text, q);
    EXPECT_EQ(field->text(), q + QStringLiteral(" "));
}

} // namespace
