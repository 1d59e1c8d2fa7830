// Time from starting the application to its first painted frame, as a user would start
// it (a new process each time): with 10,000 short notes, and with stores of realistic notes
// (none, 10,000 and 100,000), where the process's peak memory is reported too.
#include "RealisticStore.h"
#include "StoreFill.h"

#include "model/NoteStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace quillo;

namespace {

// The process's peak resident memory so far, in KiB; 0 once it has gone.
double peakMemoryKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble();
    return 0;
}

// Starts the application on the store in `directory` once per iteration and times it up to
// its first frame; reports the largest peak memory seen.
void timeToFirstFrame(benchmark::State &state, const QString &directory)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLO_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    double peak = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral(QUILLO_BINARY), {QStringLiteral("--data-dir"), directory});
        QByteArray output;
        while (!output.contains("first-frame") && process.waitForReadyRead(30000))
            output += process.readAllStandardOutput();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        if (!output.contains("first-frame"))
            state.SkipWithError("the application showed no frame");
        state.PauseTiming();
        peak = std::max(peak, peakMemoryKiB(process.processId()));
        process.waitForFinished(30000);
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peak / 1024;
}

void StartToFirstFrame10000Notes(benchmark::State &state)
{
    QTemporaryDir dir;
    bench::fillStore(dir.path(), 10000);
    timeToFirstFrame(state, dir.path());
}

void StartToFirstFrameRealistic(benchmark::State &state)
{
    QTemporaryDir dir;
    if (!bench::fillRealisticStore(dir.path(), int(state.range(0)))) {
        state.SkipWithError("the store could not be written");
        return;
    }
    timeToFirstFrame(state, dir.path());
}
BENCHMARK(StartToFirstFrame10000Notes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StartToFirstFrameRealistic)
    ->Arg(0)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
