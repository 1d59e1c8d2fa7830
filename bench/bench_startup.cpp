// Time from starting the application to its window being painted and idle, as a user would
// start it (a new process each time): with 10,000 short notes, and with stores of realistic notes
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
// the point where its window has painted and its event loop has handled what start-up left
// queued ("idle"); reports the time to the first frame alone and the largest peak memory seen.
void timeToIdle(benchmark::State &state, const QString &directory)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUILLO_REPORT_FIRST_FRAME"), QStringLiteral("1"));
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    double peak = 0;
    double firstFrameTotal = 0;
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(environment);
        QElapsedTimer clock;
        clock.start();
        process.start(QStringLiteral(QUILLO_BINARY), {QStringLiteral("--data-dir"), directory});
        QByteArray output;
        double firstFrame = 0;
        while (!output.contains("idle") && process.waitForReadyRead(30000)) {
            output += process.readAllStandardOutput();
            if (firstFrame == 0 && output.contains("first-frame"))
                firstFrame = double(clock.nsecsElapsed()) / 1e6;
        }
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        if (!output.contains("idle"))
            state.SkipWithError("the application never became idle");
        state.PauseTiming();
        firstFrameTotal += firstFrame;
        peak = std::max(peak, peakMemoryKiB(process.processId()));
        process.waitForFinished(30000);
        state.ResumeTiming();
    }
    state.counters["first_frame_ms"] =
        firstFrameTotal / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["peak_MiB"] = peak / 1024;
}

void StartToIdle10000Notes(benchmark::State &state)
{
    QTemporaryDir dir;
    bench::fillStore(dir.path(), 10000);
    timeToIdle(state, dir.path());
}

void StartToIdleRealistic(benchmark::State &state)
{
    QTemporaryDir dir;
    if (!bench::fillRealisticStore(dir.path(), int(state.range(0)))) {
        state.SkipWithError("the store could not be written");
        return;
    }
    timeToIdle(state, dir.path());
}
BENCHMARK(StartToIdle10000Notes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(StartToIdleRealistic)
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
