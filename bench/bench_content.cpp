/*
 * Measures building, archiving, reading back and editing one long sample note, without a widget
 * application. The benchmarks share a single note that is built and checked on first use; the
 * editing one works on its own copy. Sizes are reported after each timed loop, so the extra
 * encoding this takes stays out of the figures.
 */
#include "SampleText.h"

#include "app/AllocatorTuning.h"
#include "model/AttributedText.h"
#include "model/ContentArchive.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iostream>

using namespace quillo::model;

namespace {

constexpr int paragraphCount = 10000;

const AttributedText &longNote()
{
    // Built on the first call rather than before main, so its memory is allocated after the
    // allocator is tuned. Callers must reach it outside their timed loops, or the first one would
    // also time the build and the check.
    static const AttributedText note = [] {
        AttributedText built = quillo::bench::sampleNote(paragraphCount);
        // The benchmark means nothing if the archive does not read back to the same note.
        if (decodeContentArchive(encodeContentArchive(built)) != built) {
            // A failed decode ends here too, because an empty optional compares unequal to a note.
            std::cerr << "bench_content: the long note does not round-trip\n";
            std::abort();
        }
        return built;
    }();
    return note;
}

void describe(benchmark::State &state, const AttributedText &note, qsizetype archiveSize)
{
    state.counters["units"] = double(note.length());
    state.counters["runs"] = double(note.runs().size());
    state.counters["archive_bytes"] = double(archiveSize);
}

void BM_BuildLongNote(benchmark::State &state)
{
    for (auto _ : state) {
        AttributedText note = quillo::bench::sampleNote(paragraphCount);
        // Keeps the compiler from discarding the unused result. The note is destroyed within the
        // iteration, so freeing it is timed as well.
        benchmark::DoNotOptimize(note);
    }
    describe(state, longNote(), encodeContentArchive(longNote()).size());
}
BENCHMARK(BM_BuildLongNote)->Unit(benchmark::kMillisecond);

void BM_EncodeLongNote(benchmark::State &state)
{
    const AttributedText &note = longNote();
    for (auto _ : state) {
        QByteArray data = encodeContentArchive(note);
        benchmark::DoNotOptimize(data);
    }
    describe(state, note, encodeContentArchive(note).size());
}
BENCHMARK(BM_EncodeLongNote)->Unit(benchmark::kMillisecond);

void BM_DecodeLongNote(benchmark::State &state)
{
    // Encoded once before the loop, so that decoding alone is timed.
    const QByteArray data = encodeContentArchive(longNote());
    for (auto _ : state) {
        std::optional<AttributedText> note = decodeContentArchive(data);
        benchmark::DoNotOptimize(note);
    }
    // The throughput counts archive bytes, not characters of text.
    state.SetBytesProcessed(state.iterations() * data.size());
    describe(state, longNote(), data.size());
}
BENCHMARK(BM_DecodeLongNote)->Unit(benchmark::kMillisecond);

void BM_RoundTripLongNote(benchmark::State &state)
{
    const AttributedText &note = longNote();
    for (auto _ : state) {
        std::optional<AttributedText> back = decodeContentArchive(encodeContentArchive(note));
        benchmark::DoNotOptimize(back);
    }
    describe(state, note, encodeContentArchive(note).size());
}
BENCHMARK(BM_RoundTripLongNote)->Unit(benchmark::kMillisecond);

// One edit in the middle of the long note: linear in the runs, not quadratic.
void BM_EditMiddleOfLongNote(benchmark::State &state)
{
    AttributedText note = longNote();
    // Stays valid for the whole run, because each pass replaces three units with three and the
    // length never changes. From the second pass on, the edit writes the text and underline that
    // are already there.
    const int middle = note.length() / 2;
    TextAttributes underlined = defaultAttributes();
    underlined.underlineStyle = 1;
    for (auto _ : state) {
        note.replace(middle, 3, AttributedText(QStringLiteral("abc"), underlined));
        note.setAttributes(middle - 10, 30, underlined);
        benchmark::DoNotOptimize(note.mid(middle - 500, 1000));
    }
}
BENCHMARK(BM_EditMiddleOfLongNote)->Unit(benchmark::kMicrosecond);

} // namespace

// Tuning comes first, before a benchmark allocates its note.
int main(int argc, char **argv)
{
    // The application tunes its allocator the same way at start-up.
    quillo::app::tuneMemoryAllocator();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
