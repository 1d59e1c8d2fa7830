/*
 * Runs one sync from the command line and turns its outcome into an exit status. The target is
 * settled and checked first, then the data folder is claimed, and only then is the note store
 * opened and handed to the engine. Titles and the closing count go to standard output, problems to
 * standard error. Status 2 means the target is missing or the address given as an option is
 * unusable; other failures give 1.
 */
#include "app/CommandLineSync.h"

#include "app/LaunchOptions.h"
#include "app/SingleInstance.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"
#include "sync/FolderTarget.h"
#include "sync/SyncEngine.h"
#include "sync/SyncPassword.h"
#include "sync/WebDavTarget.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace quillo::app {

namespace {

void printEach(const char *what, const QStringList &titles)
{
    for (const QString &title : titles)
        std::printf("%s: %s\n", what, qPrintable(title));
}

} // namespace

int syncFromCommandLine(const LaunchOptions &options)
{
    // Preferences and the store take the option as it stands, empty or not; the claim and its
    // message need the actual folder.
    const QString dataFolder =
        options.dataDirectory.isEmpty() ? model::NoteStore::defaultDataDirectory() : options.dataDirectory;
    model::Preferences preferences(options.dataDirectory);
    QString target = preferences.syncTarget();
    // A folder is made absolute so that the kept value does not depend on where the command was
    // run: "sync/../notes" given in /tmp becomes "/tmp/notes".
    if (options.syncTarget)
        target = sync::isWebAddress(*options.syncTarget)
                     ? *options.syncTarget
                     : QDir::cleanPath(QFileInfo(*options.syncTarget).absoluteFilePath());
    if (target.isEmpty()) {
        std::fprintf(
            stderr, "quillo: --sync wants a sync folder: give it with --sync-target (none is kept yet)\n\n%s",
            qPrintable(options.usage));
        return 2;
    }
    std::unique_ptr<sync::SyncTarget> syncTarget;
    if (sync::isWebAddress(target)) {
        // The kept address is checked again: the settings file may have been edited by hand.
        QString problem;
        const std::optional<QUrl> url = sync::WebDavTarget::collectionUrl(target, &problem);
        if (!url) {
            std::fprintf(stderr, "quillo: the sync address cannot be used: %s\n", qPrintable(problem));
            // A bad address typed as an option is a usage error; a bad one from the settings is an
            // ordinary failure.
            return options.syncTarget ? 2 : 1;
        }
        // From here on the address has the form collectionUrl() gave it, so the comparison with
        // the kept target and the value stored use one spelling.
        target = url->toString(QUrl::FullyEncoded);
        const std::optional<QString> password =
            sync::findSyncPassword(sync::WebDavTarget::keyOf(*url), &problem);
        if (!password) {
            std::fprintf(stderr, "quillo: no password for %s: %s\n",
                         qPrintable(url->toDisplayString(QUrl::RemovePassword)), qPrintable(problem));
            return 1;
        }
        syncTarget = std::make_unique<sync::WebDavTarget>(*url, *password);
    } else {
        auto folder = std::make_unique<sync::FolderTarget>(target);
        if (const QString problem = folder->check(); !problem.isEmpty()) {
            std::fprintf(stderr, "quillo: %s\n", qPrintable(problem));
            return 1;
        }
        syncTarget = std::move(folder);
    }
    if (options.syncTarget && preferences.syncTarget() != target) {
        // Connected before the setter runs, so that a failure signalled during the call is heard.
        // It is only reported: the sync goes on with the new target.
        QObject::connect(&preferences, &model::Preferences::writeFailed, [](const QString &message) {
            std::fprintf(stderr, "quillo: the sync target is not kept for later syncs: %s\n",
                         qPrintable(message));
        });
        preferences.setSyncTarget(target);
    }

    // A running Quillo keeps the notes in memory and would write over what the sync changes.
    SingleInstance instance(dataFolder);
    QString lockError;
    switch (instance.claim(&lockError)) {
    case SingleInstance::Claim::claimed:
        break;
    case SingleInstance::Claim::heldElsewhere:
        std::fprintf(stderr,
                     "quillo: another Quillo is using %s; quit it before syncing from the command line\n",
                     qPrintable(dataFolder));
        return 1;
    case SingleInstance::Claim::unavailable:
        // Without a working claim the sync still goes ahead, with this warning.
        std::fprintf(stderr, "quillo: %s; another Quillo could use this data folder at the same time\n",
                     qPrintable(lockError));
        break;
    }

    QString error;
    // Declared after the instance, so the store is destroyed first and the claim object outlives
    // it.
    const auto store = model::NoteStore::open(options.dataDirectory, &error);
    if (!store) {
        std::fprintf(stderr, "quillo: %s\n", qPrintable(error));
        return 1;
    }
    QStringList refusedWrites;
    QObject::connect(store.get(), &model::NoteStore::writeFailed, store.get(),
                     [&refusedWrites](const QString &message) { refusedWrites.append(message); });
    const sync::SyncSummary summary = sync::SyncEngine(*store, *syncTarget).run();
    // Background writes must finish before the refused ones are counted for the exit status.
    store->waitForBackgroundWrites();
    // What was done before a failure is said too: it is done.
    printEach("sent", summary.sent);
    printEach("taken", summary.taken);
    printEach("conflict kept", summary.conflicts);
    printEach("deleted here", summary.deletedHere);
    printEach("deletion sent", summary.deletedThere);
    // Redirected output is buffered, so it is flushed before anything goes to standard error,
    // which keeps the two in order in a shared log.
    std::fflush(stdout);
    const auto printProblems = [&] {
        for (const QString &problem : summary.problems)
            std::fprintf(stderr, "quillo: %s\n", qPrintable(problem));
        for (const QString &message : std::as_const(refusedWrites))
            std::fprintf(stderr, "quillo: %s\n", qPrintable(message));
    };
    if (summary.failed()) {
        printProblems();
        std::fprintf(stderr, "quillo: the sync with %s failed: %s\n", qPrintable(target),
                     qPrintable(summary.failure));
        return 1;
    }
    // Both directions of deletion are added up: 2 deleted here and 1 sent give "3 deleted". The
    // casts match the sizes to %lld.
    std::printf("synced with %s: %lld sent, %lld taken, %lld conflicts, %lld deleted\n", qPrintable(target),
                qint64(summary.sent.size()), qint64(summary.taken.size()), qint64(summary.conflicts.size()),
                qint64(summary.deletedHere.size() + summary.deletedThere.size()));
    std::fflush(stdout);
    printProblems();
    // A sync that ran to its end still gives 1 when a single problem or refused write was
    // reported, even though the "synced with" line was printed.
    return summary.problems.isEmpty() && refusedWrites.isEmpty() ? 0 : 1;
}

} // namespace quillo::app
