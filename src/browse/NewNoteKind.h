#pragma once

#include "model/PaperStyle.h"

#include <QList>
#include <QString>

#include <optional>

namespace quillo::model {
class Note;
class NoteStore;
class Preferences;
} // namespace quillo::model

namespace quillo::browse {

// The kinds of note the Create menu makes, in menu order.
enum class NewNoteKind { note, todo, lined, grid, dotted, karen, myanmar };

QList<NewNoteKind> allNewNoteKinds();
QString rawValue(NewNoteKind kind);
std::optional<NewNoteKind> newNoteKindFromRawValue(const QString &raw);
QString title(NewNoteKind kind);       // the menu text, "Blank Note"
QString systemImage(NewNoteKind kind); // the symbol name
QString noteTitle(NewNoteKind kind);   // the new note's title, "Untitled" or "To-Do"
model::PaperStyle paperStyle(NewNoteKind kind);

// Makes a note of the kind and inserts it: a to-do note starts with one open checklist
// line, the two script kinds make their language the current one. Returns the stored
// note, or null when the store could not take it.
model::Note *createNote(NewNoteKind kind, model::NoteStore &store, model::Preferences &preferences);

} // namespace quillo::browse
