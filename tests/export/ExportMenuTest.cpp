#include "export/ExportMenu.h"
#include "editor/EditorController.h"
#include "editor/NoteEditorView.h"
#include "editor/NoteTextView.h"
#include "export/ExportData.h"
#include "export/ExportFiles.h"
#include "export/ExportInBackground.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"
#include "ui/Toast.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace quillo;
using exporting::ExportFormat;
using exporting::ExportMenu;

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers every modal message box shown while it lives and keeps the last one's text. It
// polls from whatever event loop runs (a dialog's, an export's), and never waits itself.
class MessageBoxAnswerer
{
public:
    MessageBoxAnswerer()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                m_text = box->text();
                box->accept();
            }
        });
        m_poll.start(20);
    }
    QString text() const { return m_text; }

private:
    QTimer m_poll;
    QString m_text;
};

// An export source of `lines` numbered lines of `line`'s text.
std::shared_ptr<const exporting::ExportSource> longNote(int lines, const QString &line)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("Line %1 ").arg(i) + line + QLatin1Char('\n');
    return std::make_shared<const exporting::ExportSource>(
        exporting::ExportSource{[text] { return model::AttributedText(text); }, {}});
}

// Shows the export's progress window at once while it lives, so that no machine is too
// fast for a test that needs it.
struct ProgressShownAtOnce
{
    ProgressShownAtOnce() { exporting::setExportProgressDelayMs(0); }
    ~ProgressShownAtOnce() { exporting::setExportProgressDelayMs(exporting::defaultExportProgressDelayMs); }
};

struct ChooserCall
{
    QString suggested;
    ExportFormat format;
};

class ExportMenuTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_cache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        ExportMenu::setSaveLocationChooser([this](QWidget *, const QString &suggested, ExportFormat format) {
            m_calls.append({suggested, format});
            return m_answer;
        });
    }
    void TearDown() override
    {
        ExportMenu::setSaveLocationChooser({});
        qputenv("XDG_CACHE_HOME", m_cache);
    }

    QTemporaryDir m_dir;
    QByteArray m_cache;
    QString m_answer;
    QList<ChooserCall> m_calls;
};

TEST_F(ExportMenuTest, OffersFourSavesADividerAndTheShareSubmenu)
{
    ExportMenu menu([] { return exporting::ExportMenuItems{QStringLiteral("a/b"), {}, {}}; });
    menu.rebuild();
    QStringList texts;
    for (QAction *action : menu.actions()) {
        texts.append(action->isSeparator() ? QStringLiteral("|") : action->text());
        if (!action->isSeparator()) {
            EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
        }
    }
    EXPECT_EQ(texts,
              (QStringList{QStringLiteral("Save as PDF…"), QStringLiteral("Save as Image…"),
                           QStringLiteral("Save as Word Document…"), QStringLiteral("Save as Plain Text…"),
                           QStringLiteral("|"), QStringLiteral("Share")}));
    QMenu *share = menu.actions().constLast()->menu();
    ASSERT_NE(share, nullptr);
    QStringList shareTexts;
    for (QAction *action : share->actions())
        shareTexts.append(action->text() + QLatin1Char(' ') + action->toolTip());
    // Each share item names the raw title with the format's extension.
    EXPECT_EQ(shareTexts,
              (QStringList{QStringLiteral("PDF a/b.pdf"), QStringLiteral("Image a/b.png"),
                           QStringLiteral("Word Document a/b.docx"), QStringLiteral("Plain Text a/b.txt")}));
}

TEST_F(ExportMenuTest, SavingTakesTheTextWhenChosenWritesWhereTheUserSaysAndReplaces)
{
    QString text = QStringLiteral("first");
    int evaluations = 0;
    ExportMenu menu([&] {
        return exporting::ExportMenuItems{QStringLiteral("a/b:c"), {}, [&] {
                                              ++evaluations;
                                              return model::AttributedText(text, model::defaultAttributes());
                                          }};
    });
    menu.rebuild();
    EXPECT_EQ(evaluations, 0); // only when an export is made

    // Cancelled: nothing written.
    menu.actions().at(3)->trigger();
    ASSERT_EQ(m_calls.size(), 1);
    EXPECT_EQ(m_calls[0].suggested, QStringLiteral("a-b-c.txt"));
    EXPECT_EQ(m_calls[0].format, ExportFormat::text);

    // Confirmed, then confirmed again over the same file: it is replaced.
    m_answer = m_dir.filePath(QStringLiteral("note.txt"));
    menu.actions().at(3)->trigger();
    EXPECT_EQ(readAll(m_answer), QByteArray("first"));
    text = QStringLiteral("second");
    menu.actions().at(3)->trigger();
    EXPECT_EQ(readAll(m_answer), QByteArray("second"));
    EXPECT_EQ(evaluations, 3);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("note.txt")});
}

TEST_F(ExportMenuTest, AFailedSaveIsShownWithTheFileAndTheReason)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    m_answer = m_dir.filePath(QStringLiteral("no-such-folder/note.pdf"));
    auto source = std::make_shared<const exporting::ExportSource>(
        exporting::ExportSource{[] { return model::AttributedText(QStringLiteral("x")); }, {}});
    const MessageBoxAnswerer answerer;
    EXPECT_TRUE(ExportMenu::saveWithPanel(source, QStringLiteral("t"), ExportFormat::pdf, &window).isEmpty());
    const QString shown = answerer.text();
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(m_answer))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Quillo couldn't save"))) << shown.toStdString();
    EXPECT_FALSE(QFile::exists(m_answer));
}

TEST_F(ExportMenuTest, EachShareIsANewFileOnTheClipboardReadyToPaste)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto source = std::make_shared<const exporting::ExportSource>(exporting::ExportSource{
        [] { return model::AttributedText(QStringLiteral("hello"), model::defaultAttributes()); }, {}});
    const exporting::NoteExportItem item{ExportFormat::pdf, QStringLiteral("a/b"), source};

    const QString first = ExportMenu::share(item, &window);
    const QString second = ExportMenu::share(item, &window);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // Each in a folder of its own under the user's own "Exports", named after the title, all
    // open to the user only.
    const QDir exports(exporting::exportsFolder());
    EXPECT_EQ(exports.absolutePath(), m_dir.filePath(QStringLiteral("cache/Quillo/Exports")));
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    EXPECT_EQ(QFileInfo(exports.absolutePath()).permissions() & 0x7077, ownerOnly | QFileDevice::ExeOwner);
    EXPECT_EQ(QFileInfo(QFileInfo(first).absolutePath()).permissions() & 0x7077,
              ownerOnly | QFileDevice::ExeOwner);
    EXPECT_EQ(QFileInfo(first).permissions() & 0x7077, ownerOnly);
    EXPECT_EQ(exports.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
    EXPECT_NE(QFileInfo(first).absolutePath(), QFileInfo(second).absolutePath());
    EXPECT_EQ(QFileInfo(first).fileName(), QStringLiteral("a-b.pdf"));
    EXPECT_EQ(QFileInfo(first).dir().dirName().size(), 36);
    EXPECT_EQ(QFileInfo(first).dir().dirName(), QFileInfo(first).dir().dirName().toUpper());
    EXPECT_TRUE(readAll(first).startsWith("%PDF-"));

    // On the clipboard as a file, for file managers and for anything that takes URLs.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls().constFirst().toLocalFile(), second);
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")),
              "copy\n" + QUrl::fromLocalFile(second).toEncoded());

    // The user is told, with a way to the folder.
    QList<ui::Toast *> toasts = window.findChildren<ui::Toast *>();
    toasts.removeIf([](const ui::Toast *toast) { return !toast->isVisible(); });
    ASSERT_EQ(toasts.size(), 1); // the second replaced the first
    EXPECT_TRUE(toasts.constFirst()->message().contains(QStringLiteral("a-b.pdf")));
    ASSERT_EQ(toasts.constFirst()->actionButtons().size(), 1);
    EXPECT_EQ(toasts.constFirst()->actionButtons().constFirst()->text(), QStringLiteral("Show in Folder"));
}

// Share chosen in an export menu that sits in another menu (a right-click menu, the File
// menu): the message goes to the window under the menus, which outlives them.
TEST_F(ExportMenuTest, ShareFromANestedMenuTellsTheWindow)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *outer = new QMenu(&window);
    auto *menu = new ExportMenu(
        [] {
            exporting::ExportMenuItems items;
            items.title = QStringLiteral("Groceries");
            items.content = [] {
                return model::AttributedText(QStringLiteral("milk"), model::defaultAttributes());
            };
            return items;
        },
        outer);
    outer->addMenu(menu);
    menu->rebuild();
    QAction *plainText = nullptr;
    for (QAction *action : menu->actions())
        if (action->menu() && action->text() == QStringLiteral("Share"))
            plainText = action->menu()->actions().constLast();
    ASSERT_NE(plainText, nullptr);
    plainText->trigger();
    delete outer; // as a right-click menu is, once it has run

    QList<ui::Toast *> toasts = window.findChildren<ui::Toast *>();
    toasts.removeIf([](const ui::Toast *toast) { return !toast->isVisible(); });
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts.constFirst()->message().contains(QStringLiteral("Groceries.txt")))
        << toasts.constFirst()->message().toStdString();
}

TEST_F(ExportMenuTest, AShareThatCannotWriteSaysWhy)
{
    QWidget window;
    window.show();
    auto source = std::make_shared<const exporting::ExportSource>(exporting::ExportSource{{}, {}});
    auto shareFails = [&](const char *why) {
        SCOPED_TRACE(why);
        const MessageBoxAnswerer answerer;
        EXPECT_TRUE(ExportMenu::share({ExportFormat::text, QStringLiteral("t"), source}, &window).isEmpty());
        const QString shown = answerer.text();
        EXPECT_TRUE(shown.contains(QStringLiteral("couldn't prepare “t.txt”"))) << shown.toStdString();
        EXPECT_TRUE(window.findChildren<ui::Toast *>().isEmpty());
    };
    // The cache folder is a file: nothing can be made in it.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("XDG_CACHE_HOME", QFile::encodeName(blocker));
    shareFails("a file in the way");

    // "Exports" is a link to a folder anyone can write to (as another user could have left
    // one): it is never followed, and nothing is written there.
    const QString shared = m_dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QStringLiteral("cache/Quillo"))));
    ASSERT_TRUE(QFile::link(shared, m_dir.filePath(QStringLiteral("cache/Quillo/Exports"))));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
    shareFails("a link");
    EXPECT_TRUE(QDir(shared).isEmpty());
}

// A long picture is drawn away from the window's thread: the window keeps handling events,
// a progress window offers Cancel, and cancelling writes no file and shows no message.
TEST_F(ExportMenuTest, ALongExportShowsItsProgressAndCancellingLeavesNoFile)
{
    QWidget window;
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto source = longNote(
        6000, QStringLiteral("of a long note \u1019\u1004\u103A\u1039\u1002\u101C\u102C\u1015\u102B"));
    m_answer = m_dir.filePath(QStringLiteral("long.png"));
    const ProgressShownAtOnce shownAtOnce;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    QString shownLabel;
    bool clicked = false;
    QTimer cancelWhenShown;
    QObject::connect(&cancelWhenShown, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<QProgressDialog *>(widget);
            if (!progress || !progress->isVisible() || clicked)
                continue;
            shownLabel = progress->labelText();
            const auto buttons = progress->findChildren<QPushButton *>();
            ASSERT_EQ(buttons.size(), 1);
            EXPECT_EQ(buttons.front()->text(), QStringLiteral("Cancel"));
            QTest::mouseClick(buttons.front(), Qt::LeftButton);
            clicked = true;
        }
    });
    cancelWhenShown.start(50);
    const MessageBoxAnswerer answerer;
    const QString written =
        ExportMenu::saveWithPanel(source, QStringLiteral("Long"), ExportFormat::image, &window);
    EXPECT_TRUE(clicked) << "no progress window was shown";
    EXPECT_EQ(shownLabel, QStringLiteral("Drawing “Long” as Image…"));
    EXPECT_GE(ticks, 1); // the window's thread went on
    EXPECT_TRUE(written.isEmpty());
    EXPECT_FALSE(QFile::exists(m_answer));
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(answerer.text().isEmpty()) << answerer.text().toStdString();
}

// The screen the export was chosen on may go while it is drawn (the user leaves the note):
// the export goes on and is written.
TEST_F(ExportMenuTest, AnExportOutlivesTheScreenItWasChosenOn)
{
    const ProgressShownAtOnce shownAtOnce;
    QWidget window;
    window.resize(600, 400);
    auto *screen = new QWidget(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const auto source = longNote(3000, QStringLiteral("of a long note"));
    m_answer = m_dir.filePath(QStringLiteral("gone.pdf"));
    QTimer::singleShot(0, screen, [screen] { delete screen; });
    EXPECT_EQ(ExportMenu::saveWithPanel(source, QStringLiteral("Long"), ExportFormat::pdf, screen), m_answer);
    EXPECT_TRUE(readAll(m_answer).startsWith("%PDF"));
}

// Drawn on its own thread, a picture is the same as drawn at once; shared, it is written.
TEST_F(ExportMenuTest, AnExportDrawnOnItsOwnThreadIsTheSameAsAtOnce)
{
    QWidget window;
    const model::AttributedText text(
        QStringLiteral("Shopping \u1019\u1004\u103A\u1039\u1002\u101C\u102C\u1015\u102B\n\u2610 rice"));
    const exporting::DrawnExport drawn =
        exporting::drawExport(text, QStringLiteral("t"), ExportFormat::image, {}, &window);
    EXPECT_FALSE(drawn.cancelled);
    ASSERT_FALSE(drawn.bytes.isEmpty());
    EXPECT_EQ(drawn.bytes, exporting::exportData(text, QStringLiteral("t"), ExportFormat::image, {}));

    auto source =
        std::make_shared<const exporting::ExportSource>(exporting::ExportSource{[text] { return text; }, {}});
    const QString shared = ExportMenu::share({ExportFormat::pdf, QStringLiteral("t"), source}, &window);
    ASSERT_FALSE(shared.isEmpty());
    EXPECT_TRUE(readAll(shared).startsWith("%PDF"));
}

TEST_F(ExportMenuTest, TheEditorExportsItsLiveTextOrElseTheStoredContent)
{
    auto store = model::NoteStore::open(m_dir.path());
    ASSERT_TRUE(store);
    model::Preferences preferences(m_dir.path());
    auto owned = std::make_unique<model::Note>(QStringLiteral("Plan"), QString(), std::nullopt,
                                               model::PaperStyle::lines);
    owned->updateContent(model::AttributedText(QStringLiteral("stored"), model::defaultAttributes()));
    model::Note *note = store->insert(std::move(owned));

    editor::NoteEditorView screen(note, &preferences);
    EXPECT_TRUE(screen.exportButton()->isHidden()); // until a menu is given
    ExportMenu menu([&] {
        return exporting::ExportMenuItems{note->title(), {}, [&] { return screen.exportContent(); }};
    });
    screen.setExportMenu(&menu);
    EXPECT_FALSE(screen.exportButton()->isHidden());
    EXPECT_EQ(screen.exportButton()->menu(), &menu);

    // Typed but not yet saved: the export has it.
    editor::NoteTextView *view = screen.controller()->textView();
    ASSERT_NE(view, nullptr);
    view->textCursor().insertText(QStringLiteral("live "));
    EXPECT_EQ(screen.exportContent().value().string(), QStringLiteral("live stored"));

    // Without a text view: the stored content, or the plain text when that cannot be read.
    screen.controller()->setTextView(nullptr);
    EXPECT_EQ(screen.exportContent().value().string(), QStringLiteral("stored"));
    note->setContentData(QByteArray("not an archive"));
    EXPECT_EQ(screen.exportContent().value().string(), note->plainText());
}

} // namespace
