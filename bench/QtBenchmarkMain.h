#pragma once

#include "app/AllocatorTuning.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace quillo::bench {

// Runs the registered benchmarks inside a widget application on the offscreen
// platform, with the allocator tuned as the application tunes it.
inline int runBenchmarksInApplication(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    app::tuneMemoryAllocator();
    QApplication application(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}

} // namespace quillo::bench
