// Our ruled layout against Qt's own default document layout on one long note:
// 20,000 paragraphs of Latin and Myanmar text with the attributes the editor writes.
#include "QtBenchmarkMain.h"
#include "SampleText.h"

#include "editor/NoteEditorView.h"
#include "editor/NoteTextView.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"
#include "text/RuledDocumentLayout.h"
#include "text/TextDocumentConversion.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <benchmark/benchmark.h>

#include <memory>

using namespace quillo;

namespace {

constexpr int kParagraphs = 20000;
constexpr qreal kColumn = 760;

const model::AttributedText &longNote()
{
    static const model::AttributedText text = bench::sampleNote(kParagraphs);
    return text;
}

// The long note in a document, laid out by the ruled layout (when `ruled`) or by Qt's.
std::unique_ptr<QTextDocument> makeDocument(bool ruled)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    if (ruled)
        document->setDocumentLayout(new text::RuledDocumentLayout(document.get()));
    text::setDocumentContent(*document, longNote());
    // Both lay out the same 760-point column.
    document->setPageSize(ruled ? QSizeF(kColumn + 40, -1) : QSizeF(kColumn, -1));
    return document;
}

// Finishes whatever layout is pending: the ruled layout's idle work, Qt's lazy layout.
void finishLayout(QTextDocument &document)
{
    if (auto *ruled = qobject_cast<text::RuledDocumentLayout *>(document.documentLayout()))
        ruled->finishLayout();
    benchmark::DoNotOptimize(document.documentLayout()->documentSize());
}

void FullLayout(benchmark::State &state, bool ruled)
{
    const auto document = makeDocument(ruled);
    finishLayout(*document);
    bool wide = false;
    for (auto _ : state) {
        // A new column width makes both lay out every paragraph again.
        wide = !wide;
        // (The ruled column is 760 wide for any page of 800 or more, so narrow the page.)
        const qreal width = kColumn - (wide ? 2 : 0) + (ruled ? 40 : 0);
        document->setPageSize(QSizeF(width, -1));
        finishLayout(*document);
    }
    state.counters["paragraphs"] = double(document->blockCount());
    state.counters["characters"] = double(document->characterCount());
}

void InsertChar(benchmark::State &state, bool ruled)
{
    const auto document = makeDocument(ruled);
    finishLayout(*document);
    QTextCursor cursor(document.get());
    cursor.setPosition(document->characterCount() / 2);
    for (auto _ : state) {
        cursor.insertText(QStringLiteral("x"));
        finishLayout(*document);
        // Take the character out again, so every edit meets the same paragraph.
        state.PauseTiming();
        cursor.deletePreviousChar();
        finishLayout(*document);
        state.ResumeTiming();
    }
}

// One character typed into the middle of a single paragraph of 100,000 characters of Latin
// and Myanmar text (text pasted without line breaks), up to its finished layout.
// One paragraph of Latin and Myanmar text without a line break, `size` characters long.
QString longParagraph(int size)
{
    QString text;
    const QString latin = QStringLiteral("The quick brown fox jumps over the lazy dog while ");
    const QString myanmar =
        QStringLiteral("\u1000\u103B\u103D\u1014\u103A\u1010\u1031\u102C\u103A\u1019\u103C"
                       "\u1014\u103A\u1019\u102C\u1005\u102C\u104B");
    while (text.size() < size)
        text += latin + myanmar;
    text.truncate(size);
    return text;
}

// One paragraph of digits and symbols only (a pasted table of figures), `size` characters.
QString digitsParagraph(int size)
{
    QString text;
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral("%1.%2 + %3 = %4; ").arg(i).arg(i % 97).arg(i * 7).arg(i * 8 + i % 97);
    text.truncate(size);
    return text;
}

void InsertCharLongParagraph(benchmark::State &state, bool digits)
{
    const QString text = digits ? digitsParagraph(100'000) : longParagraph(100'000);
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    auto *layout = new text::RuledDocumentLayout(&document);
    document.setDocumentLayout(layout);
    text::setDocumentContent(document, model::AttributedText(text, model::defaultAttributes()));
    document.setPageSize(QSizeF(kColumn + 40, -1));
    layout->finishLayout();
    QTextCursor cursor(&document);
    cursor.setPosition(50'000);
    // A digit into the figures, a letter into the text.
    const QString typed = digits ? QStringLiteral("5") : QStringLiteral("x");
    for (auto _ : state) {
        cursor.insertText(typed);
        layout->finishLayout();
        state.PauseTiming();
        cursor.deletePreviousChar();
        layout->finishLayout();
        state.ResumeTiming();
    }
    state.counters["characters"] = double(document.characterCount());
}

// One screen (1000 x 800) of the 20,000-paragraph note painted in a note text view, in the
// light or the dark appearance, the layout done; and the repaint of the caret's line.
void Paint(benchmark::State &state, bool dark, bool caretOnly)
{
    editor::NoteTextView view;
    view.setNoteDocument(makeDocument(true).release());
    view.resize(1000, 800);
    view.setForcedAppearance(dark);
    view.show();
    view.ruledLayout()->finishLayout();
    QTextCursor middle(view.document());
    middle.setPosition(view.document()->findBlockByNumber(kParagraphs / 2).position() + 5);
    view.setTextCursor(middle);
    QApplication::processEvents();
    const QRect area = caretOnly ? view.cursorRect().adjusted(-2, -2, 2, 2) : view.viewport()->rect();
    QImage screen(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&screen);
        view.viewport()->render(&painter, area.topLeft(), QRegion(area));
    }
}

// The top of a note that is one paragraph of 200,000 characters, its caret at the far end,
// painted after a switch of appearance (which lays the paragraph's runs out again).
void PaintTopOfLongParagraph(benchmark::State &state)
{
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    auto *layout = new text::RuledDocumentLayout(&document);
    document.setDocumentLayout(layout);
    text::setDocumentContent(document,
                             model::AttributedText(longParagraph(200'000), model::defaultAttributes()));
    document.setPageSize(QSizeF(kColumn + 40, -1));
    QImage screen(1000, 800, QImage::Format_ARGB32_Premultiplied);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, 0, 1000, 800);
    context.cursorPosition = document.characterCount() - 1;
    bool dark = false;
    for (auto _ : state) {
        dark = !dark;
        layout->setDarkAppearance(dark);
        QPainter painter(&screen);
        layout->draw(&painter, context);
    }
}

// Opening a stored note as the app does: its editor screen, shown at 1000 x 800, up to its
// first painted frame. The note has 13,400 paragraphs (about 1.6 million characters), or one
// paragraph of 200,000 characters.
void OpenNote(benchmark::State &state, bool oneParagraph)
{
    QTemporaryDir dir;
    auto store = model::NoteStore::open(dir.path());
    auto fresh = std::make_unique<model::Note>(QStringLiteral("Long"), QString(), std::nullopt,
                                               model::PaperStyle::lines);
    fresh->updateContent(oneParagraph
                             ? model::AttributedText(longParagraph(200'000), model::defaultAttributes())
                             : bench::sampleNote(13400));
    model::Note *note = store->insert(std::move(fresh));
    model::Preferences preferences(dir.path());
    std::unique_ptr<editor::NoteEditorView> screen;
    for (auto _ : state) {
        screen = std::make_unique<editor::NoteEditorView>(note, &preferences);
        screen->resize(1000, 800);
        screen->show();
        const QPixmap frame = screen->grab();
        benchmark::DoNotOptimize(frame);
        state.PauseTiming();
        screen.reset();
        state.ResumeTiming();
    }
    state.counters["characters"] = double(note->plainText().size());
}

// The same document shown in a plain QTextEdit with Qt's own layout, for comparison.
void OpenNoteQtDefault(benchmark::State &state)
{
    const auto source = makeDocument(false);
    QTextEdit view;
    view.resize(1000, 800);
    view.show();
    QImage screen(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::unique_ptr<QTextDocument> shown;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<QTextDocument> fresh(source->clone());
        fresh->setUndoRedoEnabled(false);
        state.ResumeTiming();
        view.setDocument(fresh.get());
        QPainter painter(&screen);
        view.viewport()->render(&painter);
        painter.end();
        state.PauseTiming();
        shown = std::move(fresh);
        state.ResumeTiming();
    }
}

BENCHMARK_CAPTURE(FullLayout, QtDefault, false)
    ->Name("FullLayout/QtDefault")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK_CAPTURE(InsertChar, Ruled, true)
    ->Name("InsertChar/Ruled")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(InsertChar, QtDefault, false)
    ->Name("InsertChar/QtDefault")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(InsertCharLongParagraph, Text, false)
    ->Name("InsertChar/LongParagraph")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(InsertCharLongParagraph, Digits, true)
    ->Name("InsertChar/DigitsParagraph")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(PaintTopOfLongParagraph)->Name("Paint/TopOfLongParagraph")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paint, Light, false, false)->Name("Paint/Light")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paint, Dark, true, false)->Name("Paint/Dark")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Paint, CaretBlink, false, true)->Name("CaretBlink")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OpenNote, Editor, false)
    ->Name("OpenNote/Editor")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK_CAPTURE(OpenNote, OneLongParagraph, true)
    ->Name("OpenNote/OneLongParagraph")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(4);
BENCHMARK(OpenNoteQtDefault)->Name("OpenNote/QtDefault")->Unit(benchmark::kMillisecond)->Iterations(8);

} // namespace

int main(int argc, char **argv)
{
    return bench::runBenchmarksInApplication(argc, argv);
}
