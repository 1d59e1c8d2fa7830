#pragma once

#include "browse/NoteSortOption.h"

#include <QByteArray>
#include <QCollator>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace quillo::model {
class Note;
}

namespace quillo::browse {

// `text` as the gallery's search compares it: compatibility-decomposed, without accents
// (the combining diacritical marks of the Latin, Greek and Cyrillic scripts), case-folded.
// The vowel signs and other marks of the Myanmar script are letters there, not accents,
// and are kept.
QString foldedForSearch(const QString &text);
// The same as UTF-8, the form the index keeps and compares.
QByteArray foldedForSearchUtf8(const QString &text);

// What the gallery shows of a list of notes: those matching a search, in the chosen
// order. Each note's folded title and text and the collation key of its title are made
// once and kept until that text changes, so that typing in the search field or changing
// the order costs a pass over ready-made strings, not a pass of Unicode work per note.
class NoteSearchIndex
{
public:
    NoteSearchIndex();

    // The notes (given newest modification first) whose title or text contains
    // `searchText` (case- and accent-insensitively; an empty search keeps every note),
    // ordered by `option`. Equal keys keep the given order.
    QList<model::Note *> displayedNotes(const QList<model::Note *> &notes, const QString &searchText,
                                        NoteSortOption option);

    // Folds the titles and texts of up to `count` notes from `from` on, ahead of a search,
    // so that the first search of a large store does not wait for all of them. Returns
    // where to continue; notes.size() when all are done.
    qsizetype prepare(const QList<model::Note *> &notes, qsizetype from, qsizetype count);

    // How many notes have had their text folded, for tests of the caching.
    int foldCount() const { return m_foldCount; }

private:
    struct Entry
    {
        // The note's strings as they were when the entry was made; their characters are
        // shared with the note's until it gets new ones, which is how a change is seen.
        QString title;
        QString text;
        std::optional<QByteArray> foldedTitle;
        std::optional<QByteArray> foldedText;
        std::optional<QCollatorSortKey> titleKey;
    };

    Entry &entryFor(const model::Note &note);
    const QByteArray &foldedTitle(Entry &entry);
    const QByteArray &foldedText(Entry &entry);
    const QCollatorSortKey &titleKey(Entry &entry);
    void forgetNotesOtherThan(const QList<model::Note *> &notes);

    QCollator m_collator;
    QHash<qint64, Entry> m_entries;
    int m_foldCount = 0;
};

} // namespace quillo::browse
