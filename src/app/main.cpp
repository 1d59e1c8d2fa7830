#include "app/AllocatorTuning.h"
#include "app/ApplicationFont.h"
#include "app/CommandLineExport.h"
#include "app/ContentView.h"
#include "app/MainWindow.h"
#include "app/SignalHandler.h"
#include "app/SingleInstance.h"
#include "browse/NewNoteKind.h"
#include "editor/FontChoice.h"
#include "model/AppAppearance.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"
#include "ui/AppStyle.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace quillo;

namespace {

// For the start-up benchmark: prints "first-frame" once the window has painted, then "idle"
// once the event loop has also handled everything start-up left queued for it (posted events
// and zero-time timers queued before the frame are run first), and quits.
class StartupReporter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_reported && event->type() == QEvent::Paint) {
            m_reported = true;
            QTimer::singleShot(0, qApp, [] {
                std::fputs("first-frame\n", stdout);
                std::fflush(stdout);
                QTimer::singleShot(0, qApp, [] {
                    std::fputs("idle\n", stdout);
                    std::fflush(stdout);
                    QCoreApplication::quit();
                });
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_reported = false;
};

// Without a display Qt would abort with a long message; say in one line what is missing.
bool hasDisplay()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
#else
    return true;
#endif
}

// Started from a shell without a session (su, ssh, cron), XDG_RUNTIME_DIR may be unset; Qt
// then falls back to a private folder of its own but warns about it on every start. Give it
// that same folder, silently.
void provideRuntimeDirectory()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QString user = qEnvironmentVariable("USER");
    const QString folder = QDir::tempPath() + QStringLiteral("/runtime-")
                           + (user.isEmpty() ? QString::number(::getuid()) : user);
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return;
    struct stat info {};
    // Only a folder of our own that nobody else can enter will do; otherwise Qt says why.
    if (::lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()
        || (info.st_mode & 0077) != 0)
        return;
    qputenv("XDG_RUNTIME_DIR", path);
#endif
}

QString kindList()
{
    QStringList raws;
    for (browse::NewNoteKind kind : browse::allNewNoteKinds())
        raws.append(browse::rawValue(kind));
    return raws.join(QStringLiteral(", "));
}

} // namespace

// What a second start asks the running one to do.
QStringList requestOf(const std::optional<browse::NewNoteKind> &newKind, const std::optional<QString> &openTitle,
                      const std::optional<app::AppTab> &tab)
{
    if (newKind)
        return {QStringLiteral("new"), browse::rawValue(*newKind)};
    if (openTitle)
        return {QStringLiteral("open"), *openTitle};
    if (tab)
        return {QStringLiteral("show"), app::rawValue(*tab)};
    return {QStringLiteral("show")};
}

// Opens the most recently changed note with the title; a title no note has is said in the
// window and on standard error.
void openByTitle(app::MainWindow &window, model::NoteStore &store, const QString &wanted)
{
    for (model::Note *note : store.notes()) {
        if (note->title() == wanted) { // newest modification first
            window.contentView()->openNote(note);
            return;
        }
    }
    window.contentView()->showNotice(QStringLiteral("No note is titled \u201C%1\u201D.").arg(wanted));
}

// Acts on a request handed over by a second start; anything unknown is ignored.
void handleRequest(app::MainWindow &window, model::NoteStore &store, const QStringList &request)
{
    window.show();
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.raise();
    window.activateWindow();
    if (request.size() == 2 && request[0] == QLatin1String("new")) {
        if (const auto kind = browse::newNoteKindFromRawValue(request[1]))
            window.contentView()->createNote(*kind);
    } else if (request.size() == 2 && request[0] == QLatin1String("open")) {
        openByTitle(window, store, request[1]);
    } else if (request.size() == 2 && request[0] == QLatin1String("show")) {
        if (const auto tab = app::appTabFromRawValue(request[1]))
            window.contentView()->setSelectedTab(*tab);
    }
}

int main(int argc, char *argv[])
{
    // From the first moment on, a termination signal ends the program through its own
    // quit path, which saves what there is.
    app::SignalHandler::installEarly();

    QStringList arguments;
    // Arguments whose bytes do not come back from their text (not valid in the locale's
    // encoding): a path among them would name another file than the one given.
    QStringList lossyArguments;
    for (int i = 0; i < argc; ++i) {
        arguments.append(QFile::decodeName(argv[i]));
        if (QFile::encodeName(arguments.constLast()) != QByteArray(argv[i]))
            lossyArguments.append(arguments.constLast());
    }
    auto cameFromLossyArgument = [&lossyArguments](const QString &value) {
        return std::any_of(lossyArguments.cbegin(), lossyArguments.cend(), [&value](const QString &argument) {
            return argument == value || argument.endsWith(QLatin1Char('=') + value);
        });
    };

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quillo: notes in English and the Myanmar script."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help and exit."));
    const QCommandLineOption dataDirOption(QStringLiteral("data-dir"),
                                           QStringLiteral("Keep notes and settings in <dir>."),
                                           QStringLiteral("dir"));
    const QCommandLineOption newOption(
        QStringLiteral("new"), QStringLiteral("Create a note of <kind> (%1) and open it.").arg(kindList()),
        QStringLiteral("kind"));
    const QCommandLineOption openOption(QStringLiteral("open"),
                                        QStringLiteral("Open the most recently changed note titled <title>."),
                                        QStringLiteral("title"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("Render the window to <file.png> and exit."),
                                              QStringLiteral("file.png"));
    const QCommandLineOption sizeOption(
        QStringLiteral("size"),
        QStringLiteral("With --screenshot: the window size, WxH (default: its usual size)."),
        QStringLiteral("WxH"));
    const QCommandLineOption appearanceOption(
        QStringLiteral("appearance"), QStringLiteral("With --screenshot: system, light or dark."),
        QStringLiteral("appearance"));
    const QCommandLineOption showOption(QStringLiteral("show"),
                                        QStringLiteral("Start on the tab <tab>: home, notes or todos."),
                                        QStringLiteral("tab"));
    const QCommandLineOption exportOption(
        QStringLiteral("export"),
        QStringLiteral("With --open: write the note as <format> (pdf, image, word or text) and exit, "
                       "without a window."),
        QStringLiteral("format"));
    const QCommandLineOption outputOption(
        QStringLiteral("output"),
        QStringLiteral("With --export: the file to write, or - for standard output (default: the note's "
                       "title and the format's extension, in the current folder)."),
        QStringLiteral("path"));
    parser.addOption(helpOption);
    parser.addOption(dataDirOption);
    parser.addOption(newOption);
    parser.addOption(openOption);
    parser.addOption(screenshotOption);
    parser.addOption(sizeOption);
    parser.addOption(appearanceOption);
    parser.addOption(showOption);
    parser.addOption(exportOption);
    parser.addOption(outputOption);

    QString usage = parser.helpText();
    usage.replace(QStringLiteral("<executable_name>"), QStringLiteral("quillo"));
    auto fail = [&](const QString &message) {
        std::fprintf(stderr, "quillo: %s\n\n%s", qPrintable(message), qPrintable(usage));
        return 2;
    };
    if (!parser.parse(arguments))
        return fail(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
    if (parser.isSet(helpOption)) {
        std::fputs(qPrintable(usage), stdout);
        return 0;
    }
    std::optional<browse::NewNoteKind> newKind;
    if (parser.isSet(newOption)) {
        newKind = browse::newNoteKindFromRawValue(parser.value(newOption));
        if (!newKind)
            return fail(QStringLiteral("unknown note kind '%1'").arg(parser.value(newOption)));
    }
    if (parser.isSet(newOption) && parser.isSet(openOption))
        return fail(QStringLiteral("--new and --open cannot be used together"));
    // An empty folder would quietly mean the default one, with the user's real notes.
    if (parser.isSet(dataDirOption) && parser.value(dataDirOption).isEmpty())
        return fail(QStringLiteral("--data-dir wants a folder"));
    for (const QCommandLineOption *option : {&dataDirOption, &outputOption, &screenshotOption}) {
        if (parser.isSet(*option) && cameFromLossyArgument(parser.value(*option)))
            return fail(QStringLiteral("--%1: the name has bytes that are not text in this system's encoding; "
                                       "rename it or give it another way")
                            .arg(option->names().constFirst()));
    }
    std::optional<app::AppTab> shownTab;
    if (parser.isSet(showOption)) {
        shownTab = app::appTabFromRawValue(parser.value(showOption));
        if (!shownTab)
            return fail(QStringLiteral("--show wants home, notes or todos"));
    }
    std::optional<exporting::ExportFormat> exportFormat;
    if (parser.isSet(exportOption)) {
        exportFormat = exporting::exportFormatFromRawValue(parser.value(exportOption));
        if (!exportFormat)
            return fail(QStringLiteral("--export wants pdf, image, word or text"));
        if (!parser.isSet(openOption))
            return fail(QStringLiteral("--export wants the note's title with --open"));
        if (parser.isSet(newOption) || parser.isSet(screenshotOption))
            return fail(QStringLiteral("--export cannot be used with --new or --screenshot"));
    } else if (parser.isSet(outputOption)) {
        return fail(QStringLiteral("--output goes with --export"));
    }
    if (exportFormat && parser.isSet(outputOption) && parser.value(outputOption).isEmpty())
        return fail(QStringLiteral("--output wants a file"));
    const bool screenshot = parser.isSet(screenshotOption);
    if (!screenshot && (parser.isSet(sizeOption) || parser.isSet(appearanceOption)))
        return fail(QStringLiteral("--size and --appearance go with --screenshot"));
    std::optional<QSize> screenshotSize; // none: the window's own default size
    if (parser.isSet(sizeOption)) {
        // Plain decimal sides of 1 to 16384, without leading zeros: a picture any larger would
        // take gigabytes, and a size that cannot be drawn would crash.
        const auto match = QRegularExpression(QStringLiteral("^([1-9]\\d{0,4})x([1-9]\\d{0,4})$"))
                               .match(parser.value(sizeOption));
        constexpr int largestSide = 16384;
        if (!match.hasMatch() || match.captured(1).toInt() > largestSide || match.captured(2).toInt() > largestSide)
            return fail(QStringLiteral("--size wants WxH with sides of 1 to 16384, such as 1040x760"));
        screenshotSize = QSize(match.captured(1).toInt(), match.captured(2).toInt());
    }
    std::optional<model::AppAppearance> appearance;
    if (parser.isSet(appearanceOption)) {
        appearance = model::appAppearanceFromRawValue(parser.value(appearanceOption));
        if (!appearance)
            return fail(QStringLiteral("--appearance wants system, light or dark"));
    }
    if (screenshot && !parser.value(screenshotOption).endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        return fail(QStringLiteral("--screenshot wants a .png file"));

    // A screenshot needs no screen: without one it renders offscreen. An export never shows
    // anything and never uses one.
    if (exportFormat)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (screenshot && !hasDisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!hasDisplay()) {
        std::fprintf(stderr, "quillo: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                             "start it from a desktop session, or under xvfb-run\n");
        return 1;
    }

    app::tuneMemoryAllocator();
    provideRuntimeDirectory();
    QApplication application(argc, argv);
    ui::installAppStyle(application);
    app::installApplicationFont();
    QApplication::setApplicationName(QStringLiteral("Quillo"));
    QApplication::setOrganizationName(QStringLiteral("Quillo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillo/QuilloLogo.svg")));
    QApplication::setDesktopFileName(QStringLiteral("quillo"));
    editor::registerFontSubstitutions();

    app::SignalHandler signals;
    QObject::connect(&signals, &app::SignalHandler::quitRequested, &application, &QApplication::quit);

    const QString dataDirectory = parser.value(dataDirOption);
    const QString dataFolder =
        dataDirectory.isEmpty() ? model::NoteStore::defaultDataDirectory() : dataDirectory;
    QDir().mkpath(dataFolder);
    const std::optional<QString> openTitle =
        parser.isSet(openOption) ? std::optional(parser.value(openOption)) : std::nullopt;

    // An export only reads the store, like a running Quillo's other readers, and needs no lock.
    if (exportFormat) {
        QString error;
        const auto store = model::NoteStore::open(dataDirectory, &error);
        if (!store) {
            std::fprintf(stderr, "quillo: %s\n", qPrintable(error));
            return 1;
        }
        // A termination signal stops the export: nothing is written and an old file stays.
        return app::exportFromCommandLine(*store, *exportFormat, *openTitle, parser.value(outputOption),
                                          [] { return app::SignalHandler::wasSignalled(); });
    }

    // One Quillo per data folder. A screenshot that only reads needs no lock; one that
    // makes a note does, and never hands over.
    app::SingleInstance instance(dataFolder);
    bool listens = false;
    if (!screenshot || newKind) {
        QString lockError;
        switch (instance.claim(&lockError)) {
        case app::SingleInstance::Claim::claimed:
            // Requests are taken once the window can act on them (below); a second start
            // waits for that.
            listens = !screenshot;
            if (!instance.claimNotice().isEmpty())
                std::fprintf(stderr, "quillo: %s\n", qPrintable(instance.claimNotice()));
            break;
        case app::SingleInstance::Claim::heldElsewhere: {
            if (screenshot) {
                std::fprintf(stderr, "quillo: another Quillo is using %s\n", qPrintable(dataFolder));
                return 1;
            }
            QString handOverError;
            if (app::SingleInstance::handOver(dataFolder, requestOf(newKind, openTitle, shownTab), 10000,
                                              &handOverError))
                return 0;
            std::fprintf(stderr, "quillo: another Quillo is using %s and cannot be reached: %s\n",
                         qPrintable(dataFolder), qPrintable(handOverError));
            return 1;
        }
        case app::SingleInstance::Claim::unavailable:
            std::fprintf(stderr, "quillo: %s; another Quillo could use this data folder at the same time\n",
                         qPrintable(lockError));
            break;
        }
    }

    model::Preferences preferences(dataDirectory);
    QString error;
    // Copying notes out of a damaged store shows how far it has come once it takes a moment.
    std::unique_ptr<QProgressDialog> salvaging;
    QElapsedTimer salvageClock;
    const auto showSalvage = [&](qint64 done, qint64 total) {
        constexpr qint64 kShowAfterMs = 400;
        if (screenshot)
            return;
        if (!salvageClock.isValid())
            salvageClock.start();
        if (!salvaging) {
            if (salvageClock.elapsed() < kShowAfterMs)
                return;
            salvaging = std::make_unique<QProgressDialog>(
                QStringLiteral("The note store can't be read whole. Quillo is copying every note it can still "
                               "read into a new store, and keeps the damaged file."),
                QString(), 0, 100);
            salvaging->setWindowTitle(QStringLiteral("Quillo"));
            salvaging->setCancelButton(nullptr);
            salvaging->setMinimumDuration(0);
            salvaging->show();
        }
        salvaging->setValue(total > 0 ? int(done * 100 / total) : 0);
        QCoreApplication::processEvents();
    };
    const auto store = model::NoteStore::open(dataDirectory, &error, showSalvage);
    salvaging.reset();
    if (!store) {
        std::fprintf(stderr, "quillo: %s\n", qPrintable(error));
        // A screenshot never waits for anyone; a window says it, unless we are already told to stop.
        if (!screenshot && !app::SignalHandler::wasSignalled()) {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Quillo"), error, QMessageBox::Ok);
            QObject::connect(&signals, &app::SignalHandler::quitRequested, &box, &QMessageBox::reject);
            box.exec();
        }
        return app::SignalHandler::wasSignalled() ? 0 : 1;
    }
    // Refused writes reach standard error (the screens show them as well); a retry of the
    // same failure is not repeated.
    QObject::connect(store.get(), &model::NoteStore::writeFailed, store.get(),
                     [last = QString()](const QString &message) mutable {
                         if (message == last)
                             return;
                         last = message;
                         std::fprintf(stderr, "quillo: %s\n", qPrintable(message));
                     });

    app::MainWindow window(*store, preferences);
    QObject::connect(store.get(), &model::NoteStore::filesChanged, &window,
                     [&window](const QString &message) { window.contentView()->showNotice(message); });
    if (!preferences.readProblem().isEmpty())
        window.contentView()->showNotice(preferences.readProblem());
    QObject::connect(&preferences, &model::Preferences::writeFailed, &window,
                     [&window](const QString &message) { window.contentView()->showNotice(message); });
    if (!screenshot)
        window.restorePlacement();
    if (appearance)
        window.setAppearanceOverride(appearance == model::AppAppearance::system
                                         ? std::nullopt
                                         : std::optional<bool>(appearance == model::AppAppearance::dark));
    QObject::connect(
        &instance, &app::SingleInstance::requestReceived, &window,
        [&window, &store](const QStringList &request) { handleRequest(window, *store, request); });
    QObject::connect(&instance, &app::SingleInstance::problem, &window,
                     [&window](const QString &message) { window.contentView()->showNotice(message); });
    if (listens) {
        QString listenError;
        if (!instance.listen(&listenError))
            std::fprintf(stderr, "quillo: other starts cannot reach this one: %s\n", qPrintable(listenError));
    }
    if (!store->movedAsidePath().isEmpty()) {
        const int copied = store->salvagedNoteCount();
        const QString outcome = copied == 0   ? QStringLiteral("no notes could be copied from it")
                                : copied == 1 ? QStringLiteral("1 note was copied from it")
                                              : QStringLiteral("%1 notes were copied from it").arg(copied);
        const QString problem = store->salvageProblem().isEmpty()
                                    ? QString()
                                    : QStringLiteral(" (copying stopped short: %1)").arg(store->salvageProblem());
        window.contentView()->showNotice(
            QStringLiteral("Quillo couldn't read its note store. The old file is kept "
                           "as %1; %2%3.")
                .arg(store->movedAsidePath(), outcome, problem));
    }
    if (!screenshot)
        window.contentView()->offerRecoveredNotes();
    if (shownTab)
        window.contentView()->setSelectedTab(*shownTab);
    bool created = true;
    if (newKind)
        created = window.contentView()->createNote(*newKind) != nullptr;
    else if (openTitle)
        openByTitle(window, *store, *openTitle);

    if (screenshot) {
        if (screenshotSize) {
            window.setMinimumSize(1, 1);
            window.contentView()->setMinimumSize(1, 1);
            window.resize(*screenshotSize);
        }
        window.show();
        QApplication::processEvents();
        const bool saved = window.grab().save(parser.value(screenshotOption), "PNG");
        const auto left = window.contentView()->leaveEditor(app::ContentView::UnkeptText::discard);
        if (!saved) {
            std::fprintf(stderr, "quillo: cannot write %s\n", qPrintable(parser.value(screenshotOption)));
            return 1;
        }
        return created && left.saved ? 0 : 1;
    }

    StartupReporter reporter;
    if (qEnvironmentVariableIsSet("QUILLO_REPORT_FIRST_FRAME"))
        application.installEventFilter(&reporter);
    window.show();
    const int status = QApplication::exec();
    // Leaving the editor saves the open note before the store closes; what cannot be saved
    // is kept as a recovery file (its path is printed), and the exit status says so. Closing
    // the window has done that already, unless a signal ended the run.
    const auto left = window.leaveResultAtClose()
                          ? *window.leaveResultAtClose()
                          : window.contentView()->leaveEditor(app::ContentView::UnkeptText::discard);
    return left.saved ? status : 1;
}
