#include "app/AppMenus.h"
#include "app/ApplicationFont.h"
#include "app/ContentView.h"
#include "app/CreateMenuButton.h"
#include "app/MainWindow.h"
#include "app/QuilloTabBar.h"
#include "app/TabButton.h"
#include "browse/HomeView.h"
#include "browse/NewNoteKind.h"
#include "browse/NotesGalleryView.h"
#include "browse/SearchField.h"
#include "browse/TodoListsView.h"
#include "browse/TodoProgressCard.h"
#include "editor/EditorController.h"
#include "editor/NoteEditorView.h"
#include "editor/NoteTextView.h"
#include "editor/RichTextEditor.h"
#include "input/LanguagePreference.h"
#include "model/Note.h"
#include "model/NoteRecovery.h"
#include "model/NoteStore.h"
#include "model/Palette.h"
#include "text/ScriptFonts.h"

#include "../support/BlockedRecoveryFolders.h"
#include "model/Preferences.h"
#include "ui/AppStyle.h"
#include "ui/NoticeBar.h"
#include "ui/Theme.h"
#include "ui/Toast.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGlyphRun>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRawFont>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextLayout>
#include <QToolButton>

#include <gtest/gtest.h>

#include <set>

using namespace quillo;
using namespace quillo::app;
using namespace quillo::browse;

class AppShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_store = model::NoteStore::open(m_dir.path());
        ASSERT_TRUE(m_store);
        m_preferences = std::make_unique<model::Preferences>(m_dir.path());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<model::NoteStore> m_store;
    std::unique_ptr<model::Preferences> m_preferences;
};

TEST_F(AppShellTest, CreateNoteMakesEachKind)
{
    struct Expected
    {
        NewNoteKind kind;
        const char *title;
        model::PaperStyle paper;
        const char *plainText;
        const char *languageAfter; // from "myanmar" before
    };
    const Expected cases[] = {
        {NewNoteKind::note, "Untitled", model::PaperStyle::plain, "", "westPwo"},
        {NewNoteKind::todo, "To-Do", model::PaperStyle::lines, "\u2610 ", "westPwo"},
        {NewNoteKind::lined, "Untitled", model::PaperStyle::lines, "", "westPwo"},
        {NewNoteKind::grid, "Untitled", model::PaperStyle::grid, "", "westPwo"},
        {NewNoteKind::dotted, "Untitled", model::PaperStyle::dots, "", "westPwo"},
        {NewNoteKind::karen, "Untitled", model::PaperStyle::plain, "", "karen"},
        {NewNoteKind::myanmar, "Untitled", model::PaperStyle::plain, "", "myanmar"},
    };
    ContentView view(*m_store, *m_preferences);
    for (const Expected &expected : cases) {
        SCOPED_TRACE(rawValue(expected.kind).toStdString());
        m_preferences->setKeyboardLanguageRawValue(QStringLiteral("westPwo"));
        model::Note *note = view.createNote(expected.kind);
        ASSERT_TRUE(note);
        EXPECT_EQ(note->title(), QLatin1String(expected.title));
        EXPECT_EQ(note->paperStyle(), expected.paper);
        EXPECT_EQ(note->plainText(), QString::fromUtf8(expected.plainText));
        EXPECT_EQ(note->backgroundRawValue(), QStringLiteral("paper"));
        EXPECT_EQ(m_preferences->keyboardLanguageRawValue(), QLatin1String(expected.languageAfter));
        // Stored, newest first, and open in the editor.
        EXPECT_EQ(m_store->notes().front(), note);
        ASSERT_TRUE(view.editorView());
        EXPECT_EQ(view.editorView()->note(), note);
        if (expected.kind == NewNoteKind::todo) {
            const auto content = note->attributedContent();
            ASSERT_TRUE(content);
            EXPECT_EQ(*content, model::AttributedText(QStringLiteral("\u2610 "), model::defaultAttributes()));
        } else {
            EXPECT_FALSE(note->contentData());
        }
    }
    view.goBack();
    EXPECT_FALSE(view.editorView());
    EXPECT_EQ(view.selectedTab(), AppTab::home);
}

// Myanmar-script text in the interface (a note's title field, the search field, the Keyboard
// menu's native names, the language list) is drawn in the Myanmar family the app chose,
// never in a family the system falls back to (such as a font of another encoding).
TEST_F(AppShellTest, ScriptTextInTheInterfaceUsesTheScriptFont)
{
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    installApplicationFont();
    const QString sgaw = QStringLiteral("\u1005\u103E\u102E\u1064 \u1000\u1060\u1064");
    // The families that draw `text` in `font`, glyph run by glyph run.
    const auto familiesDrawing = [&](const QFont &font) {
        QTextLayout layout(sgaw, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QSet<QString> families;
        for (const QGlyphRun &run : layout.glyphRuns())
            families.insert(run.rawFont().familyName());
        return families;
    };
    const QSet<QString> chosen{text::ScriptFonts::myanmarFamily()};

    MainWindow window(*m_store, *m_preferences);
    window.show();
    ContentView &view = *window.contentView();
    ASSERT_TRUE(view.createNote(NewNoteKind::karen));
    auto *title = view.editorView()->findChild<QLineEdit *>();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->accessibleName(), QStringLiteral("Title"));
    const struct
    {
        const char *name;
        QFont font;
    } cases[] = {
        {"the title field", title->font()},
        {"the Keyboard menu", window.keyboardMenu()->font()},
        {"a headline, as the language list's", ui::Theme::font(ui::TextStyle::headline)},
        {"a label", QLabel().font()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(familiesDrawing(c.font), chosen) << c.name;
    view.goBack();
    view.setSelectedTab(AppTab::notes);
    auto *search = view.notesView()->findChild<SearchField *>();
    ASSERT_TRUE(search);
    EXPECT_EQ(familiesDrawing(search->font()), chosen);
}

TEST_F(AppShellTest, KeyboardMenuChecksTheStoredLanguageOnly)
{
    MainWindow window(*m_store, *m_preferences);
    const QList<QAction *> actions = window.keyboardMenu()->actions();
    ASSERT_EQ(actions.size(), 7); // five languages, a divider, the on-screen keyboard
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Sgaw (\u1005\u103E\u102E\u1064)"));
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
    EXPECT_EQ(actions[4]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_5));
    EXPECT_TRUE(actions[5]->isSeparator());
    EXPECT_EQ(actions[6]->text(), QStringLiteral("Show On-Screen Keyboard"));
    EXPECT_EQ(actions[6]->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_K));
    auto checked = [&] {
        QList<int> result;
        for (int i = 0; i < 5; ++i) {
            if (!actions[i]->icon().isNull())
                result.append(i);
        }
        return result;
    };
    EXPECT_EQ(checked(), QList<int>{0}); // nothing stored: English

    actions[2]->trigger();
    EXPECT_EQ(m_preferences->keyboardLanguageRawValue(), QStringLiteral("myanmar"));
    EXPECT_EQ(checked(), QList<int>{2});

    // Differing only in case is no raw value: no item is checked, and English is in use.
    m_preferences->setKeyboardLanguageRawValue(QStringLiteral("Karen"));
    EXPECT_EQ(checked(), QList<int>{});
    EXPECT_EQ(input::currentKeyboardLanguage(*m_preferences), input::KeyboardLanguage::english);

    // With English in use, "Show On-Screen Keyboard" brings back the script language used
    // last, with its keyboard shown, rather than flipping a setting that shows nothing.
    m_preferences->setShowsOnScreenKeyboard(false);
    actions[6]->trigger();
    EXPECT_EQ(m_preferences->keyboardLanguageRawValue(), QStringLiteral("myanmar"));
    EXPECT_TRUE(m_preferences->showsOnScreenKeyboard());
    EXPECT_TRUE(actions[6]->isChecked());
    // With a script language current it flips the setting.
    actions[6]->trigger();
    EXPECT_FALSE(m_preferences->showsOnScreenKeyboard());
    EXPECT_FALSE(actions[6]->isChecked());
    actions[6]->trigger();
    EXPECT_TRUE(m_preferences->showsOnScreenKeyboard());
}

TEST_F(AppShellTest, ContentIs1040By760AndNeverSmallerThan640By500)
{
    // The sizes are the content's: the window's menu bar comes on top of them.
    MainWindow window(*m_store, *m_preferences);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.contentView()->size(), QSize(1040, 760));
    EXPECT_GT(window.height(), 760);
    window.resize(300, 200);
    QApplication::processEvents();
    EXPECT_EQ(window.contentView()->size(), QSize(640, 500));
    EXPECT_EQ(window.contentView()->geometry().bottom(), window.height() - 1);
}

TEST_F(AppShellTest, TabBarCreateMenuListsTheSevenKinds)
{
    ContentView view(*m_store, *m_preferences);
    QMenu *menu = view.tabBar()->createButton()->menu();
    ASSERT_TRUE(menu);
    QStringList titles;
    for (QAction *action : menu->actions())
        titles.append(action->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Blank Note"), QStringLiteral("To-Do List"),
                                   QStringLiteral("Lined Note"), QStringLiteral("Grid Note"),
                                   QStringLiteral("Dotted Note"), QStringLiteral("Sgaw Note"),
                                   QStringLiteral("Myanmar Note")}));
    menu->actions().at(1)->trigger();
    ASSERT_TRUE(view.editorView());
    EXPECT_EQ(view.editorView()->note()->title(), QStringLiteral("To-Do"));
}

// The tab bar takes its fill by the window's one rule for "dark", on both sides of it.
TEST_F(AppShellTest, TheTabBarIsDarkByTheWindowsOwnRule)
{
    for (const quint16 lightness : {quint16(32767), quint16(32768)}) {
        const QColor window = QColor::fromRgba64(lightness, lightness, lightness);
        SCOPED_TRACE(window.lightnessF());
        QuilloTabBar bar;
        bar.setTabs(allAppTabs());
        bar.resize(bar.sizeHint());
        QPalette palette = bar.palette();
        palette.setColor(QPalette::Window, window);
        bar.setPalette(palette);
        const QImage image = bar.grab().toImage();
        EXPECT_EQ(image.pixelColor(image.width() / 2, 2).rgb(),
                  model::Palette::ink().resolved(ui::Theme::isDark(window)).rgb());
    }
}

// Notes kept as recovery files are offered back at start and restored on request; the
// files then move aside, so they are not offered twice.
TEST_F(AppShellTest, RecoveredNotesAreOfferedAndRestored)
{
    model::RecoveredNote kept;
    kept.title = QStringLiteral("Lost plan");
    kept.paperStyleRawValue = QStringLiteral("grid");
    kept.backgroundRawValue = QStringLiteral("graphite");
    model::TextAttributes bold = model::defaultAttributes();
    bold.font->weight = 700;
    kept.text = model::AttributedText(QStringLiteral("\u2610 "), model::defaultAttributes());
    kept.text.append(QStringLiteral("buy \u1006\u103A"), bold);
    ASSERT_FALSE(model::writeRecoveryFile(m_dir.path(), kept).isEmpty());

    ContentView view(*m_store, *m_preferences);
    view.show();
    view.offerRecoveredNotes();
    ASSERT_TRUE(view.noticeBar()->isVisible());
    EXPECT_TRUE(view.noticeBar()->message().contains(QStringLiteral("could not be saved last time")));
    ASSERT_EQ(view.noticeBar()->actionButtons().size(), 1);
    view.noticeBar()->actionButtons().front()->click();

    EXPECT_FALSE(view.noticeBar()->isVisible());
    ASSERT_EQ(m_store->notes().size(), 1);
    const model::Note *note = m_store->notes().front();
    EXPECT_EQ(note->title(), QStringLiteral("Lost plan"));
    EXPECT_EQ(note->paperStyle(), model::PaperStyle::grid);
    EXPECT_EQ(note->backgroundRawValue(), QStringLiteral("graphite"));
    EXPECT_EQ(note->attributedContent(), kept.text);
    EXPECT_TRUE(model::pendingRecoveryFiles(m_dir.path()).isEmpty());
    view.offerRecoveredNotes();
    EXPECT_EQ(m_store->notes().size(), 1);
}

// Restoring is one step: a kept note whose file cannot be moved aside is restored once and
// not offered again; one that cannot even be marked as restored is not restored at all and
// stays on offer, so restoring twice never makes two notes.
TEST_F(AppShellTest, ARestoreThatCannotMoveTheFileMakesNoDuplicates)
{
    model::RecoveredNote kept;
    kept.title = QStringLiteral("Kept");
    kept.text = model::AttributedText(QStringLiteral("text"), model::defaultAttributes());
    ASSERT_FALSE(model::writeRecoveryFile(m_dir.path(), kept).isEmpty());
    {
        // A file where "Restored" belongs: the kept file cannot be moved there.
        QFile blocker(QDir(model::recoveryDirectory(m_dir.path())).filePath(QStringLiteral("Restored")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const auto restoreOffered = [](ContentView &view) {
        view.offerRecoveredNotes();
        if (!view.noticeBar()->isVisible() || view.noticeBar()->actionButtons().size() != 1)
            return false;
        view.noticeBar()->actionButtons().front()->click();
        return true;
    };

    ContentView view(*m_store, *m_preferences);
    view.show();
    ASSERT_TRUE(restoreOffered(view));
    EXPECT_FALSE(view.noticeBar()->isVisible()) << view.noticeBar()->message().toStdString();
    EXPECT_EQ(m_store->notes().size(), 1);
    EXPECT_FALSE(restoreOffered(view));
    EXPECT_EQ(m_store->notes().size(), 1);

    // A second kept note, and now not even the list of restored files can be written.
    ASSERT_FALSE(model::writeRecoveryFile(m_dir.path(), kept).isEmpty());
    const QString list = QDir(m_dir.path()).filePath(QStringLiteral("Recovery.restored"));
    ASSERT_TRUE(QFile::remove(list));
    ASSERT_TRUE(QDir().mkpath(list));
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_TRUE(restoreOffered(view));
        EXPECT_TRUE(view.noticeBar()->message().contains(QStringLiteral("could not be restored")));
        EXPECT_EQ(m_store->notes().size(), 1);
    }
}

// Back saves at once, but the editor screen goes only after the click that asked for it.
TEST_F(AppShellTest, BackSavesAndTakesTheEditorDownAfterTheClick)
{
    ContentView view(*m_store, *m_preferences);
    view.show();
    model::Note *note = view.createNote(NewNoteKind::note);
    ASSERT_TRUE(note);
    QPointer<editor::NoteEditorView> screen = view.editorView();
    ASSERT_TRUE(screen);
    screen->controller()->textView()->textCursor().insertText(QStringLiteral("typed"));
    // Runs after the view's own going back, which the view connected first.
    QObject::connect(screen, &editor::NoteEditorView::backRequested, &view, [&] {
        EXPECT_FALSE(view.editorView());
        EXPECT_TRUE(screen); // still whole while its own click runs
    });
    screen->backButton()->click();
    EXPECT_EQ(note->plainText(), QStringLiteral("typed"));
    EXPECT_FALSE(view.editorView());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(screen);
}

TEST_F(AppShellTest, CreateMenuIconsFollowTheAppearance)
{
    const QPalette before = QApplication::palette();
    // Stored before start-up: the menu is built before the stored appearance is applied.
    m_preferences->setAppAppearance(model::AppAppearance::dark);
    {
        MainWindow window(*m_store, *m_preferences);
        QApplication::processEvents();
        QMenu *menu = window.contentView()->tabBar()->createButton()->menu();
        ASSERT_TRUE(menu);
        // The colors of the fully opaque pixels of every item's symbol.
        auto tints = [&] {
            std::set<QRgb> colors;
            for (QAction *action : menu->actions()) {
                const QImage image = action->icon()
                                         .pixmap(QSize(48, 48), 1.0)
                                         .toImage()
                                         .convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        if (qAlpha(image.pixel(x, y)) == 255)
                            colors.insert(image.pixel(x, y));
                    }
                }
            }
            return colors;
        };
        const std::set<QRgb> white{qRgb(255, 255, 255)};
        const std::set<QRgb> black{qRgb(0, 0, 0)};
        EXPECT_EQ(tints(), white);
        m_preferences->setAppAppearance(model::AppAppearance::light);
        QApplication::processEvents();
        EXPECT_EQ(tints(), black);
        m_preferences->setAppAppearance(model::AppAppearance::dark);
        QApplication::processEvents();
        EXPECT_EQ(tints(), white);
    }
    QApplication::setPalette(before);
}

// The window is named after the open note while it is open, "Quillo" otherwise.
TEST_F(AppShellTest, WindowTitleNamesTheOpenNote)
{
    MainWindow window(*m_store, *m_preferences);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillo"));
    window.contentView()->createNote(NewNoteKind::todo);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("To-Do \u2014 Quillo"));
    QLineEdit *field = window.contentView()->editorView()->titleField();
    field->setCursorPosition(int(field->text().size()));
    QTest::keyClicks(field, QStringLiteral(" list"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("To-Do list \u2014 Quillo"));
    window.contentView()->goBack();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Quillo"));
}

// The editor toolbar's symbols are drawn in the accent of the current appearance, and
// follow a change of appearance while the note is open.
TEST_F(AppShellTest, EditorToolbarIconsFollowTheAppearance)
{
    const QPalette before = QApplication::palette();
    m_preferences->setAppAppearance(model::AppAppearance::dark);
    {
        MainWindow window(*m_store, *m_preferences);
        window.contentView()->createNote(NewNoteKind::note);
        editor::NoteEditorView *screen = window.contentView()->editorView();
        ASSERT_TRUE(screen);
        QApplication::processEvents();
        auto tints = [&] {
            std::set<QRgb> colors;
            for (QToolButton *button :
                 {screen->backButton(), screen->undoButton(), screen->redoButton(), screen->todoButton()}) {
                const QImage image = button->icon()
                                         .pixmap(QSize(48, 48), 1.0)
                                         .toImage()
                                         .convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        if (qAlpha(image.pixel(x, y)) == 255)
                            colors.insert(image.pixel(x, y));
                    }
                }
            }
            return colors;
        };
        const std::set<QRgb> darkAccent{qRgb(0x4F, 0xA8, 0xFF)};
        const std::set<QRgb> lightAccent{qRgb(0x0A, 0x47, 0xC9)};
        EXPECT_EQ(tints(), darkAccent);
        m_preferences->setAppAppearance(model::AppAppearance::light);
        QApplication::processEvents();
        EXPECT_EQ(tints(), lightAccent);
        m_preferences->setAppAppearance(model::AppAppearance::dark);
        QApplication::processEvents();
        EXPECT_EQ(tints(), darkAccent);
    }
    QApplication::setPalette(before);
}

// Deleting from a tab can be undone, by the message's button or by Ctrl+Z, and the note
// comes back whole: identity, title, text, dates, page and background image.
TEST_F(AppShellTest, ADeletedNoteComesBackWhole)
{
    ContentView view(*m_store, *m_preferences);
    view.resize(1040, 760);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto owned = std::make_unique<model::Note>(QStringLiteral("Trip"), QString(), std::nullopt,
                                               model::PaperStyle::grid);
    owned->updateContent(model::AttributedText(QStringLiteral("☐ tent\n☑ rope"), model::defaultAttributes()));
    owned->setModifiedAt(QDateTime::fromMSecsSinceEpoch(1'650'000'000'000));
    model::Note *note = m_store->insert(std::move(owned));
    ASSERT_TRUE(note);
    note->setBackground(model::NoteBackground::custom(0x123456));
    ASSERT_TRUE(note->setBackgroundImageData(QByteArray("image bytes")));
    const qint64 id = note->id();
    const qint64 created = note->createdAtMs();
    const qint64 modified = note->modifiedAtMs();
    const std::optional<QByteArray> content = note->contentData();

    auto checkBack = [&] {
        ASSERT_EQ(m_store->notes().size(), 1);
        model::Note *back = m_store->notes().constFirst();
        EXPECT_EQ(back->id(), id);
        EXPECT_EQ(back->title(), QStringLiteral("Trip"));
        EXPECT_EQ(back->plainText(), QStringLiteral("☐ tent\n☑ rope"));
        EXPECT_EQ(back->contentData(), content);
        EXPECT_EQ(back->createdAtMs(), created);
        EXPECT_EQ(back->modifiedAtMs(), modified);
        EXPECT_EQ(back->paperStyle(), model::PaperStyle::grid);
        EXPECT_EQ(back->background(), model::NoteBackground::custom(0x123456));
        EXPECT_EQ(back->backgroundImageData(), QByteArray("image bytes"));
        // And it is in the store's file, not only in memory.
        auto reopened = model::NoteStore::open(m_dir.path());
        ASSERT_EQ(reopened->notes().size(), 1);
        EXPECT_EQ(reopened->notes().constFirst()->id(), id);
        EXPECT_EQ(reopened->notes().constFirst()->backgroundImageData(), QByteArray("image bytes"));
    };

    // Through the Home screen's delete, then the message's Undo.
    Q_EMIT view.homeView()->deleteRequested(note);
    EXPECT_TRUE(m_store->notes().isEmpty());
    QList<ui::Toast *> toasts = view.window()->findChildren<ui::Toast *>();
    toasts.removeIf([](const ui::Toast *toast) { return !toast->isVisible(); });
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.constFirst()->message(), QStringLiteral("Note deleted"));
    ASSERT_EQ(toasts.constFirst()->actionButtons().size(), 1);
    EXPECT_EQ(toasts.constFirst()->actionButtons().constFirst()->text(), QStringLiteral("Undo"));
    toasts.constFirst()->actionButtons().constFirst()->click();
    checkBack();
    EXPECT_FALSE(view.canUndoDeletion());

    // Again, undone with Ctrl+Z (the window's Undo) on the screen.
    MainWindow window(*m_store, *m_preferences);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.contentView()->deleteNote(m_store->notes().constFirst());
    EXPECT_TRUE(m_store->notes().isEmpty());
    window.contentView()->homeView()->setFocus();
    QTest::keyClick(window.contentView()->homeView(), Qt::Key_Z, Qt::ControlModifier);
    checkBack();
}

// Three tabs; the Home screen's "See All" and to-do card lead to the other two, and going
// back from a note returns to the tab that was shown.
TEST_F(AppShellTest, TheTabsAndTheHomeScreensWaysToThem)
{
    ContentView view(*m_store, *m_preferences);
    view.resize(1040, 760);
    view.show();
    QStringList tabs;
    for (QAbstractButton *button : view.tabBar()->tabButtons())
        tabs.append(button->accessibleName());
    EXPECT_EQ(tabs, (QStringList{QStringLiteral("Home"), QStringLiteral("Notes"), QStringLiteral("To-Dos")}));

    view.createNote(NewNoteKind::note);
    view.goBack();
    EXPECT_EQ(view.selectedTab(), AppTab::home);
    view.homeView()->seeAllButton()->click();
    EXPECT_EQ(view.selectedTab(), AppTab::notes);
    EXPECT_TRUE(view.notesView()->isVisible());
    view.tabBar()->tabButtons().at(0)->click();
    EXPECT_TRUE(view.homeView()->isVisible());
    view.homeView()->progressCard()->click();
    EXPECT_EQ(view.selectedTab(), AppTab::todos);
    EXPECT_TRUE(view.todosView()->isVisible());

    // A note opened from the To-Dos tab goes back to it.
    view.openNote(m_store->notes().constFirst());
    ASSERT_TRUE(view.editorView());
    view.goBack();
    EXPECT_EQ(view.selectedTab(), AppTab::todos);
    EXPECT_TRUE(view.todosView()->isVisible());
}

namespace {

QStringList textsOf(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

} // namespace

// The menu bar a desktop user expects, with no mnemonics anywhere (Alt types English).
TEST_F(AppShellTest, MenusHoldTheirCommandsWithoutMnemonics)
{
    MainWindow window(*m_store, *m_preferences);
    QStringList bar;
    for (QAction *action : window.menuBar()->actions())
        bar.append(action->text());
    EXPECT_EQ(bar, (QStringList{QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("View"),
                                QStringLiteral("Keyboard"), QStringLiteral("Help")}));
    const AppMenus *menus = window.menus();
    EXPECT_EQ(textsOf(menus->fileMenu()),
              (QStringList{QStringLiteral("New Blank Note"), QStringLiteral("New To-Do List"),
                           QStringLiteral("New Lined Note"), QStringLiteral("New Grid Note"),
                           QStringLiteral("New Dotted Note"), QStringLiteral("New Sgaw Note"),
                           QStringLiteral("New Myanmar Note"), QStringLiteral("-"), QStringLiteral("Export"),
                           QStringLiteral("Print\u2026"), QStringLiteral("-"), QStringLiteral("Sync Now"),
                           QStringLiteral("Sync Settings\u2026"), QStringLiteral("Sync is off"),
                           QStringLiteral("-"), QStringLiteral("Close Note"), QStringLiteral("Quit")}));
    EXPECT_EQ(textsOf(menus->editMenu()),
              (QStringList{QStringLiteral("Undo"), QStringLiteral("Redo"), QStringLiteral("-"),
                           QStringLiteral("Cut"), QStringLiteral("Copy"), QStringLiteral("Paste"),
                           QStringLiteral("Select All"), QStringLiteral("-"), QStringLiteral("Find")}));
    EXPECT_EQ(textsOf(menus->viewMenu()),
              (QStringList{QStringLiteral("Home"), QStringLiteral("Notes"), QStringLiteral("To-Dos"),
                           QStringLiteral("-"), QStringLiteral("Appearance")}));
    EXPECT_EQ(textsOf(menus->helpMenu()), QStringList{QStringLiteral("About Quillo")});
    EXPECT_EQ(menus->closeNoteAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(menus->quitAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_EQ(menus->findAction()->shortcut(), QKeySequence(QKeySequence::Find));
    EXPECT_EQ(menus->fileMenu()->actions().constFirst()->shortcut(), QKeySequence(QKeySequence::New));
    for (const QMenu *menu : window.menuBar()->findChildren<QMenu *>()) {
        EXPECT_FALSE(menu->title().contains(QLatin1Char('&'))) << menu->title().toStdString();
        for (const QAction *action : menu->actions())
            EXPECT_FALSE(action->text().contains(QLatin1Char('&'))) << action->text().toStdString();
    }

    // New … makes the kind; Close Note goes back to the tab the note came from, saved.
    window.contentView()->setSelectedTab(AppTab::todos);
    menus->fileMenu()->actions().at(3)->trigger();
    ASSERT_TRUE(window.contentView()->editorView());
    EXPECT_EQ(window.contentView()->editorView()->note()->paperStyle(), model::PaperStyle::grid);
    window.contentView()->editorView()->editor()->textView()->insertTypedText(QStringLiteral("kept"));
    menus->closeNoteAction()->trigger();
    EXPECT_FALSE(window.contentView()->editorView());
    EXPECT_EQ(window.contentView()->selectedTab(), AppTab::todos);
    EXPECT_EQ(m_store->notes().constFirst()->plainText(), QStringLiteral("kept"));
    // With no note open, it does nothing.
    menus->closeNoteAction()->trigger();
    EXPECT_EQ(window.contentView()->selectedTab(), AppTab::todos);

    // View switches tabs (leaving a note) and sets the appearance.
    window.contentView()->openNote(m_store->notes().constFirst());
    menus->viewMenu()->actions().at(1)->trigger();
    EXPECT_FALSE(window.contentView()->editorView());
    EXPECT_EQ(window.contentView()->selectedTab(), AppTab::notes);
    QMenu *appearance = menus->viewMenu()->actions().at(4)->menu();
    ASSERT_TRUE(appearance);
    EXPECT_EQ(textsOf(appearance),
              (QStringList{QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")}));
    appearance->actions().at(2)->trigger();
    EXPECT_EQ(m_preferences->appAppearance(), model::AppAppearance::dark);
    EXPECT_TRUE(ui::Theme::isDark(QApplication::palette()));
    appearance->actions().at(1)->trigger();
    EXPECT_FALSE(ui::Theme::isDark(QApplication::palette()));

    const QString about = AppMenus::aboutText();
    for (const char *expected : {"Quillo 0.1.0", "Padauk", "SIL Open Font License 1.1", "Bootstrap Icons",
                                 "MIT License", QT_VERSION_STR})
        EXPECT_TRUE(about.contains(QString::fromLatin1(expected))) << expected;
}

// Edit commands act on whichever text has the keyboard: the note, or the title field.
TEST_F(AppShellTest, EditCommandsReachTheFocusedText)
{
    MainWindow window(*m_store, *m_preferences);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const AppMenus *menus = window.menus();
    window.contentView()->createNote(NewNoteKind::note);
    editor::NoteEditorView *screen = window.contentView()->editorView();
    ASSERT_TRUE(screen);
    editor::NoteTextView *text = screen->editor()->textView();
    text->setFocus();
    ASSERT_TRUE(text->hasFocus());
    text->insertTypedText(QStringLiteral("one"));
    text->insertTypedText(QStringLiteral(" two"));

    menus->selectAllAction()->trigger();
    EXPECT_EQ(text->textCursor().selectedText(), QStringLiteral("one two"));
    menus->copyAction()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one two"));
    menus->cutAction()->trigger();
    EXPECT_EQ(text->toPlainText(), QString());
    menus->undoAction()->trigger();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("one two"));
    menus->redoAction()->trigger();
    EXPECT_EQ(text->toPlainText(), QString());
    menus->pasteAction()->trigger();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("one two"));
    // While the menu is open its items say what they would do.
    QMetaObject::invokeMethod(menus->editMenu(), "aboutToShow");
    EXPECT_TRUE(menus->undoAction()->isEnabled());
    EXPECT_FALSE(menus->copyAction()->isEnabled()); // nothing selected
    EXPECT_FALSE(menus->findAction()->isEnabled()); // no search inside a note
    QMetaObject::invokeMethod(menus->editMenu(), "aboutToHide");
    EXPECT_TRUE(menus->copyAction()->isEnabled());

    // The same commands on the title field leave the note alone.
    QLineEdit *title = screen->titleField();
    title->setFocus();
    ASSERT_TRUE(title->hasFocus());
    menus->selectAllAction()->trigger();
    EXPECT_EQ(title->selectedText(), title->text());
    menus->pasteAction()->trigger();
    EXPECT_EQ(title->text(), QStringLiteral("one two"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("one two"));
    menus->undoAction()->trigger();
    EXPECT_NE(title->text(), QStringLiteral("one two"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("one two"));

    // Find (Ctrl+F) leads from the tabs into the gallery's search.
    menus->closeNoteAction()->trigger();
    window.contentView()->homeView()->setFocus();
    QTest::keyClick(window.contentView()->homeView(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(window.contentView()->selectedTab(), AppTab::notes);
    EXPECT_TRUE(window.contentView()->notesView()->searchField()->hasFocus());
}

// The window comes back where it was, maximised or not, unless that place no longer fits
// on a screen.
TEST_F(AppShellTest, WindowPlacementSurvivesARestart)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QRect placed;
    QSize usual;
    {
        MainWindow window(*m_store, *m_preferences);
        window.restorePlacement(); // nothing stored yet: the usual size, as far as the screen has room
        usual = window.size();
        EXPECT_TRUE(screen.contains(QRect(screen.topLeft(), usual)));
        EXPECT_GE(window.contentView()->width(), MainWindow::minimumContentSize.width());
        EXPECT_GE(window.contentView()->height(), MainWindow::minimumContentSize.height());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        placed = QRect(screen.topLeft() + QPoint(10, 12), window.minimumSizeHint() + QSize(30, 20));
        ASSERT_TRUE(screen.contains(placed));
        window.setGeometry(placed);
        QApplication::processEvents();
        window.close();
    }
    {
        model::Preferences reread(m_dir.path());
        EXPECT_EQ(reread.windowGeometry(), placed);
        EXPECT_FALSE(reread.windowMaximized());
        MainWindow window(*m_store, reread);
        window.restorePlacement();
        EXPECT_EQ(window.geometry(), placed);
        EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
    }
    {
        m_preferences->setWindowPlacement(placed, true);
        MainWindow window(*m_store, *m_preferences);
        window.restorePlacement();
        EXPECT_TRUE(window.windowState() & Qt::WindowMaximized);
    }
    // Off every screen, smaller than the window's minimum, or not numbers: the usual size.
    for (const QString &stored : {QStringLiteral("%1,%2,700,560").arg(screen.right() + 50).arg(screen.top()),
                                  QStringLiteral("%1,%2,100,80").arg(screen.left()).arg(screen.top()),
                                  QStringLiteral("ten,20,700,560"), QStringLiteral("10,20,700")}) {
        SCOPED_TRACE(stored.toStdString());
        {
            QSettings file(m_preferences->filePath(), QSettings::IniFormat);
            file.setValue(model::Preferences::windowGeometryKey, stored);
            file.setValue(model::Preferences::windowMaximizedKey, QStringLiteral("true"));
        }
        model::Preferences reread(m_dir.path());
        MainWindow window(*m_store, reread);
        window.restorePlacement();
        EXPECT_EQ(window.size(), usual);
        EXPECT_FALSE(window.windowState() & Qt::WindowMaximized);
    }
}

// A settings file that cannot be read is said, and changes still apply for the run.
TEST_F(AppShellTest, UnreadableSettingsAreReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Quillo.conf")));
    model::Preferences preferences(dir.path());
    EXPECT_TRUE(preferences.readProblem().contains(QDir(dir.path()).filePath(QStringLiteral("Quillo.conf"))))
        << preferences.readProblem().toStdString();
    QSignalSpy failures(&preferences, &model::Preferences::writeFailed);
    preferences.setAppAppearance(model::AppAppearance::dark);
    EXPECT_EQ(preferences.appAppearance(), model::AppAppearance::dark);
    EXPECT_EQ(failures.count(), 0); // already said once
    EXPECT_TRUE(m_preferences->readProblem().isEmpty());

    // Read at the start, then a folder takes the file's place: the first failed write is said.
    QTemporaryDir later;
    model::Preferences spoiled(later.path());
    EXPECT_TRUE(spoiled.readProblem().isEmpty());
    ASSERT_TRUE(QDir(later.path()).mkdir(QStringLiteral("Quillo.conf")));
    QSignalSpy writes(&spoiled, &model::Preferences::writeFailed);
    spoiled.setAppAppearance(model::AppAppearance::dark);
    spoiled.setAppAppearance(model::AppAppearance::light);
    ASSERT_EQ(writes.count(), 1);
    EXPECT_TRUE(writes.first().first().toString().contains(QStringLiteral("can't save its settings")));
}

// Every menu is drawn in the application's light or dark colors. With
// QUILLO_SCREENSHOT_DIR set, each open menu is also saved over the window, to look at.
TEST_F(AppShellTest, MenusFollowTheAppearance)
{
    const QString pictures = qEnvironmentVariable("QUILLO_SCREENSHOT_DIR");
    // In the application's own style, as the program runs; the test binary's is put back after.
    const QString usualStyle = QApplication::style()->name();
    QApplication::setStyle(new ui::AppStyle);
    const auto restoreStyle = qScopeGuard([&usualStyle] { QApplication::setStyle(usualStyle); });
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        MainWindow window(*m_store, *m_preferences);
        window.setAppearanceOverride(dark);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const AppMenus *menus = window.menus();
        // Icons are drawn in the appearance's ink: light on dark, dark on light.
        for (const QAction *action :
             {menus->fileMenu()->actions().constFirst(), window.keyboardMenu()->actions().constFirst()}) {
            SCOPED_TRACE(action->text().toStdString());
            const QImage icon = action->icon().pixmap(16, 16).toImage();
            int inked = 0;
            for (int y = 0; y < icon.height(); ++y) {
                for (int x = 0; x < icon.width(); ++x) {
                    const QColor pixel = icon.pixelColor(x, y);
                    if (pixel.alpha() > 200) {
                        ++inked;
                        EXPECT_EQ(pixel.lightness() > 128, dark);
                    }
                }
            }
            EXPECT_GT(inked, 0);
        }
        for (QMenu *menu : {menus->fileMenu(), menus->editMenu(), menus->viewMenu(), window.keyboardMenu(),
                            menus->helpMenu()}) {
            SCOPED_TRACE(menu->title().toStdString());
            const QRect item = window.menuBar()->actionGeometry(menu->menuAction());
            menu->popup(window.menuBar()->mapToGlobal(item.bottomLeft()));
            QApplication::processEvents();
            ASSERT_TRUE(menu->isVisible());
            const QImage image = menu->grab().toImage().convertToFormat(QImage::Format_RGB32);
            // Most of a menu is its background; its text stands out from it.
            QList<int> lightness;
            for (int y = 0; y < image.height(); y += 2) {
                for (int x = 0; x < image.width(); x += 2)
                    lightness.append(QColor(image.pixel(x, y)).lightness());
            }
            std::sort(lightness.begin(), lightness.end());
            const int background = lightness[lightness.size() / 2];
            if (dark) {
                EXPECT_LT(background, 90);
                EXPECT_GT(lightness.constLast(), 180);
            } else {
                EXPECT_GT(background, 200);
                EXPECT_LT(lightness.constFirst(), 90);
            }
            if (!pictures.isEmpty()) {
                QImage shot = window.grab().toImage();
                QPainter painter(&shot);
                painter.drawImage(window.mapFromGlobal(menu->pos()), menu->grab().toImage());
                painter.end();
                shot.save(QDir(pictures).filePath(
                    QStringLiteral("menu-%1-%2.png")
                        .arg(menu->title().toLower(),
                             dark ? QStringLiteral("dark") : QStringLiteral("light"))));
            }
            menu->hide();
        }
    }
}

// Text that the store refuses and no recovery folder can take is never closed away: Back
// and Close leave the editor open and say why, and quitting asks first.
TEST_F(AppShellTest, ANoteThatCanBeNeitherSavedNorKeptStaysOpenUntilTheUserLetsItGo)
{
    const BlockedRecoveryFolders blocked(m_dir.path());
    ASSERT_EQ(blocked.unblocked(), QStringList());

    MainWindow window(*m_store, *m_preferences);
    window.show();
    ContentView *view = window.contentView();
    ASSERT_TRUE(view->createNote(NewNoteKind::note));
    QPointer<editor::NoteEditorView> screen = view->editorView();
    ASSERT_TRUE(m_store->setReadOnlyForTesting(true));
    screen->controller()->textView()->textCursor().insertText(QStringLiteral("only here"));

    screen->backButton()->click();
    ASSERT_EQ(view->editorView(), screen.data());
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(screen->noticeBar()->message().contains(QStringLiteral("can't keep a copy")))
        << screen->noticeBar()->message().toStdString();
    EXPECT_EQ(screen->controller()->textView()->toPlainText(), QStringLiteral("only here"));
    // Opening another note would take the editor away as well.
    EXPECT_FALSE(view->createNote(NewNoteKind::todo));
    EXPECT_EQ(view->editorView(), screen.data());

    auto quitBox = [&] { return window.findChild<QMessageBox *>(QStringLiteral("quitLosingText")); };
    auto clickInQuitBox = [&](const QString &label) {
        QMessageBox *box = quitBox();
        ASSERT_TRUE(box && box->isVisible());
        for (QAbstractButton *button : box->buttons())
            if (button->text() == label)
                return button->click();
        FAIL() << "no button " << label.toStdString();
    };
    EXPECT_FALSE(window.close());
    ASSERT_TRUE(quitBox());
    QTest::keyClick(quitBox(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(quitBox());
    EXPECT_FALSE(window.close());
    clickInQuitBox(QStringLiteral("Keep the Note Open"));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(view->editorView(), screen.data());
    EXPECT_FALSE(window.leaveResultAtClose());

    EXPECT_FALSE(window.close());
    clickInQuitBox(QStringLiteral("Quit and Lose the Text"));
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(window.isVisible());
    ASSERT_TRUE(window.leaveResultAtClose());
    EXPECT_FALSE(window.leaveResultAtClose()->saved);
    EXPECT_FALSE(view->editorView());
    m_store->setReadOnlyForTesting(false);
}

// A change from the tabs that the store refuses reaches the window's notice bar by name.
TEST_F(AppShellTest, ChangesRefusedOnTheTabsAreSaidInTheWindow)
{
    model::Note *note = m_store->insert(std::make_unique<model::Note>(
        QStringLiteral("Plan"), QString(), std::nullopt, model::PaperStyle::plain));
    ASSERT_TRUE(note);
    ContentView view(*m_store, *m_preferences);
    view.show();
    ASSERT_TRUE(m_store->setReadOnlyForTesting(true));
    view.notesView()->duplicateNote(note);
    EXPECT_EQ(m_store->notes().size(), 1);
    ASSERT_TRUE(view.noticeBar()->isVisible());
    EXPECT_EQ(view.noticeBar()->message(),
              QStringLiteral("Quillo can't save the change: the note store is read-only."));
    m_store->setReadOnlyForTesting(false);
}

// Tab from the Notes screen's search field round to it again: every stop shows that it has
// the keyboard (its picture changes from focused to unfocused), none is invisible.
TEST_F(AppShellTest, EveryTabStopOnTheNotesScreenShowsItsFocus)
{
    for (int i = 0; i < 3; ++i)
        m_store->insert(std::make_unique<model::Note>(QStringLiteral("Note %1").arg(i), QString(),
                                                      std::nullopt, model::PaperStyle::lines));
    MainWindow window(*m_store, *m_preferences);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.contentView()->setSelectedTab(AppTab::notes);
    QWidget *start = window.contentView()->notesView()->searchField();
    start->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // What the window shows around the widget, rings included.
    auto picture = [&window](QWidget *widget) {
        const QRect area(widget->mapTo(&window, QPoint(0, 0)), widget->size());
        return window.grab(area.adjusted(-6, -6, 6, 6)).toImage();
    };
    QStringList stops;
    QWidget *focused = start;
    do {
        ASSERT_TRUE(focused);
        const QString name = QString::fromLatin1(focused->metaObject()->className()) + QLatin1Char(' ') +
                             focused->accessibleName();
        stops.append(name);
        ASSERT_LT(stops.size(), 20) << stops.join(QStringLiteral(", ")).toStdString();
        const QImage withFocus = picture(focused);
        QTest::keyClick(focused, Qt::Key_Tab);
        QApplication::processEvents();
        const QImage without = picture(focused);
        EXPECT_NE(withFocus, without) << name.toStdString() << " shows no focus";
        focused = QApplication::focusWidget();
    } while (focused != start);
    EXPECT_EQ(stops.size(), 7)
        << stops.join(QStringLiteral(", ")).toStdString(); // search, sort, grid, Create, 3 tabs
}

// At the window's least width the title field keeps clear of the toolbar's buttons, which
// then show their symbols alone, and still shows some of the title; with room, they have
// their labels again.
TEST_F(AppShellTest, TheEditorToolbarFitsTheNarrowestWindow)
{
    MainWindow window(*m_store, *m_preferences);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.contentView()->createNote(NewNoteKind::note));
    editor::NoteEditorView *screen = window.contentView()->editorView();
    ASSERT_TRUE(screen);
    QLineEdit *title = screen->titleField();
    title->setText(QStringLiteral("Shopping for the weekend"));
    title->setCursorPosition(0);
    for (const int width : {300, 1040}) {
        SCOPED_TRACE(width);
        window.resize(width, 800);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const QRect bar = screen->toolbar()->rect();
        QList<QToolButton *> buttons;
        for (QToolButton *button : screen->toolbar()->findChildren<QToolButton *>()) {
            if (button->isVisible())
                buttons.append(button);
        }
        ASSERT_EQ(buttons.size(), 7); // Back, Undo, Redo, To-Do, Keyboard, Format, Export
        for (QToolButton *button : buttons) {
            SCOPED_TRACE(button->text().toStdString());
            EXPECT_FALSE(button->geometry().intersects(title->geometry()));
            EXPECT_TRUE(bar.contains(button->geometry()));
            for (QToolButton *other : buttons)
                EXPECT_TRUE(other == button || !other->geometry().intersects(button->geometry()));
            EXPECT_EQ(button->toolButtonStyle(),
                      width == 1040 ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
            EXPECT_EQ(button->toolTip().isEmpty(), false);
        }
        // Room for a word of the title inside the field's margins.
        const QMargins margins = title->textMargins();
        EXPECT_GE(title->width() - margins.left() - margins.right() - 8,
                  QFontMetrics(title->font()).horizontalAdvance(QStringLiteral("Shopping")));
    }
    EXPECT_EQ(window.contentView()->width(), 1040);
}

// "Note deleted", and any other message of the window, floats above the tab bar, never
// over its Create and tab buttons, at the usual and at the least width.
TEST_F(AppShellTest, MessagesKeepClearOfTheTabBar)
{
    m_store->insert(std::make_unique<model::Note>(QStringLiteral("Groceries"), QString(), std::nullopt,
                                                  model::PaperStyle::lines));
    MainWindow window(*m_store, *m_preferences);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ContentView *content = window.contentView();
    auto areaOf = [&window](const QWidget *widget) {
        return QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size());
    };
    content->deleteNote(m_store->notes().constFirst());
    QPointer<ui::Toast> deleted = window.findChild<ui::Toast *>();
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->message(), QStringLiteral("Note deleted"));
    for (const QSize size : {QSize(1040, 800), QSize(300, 200), QSize(1200, 900)}) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        QApplication::processEvents();
        const QRect bar = areaOf(content->tabBar());
        EXPECT_FALSE(areaOf(deleted).intersects(bar));
        EXPECT_LT(areaOf(deleted).bottom(), bar.top());
        EXPECT_TRUE(window.rect().contains(areaOf(deleted)));
    }
    // A message from the Notes tab (a shared file, say) does the same.
    content->setSelectedTab(AppTab::notes);
    QPointer<ui::Toast> shared =
        ui::Toast::showMessage(content->notesView(), QStringLiteral("Ready to paste"));
    ASSERT_TRUE(shared);
    EXPECT_TRUE(!deleted || !deleted->isVisible()); // one message at a time
    EXPECT_FALSE(areaOf(shared).intersects(areaOf(content->tabBar())));
    // With a note open there is no bar, and the message keeps to the bottom of the window.
    content->createNote(NewNoteKind::note);
    QPointer<ui::Toast> inNote = ui::Toast::showMessage(content->editorView(), QStringLiteral("Exported"));
    ASSERT_TRUE(inNote);
    EXPECT_GT(areaOf(inNote).bottom(), window.height() - 40);
}
