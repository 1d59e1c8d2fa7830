#pragma once

#include "SampleText.h"

#include "model/ContentArchive.h"
#include "model/NoteStore.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <functional>

namespace quillo::bench {

// One note as a benchmark's store holds it.
struct StoredNote
{
    QString title;
    model::AttributedText text;
    QString paper = QStringLiteral("lines");
    QString background = QStringLiteral("paper");
    qint64 createdAt = 0;
    qint64 modifiedAt = 0;
};

// Writes the notes `note(0)` … `note(count - 1)` into the store in `directory` (made if
// needed), each with its content archive beside its plain text as the editor writes them,
// in one transaction through a side connection: inserting them one by one would wait for a
// disk sync each time. The store then indexes them as it does a store of an older build.
inline bool fillStoreWith(const QString &directory, int count, const std::function<StoredNote(int)> &note)
{
    if (!model::NoteStore::open(directory)) // creates the schema
        return false;
    bool ok = true;
    {
        auto db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(directory + QStringLiteral("/notes.sqlite"));
        ok = db.open() && db.transaction();
        QSqlQuery row(db);
        row.prepare(
            QStringLiteral("INSERT INTO notes (title, plainText, createdAt, modifiedAt, paperStyleRawValue, "
                           "backgroundRawValue) VALUES (?, ?, ?, ?, ?, ?)"));
        QSqlQuery data(db);
        data.prepare(QStringLiteral("INSERT INTO note_data (noteId, contentData) VALUES (?, ?)"));
        for (int i = 0; ok && i < count; ++i) {
            const StoredNote made = note(i);
            row.addBindValue(made.title);
            row.addBindValue(made.text.string());
            row.addBindValue(made.createdAt);
            row.addBindValue(made.modifiedAt);
            row.addBindValue(made.paper);
            row.addBindValue(made.background);
            ok = row.exec();
            data.addBindValue(row.lastInsertId());
            data.addBindValue(model::encodeContentArchive(made.text));
            ok = ok && data.exec();
        }
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    if (!ok)
        return false;
    // The rows went in beside the search index and the to-do table; the store takes them in
    // now, so that the benchmarks open a store as this build leaves it.
    auto store = model::NoteStore::open(directory);
    if (!store)
        return false;
    while (store->indexSome(60'000)) {
    }
    return store->notesAwaitingIndex() == 0;
}

// A store of `count` short notes of the same sample text.
inline void fillStore(const QString &directory, int count)
{
    const model::AttributedText sample = sampleNote(3);
    fillStoreWith(directory, count, [&sample](int i) {
        const qint64 time = qint64(1'700'000'000'000) + i * 1000;
        return StoredNote{QStringLiteral("Note %1").arg(i), sample, QStringLiteral("lines"),
                          QStringLiteral("paper"),          time,   time};
    });
}

} // namespace quillo::bench
