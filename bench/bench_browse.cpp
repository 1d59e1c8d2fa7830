// The Notes and To-Dos tabs over a store of 10,000 short notes, and over one of 100,000
// realistic notes (bench/RealisticStore.h): the first frame of the Notes tab, one search
// keystroke, a change of sort order, scrolling one screen of the grid, and computing the
// To-Dos lists.
#include "QtBenchmarkMain.h"
#include "RealisticStore.h"

#include "browse/NoteGridView.h"
#include "browse/NoteSortOption.h"
#include "browse/NotesGalleryView.h"
#include "browse/TodoFilter.h"
#include "browse/TodoLists.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>

#include <map>
#include <memory>

using namespace quillo;

namespace {

constexpr int kNotes = 10'000;

// Notes of varied titles, papers and colors; every fifth one a to-do list of six items,
// two of them done.
void fill(const QString &directory)
{
    const QStringList papers = {QStringLiteral("plain"), QStringLiteral("lines"), QStringLiteral("grid"),
                                QStringLiteral("dots")};
    const QStringList colors = {QStringLiteral("paper"), QStringLiteral("cream"), QStringLiteral("mint"),
                                QStringLiteral("sky"), QStringLiteral("graphite")};
    bench::fillStoreWith(directory, kNotes, [&](int i) {
        QString text;
        if (i % 5 == 0) {
            for (int item = 0; item < 6; ++item)
                text += (item < 2 ? QStringLiteral("☑ ") : QStringLiteral("☐ ")) +
                        QStringLiteral("Task %1 of list %2\n").arg(item).arg(i);
        } else {
            text = QStringLiteral("Café notes number %1 about the trip, the garden and "
                                  "\u1019\u103C\u1014\u103A\u1019\u102C\u1005\u102C words.\nA second line.")
                       .arg(i);
        }
        return bench::StoredNote{QStringLiteral("Note %1").arg(i),
                                 model::AttributedText(text, model::defaultAttributes()),
                                 papers[i % papers.size()],
                                 colors[i % colors.size()],
                                 qint64(1'700'000'000'000) + i * 1000,
                                 qint64(1'700'000'000'000) + i * 1700 % 9973 * 1000};
    });
}

// The store a benchmark runs on: the 10,000 short notes above (argument 0), or that many
// realistic notes.
struct Fixture
{
    // Declared first so that it is destroyed last: the store and the preferences go before their
    // directory is removed.
    QTemporaryDir dir;
    std::unique_ptr<model::NoteStore> store;
    std::unique_ptr<model::Preferences> preferences;
    QString searchWord;

    explicit Fixture(int realisticNotes)
    {
        if (realisticNotes > 0) {
            bench::fillRealisticStore(dir.path(), realisticNotes);
            searchWord = QStringLiteral("rice fi");
        } else {
            fill(dir.path());
            // Typed without the accent that the notes have, and with two parts that stand apart in
            // their text, whereas "rice fi" occurs word for word in a realistic note's sentence.
            searchWord = QStringLiteral("cafe 1");
        }
        // Opened only after the rows have been written through the other connection, so this store
        // starts from the filled database.
        store = model::NoteStore::open(dir.path());
        preferences = std::make_unique<model::Preferences>(dir.path());
    }
};

// Returns the store for the benchmark's argument, filling it on first use. The library may call a
// benchmark function several times while it settles the iteration count, and the benchmarks with
// the same argument share one fixture, so 100,000 notes are written once per run. Callers fetch it
// before their timing loop.
Fixture &fixture(const benchmark::State &state)
{
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    const int count = int(state.range(0));
    std::unique_ptr<Fixture> &made = fixtures[count];
    if (!made)
        made = std::make_unique<Fixture>(count);
    return *made;
}

// Paints the gallery once before returning, which keeps the cost of the first frame out of the
// benchmarks that measure later changes. The view refers to the fixture's store and preferences,
// so the fixture must outlive it.
std::unique_ptr<browse::NotesGalleryView> shownGallery(Fixture &f)
{
    auto view = std::make_unique<browse::NotesGalleryView>(*f.store, *f.preferences);
    view->resize(1040, 760);
    view->show();
    QCoreApplication::processEvents();
    view->grab();
    return view;
}

void NotesFirstFrame(benchmark::State &state)
{
    Fixture &f = fixture(state);
    for (auto _ : state) {
        // Built inside the loop, so each iteration pays for construction, showing and painting,
        // and also for destroying the view.
        browse::NotesGalleryView view(*f.store, *f.preferences);
        view.resize(1040, 760);
        view.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view.grab());
    }
}

// One keystroke in the search field: what the window does before it can take the next key.
// On a large store the search itself runs on the reader thread (SearchAnswer below).
void SearchKeystroke(benchmark::State &state)
{
    Fixture &f = fixture(state);
    auto view = shownGallery(f);
    QLineEdit *search = view->searchField();
    // Type the word one key at a time, then take it back, over and over.
    const QString word = f.searchWord;
    int at = 0;
    for (auto _ : state) {
        at = (at + 1) % (word.size() + 1);
        search->setText(word.left(at));
        QCoreApplication::processEvents();
        view->gridView()->viewport()->repaint();
        // The answer is not part of the keystroke; it is waited for out of the timing.
        state.PauseTiming();
        while (view->isSearching())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.ResumeTiming();
    }
}

// From a keystroke to its results on screen, whichever thread searches.
void SearchAnswer(benchmark::State &state)
{
    Fixture &f = fixture(state);
    auto view = shownGallery(f);
    QLineEdit *search = view->searchField();
    const QString word = f.searchWord;
    int at = 0;
    for (auto _ : state) {
        at = (at + 1) % (word.size() + 1);
        search->setText(word.left(at));
        QCoreApplication::processEvents();
        while (view->isSearching())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        view->gridView()->viewport()->repaint();
    }
}

void SortChange(benchmark::State &state)
{
    auto view = shownGallery(fixture(state));
    const browse::NoteSortOption options[] = {browse::NoteSortOption::name,
                                              browse::NoteSortOption::dateCreated,
                                              browse::NoteSortOption::dateModified};
    int at = 0;
    for (auto _ : state) {
        view->setSortOption(options[at++ % 3]);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(view->displayedNotes().size());
        view->gridView()->viewport()->repaint();
    }
}

void ScrollOneScreen(benchmark::State &state)
{
    auto view = shownGallery(fixture(state));
    QScrollBar *bar = view->gridView()->verticalScrollBar();
    const int step = view->gridView()->viewport()->height();
    for (auto _ : state) {
        int next = bar->value() + step;
        // Goes back to the top instead of stopping at the end, where setting the same value would
        // scroll nothing. With a step of 700 and a maximum of 2,000 the values are 700, 1,400, 0.
        if (next > bar->maximum())
            next = 0;
        bar->setValue(next);
        view->gridView()->viewport()->repaint();
    }
}

void TodoListsCompute(benchmark::State &state)
{
    const QList<model::Note *> &notes = fixture(state).store->notes();
    qsizetype lists = 0;
    for (auto _ : state) {
        // Measures the computation alone: no widget is created, and the store is prepared before
        // the loop.
        const browse::TodoLists computed = browse::TodoLists::compute(notes, browse::TodoFilter::all);
        lists = computed.shown.size();
        benchmark::DoNotOptimize(lists);
    }
    state.counters["lists"] = double(lists);
}

} // namespace

BENCHMARK(NotesFirstFrame)
    ->Name("Browse/NotesFirstFrame")
    ->Arg(0)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(SearchKeystroke)
    ->Name("Browse/SearchKeystroke")
    ->Arg(0)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SearchAnswer)->Name("Browse/SearchAnswer")->Arg(0)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(SortChange)->Name("Browse/SortChange")->Arg(0)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollOneScreen)
    ->Name("Browse/ScrollOneScreen")
    ->Arg(0)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(TodoListsCompute)
    ->Name("Browse/TodoListsCompute")
    ->Arg(0)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench::runBenchmarksInApplication(argc, argv);
}
