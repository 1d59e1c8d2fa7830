// Opening and listing a large store, and saving a megabyte of content.
#include "SampleText.h"

#include "model/ContentArchive.h"
#include "model/MemoryTuning.h"
#include "model/Note.h"
#include "model/NoteStore.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quillo;

namespace {

// A store of `count` notes, written in one transaction through a side connection
// (inserting them one by one would wait for a disk sync each time).
void fillStore(const QString &directory, int count)
{
    model::NoteStore::open(directory); // creates the schema
    const QByteArray archive = model::encodeContentArchive(bench::sampleNote(3));
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(directory + QStringLiteral("/notes.sqlite"));
        db.open();
        db.transaction();
        QSqlQuery note(db);
        note.prepare(QStringLiteral("INSERT INTO notes (title, plainText, createdAt, modifiedAt, paperStyleRawValue, "
                                    "backgroundRawValue) VALUES (?, ?, ?, ?, 'lines', 'paper')"));
        QSqlQuery data(db);
        data.prepare(QStringLiteral("INSERT INTO note_data (noteId, contentData) VALUES (?, ?)"));
        const QString plain = bench::sampleNote(3).string();
        for (int i = 0; i < count; ++i) {
            note.addBindValue(QStringLiteral("Note %1").arg(i));
            note.addBindValue(plain);
            note.addBindValue(qint64(1'700'000'000'000) + i * 1000);
            note.addBindValue(qint64(1'700'000'000'000) + i * 1000);
            note.exec();
            data.addBindValue(note.lastInsertId());
            data.addBindValue(archive);
            data.exec();
        }
        db.commit();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

void OpenAndList10000Notes(benchmark::State &state)
{
    QTemporaryDir dir;
    fillStore(dir.path(), 10000);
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
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(OpenAndList10000Notes)->Unit(benchmark::kMillisecond);

void UpdateContent1MB(benchmark::State &state)
{
    QTemporaryDir dir;
    auto store = model::NoteStore::open(dir.path());
    model::Note *note = store->insert(std::make_unique<model::Note>(QStringLiteral("Long"), QString(), std::nullopt,
                                                                    model::PaperStyle::lines));
    const model::AttributedText text = bench::sampleNote(10000);
    for (auto _ : state)
        note->updateContent(text);
    state.counters["characters"] = double(text.length());
    state.counters["archiveBytes"] = double(note->contentData()->size());
}
BENCHMARK(UpdateContent1MB)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The application tunes its allocator the same way at start-up.
    model::tuneMemoryAllocator();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
