// Time from starting the application to its first painted frame, with a store of
// 10,000 notes, as a user would start it (a new process each time).
#include "StoreFill.h"

#include "model/NoteStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quillo;

namespace {

void StartToFirstFrame10000Notes(benchmark::State &state)
{
    QTemporaryDir dir;
    bench::fillStore(dir.path(), 10000);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLO_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral(QUILLO_BINARY), {QStringLiteral("--data-dir"), dir.path()});
        QByteArray output;
        while (!output.contains("first-frame") && process.waitForReadyRead(10000))
            output += process.readAllStandardOutput();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        if (!output.contains("first-frame"))
            state.SkipWithError("the application showed no frame");
        state.PauseTiming();
        process.waitForFinished(10000);
        state.ResumeTiming();
    }
}
BENCHMARK(StartToFirstFrame10000Notes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
