#pragma once

#include "model/AttributedText.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/TextAttributes.h"

#include <QString>
#include <QStringList>

#include <memory>

// The notes of a test's store, as the sync tests make, change and compare them.
namespace quillo::test {

inline model::Note *add(model::NoteStore &store, const QString &title, const QString &text)
{
    return store.insert(std::make_unique<model::Note>(title, text, std::nullopt, model::PaperStyle::lines));
}

inline bool edit(model::Note *note, const QString &text)
{
    return note->updateContent(model::AttributedText(text, model::defaultAttributes()));
}

inline model::Note *titled(const model::NoteStore &store, const QString &title)
{
    for (model::Note *note : store.notes())
        if (note->title() == title)
            return note;
    return nullptr;
}

// Every note as "title: text", sorted.
inline QStringList notesOf(const model::NoteStore &store)
{
    QStringList notes;
    for (const model::Note *note : store.notes())
        notes.append(note->title() + QStringLiteral(": ") + note->plainText());
    notes.sort();
    return notes;
}

} // namespace quillo::test
