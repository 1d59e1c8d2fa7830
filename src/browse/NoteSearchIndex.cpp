#include "browse/NoteSearchIndex.h"

#include "model/Note.h"
#include "model/NoteStore.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <utility>
#include <vector>

namespace quillo::browse {

namespace {

// Both identical strings and a changed one are told apart by their characters' address:
// an entry keeps its copy alive, so a new text of the note never reuses those characters.
bool sameCharacters(const QString &a, const QString &b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

QLocale collationLocale()
{
    // The C locale collates by code point, with no numeric ordering; the root order of the
    // Unicode collation is what a user without a language setting expects.
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

} // namespace

NoteSearchIndex::NoteSearchIndex() : m_collator(collationLocale())
{
    // Case-insensitive, digit runs compared by value ("Note 2" before "Note 10").
    m_collator.setNumericMode(true);
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

const QCollatorSortKey &NoteSearchIndex::titleKey(const model::Note &note)
{
    Entry &entry = m_entries[note.id()];
    const QString title = note.title();
    if (!sameCharacters(entry.title, title) || !entry.titleKey) {
        entry.title = title;
        entry.titleKey = m_collator.sortKey(title);
    }
    return *entry.titleKey;
}

void NoteSearchIndex::forgetNotesOtherThan(const QList<model::Note *> &notes)
{
    QSet<qint64> live;
    live.reserve(notes.size());
    for (const model::Note *note : notes)
        live.insert(note->id());
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (live.contains(it.key()))
            ++it;
        else
            it = m_entries.erase(it);
    }
}

QList<model::Note *> NoteSearchIndex::displayedNotes(model::NoteStore &store, const QString &searchText,
                                                     NoteSortOption option)
{
    if (searchText.isEmpty())
        return orderedNotes(store, nullptr, option);
    const QSet<qint64> found = store.notesMatching(searchText);
    return orderedNotes(store, &found, option);
}

QList<model::Note *> NoteSearchIndex::orderedNotes(const model::NoteStore &store, const QSet<qint64> *found,
                                                   NoteSortOption option)
{
    const QList<model::Note *> &sorted = sortedNotes(store, option);
    if (!found)
        return sorted;
    // A stable sort of all the notes, then the found ones: the same order as sorting the
    // found ones, since equal keys keep the store's order either way.
    QList<model::Note *> shown;
    shown.reserve(found->size());
    for (model::Note *note : sorted) {
        if (found->contains(note->id()))
            shown.append(note);
    }
    return shown;
}

const QList<model::Note *> &NoteSearchIndex::sortedNotes(const model::NoteStore &store, NoteSortOption option)
{
    const QList<model::Note *> &notes = store.notes();
    Sorted &sorted = m_sorted[option];
    if (sorted.changeCount == store.changeCount() && sorted.noteCount == notes.size())
        return sorted.notes;
    // Entries of deleted notes go once they could make up a good part of the index.
    if (m_entries.size() > notes.size() + 64)
        forgetNotesOtherThan(notes);
    sorted.changeCount = store.changeCount();
    sorted.noteCount = notes.size();
    sorted.notes = notes;
    QList<model::Note *> &shown = sorted.notes;
    switch (option) {
    case NoteSortOption::dateModified:
        break;
    case NoteSortOption::dateCreated:
        std::stable_sort(shown.begin(), shown.end(), [](const model::Note *a, const model::Note *b) {
            return a->createdAtMs() > b->createdAtMs();
        });
        break;
    case NoteSortOption::name: {
        // Keys are looked up once, before sorting, so the comparisons touch no hash.
        std::vector<std::pair<const QCollatorSortKey *, model::Note *>> keyed;
        keyed.reserve(size_t(shown.size()));
        // Made first, then taken: making entries may move the ones made before.
        for (model::Note *note : shown)
            titleKey(*note);
        for (model::Note *note : shown)
            keyed.emplace_back(&*m_entries.find(note->id())->titleKey, note);
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return a.first->compare(*b.first) < 0; });
        for (qsizetype i = 0; i < shown.size(); ++i)
            shown[i] = keyed[size_t(i)].second;
        break;
    }
    }
    return sorted.notes;
}

} // namespace quillo::browse
