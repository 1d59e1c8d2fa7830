#pragma once

#include "model/AttributedText.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

namespace quillo::model {

// The two-unit prefixes (symbol + space) that mark bulleted and checklist paragraphs.
enum class ListPrefix { bullet, openBox, doneBox };

// "• ", "☐ " or "☑ ".
QString listPrefixText(ListPrefix prefix);

// All prefixes in the order they are tried.
constexpr std::array<ListPrefix, 3> listPrefixes()
{
    return {ListPrefix::bullet, ListPrefix::openBox, ListPrefix::doneBox};
}

// The first prefix whose characters start at `position` in `text`, or none. A prefix that
// would reach past the end of the text does not match.
std::optional<ListPrefix> listPrefix(const QString &text, int position);

// Whether `found` is of the kind of `wanted`; the two checkboxes are one kind.
bool sameListKind(std::optional<ListPrefix> found, ListPrefix wanted);

// One checklist line of a note's plain text.
struct ChecklistItem
{
    int location = 0; // start of the line's paragraph, in UTF-16 units
    QString text;     // the line after its prefix, trimmed; never empty
    bool isDone = false;

    friend bool operator==(const ChecklistItem &, const ChecklistItem &) = default;
};

// The checklist lines of `plainText`, in text order.
QList<ChecklistItem> checklistItems(const QString &plainText);

// Whether the text makes a note a to-do list: it holds "☐ " or "☑ " anywhere, even in the
// middle of a line (it is then a list without items).
bool containsChecklistMarker(QStringView plainText);

// (done items, all items).
std::pair<int, int> checklistProgress(const QString &plainText);

// `paragraph` (which may end with its line break) with its checkbox switched and the text
// after the prefix restyled; none when it does not start with a checkbox.
std::optional<AttributedText> toggledChecklistLine(const AttributedText &paragraph);

// `content` with the checklist line containing `location` toggled; none when the location
// is outside the text or its line is not a checklist line.
std::optional<AttributedText> toggledChecklistItem(const AttributedText &content, int location);

// `content` with an open checklist line holding `text` added at its end; none when `text`
// is blank.
std::optional<AttributedText> appendedChecklistItem(const AttributedText &content, const QString &text);

} // namespace quillo::model
