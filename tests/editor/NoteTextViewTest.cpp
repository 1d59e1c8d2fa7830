#include "editor/NoteTextView.h"
#include "editor/TextControlRequests.h"
#include "input/PhysicalKeys.h"
#include "model/Checklist.h"
#include "text/NoteBodyFont.h"
#include "text/ScriptFonts.h"
#include "text/TextDocumentConversion.h"
#include "text/TextFormatProperties.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QImage>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <limits>
#include <tuple>

using namespace quillo;
using namespace quillo::editor;
using namespace quillo::text;

namespace {

model::AttributedText checklistText()
{
    model::AttributedText text(QStringLiteral("Groceries\n\u2610 milk\n\u2611 "), model::defaultAttributes());
    model::TextAttributes done = model::defaultAttributes();
    done.strikethroughStyle = 1;
    done.foregroundColor = model::TextColor::role(model::ColorRole::secondaryLabel);
    text.append(QStringLiteral("eggs"), done);
    return text;
}

// A 600 x 400 window showing a note of one paragraph, laid out in runs from 1000 characters.
NoteTextView *showInRuns(QWidget &window, const QString &paragraph)
{
    window.resize(600, 400);
    auto *view = new NoteTextView(&window);
    view->ruledLayout()->setLongParagraphLength(1000);
    setDocumentContent(*view->document(), model::AttributedText(paragraph, model::defaultAttributes()));
    view->resize(window.size());
    window.show();
    QApplication::processEvents();
    return view;
}

QKeyEvent keyAt(quint32 scanCode, Qt::KeyboardModifiers modifiers, int key = Qt::Key_Q,
                const QString &text = {})
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, text);
}

} // namespace

TEST(NoteTextViewTest, InsetsFollowTheWidth)
{
    NoteTextView view;
    view.resize(1000, 600);
    view.show();
    EXPECT_EQ(view.textInsets(), QSizeF(120, 80));
    EXPECT_EQ(view.ruledLayout()->horizontalInset(), 120);
    view.resize(700, 600);
    EXPECT_EQ(view.textInsets(), QSizeF(20, 80));
    EXPECT_EQ(view.ruledLayout()->columnWidth(), 660);
}

// The editor and the exports both draw text without a font of its own in the body font:
// the 17-point standard system family, with the Myanmar family behind it, also in a
// document the view is given later.
TEST(NoteTextViewTest, TextWithoutAFontOfItsOwnIsInTheNoteBodyFont)
{
    NoteTextView view;
    auto *document = new QTextDocument(&view);
    view.setNoteDocument(document);
    const QFont font = view.document()->defaultFont();
    EXPECT_EQ(font, noteBodyFont());
    EXPECT_EQ(font.pointSizeF(), 17);
    const QString family = resolvedFontFamily(model::TextFont::system(17));
    EXPECT_EQ(font.families(), ScriptFonts::familiesWithScriptFallback(family));

    // Other sizes keep the family and its fallback.
    const QFont caption = noteBodyFont(9);
    EXPECT_EQ(caption.pointSizeF(), 9);
    EXPECT_EQ(caption.families(), font.families());
}

TEST(NoteTextViewTest, ClickBesideABoxTogglesItAndUndoRestoresIt)
{
    NoteTextView view;
    view.resize(1000, 600);
    view.show();
    setDocumentContent(*view.document(), checklistText());
    QTextCursor caret(view.document());
    caret.setPosition(3);
    view.setTextCursor(caret);

    const QTextBlock milk = view.document()->findBlockByNumber(1);
    const QRectF box = view.ruledLayout()->characterRect(milk.position());
    const QPoint click(int(box.left() - 6), int(box.center().y()));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, click);

    EXPECT_EQ(view.document()->findBlockByNumber(1).text(), QStringLiteral("\u2611 milk"));
    EXPECT_EQ(view.undoActionName(), QStringLiteral("Check Item"));
    EXPECT_EQ(view.textCursor().position(), 3); // the caret stayed where it was
    const model::AttributedText checked = attributedText(*view.document(), milk.position(), 6);
    EXPECT_EQ(checked.attributesAt(2).strikethroughStyle, 1);

    // Undo brings back the open box, its attributes and the selection.
    caret.setPosition(12);
    view.setTextCursor(caret);
    view.undo();
    EXPECT_EQ(view.document()->findBlockByNumber(1).text(), QStringLiteral("\u2610 milk"));
    EXPECT_EQ(attributedText(*view.document()), checklistText());
    EXPECT_EQ(view.textCursor().position(), 3);
    view.redo();
    EXPECT_EQ(view.document()->findBlockByNumber(1).text(), QStringLiteral("\u2611 milk"));

    // The done line unchecks with its own name; a click on text only places the caret.
    const QTextBlock eggs = view.document()->findBlockByNumber(2);
    const QRectF eggsBox = view.ruledLayout()->characterRect(eggs.position());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(eggsBox.center().x()), int(eggsBox.center().y())));
    EXPECT_EQ(view.document()->findBlockByNumber(2).text(), QStringLiteral("\u2610 eggs"));
    EXPECT_EQ(view.undoActionName(), QStringLiteral("Uncheck Item"));
    const QRectF word = view.ruledLayout()->characterRect(eggs.position() + 4);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(word.center().x() + 30), int(word.center().y())));
    EXPECT_EQ(view.document()->findBlockByNumber(2).text(), QStringLiteral("\u2610 eggs"));
}

TEST(NoteTextViewTest, ScriptKeysTypeByPositionAndShortcutsAreReported)
{
    NoteTextView view;
    view.resize(800, 400);
    view.setLanguage(input::KeyboardLanguage::karen);
    view.applyLanguageTextSettings();
    EXPECT_FALSE(view.testAttribute(Qt::WA_InputMethodEnabled));
    std::optional<input::KeyboardLanguage> requested;
    std::optional<input::FormatShortcut> shortcut;
    QObject::connect(&view, &NoteTextView::languageChangeRequested,
                     [&](input::KeyboardLanguage language) { requested = language; });
    QObject::connect(&view, &NoteTextView::formatShortcutPressed,
                     [&](input::FormatShortcut format) { shortcut = format; });

    const quint32 qKey = input::currentKeyPlatform() == input::KeyPlatform::xkb ? 24 : 0x10;
    // Whatever the key's own character (an "a" on a French layout), its position decides.
    auto press = [&](QKeyEvent event) { QApplication::sendEvent(&view, &event); };
    press(keyAt(qKey, Qt::NoModifier, Qt::Key_A, QStringLiteral("a")));
    press(keyAt(qKey, Qt::ShiftModifier, Qt::Key_A, QStringLiteral("A")));
    press(keyAt(qKey, Qt::AltModifier));
    press(keyAt(qKey, Qt::AltModifier | Qt::ShiftModifier));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("\u1006\u1061qQ"));

    const quint32 bKey = input::currentKeyPlatform() == input::KeyPlatform::xkb ? 56 : 0x30;
    press(keyAt(bKey, Qt::ControlModifier, Qt::Key_B));
    EXPECT_EQ(shortcut, input::FormatShortcut::bold);
    const quint32 digit2 = input::currentKeyPlatform() == input::KeyPlatform::xkb ? 11 : 0x03;
    press(keyAt(digit2, Qt::ControlModifier, Qt::Key_2));
    EXPECT_EQ(requested, input::KeyboardLanguage::karen);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("\u1006\u1061qQ"));

    // One undo takes back the typing that replaced a selection.
    QTextCursor all(view.document());
    all.select(QTextCursor::Document);
    view.setTextCursor(all);
    press(keyAt(qKey, Qt::NoModifier));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("\u1006"));
    view.undo();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("\u1006\u1061qQ"));

    view.setLanguage(input::KeyboardLanguage::english);
    view.applyLanguageTextSettings();
    EXPECT_TRUE(view.testAttribute(Qt::WA_InputMethodEnabled));
}

TEST(NoteTextViewTest, PageIsDrawnBehindTheTextInTheAppearanceColor)
{
    NoteTextView view;
    view.resize(400, 300);
    view.setNoteBackground(model::NoteBackground(model::NoteBackground::Kind::cream));
    view.setPaperStyle(model::PaperStyle::lines);
    view.setForcedAppearance(true);
    view.show();
    QImage shot = view.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 10), QColor(0x2A, 0x24, 0x15));
    view.setForcedAppearance(false);
    shot = view.viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(5, 10), QColor(0xFF, 0xF7, 0xE3));
    // The rule ending at 64 is drawn, whatever the height of the (empty) note.
    const QColor rule = shot.pixelColor(5, 63);
    EXPECT_NE(rule, QColor(0xFF, 0xF7, 0xE3));
    EXPECT_NE(shot.pixelColor(5, 32 * 8 - 1), QColor(0xFF, 0xF7, 0xE3));
}

TEST(NoteTextViewTest, CaretIsDrawnInTheAccentColorOfTheViewsAppearance)
{
    // A steady caret, so that the grab cannot fall into the off phase of a blink.
    QStyleHints *hints = QGuiApplication::styleHints();
    const auto restoreFlashTime =
        qScopeGuard([hints, flashTime = hints->cursorFlashTime()] { hints->setCursorFlashTime(flashTime); });
    hints->setCursorFlashTime(0);
    struct Case
    {
        const char *name;
        bool windowDark;
        model::NoteBackground::Kind page;
        std::optional<bool> forcedDark; // what the editor forces for the page color
        QColor accent;
    };
    using Kind = model::NoteBackground::Kind;
    const QColor lightAccent(0x0A, 0x47, 0xC9);
    const QColor darkAccent(0x4F, 0xA8, 0xFF);
    const Case cases[] = {
        {"white page, light window", false, Kind::paper, std::nullopt, lightAccent},
        {"white page, dark window", true, Kind::paper, std::nullopt, darkAccent},
        {"graphite page, light window", false, Kind::graphite, true, darkAccent},
        {"graphite page, dark window", true, Kind::graphite, true, darkAccent},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.setPalette(ui::Theme::palette(c.windowDark));
        window.resize(500, 300);
        auto *view = new NoteTextView(&window);
        view->resize(window.size());
        view->setNoteBackground(model::NoteBackground(c.page));
        view->setForcedAppearance(c.forcedDark);
        QTextCursor(view->document()).insertText(QStringLiteral("Caret"));
        view->moveCursor(QTextCursor::End);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        view->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(view->hasFocus());

        // Pixels of exactly the accent color around the caret.
        auto accentPixels = [&] {
            const QImage shot = view->viewport()->grab().toImage();
            const QRect around = view->cursorRect().adjusted(-3, -3, 3, 3) & shot.rect();
            int count = 0;
            for (int y = around.top(); y <= around.bottom(); ++y) {
                for (int x = around.left(); x <= around.right(); ++x)
                    count += shot.pixelColor(x, y).rgb() == c.accent.rgb();
            }
            return count;
        };
        // A caret line about as tall as the 17-point text.
        EXPECT_GE(accentPixels(), 14);
        // They are the caret's: they go when the view loses the focus.
        view->clearFocus();
        QApplication::processEvents();
        EXPECT_EQ(accentPixels(), 0);
    }
}

TEST(NoteTextViewTest, TakesTheFocusOnceWhenShown)
{
    QWidget window;
    auto *view = new NoteTextView(&window);
    auto *other = new QTextEdit(&window);
    window.show();
    EXPECT_TRUE(view->didRequestInitialFocus());
    QApplication::processEvents();
    EXPECT_TRUE(view->hasFocus());
    other->setFocus();
    view->hide();
    view->show();
    QApplication::processEvents();
    EXPECT_FALSE(view->hasFocus());
}

TEST(NoteTextViewTest, ReturnAlwaysStartsANewParagraphInTheSameStyle)
{
    // Qt's own Return resets the style of an empty styled paragraph instead of breaking it.
    NoteTextView view;
    model::TextAttributes title = model::defaultAttributes();
    title.paragraphStyle = model::ParagraphStyle::fixedLineHeight(64);
    setDocumentContent(*view.document(), model::AttributedText(QStringLiteral("x\n"), title));
    QTextCursor end(view.document());
    end.movePosition(QTextCursor::End);
    view.setTextCursor(end);
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("x\n\n"));
    EXPECT_EQ(view.document()->lastBlock().blockFormat().doubleProperty(TextProperty::MinimumLineHeight), 64);

    // Over a selection, Return replaces it, as one undo step.
    QTextCursor selection(view.document());
    selection.setPosition(0);
    selection.setPosition(1, QTextCursor::KeepAnchor);
    view.setTextCursor(selection);
    QTest::keyClick(&view, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("\n\n\n"));
    view.undo();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("x\n\n"));
}

// A paragraph long enough to be laid out in runs of lines looks and behaves as a paragraph
// laid out whole: the same picture with a selection, the same caret moves by line, typing
// in its middle keeps the view where it is, and the caret is drawn where it is.
TEST(NoteTextViewTest, ParagraphInRunsLooksAndMovesAsAWholeOne)
{
    QStyleHints *hints = QGuiApplication::styleHints();
    const auto restoreFlashTime =
        qScopeGuard([hints, flashTime = hints->cursorFlashTime()] { hints->setCursorFlashTime(flashTime); });
    hints->setCursorFlashTime(0);
    QString paragraph;
    while (paragraph.size() < 6000)
        paragraph += QStringLiteral("The quick brown fox jumps over the lazy dog while ") +
                     QString::fromUtf16(u"\u1000\u103B\u103D\u1014\u103A\u1010\u1031\u102C\u103A\u1019\u103C"
                                        u"\u1014\u103A\u1019\u102C\u1005\u102C\u104B ");
    const model::AttributedText text(QStringLiteral("Title\n") + paragraph + QStringLiteral("\nEnd"),
                                     model::defaultAttributes());
    auto makeView = [&](QWidget &window, int longParagraph) {
        auto *view = new NoteTextView(&window);
        view->ruledLayout()->setLongParagraphLength(longParagraph);
        setDocumentContent(*view->document(), text);
        view->resize(window.size());
        return view;
    };
    QWidget runsWindow;
    runsWindow.resize(600, 400);
    NoteTextView *runs = makeView(runsWindow, 1000);
    QWidget wholeWindow;
    wholeWindow.resize(600, 400);
    NoteTextView *whole = makeView(wholeWindow, std::numeric_limits<int>::max());
    runsWindow.show();
    wholeWindow.show();
    QApplication::processEvents();
    const QTextBlock long1 = runs->document()->findBlockByNumber(1);
    ASSERT_TRUE(runs->ruledLayout()->isLaidOutInRuns(long1));
    ASSERT_FALSE(whole->ruledLayout()->isLaidOutInRuns(whole->document()->findBlockByNumber(1)));
    ASSERT_GT(runs->ruledLayout()->lineCount(long1), 40);

    // The same picture, with a selection over several lines.
    for (NoteTextView *view : {runs, whole}) {
        QTextCursor selection(view->document());
        selection.setPosition(long1.position() + 2500);
        selection.setPosition(long1.position() + 2900, QTextCursor::KeepAnchor);
        view->setTextCursor(selection);
        view->clearFocus();
        view->verticalScrollBar()->setValue(1200);
    }
    QApplication::processEvents();
    const QImage runsPicture = runs->viewport()->grab().toImage();
    EXPECT_EQ(runsPicture, whole->viewport()->grab().toImage());

    // The caret moves by line as Qt moves it on a paragraph laid out whole.
    const int keys[] = {Qt::Key_Down, Qt::Key_Down, Qt::Key_End,  Qt::Key_Up,    Qt::Key_Home, Qt::Key_Up,
                        Qt::Key_Up,   Qt::Key_End,  Qt::Key_Down, Qt::Key_Right, Qt::Key_Down};
    for (NoteTextView *view : {runs, whole}) {
        QTextCursor start(view->document());
        start.setPosition(long1.position() + 3001);
        view->setTextCursor(start);
    }
    for (const int key : keys) {
        QTest::keyClick(runs, Qt::Key(key));
        QTest::keyClick(whole, Qt::Key(key));
        ASSERT_EQ(runs->textCursor().position(), whole->textCursor().position()) << "key " << key;
    }
    QTest::keyClick(runs, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(whole, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(runs->textCursor().anchor(), whole->textCursor().anchor());
    EXPECT_EQ(runs->textCursor().position(), whole->textCursor().position());
    // Up from the paragraph's first line goes to the title, Down from its last to "End".
    for (const auto &[offset, key] :
         {std::pair{3, Qt::Key_Up}, std::pair{long1.length() - 2, Qt::Key_Down}}) {
        for (NoteTextView *view : {runs, whole}) {
            QTextCursor at(view->document());
            at.setPosition(long1.position() + offset);
            view->setTextCursor(at);
            QTest::keyClick(view, key);
        }
        EXPECT_NE(runs->textCursor().block().blockNumber(), 1);
        EXPECT_EQ(runs->textCursor().position(), whole->textCursor().position());
    }

    // Page Down moves the caret and the view by about a screen, from inside the paragraph and
    // from the title above it; Page Up comes back.
    for (const int start : {long1.position() + 1000, 2}) {
        QTextCursor at(runs->document());
        at.setPosition(start);
        runs->setTextCursor(at);
        const qreal before = runs->ruledLayout()->caretRect(start).top();
        QTest::keyClick(runs, Qt::Key_PageDown);
        const qreal after = runs->ruledLayout()->caretRect(runs->textCursor().position()).top();
        EXPECT_NEAR(after - before, runs->viewport()->height(), 40) << start;
        EXPECT_EQ(runs->textCursor().blockNumber(), 1) << start;
        QTest::keyClick(runs, Qt::Key_PageUp);
        EXPECT_NEAR(runs->ruledLayout()->caretRect(runs->textCursor().position()).top(), before, 1) << start;
    }

    // A double click selects the word under it, as in any paragraph.
    const QString paragraphText = long1.text();
    const int fox = paragraphText.indexOf(QStringLiteral("fox"), 2000);
    QTextCursor near(runs->document());
    near.setPosition(long1.position() + fox + 1);
    runs->setTextCursor(near);
    const QRectF foxCaret = runs->ruledLayout()->caretRect(long1.position() + fox + 1);
    const QPoint onFox = foxCaret.center().toPoint() - QPoint(0, runs->verticalScrollBar()->value());
    QTest::mouseDClick(runs->viewport(), Qt::LeftButton, Qt::NoModifier, onFox);
    EXPECT_EQ(runs->textCursor().selectedText(), QStringLiteral("fox"));

    // An input method is told where the caret is.
    const QRect imCaret = runs->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QRectF caretNow = runs->ruledLayout()->caretRect(runs->textCursor().position());
    EXPECT_NEAR(imCaret.top(), caretNow.top() - runs->verticalScrollBar()->value(), 1);
    EXPECT_NEAR(imCaret.left(), caretNow.left(), 1);

    // Typing in the middle of the paragraph leaves the view where it is, with the caret on
    // screen and drawn there.
    runsWindow.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&runsWindow));
    runs->setFocus();
    QTextCursor typing(runs->document());
    typing.setPosition(long1.position() + 3500);
    runs->setTextCursor(typing);
    QApplication::processEvents();
    ASSERT_TRUE(runs->hasFocus());
    const int scroll = runs->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);
    QTest::keyClicks(runs, QStringLiteral("abc"));
    QApplication::processEvents();
    EXPECT_EQ(runs->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(runs->document()->toPlainText().mid(long1.position() + 3500, 3), QStringLiteral("abc"));
    const QRectF caret = runs->ruledLayout()->caretRect(runs->textCursor().position());
    const QRect onScreen = caret.translated(0, -scroll).toAlignedRect();
    ASSERT_TRUE(runs->viewport()->rect().contains(onScreen));
    // Pixels of the blue accent in the caret's rectangle, about the text's height.
    const QImage shot = runs->viewport()->grab().toImage();
    int accent = 0;
    for (int y = onScreen.top(); y <= onScreen.bottom(); ++y) {
        for (int x = onScreen.left() - 1; x <= onScreen.right() + 1; ++x) {
            const QColor pixel = shot.pixelColor(x, y);
            accent += pixel.blue() > pixel.red() + 120;
        }
    }
    EXPECT_GE(accent, 14);
}

// In a note that is one long paragraph, Shift+Up on its first line selects to the start and
// Shift+Down on its last to the end, as Qt does in a paragraph laid out whole.
TEST(NoteTextViewTest, SelectingPastTheEndsOfAParagraphInRuns)
{
    QString paragraph;
    while (paragraph.size() < 3000)
        paragraph += QStringLiteral("Words of one long paragraph without a break ");
    QWidget window;
    NoteTextView *view = showInRuns(window, paragraph);
    ASSERT_TRUE(view->ruledLayout()->isLaidOutInRuns(view->document()->firstBlock()));
    for (const auto &[from, key, to] :
         {std::tuple{5, Qt::Key_Up, 0},
          std::tuple{int(paragraph.size()) - 5, Qt::Key_Down, int(paragraph.size())}}) {
        QTextCursor at(view->document());
        at.setPosition(from);
        view->setTextCursor(at);
        QTest::keyClick(view, key, Qt::ShiftModifier);
        EXPECT_EQ(view->textCursor().anchor(), from);
        EXPECT_EQ(view->textCursor().position(), to);
    }
}

// Bold over a whole long note leaves most of it to idle time: nothing that follows the
// change (selection and caret repaints) lays the note out down to the caret at its end.
TEST(NoteTextViewTest, FormattingEverythingDoesNotLayOutEverythingAtOnce)
{
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("Paragraph %1 of a long note with some words in it.\n").arg(i);
    QWidget window;
    window.resize(600, 400);
    auto *view = new NoteTextView(&window);
    setDocumentContent(*view->document(), model::AttributedText(text, model::defaultAttributes()));
    view->resize(window.size());
    window.show();
    QApplication::processEvents();
    view->ruledLayout()->finishLayout();
    view->selectAll();
    QApplication::processEvents();
    QTextCursor all = view->textCursor();
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    all.mergeCharFormat(bold);
    EXPECT_FALSE(view->ruledLayout()->isLayoutComplete());
}

// The text control asks to scroll to a caret rectangle from the paragraph's own layout,
// which a paragraph in runs leaves empty: the view takes the request over and scrolls to the
// caret's line. Without the takeover it would scroll back to the paragraph's top.
TEST(NoteTextViewTest, TakesOverTheTextControlsScrollRequests)
{
    QString paragraph;
    while (paragraph.size() < 6000)
        paragraph += QStringLiteral("The quick brown fox jumps over the lazy dog while ") +
                     QString::fromUtf16(u"\u1000\u103B\u103D\u1014\u103A\u1010\u1031\u102C\u103A\u104B ");
    QWidget window;
    NoteTextView *view = showInRuns(window, paragraph);
    ASSERT_TRUE(view->controlRequests()->isTakenOver());
    ASSERT_TRUE(view->ruledLayout()->isLaidOutInRuns(view->document()->firstBlock()));

    QTextCursor far(view->document());
    far.setPosition(5000);
    view->setTextCursor(far);
    view->ensureCursorVisible();
    QApplication::processEvents();
    const QRectF caret =
        view->ruledLayout()->caretRect(5000).translated(0, -view->verticalScrollBar()->value());
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(QRectF(view->viewport()->rect()).contains(caret)) << caret.y();
}

// One rule decides "dark" for every part: the window color's lightness below one half.
// The page follows it on both sides of the line, in the finest steps a color can take.
TEST(NoteTextViewTest, ThePageIsDarkByTheWindowsOwnRule)
{
    const struct
    {
        QColor window;
        bool dark;
        QColor page;
    } cases[] = {
        {QColor::fromRgba64(32767, 32767, 32767), true, QColor(0x2A, 0x24, 0x15)},
        {QColor::fromRgba64(32768, 32768, 32768), false, QColor(0xFF, 0xF7, 0xE3)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window.lightnessF());
        ASSERT_EQ(ui::Theme::isDark(c.window), c.dark);
        NoteTextView view;
        view.resize(400, 300);
        view.setNoteBackground(model::NoteBackground(model::NoteBackground::Kind::cream));
        QPalette palette = view.palette();
        palette.setColor(QPalette::Window, c.window);
        view.setPalette(palette);
        view.show();
        EXPECT_EQ(view.isDarkAppearance(), c.dark);
        EXPECT_EQ(view.viewport()->grab().toImage().pixelColor(5, 10), c.page);
    }
}
