/*
 * Answers from a per-note entry while the text's storage pointer and length are unchanged, and
 * otherwise examines the text again and replaces the entry.
 */
#include "browse/TodoMarkerCache.h"

#include "browse/TodoLists.h"
#include "model/Note.h"

namespace quillo::browse {

bool TodoMarkerCache::containsChecklistMarker(const model::Note &note)
{
    const QString text = note.plainText();
    Entry &entry = m_entries[&note];
    if (entry.text.constData() != text.constData() || entry.text.size() != text.size()) {
        entry.marker = browse::containsChecklistMarker(text);
        entry.text = text;
    }
    return entry.marker;
}

void TodoMarkerCache::limitTo(qsizetype noteCount)
{
    // With 10 notes the map is emptied once it passes 276 entries.
    if (m_entries.size() > 2 * noteCount + 256)
        m_entries.clear();
}

} // namespace quillo::browse
