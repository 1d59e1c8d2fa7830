/*
 * Ties each kind of new note to its texts, symbol and paper, and makes notes from them. One
 * constant table holds these values; the accessors find a kind's row and return one column of it,
 * and the raw-value functions go between a kind and its string. createNote() builds the note from
 * the table, adds any starting content, sets the keyboard language for two of the kinds and then
 * gives the note to the store.
 */
#include "browse/NewNoteKind.h"

#include "input/LanguagePreference.h"
#include "model/Checklist.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "model/Preferences.h"

namespace quillo::browse {

namespace {

struct KindRow
{
    NewNoteKind kind;
    const char *raw;
    const char *title;
    const char *systemImage;
    const char *noteTitle;
    model::PaperStyle paper;
};

// The order here is the order allNewNoteKinds() returns. A new kind needs a row of its own, since
// row() falls back to the first entry for a kind it cannot find. The texts are read as Latin-1, so
// keep them within it.
constexpr KindRow kRows[] = {
    {NewNoteKind::note, "note", "Blank Note", "doc.text", "Untitled", model::PaperStyle::plain},
    {NewNoteKind::todo, "todo", "To-Do List", "checklist", "To-Do", model::PaperStyle::lines},
    {NewNoteKind::lined, "lined", "Lined Note", "line.3.horizontal", "Untitled", model::PaperStyle::lines},
    {NewNoteKind::grid, "grid", "Grid Note", "squareshape.split.3x3", "Untitled", model::PaperStyle::grid},
    {NewNoteKind::dotted, "dotted", "Dotted Note", "circle.grid.3x3", "Untitled", model::PaperStyle::dots},
    {NewNoteKind::karen, "karen", "Sgaw Note", "character.bubble", "Untitled", model::PaperStyle::plain},
    {NewNoteKind::myanmar, "myanmar", "Myanmar Note", "character.bubble", "Untitled",
     model::PaperStyle::plain},
};

const KindRow &row(NewNoteKind kind)
{
    for (const KindRow &entry : kRows) {
        if (entry.kind == kind)
            return entry;
    }
    return kRows[0];
}

} // namespace

QList<NewNoteKind> allNewNoteKinds()
{
    QList<NewNoteKind> kinds;
    for (const KindRow &entry : kRows)
        kinds.append(entry.kind);
    return kinds;
}

QString rawValue(NewNoteKind kind)
{
    return QLatin1String(row(kind).raw);
}

std::optional<NewNoteKind> newNoteKindFromRawValue(const QString &raw)
{
    for (const KindRow &entry : kRows) {
        if (raw == QLatin1String(entry.raw))
            return entry.kind;
    }
    return std::nullopt;
}

QString title(NewNoteKind kind)
{
    return QLatin1String(row(kind).title);
}

QString systemImage(NewNoteKind kind)
{
    return QLatin1String(row(kind).systemImage);
}

QString noteTitle(NewNoteKind kind)
{
    return QLatin1String(row(kind).noteTitle);
}

model::PaperStyle paperStyle(NewNoteKind kind)
{
    return row(kind).paper;
}

model::Note *createNote(NewNoteKind kind, model::NoteStore &store, model::Preferences &preferences)
{
    auto note = std::make_unique<model::Note>(noteTitle(kind), QString(), std::nullopt, paperStyle(kind));
    if (kind == NewNoteKind::todo)
        note->updateContent(model::AttributedText(model::listPrefixText(model::ListPrefix::openBox),
                                                  model::defaultAttributes()));
    // The language is set before the insertion, so it stays changed even when the store returns
    // null.
    if (kind == NewNoteKind::karen)
        input::setCurrentKeyboardLanguage(preferences, input::KeyboardLanguage::karen);
    else if (kind == NewNoteKind::myanmar)
        input::setCurrentKeyboardLanguage(preferences, input::KeyboardLanguage::myanmar);
    return store.insert(std::move(note));
}

} // namespace quillo::browse
