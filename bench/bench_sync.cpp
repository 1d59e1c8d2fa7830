// Syncing a store of 10,000 realistic notes with a WebDAV server on this machine (rclone):
// the first sync, which sends every note, and an unchanged sync after it, which lists the
// collection once and sends nothing.
#include "RealisticStore.h"
#include "WebDavServer.h"

#include "app/AllocatorTuning.h"
#include "model/NoteStore.h"
#include "sync/SyncEngine.h"
#include "sync/WebDavTarget.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quillo;

namespace {

constexpr int kNotes = 10000;

struct Setting
{
    QTemporaryDir data, served;
    test::WebDavServer server{served.path()};
    std::unique_ptr<model::NoteStore> store;
    QString failure;

    Setting()
    {
        failure = server.start();
        if (failure.isEmpty() && !bench::fillRealisticStore(data.path(), kNotes))
            failure = QStringLiteral("the store could not be filled");
        if (failure.isEmpty())
            store = model::NoteStore::open(data.path());
    }
    sync::SyncSummary sync(const QString &collection)
    {
        QString error;
        const std::optional<QUrl> url = sync::WebDavTarget::collectionUrl(server.url(collection), &error);
        sync::WebDavTarget target(*url, test::WebDavServer::password);
        return sync::SyncEngine(*store, target).run();
    }
};

bool failedSync(benchmark::State &state, const sync::SyncSummary &summary, qsizetype sent)
{
    if (summary.failed() || !summary.problems.isEmpty() || summary.sent.size() != sent) {
        state.SkipWithError(summary.failed()             ? qPrintable(summary.failure)
                            : summary.problems.isEmpty() ? "not every note was sent"
                                                         : qPrintable(summary.problems.first()));
        return true;
    }
    return false;
}

void FirstSyncOf10000Notes(benchmark::State &state)
{
    Setting setting;
    if (!setting.failure.isEmpty()) {
        state.SkipWithError(qPrintable(setting.failure));
        return;
    }
    int round = 0;
    for (auto _ : state) {
        // A new collection each round is a new target, with nothing agreed yet.
        if (failedSync(state, setting.sync(QStringLiteral("notes-%1").arg(round++)), kNotes))
            return;
    }
    state.counters["notes"] = kNotes;
}
BENCHMARK(FirstSyncOf10000Notes)->Unit(benchmark::kSecond)->Iterations(2);

void UnchangedSyncOf10000Notes(benchmark::State &state)
{
    Setting setting;
    if (!setting.failure.isEmpty()) {
        state.SkipWithError(qPrintable(setting.failure));
        return;
    }
    if (failedSync(state, setting.sync(QStringLiteral("notes")), kNotes))
        return;
    for (auto _ : state) {
        if (failedSync(state, setting.sync(QStringLiteral("notes")), 0))
            return;
    }
}
BENCHMARK(UnchangedSyncOf10000Notes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    quillo::app::tuneMemoryAllocator();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
