#pragma once

#include "SampleText.h"

#include "model/ContentArchive.h"
#include "model/NoteStore.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace quillo::bench {

// A store of `count` short notes, written in one transaction through a side connection
// (inserting them one by one would wait for a disk sync each time).
inline void fillStore(const QString &directory, int count)
{
    model::NoteStore::open(directory); // creates the schema
    const model::AttributedText sample = sampleNote(3);
    const QByteArray archive = model::encodeContentArchive(sample);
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
        for (int i = 0; i < count; ++i) {
            note.addBindValue(QStringLiteral("Note %1").arg(i));
            note.addBindValue(sample.string());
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

} // namespace quillo::bench
