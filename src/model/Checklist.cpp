/*
 * Reads and edits checklists kept as plain text, where a list line is a paragraph that starts with
 * a symbol and a space. listPrefix() recognises that two-unit marker, and both the item scan and
 * the toggling rest on it. Toggling by location finds the paragraph around a position, hands it to
 * toggledChecklistLine() and puts the result back. Edits work on copies and return a new text, or
 * none when there is nothing to change.
 */
#include "model/Checklist.h"

#include <algorithm>

namespace quillo::model {

namespace {

constexpr QChar bulletSymbol = QChar(0x2022);
constexpr QChar openBoxSymbol = QChar(0x2610);
constexpr QChar doneBoxSymbol = QChar(0x2611);
constexpr QChar paragraphSeparator = QChar(0x2029);

bool isParagraphBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == paragraphSeparator;
}

// Spaces, tabs and the other horizontal white space; line breaks are not included.
bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// Returns a view into the caller's characters, which must outlive it; text of nothing but spaces
// gives an empty view.
QStringView trimmedHorizontally(QStringView text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isHorizontalSpace(text[first]))
        ++first;
    while (last > first && isHorizontalSpace(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

// The end of the paragraph break at `position` (one unit, or two for CR LF).
int breakEnd(const QString &text, int position)
{
    // Taking CR LF as one break keeps an empty paragraph from appearing between the two units. The
    // bound is tested before the next unit is read.
    if (text[position] == u'\r' && position + 1 < text.size() && text[position + 1] == u'\n')
        return position + 2;
    return position + 1;
}

} // namespace

QString listPrefixText(ListPrefix prefix)
{
    switch (prefix) {
    case ListPrefix::bullet:
        return QString(bulletSymbol) + u' ';
    case ListPrefix::openBox:
        return QString(openBoxSymbol) + u' ';
    case ListPrefix::doneBox:
        return QString(doneBoxSymbol) + u' ';
    }
    return {};
}

std::optional<ListPrefix> listPrefix(const QString &text, int position)
{
    // Both marker units must exist before either is read. The sum is made in qsizetype so that a
    // position near the int limit cannot overflow.
    if (position < 0 || qsizetype(position) + 2 > text.size() || text[position + 1] != u' ')
        return std::nullopt;
    switch (text[position].unicode()) {
    case bulletSymbol.unicode():
        return ListPrefix::bullet;
    case openBoxSymbol.unicode():
        return ListPrefix::openBox;
    case doneBoxSymbol.unicode():
        return ListPrefix::doneBox;
    default:
        return std::nullopt;
    }
}

bool sameListKind(std::optional<ListPrefix> found, ListPrefix wanted)
{
    if (!found)
        return false;
    if (wanted == ListPrefix::bullet)
        return *found == ListPrefix::bullet;
    // Open and done boxes count as one kind, so a line stays a checklist line whichever state it
    // is in.
    return *found == ListPrefix::openBox || *found == ListPrefix::doneBox;
}

QList<ChecklistItem> checklistItems(const QString &plainText)
{
    QList<ChecklistItem> items;
    const int size = int(plainText.size());
    int start = 0;
    // The end test comes after the paragraph is handled, so a last line without a break is still
    // read. With an empty text or a trailing break, start equals size and listPrefix() finds
    // nothing.
    while (true) {
        int end = start;
        while (end < size && !isParagraphBreak(plainText[end]))
            ++end;
        const std::optional<ListPrefix> prefix = listPrefix(plainText, start);
        // A prefix match cannot cross the paragraph end: its second unit is a space.
        if (prefix == ListPrefix::doneBox || prefix == ListPrefix::openBox) {
            // For "☐ milk" at 0, end is 6, so four units from position 2 are taken.
            const QStringView rest =
                trimmedHorizontally(QStringView(plainText).sliced(start + 2, end - start - 2));
            // A box with no text after it is not an item, and so does not count in
            // checklistProgress() either.
            if (!rest.isEmpty())
                items.append({start, rest.toString(), prefix == ListPrefix::doneBox});
        }
        if (end >= size)
            break;
        start = breakEnd(plainText, end);
    }
    return items;
}

bool containsChecklistMarker(QStringView plainText)
{
    // Finding the box characters is a vectorised character search; most notes hold neither.
    for (const QChar box : {QChar(0x2610), QChar(0x2611)}) {
        // Looks for a box and a space at any position, not just at a paragraph start, so true does
        // not promise that checklistItems() finds an item.
        for (qsizetype at = plainText.indexOf(box); at >= 0 && at + 1 < plainText.size();
             at = plainText.indexOf(box, at + 1)) {
            if (plainText.at(at + 1) == QLatin1Char(' '))
                return true;
        }
    }
    return false;
}

std::pair<int, int> checklistProgress(const QString &plainText)
{
    const QList<ChecklistItem> items = checklistItems(plainText);
    const auto done =
        std::count_if(items.begin(), items.end(), [](const ChecklistItem &item) { return item.isDone; });
    return {int(done), int(items.size())};
}

std::optional<AttributedText> toggledChecklistLine(const AttributedText &paragraph)
{
    const std::optional<ListPrefix> found = listPrefix(paragraph.string(), 0);
    if (!sameListKind(found, ListPrefix::openBox))
        return std::nullopt;
    const bool becomesDone = found == ListPrefix::openBox;

    AttributedText result = paragraph;
    const QString newPrefix = listPrefixText(becomesDone ? ListPrefix::doneBox : ListPrefix::openBox);
    // Two units replace two, so later positions stay valid, and the new marker keeps the
    // attributes of the old box.
    result.replace(0, 2, AttributedText(newPrefix, paragraph.attributesAt(0)));

    // A final LF is left out of the restyling and keeps its attributes.
    const int restEnd = paragraph.string().endsWith(u'\n') ? paragraph.length() - 1 : paragraph.length();
    result.modifyAttributes(2, restEnd - 2, [becomesDone](TextAttributes &attributes) {
        attributes.strikethroughStyle = becomesDone ? 1 : 0;
        attributes.foregroundColor =
            TextColor::role(becomesDone ? ColorRole::secondaryLabel : ColorRole::label);
    });
    return result;
}

std::optional<AttributedText> toggledChecklistItem(const AttributedText &content, int location)
{
    const QString &text = content.string();
    if (location < 0 || location >= content.length())
        return std::nullopt;

    // The LF of a CR LF belongs to the paragraph that the CR ends.
    int inside = location;
    // Without this step the backward scan would stop at once on the CR, and the paragraph found
    // would be the LF alone.
    if (inside > 0 && text[inside] == u'\n' && text[inside - 1] == u'\r')
        --inside;
    int start = inside;
    while (start > 0 && !isParagraphBreak(text[start - 1]))
        --start;
    int end = inside;
    while (end < content.length() && !isParagraphBreak(text[end]))
        ++end;
    // The break goes along with its paragraph and comes back unchanged, so the replacement below
    // has the same length as the part it replaces.
    if (end < content.length())
        end = breakEnd(text, end);

    const std::optional<AttributedText> toggled = toggledChecklistLine(content.mid(start, end - start));
    if (!toggled)
        return std::nullopt;
    AttributedText result = content;
    result.replace(start, end - start, *toggled);
    return result;
}

std::optional<AttributedText> appendedChecklistItem(const AttributedText &content, const QString &text)
{
    const QString item = text.trimmed();
    if (item.isEmpty())
        return std::nullopt;

    // The end of the text decides what is added for "milk": after "a" it is a line break, a box
    // and the item; after "a" and a line break, the box and the item; after an open box with
    // nothing behind it, just the item.
    const QString &current = content.string();
    const QString openBox = listPrefixText(ListPrefix::openBox);
    QString piece;
    if (current.isEmpty())
        piece = openBox + item;
    else if (current == openBox || current.endsWith(QString(u'\n') + openBox))
        piece = item; // fills the empty open line at the end
    else if (current.endsWith(u'\n'))
        piece = openBox + item;
    else
        piece = QString(u'\n') + openBox + item;

    AttributedText result = content;
    result.append(piece, defaultAttributes());
    return result;
}

} // namespace quillo::model
