#pragma once

#include <QHash>
#include <QString>

namespace quillo::model {
class Note;
} // namespace quillo::model

namespace quillo::browse {

// Remembers whether each note's text holds a checklist box, for as long as the note keeps
// that text, so that recomputing the lists after every tick reads no text twice. A text
// is recognised by its characters' storage, which the cache keeps alive: a note with a
// new text has new storage, and storage shared with a copy holds the same text.
class TodoMarkerCache
{
public:
    bool containsChecklistMarker(const model::Note &note);
    // Forgets everything once it holds far more notes than the store (deleted notes).
    void limitTo(qsizetype noteCount);

private:
    struct Entry
    {
        QString text;
        bool marker = false;
    };
    QHash<const model::Note *, Entry> m_entries;
};

} // namespace quillo::browse
