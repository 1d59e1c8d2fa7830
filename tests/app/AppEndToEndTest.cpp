// The application as a user starts it: a new Sgaw note, physical keys typed into the
// real X server, then the process is stopped. What was typed must be in the store.
#include "keyboard/ScriptKeyboardView.h"
#include "model/Note.h"
#include "model/NoteRecovery.h"
#include "model/NoteStore.h"

#include "../support/BlockedRecoveryFolders.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>

using namespace quillo;

namespace {

QString runToText(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Starts the application on a new Sgaw note and types q w e and Shift+q into it.
class TypingSession
{
public:
    explicit TypingSession(const QString &dataDirectory, bool captureErrors = false,
                           const QStringList &start = {QStringLiteral("--new"), QStringLiteral("karen")})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(captureErrors ? QProcess::SeparateChannels
                                                      : QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(QUILLO_BINARY),
                        QStringList{QStringLiteral("--data-dir"), dataDirectory} + start);
    }

    ~TypingSession()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool waitForWindow()
    {
        if (!m_window.isEmpty())
            return true;
        if (!m_process.waitForStarted(10000))
            return false;
        QString window;
        QElapsedTimer clock;
        clock.start();
        while (window.isEmpty() && clock.elapsed() < 15000) {
            QTest::qWait(100);
            // This process's own shown window: one of an earlier run may linger for a moment.
            window = runToText({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                QStringLiteral("--pid"), QString::number(m_process.processId()),
                                QStringLiteral("--name"), QStringLiteral("Quillo$")})
                         .section(QLatin1Char('\n'), 0, 0);
        }
        if (window.isEmpty())
            return false;
        m_window = window;
        return true;
    }

    // X keycodes of the US q, w and e positions, and Shift with q, unless told others.
    bool typeKeys(const QStringList &keys = {QStringLiteral("24"), QStringLiteral("25"), QStringLiteral("26"),
                                             QStringLiteral("shift+24")})
    {
        if (!waitForWindow())
            return false;
        const QString window = m_window;
        runToText({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        QTest::qWait(500);
        runToText(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("50")} + keys);
        return true;
    }

    // Clicks at a point of the window, in its own coordinates.
    void click(QPointF at)
    {
        runToText({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                   QString::number(qRound(at.x())), QString::number(qRound(at.y())), QStringLiteral("click"),
                   QStringLiteral("1")});
        QTest::qWait(60);
    }

    QSize windowSize() { return geometryOf(m_window).size(); }
    QRect windowGeometry() { return geometryOf(m_window); }

    // Where a window of the X server is, on the screen.
    static QRect geometryOf(const QString &window)
    {
        const QString shape =
            runToText({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
        QRect area;
        for (const QString &line : shape.split(QLatin1Char('\n'))) {
            if (line.startsWith(QStringLiteral("X=")))
                area.moveLeft(line.mid(2).toInt());
            if (line.startsWith(QStringLiteral("Y=")))
                area.moveTop(line.mid(2).toInt());
            if (line.startsWith(QStringLiteral("WIDTH=")))
                area.setWidth(line.mid(6).toInt());
            if (line.startsWith(QStringLiteral("HEIGHT=")))
                area.setHeight(line.mid(7).toInt());
        }
        return area;
    }

    // The shown windows of this process.
    QStringList shownWindows()
    {
        return runToText({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                          QString::number(m_process.processId()), QStringLiteral("--name"),
                          QStringLiteral(".*")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // A window of this process shown since `before` was taken (an open menu), waiting up to
    // `waitMs` for it.
    QString newWindow(const QStringList &before, int waitMs = 3000)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            for (const QString &window : shownWindows())
                if (!before.contains(window))
                    return window;
            QTest::qWait(100);
        } while (clock.elapsed() < waitMs);
        return {};
    }

    // Right-clicks at a point of the window, in its own coordinates.
    void rightClick(QPoint at)
    {
        runToText({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window, QString::number(at.x()),
                   QString::number(at.y()), QStringLiteral("click"), QStringLiteral("3")});
        QTest::qWait(300);
    }

    // A press and release of the first button at a point of the window, nothing more.
    void leftClick(QPointF at)
    {
        runToText({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                   QString::number(qRound(at.x())), QString::number(qRound(at.y())), QStringLiteral("click"),
                   QStringLiteral("1")});
        QTest::qWait(300);
    }

    // Sends keys to whatever has the keyboard now (a menu, a dialog), one by one.
    static void pressKeys(const QStringList &keys)
    {
        runToText(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("120")} +
                  keys);
    }

    // The shown window of this process whose title is exactly `title`, waiting up to
    // `waitMs` for it; a --name search alone can also return the main window.
    QString windowTitled(const QString &title, int waitMs = 3000)
    {
        QElapsedTimer clock;
        clock.start();
        do {
            const QString found =
                runToText({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                           QString::number(m_process.processId()), QStringLiteral("--name"), title});
            for (const QString &window : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (runToText({QStringLiteral("getwindowname"), window}) == title)
                    return window;
            QTest::qWait(100);
        } while (clock.elapsed() < waitMs);
        return {};
    }

    // What the main window shows now, as the X server has it.
    QImage grab() const
    {
        QScreen *screen = QGuiApplication::primaryScreen();
        return screen ? screen->grabWindow(WId(m_window.toULongLong())).toImage() : QImage();
    }

    // Presses the first mouse button at `from` and lets it go at `to`, in window coordinates.
    void dragFrom(QPoint from, QPoint to)
    {
        runToText({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                   QString::number(from.x()), QString::number(from.y()), QStringLiteral("mousedown"),
                   QStringLiteral("1")});
        QTest::qWait(100);
        const QPoint middle = (from + to) / 2;
        runToText({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                   QString::number(middle.x()), QString::number(middle.y())});
        QTest::qWait(100);
        runToText({QStringLiteral("mousemove"), QStringLiteral("--window"), m_window, QString::number(to.x()),
                   QString::number(to.y()), QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QString m_window;
};

QString newestPlainText(const QString &dataDirectory)
{
    const auto store = model::NoteStore::open(dataDirectory);
    if (!store || store->notes().isEmpty())
        return QStringLiteral("<no note>");
    return store->notes().front()->plainText();
}

// Stores a lined note of `text` in the data folder, as the editor would have saved it.
bool storeNote(const QString &dataDirectory, const QString &title, const QString &text)
{
    const auto store = model::NoteStore::open(dataDirectory);
    if (!store)
        return false;
    auto note = std::make_unique<model::Note>(title, QString(), std::nullopt, model::PaperStyle::lines);
    return note->updateContent(model::AttributedText(text, model::defaultAttributes())) &&
           store->insert(std::move(note)) != nullptr;
}

// Makes the store refuse every change of a note from now on, as a full or damaged disk would.
bool refuseEveryChange(const QString &dataDirectory)
{
    bool refused = false;
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("side"));
        db.setDatabaseName(QDir(dataDirectory).filePath(QStringLiteral("notes.sqlite")));
        refused =
            db.open() &&
            QSqlQuery(db).exec(QStringLiteral(
                "CREATE TRIGGER refuse BEFORE UPDATE ON notes BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("side"));
    return refused;
}

// The height of the tab bar and its gap to the bottom edge.
constexpr int kTabBarRoom = 72;

// How many pixels differ between two grabs of the window inside `area`; the message
// that floats over the bottom of the window changes hundreds of them.
int changedPixels(const QImage &before, const QImage &after, const QRect &area)
{
    if (before.size() != after.size())
        return -1;
    int changed = 0;
    const QRect inside = area.intersected(before.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    return changed;
}

// The band at the bottom of the window where a message floats, in the grab's pixels: over
// the bottom edge of a note's screen, or above the tab bar of the tabs' screens.
QRect messageBand(const QImage &grab, bool aboveTabBar = false)
{
    const qreal ratio = grab.devicePixelRatio();
    const int height = grab.height() - int((aboveTabBar ? kTabBarRoom : 0) * ratio);
    return QRect(grab.width() / 4, height - int(90 * ratio), grab.width() / 2, int(60 * ratio));
}

// The tab bar's Create button, at the left end of the bar (at most 640 wide, centred, 4 above
// the bottom edge, 68 high, its items 8 in): a point on its circle, in window coordinates.
QPoint createButtonCentre(QSize window)
{
    const int bar = std::min(window.width() - 32, 640);
    return {(window.width() - bar) / 2 + 8 + 26, window.height() - 4 - 34};
}

QString storedSetting(const QString &dataDirectory, const QString &key)
{
    const QSettings settings(QDir(dataDirectory).filePath(QStringLiteral("Quillo.conf")),
                             QSettings::IniFormat);
    return settings.value(key).toString();
}

// The middle of the first note in the gallery, in window coordinates.
constexpr QPoint kFirstThumbnail{120, 200};

const QString kTyped = QStringLiteral("\u1006\u1010\u1014\u1061");

// The centre of a key on the on-screen keyboard, which fills the bottom 248 points of the
// window: `row` from the top, `units` from the row's left end to the key's centre, for a
// row of `rowUnits` units.
QPointF keyCentre(QSize window, int row, qreal units, qreal rowUnits)
{
    constexpr qreal keyboardHeight = 248;
    const auto area = keyboard::ScriptKeyboardView::keyArea(window.width(), keyboardHeight);
    const qreal top = window.height() - keyboardHeight;
    return {area.area.left() + (14 - rowUnits) * area.unit / 2 + units * area.unit,
            top + 8 + (row + 0.5) * area.rowHeight};
}

} // namespace

// The signal comes well before the 0.6-second autosave could run, so only the quit path
// itself can have saved the keys.
TEST(AppEndToEndTest, TerminationSignalsSaveAndExitCleanly)
{
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        QTemporaryDir dir;
        TypingSession session(dir.path());
        ASSERT_TRUE(session.typeKeys());
        QTest::qWait(150);
        ::kill(pid_t(session.process().processId()), signal);
        ASSERT_TRUE(session.process().waitForFinished(10000));
        EXPECT_EQ(session.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(session.process().exitCode(), 0);
        EXPECT_EQ(newestPlainText(dir.path()), kTyped);
    }
}

// Ctrl+Q (File > Quit) well before the autosave: the quit path saves, and the status is 0.
TEST(AppEndToEndTest, QuitFromTheKeyboardSavesAndExitsCleanly)
{
    QTemporaryDir dir;
    TypingSession session(dir.path());
    ASSERT_TRUE(session.typeKeys());
    QTest::qWait(150);
    runToText({QStringLiteral("key"), QStringLiteral("ctrl+24")}); // Ctrl with the Q position
    ASSERT_TRUE(session.process().waitForFinished(10000));
    EXPECT_EQ(session.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(session.process().exitCode(), 0);
    EXPECT_EQ(newestPlainText(dir.path()), kTyped);
}

// Alt pressed and released alone (English half typed, then not) leaves the keyboard in the
// note: the next key is typed, not taken by the menu bar.
TEST(AppEndToEndTest, ALoneAltKeepsTheKeysInTheNote)
{
    QTemporaryDir dir;
    TypingSession session(dir.path());
    ASSERT_TRUE(session.typeKeys());
    runToText({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("alt"),
               QStringLiteral("24")});
    QTest::qWait(150);
    ::kill(pid_t(session.process().processId()), SIGTERM);
    ASSERT_TRUE(session.process().waitForFinished(10000));
    EXPECT_EQ(session.process().exitCode(), 0);
    EXPECT_EQ(newestPlainText(dir.path()), kTyped + QStringLiteral("\u1006"));
}

// When the store refuses every change, quitting keeps the typed text as a recovery file,
// says where, and ends with status 1; the next start finds it.
TEST(AppEndToEndTest, TextTheStoreRefusesIsKeptOnQuit)
{
    QTemporaryDir dir;
    TypingSession session(dir.path(), true);
    ASSERT_TRUE(session.waitForWindow());
    ASSERT_TRUE(refuseEveryChange(dir.path()));
    ASSERT_TRUE(session.typeKeys());
    QTest::qWait(1000); // the autosave has failed by now, and will keep failing
    session.process().terminate();
    ASSERT_TRUE(session.process().waitForFinished(10000));
    EXPECT_EQ(session.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(session.process().exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(session.process().readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("can't save the note"))) << errors.toStdString();

    const QStringList kept = model::pendingRecoveryFiles(dir.path());
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(errors.contains(kept.front())) << errors.toStdString();
    const auto recovered = model::readRecoveryFile(kept.front());
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->text.string(), kTyped);
    EXPECT_EQ(newestPlainText(dir.path()), QString()); // the store never took it
}

TEST(AppEndToEndTest, SigkillAfterThePauseLosesNothing)
{
    QTemporaryDir dir;
    TypingSession session(dir.path());
    ASSERT_TRUE(session.typeKeys());
    QTest::qWait(1000); // the autosave runs 0.6 s after the last key
    ::kill(pid_t(session.process().processId()), SIGKILL);
    ASSERT_TRUE(session.process().waitForFinished(10000));
    EXPECT_EQ(session.process().exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(newestPlainText(dir.path()), kTyped);
}

// Clicks on the on-screen keyboard type like keys: q, a shift click and q, w, then
// backspace, and the process is stopped before the autosave.
TEST(AppEndToEndTest, OnScreenKeyClicksAreTypedAndSaved)
{
    QTemporaryDir dir;
    TypingSession session(dir.path());
    ASSERT_TRUE(session.waitForWindow());
    QTest::qWait(500);
    const QSize window = session.windowSize();
    ASSERT_GT(window.height(), 300);
    const QPointF q = keyCentre(window, 1, 0.5, 13);
    const QPointF w = keyCentre(window, 1, 1.5, 13);
    const QPointF shift = keyCentre(window, 3, 1, 14);
    const QPointF backspace = keyCentre(window, 0, 13.5, 14);
    session.click(q);
    session.click(shift);
    session.click(q);
    session.click(w);
    session.click(backspace);
    QTest::qWait(150);
    ::kill(pid_t(session.process().processId()), SIGTERM);
    ASSERT_TRUE(session.process().waitForFinished(10000));
    EXPECT_EQ(session.process().exitCode(), 0);
    EXPECT_EQ(newestPlainText(dir.path()), QStringLiteral("\u1006\u1061"));
}

// A note whose one paragraph is long enough to be laid out in runs of lines: Down moves the
// caret into its middle line by line, and the keys typed there are saved where it is.
TEST(AppEndToEndTest, KeysTypedInsideALongParagraphAreSavedThere)
{
    QTemporaryDir dir;
    QString paragraph;
    while (paragraph.size() < 12000)
        paragraph += QStringLiteral("The quick brown fox jumps over the lazy dog. ");
    ASSERT_TRUE(storeNote(dir.path(), QStringLiteral("Long"), paragraph));
    TypingSession session(dir.path(), false, {QStringLiteral("--open"), QStringLiteral("Long")});
    QStringList keys;
    for (int i = 0; i < 30; ++i)
        keys.append(QStringLiteral("Down"));
    keys << QStringLiteral("24") << QStringLiteral("25");
    ASSERT_TRUE(session.typeKeys(keys));
    QTest::qWait(150);
    ::kill(pid_t(session.process().processId()), SIGTERM);
    ASSERT_TRUE(session.process().waitForFinished(10000));
    EXPECT_EQ(session.process().exitCode(), 0);

    const QString saved = newestPlainText(dir.path());
    ASSERT_EQ(saved.size(), paragraph.size() + 2);
    int at = 0;
    while (saved[at] == paragraph[at])
        ++at;
    // Thirty lines down, at about 80 characters a line.
    EXPECT_GT(at, 1500);
    EXPECT_LT(at, 3500);
    EXPECT_EQ(saved.left(at) + saved.mid(at + 2), paragraph);
}

// When the store refuses the text and no recovery folder can take it, Ctrl+W leaves the note
// open, Ctrl+Q asks first (Escape keeps the note), and only a signal ends the run, with
// status 1.
TEST(AppEndToEndTest, TextThatCanBeNeitherSavedNorKeptIsNotClosedAway)
{
    QTemporaryDir dir;
    // The application and this test agree on the private folders when both have the same
    // runtime folder (the application makes one up when there is none).
    QTemporaryDir runtime;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const auto restoreRuntime = qScopeGuard([&] {
        if (oldRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
    });
    const BlockedRecoveryFolders blocked(dir.path());
    ASSERT_EQ(blocked.unblocked(), QStringList());
    TypingSession session(dir.path(), true);
    ASSERT_TRUE(session.waitForWindow());
    ASSERT_TRUE(refuseEveryChange(dir.path()));
    ASSERT_TRUE(session.typeKeys());
    QTest::qWait(1000);

    // The shown window of this process titled "Quit Quillo?", if there is one.
    auto quitQuestion = [&] {
        const QString found =
            runToText({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                       QString::number(session.process().processId()), QStringLiteral("--name"),
                       QStringLiteral("Quit Quillo")});
        for (const QString &window : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (runToText({QStringLiteral("getwindowname"), window}) == QStringLiteral("Quit Quillo?"))
                return window;
        return QString();
    };
    runToText({QStringLiteral("key"), QStringLiteral("ctrl+25")}); // Ctrl+W: Close Note
    QTest::qWait(500);
    EXPECT_EQ(session.process().state(), QProcess::Running);
    runToText({QStringLiteral("key"), QStringLiteral("ctrl+24")}); // Ctrl+Q: Quit
    QString question;
    for (int i = 0; i < 30 && question.isEmpty(); ++i) {
        QTest::qWait(100);
        question = quitQuestion();
    }
    ASSERT_FALSE(question.isEmpty());
    EXPECT_EQ(session.process().state(), QProcess::Running);
    QTest::qWait(1000); // the question has the keyboard once it is mapped and shown
    runToText({QStringLiteral("key"), QStringLiteral("Escape")});
    QTest::qWait(500);
    EXPECT_TRUE(quitQuestion().isEmpty());
    EXPECT_EQ(session.process().state(), QProcess::Running);

    session.process().terminate();
    ASSERT_TRUE(session.process().waitForFinished(10000));
    EXPECT_EQ(session.process().exitCode(), 1);
    const QString errors = QString::fromLocal8Bit(session.process().readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("it stays open"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("no copy could be kept"))) << errors.toStdString();
}

// A new to-do list takes what is typed first as its first item: the caret starts after the
// box, and Return goes on with an open box.
TEST(AppEndToEndTest, ANewToDoListTypesIntoItsFirstItem)
{
    QTemporaryDir dir;
    TypingSession session(dir.path(), false, {QStringLiteral("--new"), QStringLiteral("todo")});
    // M i l k, Return, E g g s on the US positions.
    ASSERT_TRUE(session.typeKeys({QStringLiteral("shift+58"), QStringLiteral("31"), QStringLiteral("46"),
                                  QStringLiteral("45"), QStringLiteral("Return"), QStringLiteral("shift+26"),
                                  QStringLiteral("42"), QStringLiteral("42"), QStringLiteral("39")}));
    QTest::qWait(150);
    ::kill(pid_t(session.process().processId()), SIGTERM);
    ASSERT_TRUE(session.process().waitForFinished(10000));
    EXPECT_EQ(session.process().exitCode(), 0);
    EXPECT_EQ(newestPlainText(dir.path()), QStringLiteral("\u2610 Milk\n\u2610 Eggs"));
}

// Export > Share from a note's right-click menu in the gallery: the file is on the
// clipboard and the window says so, as the editor's Share does.
TEST(AppEndToEndTest, SharingFromTheGalleryMenuTellsTheUser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(storeNote(dir.path(), QStringLiteral("Groceries"), QStringLiteral("Milk")));
    // Its own runtime folder, where the shared file goes.
    QTemporaryDir runtime;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const auto restoreRuntime = qScopeGuard([&] {
        if (oldRuntime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", oldRuntime);
    });
    TypingSession session(dir.path(), false, {QStringLiteral("--show"), QStringLiteral("notes")});
    ASSERT_TRUE(session.waitForWindow());
    QTest::qWait(800);
    const QImage before = session.grab();
    ASSERT_FALSE(before.isNull());

    session.rightClick(kFirstThumbnail);
    // Export is the fourth item; Share the last of its menu, Plain Text the last of Share's.
    TypingSession::pressKeys({QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                              QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Up"),
                              QStringLiteral("Right"), QStringLiteral("Up"), QStringLiteral("Return")});
    QTest::qWait(800);

    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(clipboard, nullptr);
    ASSERT_EQ(clipboard->urls().size(), 1);
    EXPECT_TRUE(clipboard->urls().front().toLocalFile().endsWith(QStringLiteral("Groceries.txt")))
        << clipboard->urls().front().toString().toStdString();
    const QImage after = session.grab();
    EXPECT_GT(changedPixels(before, after, messageBand(before, true)), 500);
}

// Ctrl+Alt+K with English current shows the keyboard of the script language used last,
// switching to it; with none used yet it says why and leaves the setting alone.
TEST(AppEndToEndTest, ShowingTheKeyboardWithEnglishCurrentBringsBackTheLastScript)
{
    {
        QTemporaryDir dir;
        TypingSession session(dir.path(), false, {QStringLiteral("--new"), QStringLiteral("karen")});
        // Ctrl+1 (English), then Ctrl+Alt+K.
        ASSERT_TRUE(session.typeKeys({QStringLiteral("ctrl+10")}));
        QTest::qWait(600);
        TypingSession::pressKeys({QStringLiteral("ctrl+alt+45")});
        QTest::qWait(800); // the keyboard slides in
        EXPECT_EQ(storedSetting(dir.path(), QStringLiteral("keyboardLanguage")), QStringLiteral("karen"));
        EXPECT_NE(storedSetting(dir.path(), QStringLiteral("macShowsOnScreenKeyboard")),
                  QStringLiteral("false"));
        // The Sgaw keyboard is there to click, and the keys type Sgaw.
        const QSize window = session.windowSize();
        session.click(keyCentre(window, 1, 0.5, 13));
        TypingSession::pressKeys({QStringLiteral("25")});
        QTest::qWait(150);
        ::kill(pid_t(session.process().processId()), SIGTERM);
        ASSERT_TRUE(session.process().waitForFinished(10000));
        EXPECT_EQ(newestPlainText(dir.path()), QStringLiteral("\u1006\u1010"));
    }
    {
        QTemporaryDir dir;
        TypingSession session(dir.path(), false, {QStringLiteral("--new"), QStringLiteral("note")});
        ASSERT_TRUE(session.waitForWindow());
        QTest::qWait(600);
        const QImage before = session.grab();
        ASSERT_TRUE(session.typeKeys({QStringLiteral("ctrl+alt+45")}));
        QTest::qWait(500);
        EXPECT_GT(changedPixels(before, session.grab(), messageBand(before)), 500);
        EXPECT_NE(storedSetting(dir.path(), QStringLiteral("macShowsOnScreenKeyboard")),
                  QStringLiteral("false"));
        EXPECT_NE(storedSetting(dir.path(), QStringLiteral("keyboardLanguage")), QStringLiteral("karen"));
    }
}

// Format (Ctrl+Shift+T) > font menu > "Choose Font…" from the keyboard opens the picker
// as a window of its own; the family chosen there is what the next keys are typed in.
TEST(AppEndToEndTest, TheFontPickerOpensFromTheFormatPanel)
{
    QTemporaryDir dir;
    TypingSession session(dir.path(), false, {QStringLiteral("--new"), QStringLiteral("note")});
    ASSERT_TRUE(session.typeKeys({QStringLiteral("ctrl+shift+28")}));
    QTest::qWait(600);
    // Tab reaches the font menu's button, Space opens the menu, Down and Return choose its first item.
    TypingSession::pressKeys(
        {QStringLiteral("Tab"), QStringLiteral("space"), QStringLiteral("Down"), QStringLiteral("Return")});
    const QString picker = session.windowTitled(QStringLiteral("Choose Font"));
    ASSERT_FALSE(picker.isEmpty());
    runToText(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("padauk")});
    TypingSession::pressKeys({QStringLiteral("Down"), QStringLiteral("Return")});
    QTest::qWait(400);
    EXPECT_TRUE(session.windowTitled(QStringLiteral("Choose Font"), 0).isEmpty());
    ASSERT_TRUE(session.typeKeys({QStringLiteral("24")}));
    QTest::qWait(150);
    ::kill(pid_t(session.process().processId()), SIGTERM);
    ASSERT_TRUE(session.process().waitForFinished(10000));

    const auto store = model::NoteStore::open(dir.path());
    ASSERT_TRUE(store);
    ASSERT_FALSE(store->notes().isEmpty());
    const model::AttributedText content = store->notes().front()->currentContent().value();
    ASSERT_EQ(content.string(), QStringLiteral("q"));
    ASSERT_TRUE(content.attributesAt(0).font);
    EXPECT_TRUE(content.attributesAt(0).font->family.startsWith(QStringLiteral("Padauk")))
        << content.attributesAt(0).font->family.toStdString();
}

// Ends the run as a logout would, which saves what is open; status 0.
void endWithSigterm(TypingSession &session)
{
    ::kill(pid_t(session.process().processId()), SIGTERM);
    ASSERT_TRUE(session.process().waitForFinished(10000));
    EXPECT_EQ(session.process().exitCode(), 0);
}

// A note left at its end comes back at its end in the next run: the first key typed lands
// there, the view shows the same lines, and leaving it without typing changed nothing.
TEST(AppEndToEndTest, ANoteOpenedAgainComesBackWhereItWasLeft)
{
    QTemporaryDir dir;
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("line %1 of the diary\n").arg(i);
    text += QStringLiteral("the end");
    ASSERT_TRUE(storeNote(dir.path(), QStringLiteral("Diary"), text));
    const QStringList open{QStringLiteral("--open"), QStringLiteral("Diary")};

    QImage left;
    {
        TypingSession session(dir.path(), false, open);
        ASSERT_TRUE(session.typeKeys({QStringLiteral("ctrl+End")}));
        QTest::qWait(400);
        left = session.grab();
        endWithSigterm(session);
    }
    EXPECT_EQ(newestPlainText(dir.path()), text);

    TypingSession session(dir.path(), false, open);
    ASSERT_TRUE(session.waitForWindow());
    QTest::qWait(800);
    const QImage shown = session.grab();
    ASSERT_FALSE(left.isNull());
    // The text area: below the toolbar, above the bottom edge. A blinking caret changes a few
    // pixels; showing the note's start instead changes thousands.
    const QRect textArea(0, int(120 * shown.devicePixelRatio()), shown.width(),
                         shown.height() - int(200 * shown.devicePixelRatio()));
    EXPECT_LT(changedPixels(left, shown, textArea), 200);
    ASSERT_TRUE(session.typeKeys({QStringLiteral("shift+58")}));
    QTest::qWait(150);
    endWithSigterm(session);
    EXPECT_EQ(newestPlainText(dir.path()), text + QStringLiteral("M"));
}

// Selecting a Title line draws its band over the whole 64-point line, and letting the
// selection go takes all of it away, by mouse and by keyboard alike.
TEST(AppEndToEndTest, ATitleLineSelectionIsDrawnAndTakenAwayWhole)
{
    QTemporaryDir dir;
    {
        const auto store = model::NoteStore::open(dir.path());
        ASSERT_TRUE(store);
        model::TextAttributes title = model::defaultAttributes();
        title.font = model::TextFont::system(30, 700);
        title.paragraphStyle = model::ParagraphStyle::fixedLineHeight(64);
        model::AttributedText text(QStringLiteral("Shopping for the weekend\n"), title);
        text.append(QStringLiteral("bread, milk and tea"), model::defaultAttributes());
        auto note = std::make_unique<model::Note>(QStringLiteral("Shopping"), QString(), std::nullopt,
                                                  model::PaperStyle::lines);
        ASSERT_TRUE(note->updateContent(text));
        ASSERT_TRUE(store->insert(std::move(note)));
    }
    TypingSession session(dir.path(), false, {QStringLiteral("--open"), QStringLiteral("Shopping")});
    ASSERT_TRUE(session.typeKeys({QStringLiteral("ctrl+End")}));
    QTest::qWait(600);
    const QImage before = session.grab();
    ASSERT_FALSE(before.isNull());
    const qreal ratio = before.devicePixelRatio();
    const QRect textArea(0, int(60 * ratio), before.width(), int(300 * ratio));
    // How many pixel rows of the text area a band changed.
    const auto bandRows = [&](const QImage &after) {
        int rows = 0;
        for (int y = textArea.top(); y <= textArea.bottom(); ++y)
            rows += changedPixels(before, after, QRect(textArea.left(), y, textArea.width(), 1)) > 100;
        return rows;
    };
    // The title's text runs from about x 140 to 580 at y 136 in the window's coordinates.
    session.dragFrom(QPoint(150, 125), QPoint(570, 130));
    QTest::qWait(400);
    EXPECT_GE(bandRows(session.grab()), int(60 * ratio));
    session.click(QPointF(320, 260)); // below the text: the caret goes to its end
    QTest::qWait(400);
    EXPECT_LT(changedPixels(before, session.grab(), textArea), 300);

    TypingSession::pressKeys({QStringLiteral("ctrl+Home"), QStringLiteral("shift+End")});
    QTest::qWait(400);
    EXPECT_GE(bandRows(session.grab()), int(60 * ratio));
    TypingSession::pressKeys({QStringLiteral("ctrl+End")});
    QTest::qWait(400);
    EXPECT_LT(changedPixels(before, session.grab(), textArea), 300);
    endWithSigterm(session);
}

// The Create menu opens above the tab bar at the bottom of the window, whole on the screen,
// not below the window's bottom edge.
TEST(AppEndToEndTest, TheCreateMenuOpensAboveTheTabBar)
{
    QTemporaryDir dir;
    TypingSession session(dir.path(), false, {QStringLiteral("--show"), QStringLiteral("home")});
    ASSERT_TRUE(session.waitForWindow());
    QTest::qWait(600);
    const QRect window = session.windowGeometry();
    const QStringList before = session.shownWindows();
    session.click(createButtonCentre(window.size()));
    const QString menu = session.newWindow(before);
    ASSERT_FALSE(menu.isEmpty());
    const QRect area = TypingSession::geometryOf(menu);
    TypingSession::pressKeys({QStringLiteral("Escape")});
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(screen.contains(area)) << area.y() << " " << area.height();
    EXPECT_LE(area.bottom(), window.bottom() - kTabBarRoom) << area.y() << " " << area.height();
    EXPECT_GE(area.top(), window.top());
    EXPECT_GE(area.height(), 7 * 16); // the seven kinds
}

// With the scale factor 2, on a 1600 x 1000 screen (800 x 500 points), the window opens
// small enough to be whole on the screen, however large its usual size is.
TEST(AppEndToEndTest, TheWindowFitsAScreenAtTwiceTheScale)
{
    // A server of its own with that screen; -displayfd says its number once it listens.
    QProcess server;
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    const auto stopServer = qScopeGuard([&server] {
        server.terminate();
        server.waitForFinished(5000);
    });
    QElapsedTimer clock;
    clock.start();
    QByteArray number;
    while (!number.contains('\n') && clock.elapsed() < 15000) {
        server.waitForReadyRead(200);
        number += server.readAllStandardOutput();
    }
    ASSERT_TRUE(number.trimmed().toInt() > 0 || number.trimmed() == "0") << number.constData();
    const QByteArray oldDisplay = qgetenv("DISPLAY");
    const QByteArray oldScale = qgetenv("QT_SCALE_FACTOR");
    qputenv("DISPLAY", ":" + number.trimmed());
    qputenv("QT_SCALE_FACTOR", "2");
    const auto restoreEnvironment = qScopeGuard([&] {
        qputenv("DISPLAY", oldDisplay);
        if (oldScale.isEmpty())
            qunsetenv("QT_SCALE_FACTOR");
        else
            qputenv("QT_SCALE_FACTOR", oldScale);
    });
    QTemporaryDir dir;
    TypingSession session(dir.path(), false, {QStringLiteral("--show"), QStringLiteral("home")});
    ASSERT_TRUE(session.waitForWindow());
    QTest::qWait(400);
    const QRect window = session.windowGeometry(); // in the server's pixels
    EXPECT_TRUE(QRect(0, 0, 1600, 1000).contains(window))
        << window.x() << "," << window.y() << " " << window.width() << "x" << window.height();
    // Not shrunk past need: as wide as the least content, and as high as the screen allows.
    EXPECT_GE(window.width(), 2 * 640);
    EXPECT_GE(window.height(), 900);
}

// Saving a long note as a PDF from the editor's Export menu: the save dialog, then a
// progress window, whose Cancel (Escape) leaves no file and keeps the window going. The note
// takes seconds to draw, much longer than the progress window takes to show.
TEST(AppEndToEndTest, ALongExportCanBeCancelledFromItsProgressWindow)
{
    QTemporaryDir dir;
    QTemporaryDir out;
    QString text;
    for (int i = 0; i < 120'000; ++i)
        text += QStringLiteral("Line %1 of a long note\n").arg(i);
    ASSERT_TRUE(storeNote(dir.path(), QStringLiteral("Long"), text));
    TypingSession session(dir.path(), false, {QStringLiteral("--open"), QStringLiteral("Long")});
    ASSERT_TRUE(session.waitForWindow());
    QTest::qWait(800);
    // The Export button ends the toolbar; its menu's first item is "Save as PDF…".
    session.click(QPointF(session.windowSize().width() - 50, 38));
    TypingSession::pressKeys({QStringLiteral("Down"), QStringLiteral("Return")});
    const QString saveDialog = session.windowTitled(QStringLiteral("Save as PDF"));
    ASSERT_FALSE(saveDialog.isEmpty());
    QTest::qWait(800);
    const QString path = QDir(out.path()).filePath(QStringLiteral("Long.pdf"));
    runToText({QStringLiteral("key"), QStringLiteral("ctrl+a")});
    runToText({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path});
    TypingSession::pressKeys({QStringLiteral("Return")});
    const QString progress = session.windowTitled(QStringLiteral("Exporting"), 5000);
    ASSERT_FALSE(progress.isEmpty()) << "no progress window";
    QTest::qWait(100);
    TypingSession::pressKeys({QStringLiteral("Escape")});
    QTest::qWait(1500);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(out.path()).isEmpty());
    EXPECT_EQ(session.process().state(), QProcess::Running);
    endWithSigterm(session);
}

// With Sgaw current, the same physical keys give the same text in the "Add a to-do" field,
// in a note's title field and in the gallery's search field as in the note, the on-screen
// keyboard types into the field that has the keyboard, and a search typed so finds its note.
TEST(AppEndToEndTest, EveryFieldTypesTheCurrentLanguage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(storeNote(dir.path(), QStringLiteral("List"), QStringLiteral("\u2610 milk")));
    {
        QSettings settings(QDir(dir.path()).filePath(QStringLiteral("Quillo.conf")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("keyboardLanguage"), QStringLiteral("karen"));
    }
    const QStringList keys{QStringLiteral("24"), QStringLiteral("25"), QStringLiteral("26"),
                           QStringLiteral("shift+24")};
    TypingSession session(dir.path(), false, {QStringLiteral("--show"), QStringLiteral("todos")});
    ASSERT_TRUE(session.waitForWindow());
    QTest::qWait(500);
    // The add field of the one list's card, under its item.
    session.leftClick({280, 347});
    ASSERT_TRUE(session.typeKeys(keys + QStringList{QStringLiteral("Return")}));

    // A new note: its text, then its title, by keys and by the on-screen keyboard.
    TypingSession::pressKeys({QStringLiteral("ctrl+57")}); // Ctrl+N
    QTest::qWait(800);
    ASSERT_TRUE(session.typeKeys(keys));
    session.leftClick({120, 38});
    TypingSession::pressKeys({QStringLiteral("ctrl+38")}); // Ctrl+A: the whole title
    ASSERT_TRUE(session.typeKeys(keys));
    session.leftClick(keyCentre(session.windowSize(), 1, 0.5, 13)); // the q position's key
    QTest::qWait(900);

    // The search: a word no note has, then the typed word, which both notes hold.
    TypingSession::pressKeys({QStringLiteral("ctrl+25")}); // Ctrl+W closes the note
    QTest::qWait(500);
    TypingSession::pressKeys({QStringLiteral("ctrl+41")}); // Ctrl+F
    QTest::qWait(800);
    ASSERT_TRUE(session.typeKeys(keys + QStringList{QStringLiteral("27")}));
    QTest::qWait(800);
    const QImage none = session.grab();
    TypingSession::pressKeys({QStringLiteral("BackSpace")});
    QTest::qWait(800);
    const QImage found = session.grab();
    ASSERT_FALSE(none.isNull());
    // The two notes' cards, where the empty search showed nothing.
    EXPECT_GT(changedPixels(none, found, QRect(0, 70, 420, 300)), 5000);

    ::kill(pid_t(session.process().processId()), SIGTERM);
    ASSERT_TRUE(session.process().waitForFinished(10000));
    EXPECT_EQ(session.process().exitCode(), 0);
    const auto store = model::NoteStore::open(dir.path());
    ASSERT_TRUE(store);
    QStringList stored;
    for (const model::Note *note : store->notes())
        stored.append(note->title() + QStringLiteral(": ") + note->plainText());
    EXPECT_EQ(stored, (QStringList{kTyped + QStringLiteral("\u1006: ") + kTyped,
                                   QStringLiteral("List: \u2610 milk\n\u2610 ") + kTyped}));
}

// File > Print… (Ctrl+P) opens the print preview of the open note, its page drawn; Escape
// closes it and the note carries on.
TEST(AppEndToEndTest, CtrlPShowsThePrintPreviewOfTheNote)
{
    QTemporaryDir dir;
    ASSERT_TRUE(storeNote(dir.path(), QStringLiteral("Trip"), QStringLiteral("Pack the tent")));
    TypingSession session(dir.path(), false, {QStringLiteral("--open"), QStringLiteral("Trip")});
    ASSERT_TRUE(session.typeKeys({QStringLiteral("ctrl+33")})); // Ctrl+P
    const QString preview = session.windowTitled(QStringLiteral("Print Trip"), 5000);
    ASSERT_FALSE(preview.isEmpty());
    QTest::qWait(800);
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QImage shown = screen->grabWindow(WId(preview.toULongLong())).toImage();
    ASSERT_FALSE(shown.isNull());
    // The page: the white area on the preview's grey ground. On it, the ruling's blue and
    // the dark ink of the text.
    // The longest run of white across the middle row, then down its left edge.
    const auto longestRun = [&](int length, auto isPage) {
        int bestStart = 0, bestLength = 0;
        for (int i = 0, start = 0; i <= length; ++i) {
            if (i < length && isPage(i))
                continue;
            if (i - start > bestLength)
                bestStart = start, bestLength = i - start;
            start = i + 1;
        }
        return std::pair{bestStart, bestLength};
    };
    const auto white = [&](int x, int y) { return shown.pixelColor(x, y).lightness() > 200; };
    const auto [left, width] = longestRun(shown.width(), [&](int x) { return white(x, shown.height() / 2); });
    // Down the page's edge, left of the text, where only the ruling crosses it.
    const auto [top, height] = longestRun(shown.height(), [&](int y) { return white(left + 2, y); });
    const QRect page(left, top, width, height);
    ASSERT_GT(page.width(), 100);
    ASSERT_GT(page.height(), page.width());
    int ruling = 0;
    int ink = 0;
    for (int y = page.top() + 4; y < page.bottom() - 4; ++y)
        for (int x = page.left() + 4; x < page.right() - 4; ++x) {
            const QColor c = shown.pixelColor(x, y);
            ruling += c.blue() > c.red() + 20 && c.lightness() > 150;
            ink += c.lightness() < 120;
        }
    EXPECT_GT(ruling, 200) << ruling;
    EXPECT_GT(ink, 20) << ink;
    TypingSession::pressKeys({QStringLiteral("Escape")});
    QTest::qWait(400);
    EXPECT_TRUE(session.windowTitled(QStringLiteral("Print Trip"), 0).isEmpty());
    endWithSigterm(session);
}

namespace {

// Runs `quillo --sync` on a data folder, as another machine would sync.
bool syncFromCommandLine(const QString &dataDirectory, const QString &folder)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral(QUILLO_BINARY),
                  {QStringLiteral("--data-dir"), dataDirectory, QStringLiteral("--sync"),
                   QStringLiteral("--sync-target"), folder});
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// The text of the note titled `title`, read beside the running application.
QString storedText(const QString &dataDirectory, const QString &title)
{
    QString text = QStringLiteral("<no note>");
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(QDir(dataDirectory).filePath(QStringLiteral("notes.sqlite")));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        if (db.open() && query.prepare(QStringLiteral("SELECT plainText FROM notes WHERE title = ?"))) {
            query.addBindValue(title);
            if (query.exec() && query.next())
                text = query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return text;
}

void keepSetting(const QString &dataDirectory, const QString &key, const QVariant &value)
{
    QSettings settings(QDir(dataDirectory).filePath(QStringLiteral("Quillo.conf")), QSettings::IniFormat);
    settings.setValue(key, value);
}

} // namespace

// F5 syncs at once. A change made on another machine comes into the note open here: the
// editor shows it, so the next key typed adds to it instead of writing the old text back.
TEST(AppEndToEndTest, SyncNowBringsAnotherMachinesChangeIntoTheOpenNote)
{
    QTemporaryDir here, there, folder;
    ASSERT_TRUE(storeNote(here.path(), QStringLiteral("Trip"), QStringLiteral("Pack the tent")));
    ASSERT_TRUE(syncFromCommandLine(here.path(), folder.path()));
    ASSERT_TRUE(syncFromCommandLine(there.path(), folder.path()));
    {
        const auto store = model::NoteStore::open(there.path());
        ASSERT_TRUE(store && store->notes().size() == 1);
        ASSERT_TRUE(store->notes().front()->updateContent(model::AttributedText(
            QStringLiteral("Pack the tent and the stove"), model::defaultAttributes())));
    }
    ASSERT_TRUE(syncFromCommandLine(there.path(), folder.path()));
    keepSetting(here.path(), QStringLiteral("syncAutomatically"), false);

    TypingSession session(here.path(), false, {QStringLiteral("--open"), QStringLiteral("Trip")});
    ASSERT_TRUE(session.typeKeys({QStringLiteral("F5")}));
    QElapsedTimer clock;
    clock.start();
    while (storedText(here.path(), QStringLiteral("Trip")) != QStringLiteral("Pack the tent and the stove") &&
           clock.elapsed() < 15000)
        QTest::qWait(100);
    ASSERT_EQ(storedText(here.path(), QStringLiteral("Trip")), QStringLiteral("Pack the tent and the stove"));
    QTest::qWait(300);
    ASSERT_TRUE(session.typeKeys({QStringLiteral("ctrl+End"), QStringLiteral("shift+58")})); // M
    QTest::qWait(150);
    endWithSigterm(session);
    EXPECT_EQ(newestPlainText(here.path()), QStringLiteral("Pack the tent and the stoveM"));
}

// A sync that fails is said in the window and on standard error, with the reason.
TEST(AppEndToEndTest, ASyncThatFailsIsSaid)
{
    QTemporaryDir here, folder;
    keepSetting(here.path(), QStringLiteral("syncTarget"), folder.filePath(QStringLiteral("gone")));
    keepSetting(here.path(), QStringLiteral("syncAutomatically"), false);
    TypingSession session(here.path(), true, {});
    ASSERT_TRUE(session.typeKeys({QStringLiteral("F5")}));
    QTest::qWait(1500);
    endWithSigterm(session);
    const QString errors = QString::fromUtf8(session.process().readAllStandardError());
    EXPECT_TRUE(errors.contains(QStringLiteral("Quillo couldn't sync with ")) &&
                errors.contains(QStringLiteral("gone")))
        << errors.toStdString();
}

// The Sync settings, reached from the File menu by the keyboard: choosing a folder there
// syncs the notes into it at once, and keeps it for later syncs.
TEST(AppEndToEndTest, ChoosingASyncFolderInTheSettingsSyncsIntoIt)
{
    QTemporaryDir here, folder;
    ASSERT_TRUE(storeNote(here.path(), QStringLiteral("Trip"), QStringLiteral("Pack the tent")));
    TypingSession session(here.path(), false, {});
    ASSERT_TRUE(session.typeKeys({QStringLiteral("F10")}));
    QTest::qWait(400);
    // Up from the top wraps to Quit; Close Note and the sync status line are greyed.
    TypingSession::pressKeys({QStringLiteral("Up"), QStringLiteral("Up"), QStringLiteral("Return")});
    const QString dialog = session.windowTitled(QStringLiteral("Sync"), 5000);
    ASSERT_FALSE(dialog.isEmpty());
    runToText({QStringLiteral("windowfocus"), QStringLiteral("--sync"), dialog});
    // "Sync with": A folder, then its path.
    TypingSession::pressKeys({QStringLiteral("Down"), QStringLiteral("Tab")});
    runToText({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), folder.path()});
    TypingSession::pressKeys({QStringLiteral("Return")});
    QElapsedTimer clock;
    clock.start();
    const QDir synced(folder.path());
    while (synced.entryList({QStringLiteral("*.quillo-note")}, QDir::Files).isEmpty() &&
           clock.elapsed() < 15000)
        QTest::qWait(100);
    EXPECT_EQ(synced.entryList({QStringLiteral("*.quillo-note")}, QDir::Files).size(), 1);
    EXPECT_TRUE(session.windowTitled(QStringLiteral("Sync"), 0).isEmpty());
    endWithSigterm(session);
    EXPECT_EQ(storedSetting(here.path(), QStringLiteral("syncTarget")), folder.path());
}
