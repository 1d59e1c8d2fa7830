// Exports of long notes: the PDF of a 100-page note, the PDF of one paragraph of thousands
// of alternating bold and regular runs without a space (one unbroken stretch over many
// lines: the time must grow in step with the runs, not with their square), the
// picture at its 12,000-point cap, and the Word document and plain text of a note of about
// a megabyte.
#include "QtBenchmarkMain.h"
#include "SampleText.h"

#include "export/ExportData.h"
#include "export/ExportRenderer.h"
#include "export/WordDocumentWriter.h"

using namespace quillo;

namespace {

void PdfOf100Pages(benchmark::State &state)
{
    const model::AttributedText text = exporting::normalizedForExport(bench::sampleNote(750));
    qsizetype pages = 0;
    for (auto _ : state) {
        const QByteArray pdf = exporting::ExportRenderer::pdfData(text, QStringLiteral("Long note"), {});
        pages = pdf.count("/Type /Page") - pdf.count("/Type /Pages");
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["pages"] = double(pages);
}

void PdfOfOneParagraphOfManyRuns(benchmark::State &state)
{
    model::AttributedText text;
    model::TextAttributes bold = model::defaultAttributes();
    bold.font = model::TextFont::system(17, 700);
    for (int64_t i = 0; i < state.range(0); ++i)
        text.append(QStringLiteral("ab"), i % 2 ? bold : model::defaultAttributes());
    text = exporting::normalizedForExport(text);
    qsizetype pages = 0;
    for (auto _ : state) {
        const QByteArray pdf = exporting::ExportRenderer::pdfData(text, QStringLiteral("Runs"), {});
        pages = pdf.count("/Type /Page") - pdf.count("/Type /Pages");
        benchmark::DoNotOptimize(pdf.data());
    }
    state.counters["pages"] = double(pages);
}

void PngAtTheCap(benchmark::State &state)
{
    const model::AttributedText text = exporting::normalizedForExport(bench::sampleNote(1400));
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray png = exporting::ExportRenderer::pngData(text, QStringLiteral("Long note"), {});
        bytes = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["MB"] = double(bytes) / 1e6;
}

void WordOf1MB(benchmark::State &state)
{
    const model::AttributedText text = exporting::normalizedForExport(bench::sampleNote(10'000));
    for (auto _ : state) {
        const QByteArray docx = exporting::WordDocumentWriter::data(text, QStringLiteral("Long note"));
        benchmark::DoNotOptimize(docx.data());
    }
    state.counters["characters"] = double(text.length());
}

void TextOf1MB(benchmark::State &state)
{
    const model::AttributedText text = bench::sampleNote(10'000);
    for (auto _ : state) {
        const QByteArray plain =
            exporting::exportData(text, QStringLiteral("Long note"), exporting::ExportFormat::text, {});
        benchmark::DoNotOptimize(plain.data());
    }
    state.counters["characters"] = double(text.length());
}

} // namespace

BENCHMARK(PdfOf100Pages)->Name("Export/PDF100Pages")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PdfOfOneParagraphOfManyRuns)
    ->Name("Export/PDFOneParagraphRuns")
    ->Arg(5'000)
    ->Arg(20'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(PngAtTheCap)->Name("Export/PNGAtCap")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WordOf1MB)->Name("Export/Word1MB")->Unit(benchmark::kMillisecond);
BENCHMARK(TextOf1MB)->Name("Export/Text1MB")->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench::runBenchmarksInApplication(argc, argv);
}
