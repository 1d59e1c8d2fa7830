// font picker benchmarks begin
#include "QtBenchmarkMain.h"

#include "editor/NoteFontPicker.h"

#include <QLineEdit>
#include <QString>

namespace {

// One keystroke in the font picker's search field over every installed family: the
// filter runs on textChanged and the list model is reset, no event loop involved.
void FilterFontsOneKeystroke(benchmark::State &state)
{
    quillo::editor::NoteFontPicker picker;
    picker.show();
    QApplication::processEvents();
    const QString shorter = QStringLiteral("no");
    const QString longer = QStringLiteral("not");
    picker.searchField()->setText(shorter);
    bool useLonger = true;
    for (auto _ : state) {
        picker.searchField()->setText(useLonger ? longer : shorter);
        useLonger = !useLonger;
        benchmark::DoNotOptimize(picker.filteredFamilies().size());
    }
    state.counters["families"] = double(picker.families().size());
}

BENCHMARK(FilterFontsOneKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace
// font picker benchmarks end
// format panel benchmarks begin
#include "QtBenchmarkMain.h"
#include "SampleText.h"

#include "editor/EditorController.h"
#include "editor/FormatPanel.h"
#include "editor/NoteTextView.h"
#include "text/TextDocumentConversion.h"

#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

// Opening the format panel over a long note with the caret in its middle: the panel built
// for the caret's state, shown, painted once and closed again.
void ShowPanelForCaretInLongNote(benchmark::State &state)
{
    using namespace quillo;
    constexpr int paragraphs = 2000;
    editor::NoteTextView view;
    view.resize(1000, 800);
    text::setDocumentContent(*view.document(), bench::sampleNote(paragraphs));
    view.document()->clearUndoRedoStacks();
    view.show();
    view.ruledLayout()->finishLayout();
    QTextCursor middle(view.document());
    middle.setPosition(view.document()->findBlockByNumber(paragraphs / 2).position() + 5);
    view.setTextCursor(middle);
    editor::EditorController controller;
    controller.setTextView(&view);
    controller.refresh();
    QApplication::processEvents();

    model::PaperStyle paper = model::PaperStyle::lines;
    model::NoteBackground background(model::NoteBackground::Kind::cream);
    for (auto _ : state) {
        auto panel = std::make_unique<editor::FormatPanel>(&controller);
        panel->setPaperStyle(paper);
        panel->setBackground(background);
        panel->show();
        const QPixmap frame = panel->grab();
        benchmark::DoNotOptimize(frame.cacheKey());
        panel.reset();
    }
    state.counters["paragraphs"] = double(view.document()->blockCount());
}
BENCHMARK(ShowPanelForCaretInLongNote)->Unit(benchmark::kMillisecond);
// format panel benchmarks end

int main(int argc, char **argv)
{
    return quillo::bench::runBenchmarksInApplication(argc, argv);
}
