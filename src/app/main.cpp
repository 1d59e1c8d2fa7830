#include "app/AllocatorTuning.h"
#include "app/ApplicationFont.h"
#include "app/CommandLineExport.h"
#include "app/CommandLineSync.h"
#include "app/ContentView.h"
#include "app/LaunchOptions.h"
#include "app/MainWindow.h"
#include "app/ProcessEnvironment.h"
#include "app/SalvageProgress.h"
#include "app/ScreenshotMode.h"
#include "app/SignalHandler.h"
#include "app/SingleInstance.h"
#include "app/StartupReporter.h"
#include "app/SyncControl.h"
#include "editor/FontChoice.h"
#include "model/AppAppearance.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"
#include "ui/AppStyle.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>
#include <optional>

using namespace quillo;

namespace {

// One Quillo per data folder. A screenshot that only reads needs no lock; one that makes a
// note does, and never hands over. Returns the exit status when this start ends here, its
// request handed over to the running Quillo or not; `listens` tells whether this start is
// to take the requests of later ones.
std::optional<int> claimDataFolder(app::SingleInstance &instance, const app::LaunchOptions &options,
                                   const QString &dataFolder, bool *listens)
{
    const bool screenshot = options.screenshotFile.has_value();
    *listens = false;
    if (screenshot && !options.newKind)
        return std::nullopt;
    QString lockError;
    switch (instance.claim(&lockError)) {
    case app::SingleInstance::Claim::claimed:
        // Requests are taken once the window can act on them; a second start waits for that.
        *listens = !screenshot;
        if (!instance.claimNotice().isEmpty())
            std::fprintf(stderr, "quillo: %s\n", qPrintable(instance.claimNotice()));
        break;
    case app::SingleInstance::Claim::heldElsewhere: {
        if (screenshot) {
            std::fprintf(stderr, "quillo: another Quillo is using %s\n", qPrintable(dataFolder));
            return 1;
        }
        QString handOverError;
        if (app::SingleInstance::handOver(dataFolder, app::SingleInstance::requestFor(options), 10000,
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
    return std::nullopt;
}

// Brings the window forward, for every request a later start hands over.
void bringForward(app::MainWindow &window)
{
    window.show();
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.raise();
    window.activateWindow();
}

} // namespace

int main(int argc, char *argv[])
{
    // From the first moment on, a termination signal ends the program through its own
    // quit path, which saves what there is.
    app::SignalHandler::installEarly();

    // Arguments whose bytes do not come back from their text (not valid in the locale's
    // encoding): a path among them would name another file than the one given.
    QStringList lossyArguments;
    const QStringList arguments = app::decodeArguments(argc, argv, &lossyArguments);
    const app::LaunchOptions options = app::parseCommandLine(arguments, lossyArguments);
    if (options.failed()) {
        std::fprintf(stderr, "quillo: %s\n\n%s", qPrintable(options.error), qPrintable(options.usage));
        return 2;
    }
    if (options.showHelp) {
        std::fputs(qPrintable(options.usage), stdout);
        return 0;
    }
    if (options.showVersion) {
        std::printf("quillo %s\n", QUILLO_VERSION);
        return 0;
    }
    const bool screenshot = options.screenshotFile.has_value();

    // A screenshot needs no screen: without one it renders offscreen. An export never shows
    // anything and never uses one.
    if (options.exportFormat || options.sync)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (screenshot && !app::hasDisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!app::hasDisplay()) {
        std::fprintf(stderr, "quillo: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                             "start it from a desktop session, or under xvfb-run\n");
        return 1;
    }

    app::tuneMemoryAllocator();
    app::provideRuntimeDirectory();
    QApplication application(argc, argv);
    ui::installAppStyle(application);
    app::installApplicationFont();
    QApplication::setApplicationName(QStringLiteral("Quillo"));
    QApplication::setOrganizationName(QStringLiteral("Quillo"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillo/QuilloLogo.svg")));
    // The desktop entry and icon share the application's reverse-DNS id.
    QApplication::setDesktopFileName(QStringLiteral("io.github.quillo.Quillo"));
    editor::registerFontSubstitutions();

    app::SignalHandler signals;
    QObject::connect(&signals, &app::SignalHandler::quitRequested, &application, &QApplication::quit);

    const QString &dataDirectory = options.dataDirectory;
    const QString dataFolder =
        dataDirectory.isEmpty() ? model::NoteStore::defaultDataDirectory() : dataDirectory;
    QDir().mkpath(dataFolder);

    if (options.exportFormat)
        return app::exportFromCommandLine(options);
    if (options.sync)
        return app::syncFromCommandLine(options);

    app::SingleInstance instance(dataFolder);
    bool listens = false;
    if (const std::optional<int> status = claimDataFolder(instance, options, dataFolder, &listens))
        return *status;

    model::Preferences preferences(dataDirectory);
    QString error;
    app::SalvageProgress salvage;
    const auto store = model::NoteStore::open(dataDirectory, &error, [&](qint64 done, qint64 total) {
        if (!screenshot)
            salvage.report(done, total);
    });
    salvage.close();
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
    app::ContentView *content = window.contentView();
    QObject::connect(store.get(), &model::NoteStore::filesChanged, content, &app::ContentView::showNotice);
    if (!preferences.readProblem().isEmpty())
        content->showNotice(preferences.readProblem());
    QObject::connect(&preferences, &model::Preferences::writeFailed, content, &app::ContentView::showNotice);
    if (!screenshot)
        window.restorePlacement();
    if (options.appearance)
        window.setAppearanceOverride(
            options.appearance == model::AppAppearance::system
                ? std::nullopt
                : std::optional<bool>(options.appearance == model::AppAppearance::dark));

    // What later starts hand over: the window comes forward, then does what was asked.
    QObject::connect(&instance, &app::SingleInstance::requestReceived, &window,
                     [&window] { bringForward(window); });
    QObject::connect(&instance, &app::SingleInstance::newNoteRequested, content,
                     [content](browse::NewNoteKind kind) { content->createNote(kind); });
    QObject::connect(&instance, &app::SingleInstance::openRequested, content,
                     &app::ContentView::openNoteTitled);
    QObject::connect(&instance, &app::SingleInstance::tabRequested, content,
                     &app::ContentView::setSelectedTab);
    QObject::connect(&instance, &app::SingleInstance::problem, content, &app::ContentView::showNotice);
    if (listens) {
        QString listenError;
        if (!instance.listen(&listenError))
            std::fprintf(stderr, "quillo: other starts cannot reach this one: %s\n", qPrintable(listenError));
    }

    if (const QString setAside = app::storeSetAsideNotice(*store); !setAside.isEmpty())
        content->showNotice(setAside);
    if (!screenshot)
        content->offerRecoveredNotes();
    if (options.shownTab)
        content->setSelectedTab(*options.shownTab);
    bool created = true;
    if (options.newKind)
        created = content->createNote(*options.newKind) != nullptr;
    else if (options.openTitle)
        content->openNoteTitled(*options.openTitle);

    if (screenshot)
        return app::takeScreenshot(window, *options.screenshotFile, options.screenshotSize, created);

    app::StartupReporter reporter;
    if (qEnvironmentVariableIsSet("QUILLO_REPORT_FIRST_FRAME"))
        application.installEventFilter(&reporter);
    window.show();
    window.syncControl()->start();
    const int status = QApplication::exec();
    // Leaving the editor saves the open note before the store closes; what cannot be saved
    // is kept as a recovery file (its path is printed), and the exit status says so. Closing
    // the window has done that already, unless a signal ended the run.
    const auto left = window.leaveResultAtClose()
                          ? *window.leaveResultAtClose()
                          : content->leaveEditor(app::ContentView::UnkeptText::discard);
    return left.saved ? status : 1;
}
