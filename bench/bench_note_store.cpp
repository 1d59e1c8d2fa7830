// Opening and listing a large store, and saving a megabyte of content.
#include "StoreFill.h"

#include "app/AllocatorTuning.h"
#include "model/Note.h"
#include "model/NoteStore.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quillo;

namespace {

// The store is filled once, ahead of the loop, so each iteration reopens the same 10,000 notes;
// summing the title lengths puts reading every title inside the timed part.
void OpenAndList10000Notes(benchmark::State &state)
{
    // Declared before any store, so the directory is deleted only after the store in it has
    // closed.
    QTemporaryDir dir;
    bench::fillStore(dir.path(), 10000);
    for (auto _ : state) {
        auto store = model::NoteStore::open(dir.path());
        qsizetype characters = 0;
        for (const model::Note *note : store->notes())
            characters += note->title().size();
        benchmark::DoNotOptimize(characters);
        if (store->notes().size() != 10000)
            state.SkipWithError("store lost notes");
        // Closing is not part of opening.
        state.PauseTiming();
        // Without this reset the store would close at the end of the loop body, after timing has
        // resumed.
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenAndList10000Notes)->Unit(benchmark::kMillisecond);

// One note is inserted and the sample text built before the loop, so only updateContent is timed,
// given the same text each time.
void UpdateContent1MB(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = model::NoteStore::open(dir.path());
    model::Note *note = store->insert(std::make_unique<model::Note>(QStringLiteral("Long"), QString(),
                                                                    std::nullopt, model::PaperStyle::lines));
    const model::AttributedText text = bench::sampleNote(10000);
    for (auto _ : state)
        note->updateContent(text);
    // Both sizes are read after the loop and so add nothing to the measured time.
    state.counters["characters"] = double(text.length());
    state.counters["archiveBytes"] = double(note->contentData()->size());
}
BENCHMARK(UpdateContent1MB)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The application tunes its allocator the same way at start-up.
    quillo::app::tuneMemoryAllocator();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
