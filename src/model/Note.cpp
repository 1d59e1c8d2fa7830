/*
 * Keeps a note's small fields in memory and routes its text and byte fields to the store or,
 * before insertion, to the Unsaved block. A setter first settles the store, then writes, and emits
 * changed once the write has succeeded; a refused write leaves the note as it was. Checklist edits
 * build a whole new attributed text and go through updateContent(), which keeps archive, plain
 * text and time in step.
 */
#include "model/Note.h"

#include "model/ContentArchive.h"
#include "model/NoteStore.h"

#include <utility>

namespace quillo::model {

Note::Note(const QString &title, const QString &plainText, const std::optional<QByteArray> &contentData,
           PaperStyle paperStyle, QObject *parent)
    : QObject(parent), m_uuid(QUuid::createUuid()), m_title(title),
      m_paperStyleRawValue(rawValue(paperStyle)), m_backgroundRawValue(NoteBackground().rawValue()),
      m_unsaved(std::make_unique<Unsaved>(Unsaved{plainText, contentData, std::nullopt}))
{
    // Both times come from one clock reading, so a new note's creation and modification times are
    // equal.
    m_createdAt = QDateTime::currentMSecsSinceEpoch();
    m_modifiedAt = m_createdAt;
}

Note::~Note() = default;

QString Note::uuid() const
{
    // The identity is fetched on first use and then cached, which is why m_uuid is mutable. Stored
    // text that is no UUID parses to null, so it gives an empty string and is asked for again next
    // time.
    if (m_uuid.isNull() && m_store)
        m_uuid = QUuid::fromString(m_store->uuidOf(m_id));
    return m_uuid.isNull() ? QString() : m_uuid.toString(QUuid::WithoutBraces);
}

void Note::settleStore()
{
    // A save still on the store's writer thread is taken in before a field changes here,
    // so that the note in memory and the store change in the same order.
    if (m_store)
        m_store->settle();
}

// The caller has already put the new value in the member, which is read here to build the column,
// and restores the old one when this returns false. Without a store nothing can be refused, and
// just the signal is sent.
bool Note::writeField(Field field)
{
    if (m_store) {
        QList<std::pair<QString, QVariant>> columns;
        switch (field) {
        case Field::title:
            columns = {{QStringLiteral("title"), m_title}};
            break;
        case Field::modifiedAt:
            columns = {{QStringLiteral("modifiedAt"), m_modifiedAt}};
            break;
        case Field::paperStyleRawValue:
            columns = {{QStringLiteral("paperStyleRawValue"), m_paperStyleRawValue}};
            break;
        case Field::backgroundRawValue:
            columns = {{QStringLiteral("backgroundRawValue"), m_backgroundRawValue}};
            break;
        }
        if (!m_store->writeColumns(this, columns))
            return false;
        m_store->noteDidChange(this, field == Field::modifiedAt);
    }
    Q_EMIT changed();
    return true;
}

bool Note::rename(const QString &title, const QDateTime &modifiedAt)
{
    settleStore();
    const qint64 ms = modifiedAt.toMSecsSinceEpoch();
    if (title == m_title && ms == m_modifiedAt)
        return true;
    // The members change before the write and are put back if it fails; changed is emitted once
    // for both values, not once for each.
    const QString oldTitle = std::exchange(m_title, title);
    const qint64 oldTime = std::exchange(m_modifiedAt, ms);
    if (m_store) {
        if (!m_store->writeColumns(
                this, {{QStringLiteral("title"), m_title}, {QStringLiteral("modifiedAt"), m_modifiedAt}})) {
            m_title = oldTitle;
            m_modifiedAt = oldTime;
            return false;
        }
        m_store->noteDidChange(this, true);
    }
    Q_EMIT changed();
    return true;
}

bool Note::setTitle(const QString &title)
{
    settleStore();
    if (title == m_title)
        return true;
    const QString old = std::exchange(m_title, title);
    if (!writeField(Field::title)) {
        m_title = old; // what the store holds stays what the note says
        return false;
    }
    return true;
}

QString Note::plainText() const
{
    return storedPlainText().value_or(QString());
}

// For a note outside a store this cannot fail, and `problem` stays untouched. A failed read is
// reported to the store on each call, also when it comes through plainText().
std::optional<QString> Note::storedPlainText(QString *problem) const
{
    if (!m_store)
        return unsaved().plainText;
    QSqlError error;
    std::optional<QString> text = m_store->readPlainText(m_id, &error);
    if (!text) {
        const QString why = NoteStore::describeReadFailure(error);
        if (problem)
            *problem = why;
        m_store->reportReadFailure(*this, why);
    }
    return text;
}

QString Note::preview() const
{
    if (m_store)
        return m_store->readPreview(m_id);
    // When the cut would fall between the halves of a surrogate pair it moves back by one: with a
    // low surrogate at index 2000 the preview has 1999 units. A text of up to 2000 units is
    // returned whole.
    qsizetype end = qMin<qsizetype>(unsaved().plainText.size(), previewLength);
    if (end < unsaved().plainText.size() && unsaved().plainText.at(end).isLowSurrogate())
        --end;
    return unsaved().plainText.left(end);
}

// Passes on the plain text alone: if the stored archive still holds the former text,
// currentContent() finds the mismatch and gives the plain text in default attributes. The revision
// goes up before the signal, so listeners already see the new number.
bool Note::setPlainText(const QString &plainText)
{
    settleStore();
    if (!m_store) {
        if (plainText == unsaved().plainText)
            return true;
        unsaved().plainText = plainText;
        ++m_textRevision;
        Q_EMIT changed();
        return true;
    }
    if (plainText == this->plainText())
        return true;
    if (!m_store->writeColumns(this, {{QStringLiteral("plainText"), plainText}}))
        return false;
    ++m_textRevision;
    m_store->noteDidChange(this, false);
    Q_EMIT changed();
    return true;
}

std::optional<QByteArray> Note::contentData() const
{
    return m_store ? m_store->readBlob(m_id, NoteStore::Blob::contentData) : unsaved().contentData;
}

// Unlike the text setters this compares nothing: the same bytes are written again and changed is
// emitted.
bool Note::setContentData(const std::optional<QByteArray> &data)
{
    settleStore();
    if (m_store) {
        if (!m_store->writeBlob(this, NoteStore::Blob::contentData, data))
            return false;
        m_store->noteDidChange(this, false);
    } else {
        unsaved().contentData = data;
    }
    Q_EMIT changed();
    return true;
}

std::optional<QByteArray> Note::backgroundImageData() const
{
    return m_store ? m_store->readBlob(m_id, NoteStore::Blob::backgroundImageData)
                   : unsaved().backgroundImageData;
}

bool Note::setBackgroundImageData(const std::optional<QByteArray> &data)
{
    settleStore();
    if (m_store) {
        if (!m_store->writeBlob(this, NoteStore::Blob::backgroundImageData, data))
            return false;
        m_store->noteDidChange(this, false);
    } else {
        unsaved().backgroundImageData = data;
    }
    Q_EMIT changed();
    return true;
}

QDateTime Note::createdAt() const
{
    return m_createdAt == unknownTime ? QDateTime() : QDateTime::fromMSecsSinceEpoch(m_createdAt, Qt::UTC);
}

QDateTime Note::modifiedAt() const
{
    return m_modifiedAt == unknownTime ? QDateTime() : QDateTime::fromMSecsSinceEpoch(m_modifiedAt, Qt::UTC);
}

bool Note::setModifiedAt(const QDateTime &time)
{
    settleStore();
    const qint64 ms = time.toMSecsSinceEpoch();
    // Compared in milliseconds since the epoch, so the same moment given in another time zone
    // counts as no change.
    if (ms == m_modifiedAt)
        return true;
    const qint64 old = std::exchange(m_modifiedAt, ms);
    if (!writeField(Field::modifiedAt)) {
        m_modifiedAt = old;
        return false;
    }
    return true;
}

bool Note::setPaperStyleRawValue(const QString &raw)
{
    settleStore();
    if (raw == m_paperStyleRawValue)
        return true;
    const QString old = std::exchange(m_paperStyleRawValue, raw);
    if (!writeField(Field::paperStyleRawValue)) {
        m_paperStyleRawValue = old;
        return false;
    }
    return true;
}

bool Note::setBackgroundRawValue(const QString &raw)
{
    settleStore();
    if (raw == m_backgroundRawValue)
        return true;
    const QString old = std::exchange(m_backgroundRawValue, raw);
    if (!writeField(Field::backgroundRawValue)) {
        m_backgroundRawValue = old;
        return false;
    }
    return true;
}

PaperStyle Note::paperStyle() const
{
    return paperStyleFromRawValue(m_paperStyleRawValue).value_or(PaperStyle::plain);
}

bool Note::setPaperStyle(PaperStyle style)
{
    return setPaperStyleRawValue(rawValue(style));
}

NoteBackground Note::background() const
{
    return NoteBackground::fromRawValue(m_backgroundRawValue).value_or(NoteBackground());
}

bool Note::setBackground(const NoteBackground &background)
{
    return setBackgroundRawValue(background.rawValue());
}

std::unique_ptr<Note> Note::duplicate() const
{
    const std::optional<QString> text = storedPlainText();
    if (!text)
        return nullptr;
    // The archived bytes are shared as they are, not re-encoded.
    auto copy = std::make_unique<Note>(m_title + QStringLiteral(" copy"), *text, contentData(), paperStyle());
    // The copy has no store yet, so these setters work in memory and cannot be refused.
    copy->setBackground(background());
    copy->setBackgroundImageData(backgroundImageData());
    return copy;
}

// Gives the archive as it is, without comparing it to the plain text; currentContent() makes that
// comparison.
std::optional<AttributedText> Note::attributedContent() const
{
    const std::optional<QByteArray> data = contentData();
    if (!data)
        return std::nullopt;
    return decodeContentArchive(*data);
}

bool Note::updateContent(const AttributedText &text)
{
    settleStore();
    // An archive that cannot be made (attributes the archive refuses) leaves the stored
    // archive as it is; the plain text and the time are still written.
    const QByteArray archive = encodeContentArchive(text);
    const std::optional<QByteArray> content = archive.isEmpty() ? std::nullopt : std::optional(archive);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_store) {
        // Archive, plain text and time are committed in one transaction, or not at all.
        if (!m_store->writeContent(this, content, text.string(), now))
            return false;
        // Memory is updated after the commit, so a refused write leaves the old time and revision.
        // The same `now` goes to the store and to the member, which keeps them equal.
        m_modifiedAt = now;
        ++m_textRevision;
        m_store->noteDidChange(this, true);
    } else {
        if (content)
            unsaved().contentData = content;
        unsaved().plainText = text.string();
        m_modifiedAt = now;
        ++m_textRevision;
    }
    Q_EMIT changed();
    return true;
}

QList<ChecklistItem> Note::checklistItems() const
{
    // The model:: prefix reaches the free function, which the member of the same name would
    // otherwise hide.
    return m_store ? m_store->checklistItemsOf(m_id) : model::checklistItems(unsaved().plainText);
}

std::pair<int, int> Note::checklistProgress() const
{
    // A stored note's counts come from memory without a read; an unsaved note's text is scanned on
    // each call.
    return m_store ? std::pair(m_checklistDone, m_checklistTotal)
                   : model::checklistProgress(unsaved().plainText);
}

bool Note::isTodoList() const
{
    return m_store ? m_isTodoList : (containsChecklistMarker(unsaved().plainText));
}

// Compares the whole decoded string, so a difference of one character rejects the archive together
// with its attributes.
std::optional<AttributedText> Note::matchingArchive(const std::optional<QByteArray> &data,
                                                    const QString &plainText)
{
    if (!data)
        return std::nullopt;
    std::optional<AttributedText> content = decodeContentArchive(*data);
    if (!content || content->string() != plainText)
        return std::nullopt;
    return content;
}

// The note's text as it stands, so that a change never brings back stale text or drops
// text that only the plain text still has.
std::optional<AttributedText> Note::currentContent(QString *problem) const
{
    const std::optional<QByteArray> data = contentData();
    const std::optional<QString> text = storedPlainText(problem);
    if (!text)
        return data ? decodeContentArchive(*data) : std::nullopt;
    // An archive of "Milk" beside the plain text "Milk and eggs" is rejected, and the result is
    // "Milk and eggs" in default attributes.
    if (std::optional<AttributedText> content = matchingArchive(data, *text))
        return content;
    return AttributedText(*text, defaultAttributes());
}

// `location` need not be the start of the line: when "☐ a" and a line break come before "☐ b", the
// second line starts at unit 4, and 4, 5 and 6 all toggle it. The whole content is then stored
// again with a new modification time.
bool Note::toggleChecklistItem(int location)
{
    // A text that cannot be read is never replaced by one built from nothing.
    const std::optional<AttributedText> content = currentContent();
    if (!content)
        return false;
    // A location that holds no item any more changes nothing, and nothing failed.
    const auto toggled = toggledChecklistItem(*content, location);
    return !toggled || updateContent(*toggled);
}

// Blank text adds nothing and returns true without a write; false means that the text could not be
// read or the store refused the new content.
bool Note::appendChecklistItem(const QString &text)
{
    const std::optional<AttributedText> content = currentContent();
    if (!content)
        return false;
    const auto appended = appendedChecklistItem(*content, text);
    return !appended || updateContent(*appended);
}

} // namespace quillo::model
