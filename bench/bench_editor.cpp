// The editor's costs on long notes: saving a megabyte note (document to attributed
// text, archive, commit), one key press in a note of 1.5 million characters up to its
// finished layout, and key presses in a megabyte note while its autosave is written.
#include "QtBenchmarkMain.h"
#include "SampleText.h"

#include "editor/EditorController.h"
#include "editor/NoteAutosaver.h"
#include "editor/NoteTextView.h"
#include "editor/RichTextEditor.h"
#include "input/PhysicalKeys.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "text/RuledDocumentLayout.h"
#include "text/TextDocumentConversion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTextCursor>

#include <benchmark/benchmark.h>

using namespace quillo;

namespace {

std::unique_ptr<model::Note> newNote(const model::AttributedText &content)
{
    auto note = std::make_unique<model::Note>(QStringLiteral("Long"), QString(), std::nullopt,
                                              model::PaperStyle::lines);
    note->updateContent(content);
    return note;
}

void SaveNote1MB(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = model::NoteStore::open(dir.path());
    model::Note *note = store->insert(newNote(bench::sampleNote(10000)));
    editor::EditorController controller;
    editor::RichTextEditor editor(note, &controller);
    QTextDocument *document = editor.textView()->document();
    for (auto _ : state)
        note->updateContent(text::attributedText(*document));
    state.counters["characters"] = double(document->characterCount());
}
BENCHMARK(SaveNote1MB)->Unit(benchmark::kMillisecond);

void KeyToLayout1_5M(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = model::NoteStore::open(dir.path());
    model::Note *note = store->insert(newNote(bench::sampleNote(12600)));
    editor::EditorController controller;
    editor::RichTextEditor editor(note, &controller);
    editor.resize(1000, 800);
    editor.show();
    editor::NoteTextView *view = editor.textView();
    view->setLanguage(input::KeyboardLanguage::karen);
    text::RuledDocumentLayout *layout = view->ruledLayout();
    layout->finishLayout();
    QTextCursor middle(view->document());
    middle.setPosition(view->document()->characterCount() / 2);
    view->setTextCursor(middle);
    const bool xkb = input::currentKeyPlatform() == input::KeyPlatform::xkb;
    const quint32 qKey = xkb ? 24 : 0x10;
    const quint32 backspace = xkb ? 22 : 0x0E;
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, qKey, 0, 0, QStringLiteral("q"));
        QApplication::sendEvent(view, &press);
        layout->finishLayout();
        // Take the character out again, so every press meets the same paragraph.
        state.PauseTiming();
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, backspace, 0, 0);
        QApplication::sendEvent(view, &erase);
        layout->finishLayout();
        state.ResumeTiming();
    }
    state.counters["characters"] = double(view->document()->characterCount());
    editor.autosaver()->setNote(nullptr); // nothing to save when the benchmark ends
}
// Keys typed while the autosave of a megabyte note is under way: each is timed from the
// press to its finished layout, with the events that came in meanwhile handled. The save's
// snapshot of the text, which the window does take, is reported on its own (snapshot_ms),
// beside SaveNote1MB, the whole save the window used to wait for.
void TypeWhileAutosaving1MB(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = model::NoteStore::open(dir.path());
    model::Note *note = store->insert(newNote(bench::sampleNote(10000)));
    editor::EditorController controller;
    editor::RichTextEditor editor(note, &controller);
    editor.resize(1000, 800);
    editor.show();
    editor::NoteTextView *view = editor.textView();
    editor::NoteAutosaver *autosaver = editor.autosaver();
    text::RuledDocumentLayout *layout = view->ruledLayout();
    layout->finishLayout();
    QTextCursor end(view->document());
    end.movePosition(QTextCursor::End);
    view->setTextCursor(end);
    const bool xkb = input::currentKeyPlatform() == input::KeyPlatform::xkb;
    const quint32 qKey = xkb ? 24 : 0x10;
    double snapshotMs = 0;
    int saves = 0;
    int keysDuringSave = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!autosaver->isSaveInFlight() && autosaver->hasUnsavedChanges()) {
            QElapsedTimer clock;
            clock.start();
            autosaver->saveInBackground();
            snapshotMs += double(clock.nsecsElapsed()) / 1e6;
            ++saves;
        }
        const bool saving = autosaver->isSaveInFlight();
        state.ResumeTiming();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, qKey, 0, 0, QStringLiteral("q"));
        QApplication::sendEvent(view, &press);
        layout->finishLayout();
        QCoreApplication::processEvents();
        keysDuringSave += saving ? 1 : 0;
    }
    store->waitForBackgroundWrites();
    state.counters["saves"] = saves;
    state.counters["keys_during_save"] = keysDuringSave;
    state.counters["snapshot_ms"] = saves ? snapshotMs / saves : 0;
    state.counters["characters"] = double(view->document()->characterCount());
    autosaver->saveNow();
}
BENCHMARK(TypeWhileAutosaving1MB)->Unit(benchmark::kMicrosecond)->Iterations(3000);

BENCHMARK(KeyToLayout1_5M)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Select all and Bold on a megabyte note: the command, with the layout of the screen it
// shows (the rest of the layout follows in idle time); undone between runs.
void SelectAllBold1MB(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = model::NoteStore::open(dir.path());
    model::Note *note = store->insert(newNote(bench::sampleNote(10000)));
    editor::EditorController controller;
    editor::RichTextEditor editor(note, &controller);
    editor.resize(1000, 800);
    editor.show();
    editor::NoteTextView *view = editor.textView();
    text::RuledDocumentLayout *layout = view->ruledLayout();
    layout->finishLayout();
    view->selectAll();
    controller.refresh();
    for (auto _ : state) {
        controller.setBold(true);
        state.PauseTiming();
        view->undo();
        layout->finishLayout();
        view->selectAll();
        controller.refresh();
        state.ResumeTiming();
    }
    state.counters["characters"] = double(view->document()->characterCount());
    editor.autosaver()->setNote(nullptr);
}
BENCHMARK(SelectAllBold1MB)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    return bench::runBenchmarksInApplication(argc, argv);
}
