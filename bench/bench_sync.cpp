// Syncing a store of 10,000 realistic notes (QUILLO_BENCH_SYNC_NOTES for another count) with a
// WebDAV server on this machine (rclone): the first sync, which sends every note, and an unchanged sync
// after it, which lists the collection once and sends nothing; and both as the window runs them,
// the engine on a thread of its own, with the longest pause they cause on the window's thread.
#include "RealisticStore.h"
#include "WebDavServer.h"

#include "app/AllocatorTuning.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"
#include "sync/SyncEngine.h"
#include "sync/SyncService.h"
#include "sync/WebDavTarget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace quillo;

namespace {

// 10,000 notes unless QUILLO_BENCH_SYNC_NOTES asks for another count (100000 for the real
// volume; its first syncs take minutes).
const int kNotes = qEnvironmentVariableIsSet("QUILLO_BENCH_SYNC_NOTES")
                       ? qEnvironmentVariableIntValue("QUILLO_BENCH_SYNC_NOTES")
                       : 10000;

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

void FirstSync(benchmark::State &state)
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
BENCHMARK(FirstSync)->Unit(benchmark::kSecond)->Iterations(2);

void UnchangedSync(benchmark::State &state)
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
    state.counters["notes"] = kNotes;
}
BENCHMARK(UnchangedSync)->Unit(benchmark::kMillisecond);

// One sync as File > Sync Now runs it, while a timer on the window's thread ticks every
// millisecond; the longest gap between two ticks is the longest the window could not answer
// a key.
sync::SyncSummary syncAsTheWindowDoes(sync::SyncService &service, double *longestPauseMs)
{
    sync::SyncSummary summary;
    QEventLoop loop;
    QObject::connect(&service, &sync::SyncService::syncFinished, &loop, [&](const sync::SyncSummary &done) {
        summary = done;
        loop.quit();
    });
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTick);
        lastTick = now;
    });
    clock.start();
    tick.start(1);
    service.syncNow();
    loop.exec();
    *longestPauseMs = double(longest) / 1e6;
    return summary;
}

struct WindowSetting : Setting
{
    std::unique_ptr<model::Preferences> preferences;
    std::unique_ptr<sync::SyncService> service;

    void useCollection(const QString &collection)
    {
        preferences = std::make_unique<model::Preferences>(data.path());
        preferences->setSyncTarget(server.url(collection));
        preferences->setSyncsAutomatically(false);
        service = std::make_unique<sync::SyncService>(*store, *preferences);
        service->setPassword(server.url(collection), test::WebDavServer::password, false);
    }
};

void WindowFirstSync(benchmark::State &state)
{
    WindowSetting setting;
    if (!setting.failure.isEmpty()) {
        state.SkipWithError(qPrintable(setting.failure));
        return;
    }
    int round = 0;
    double longestPause = 0;
    for (auto _ : state) {
        setting.useCollection(QStringLiteral("window-%1").arg(round++));
        double pause = 0;
        if (failedSync(state, syncAsTheWindowDoes(*setting.service, &pause), kNotes))
            return;
        longestPause = std::max(longestPause, pause);
    }
    state.counters["notes"] = kNotes;
    state.counters["longest_pause_ms"] = longestPause;
}
BENCHMARK(WindowFirstSync)->Unit(benchmark::kSecond)->Iterations(2);

void WindowUnchangedSync(benchmark::State &state)
{
    WindowSetting setting;
    if (!setting.failure.isEmpty()) {
        state.SkipWithError(qPrintable(setting.failure));
        return;
    }
    setting.useCollection(QStringLiteral("window"));
    double pause = 0;
    if (failedSync(state, syncAsTheWindowDoes(*setting.service, &pause), kNotes))
        return;
    double longestPause = 0;
    for (auto _ : state) {
        if (failedSync(state, syncAsTheWindowDoes(*setting.service, &pause), 0))
            return;
        longestPause = std::max(longestPause, pause);
    }
    state.counters["notes"] = kNotes;
    state.counters["longest_pause_ms"] = longestPause;
}
BENCHMARK(WindowUnchangedSync)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    quillo::app::tuneMemoryAllocator();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
