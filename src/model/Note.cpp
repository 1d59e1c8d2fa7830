#include "model/Note.h"

#include "model/ContentArchive.h"
#include "model/NoteStore.h"

namespace quillo::model {

Note::Note(const QString &title, const QString &plainText, const std::optional<QByteArray> &contentData,
           PaperStyle paperStyle, QObject *parent)
    : QObject(parent)
    , m_title(title)
    , m_plainText(plainText)
    , m_paperStyleRawValue(rawValue(paperStyle))
    , m_backgroundRawValue(NoteBackground().rawValue())
    , m_pendingContentData(contentData)
{
    m_createdAt = QDateTime::currentMSecsSinceEpoch();
    m_modifiedAt = m_createdAt;
}

Note::~Note() = default;

void Note::writeField(Field field)
{
    if (m_store) {
        switch (field) {
        case Field::title: m_store->writeColumn(this, QStringLiteral("title"), m_title); break;
        case Field::plainText: m_store->writeColumn(this, QStringLiteral("plainText"), m_plainText); break;
        case Field::modifiedAt: m_store->writeColumn(this, QStringLiteral("modifiedAt"), m_modifiedAt); break;
        case Field::paperStyleRawValue:
            m_store->writeColumn(this, QStringLiteral("paperStyleRawValue"), m_paperStyleRawValue);
            break;
        case Field::backgroundRawValue:
            m_store->writeColumn(this, QStringLiteral("backgroundRawValue"), m_backgroundRawValue);
            break;
        }
        m_store->noteDidChange(this, field == Field::modifiedAt);
    }
    Q_EMIT changed();
}

void Note::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    writeField(Field::title);
}

void Note::setPlainText(const QString &plainText)
{
    if (plainText == m_plainText)
        return;
    m_plainText = plainText;
    writeField(Field::plainText);
}

std::optional<QByteArray> Note::contentData() const
{
    return m_store ? m_store->readBlob(m_id, NoteStore::Blob::contentData) : m_pendingContentData;
}

void Note::setContentData(const std::optional<QByteArray> &data)
{
    if (m_store) {
        m_store->writeBlob(this, NoteStore::Blob::contentData, data);
        m_store->noteDidChange(this, false);
    } else {
        m_pendingContentData = data;
    }
    Q_EMIT changed();
}

std::optional<QByteArray> Note::backgroundImageData() const
{
    return m_store ? m_store->readBlob(m_id, NoteStore::Blob::backgroundImageData)
                   : m_pendingBackgroundImageData;
}

void Note::setBackgroundImageData(const std::optional<QByteArray> &data)
{
    if (m_store) {
        m_store->writeBlob(this, NoteStore::Blob::backgroundImageData, data);
        m_store->noteDidChange(this, false);
    } else {
        m_pendingBackgroundImageData = data;
    }
    Q_EMIT changed();
}

QDateTime Note::createdAt() const
{
    return QDateTime::fromMSecsSinceEpoch(m_createdAt, Qt::UTC);
}

QDateTime Note::modifiedAt() const
{
    return QDateTime::fromMSecsSinceEpoch(m_modifiedAt, Qt::UTC);
}

void Note::setModifiedAt(const QDateTime &time)
{
    const qint64 ms = time.toMSecsSinceEpoch();
    if (ms == m_modifiedAt)
        return;
    m_modifiedAt = ms;
    writeField(Field::modifiedAt);
}

void Note::setPaperStyleRawValue(const QString &raw)
{
    if (raw == m_paperStyleRawValue)
        return;
    m_paperStyleRawValue = raw;
    writeField(Field::paperStyleRawValue);
}

void Note::setBackgroundRawValue(const QString &raw)
{
    if (raw == m_backgroundRawValue)
        return;
    m_backgroundRawValue = raw;
    writeField(Field::backgroundRawValue);
}

PaperStyle Note::paperStyle() const
{
    return paperStyleFromRawValue(m_paperStyleRawValue).value_or(PaperStyle::plain);
}

void Note::setPaperStyle(PaperStyle style)
{
    setPaperStyleRawValue(rawValue(style));
}

NoteBackground Note::background() const
{
    return NoteBackground::fromRawValue(m_backgroundRawValue).value_or(NoteBackground());
}

void Note::setBackground(const NoteBackground &background)
{
    setBackgroundRawValue(background.rawValue());
}

std::unique_ptr<Note> Note::duplicate() const
{
    // The archived bytes are shared as they are, not re-encoded.
    auto copy = std::make_unique<Note>(m_title + QStringLiteral(" copy"), m_plainText, contentData(), paperStyle());
    copy->setBackground(background());
    copy->setBackgroundImageData(backgroundImageData());
    return copy;
}

std::optional<AttributedText> Note::attributedContent() const
{
    const std::optional<QByteArray> data = contentData();
    if (!data)
        return std::nullopt;
    return decodeContentArchive(*data);
}

void Note::updateContent(const AttributedText &text)
{
    const QByteArray archive = encodeContentArchive(text);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_store) {
        // Archive, plain text and time are committed in one transaction.
        m_store->writeContent(this, archive, text.string(), now);
        m_plainText = text.string();
        m_modifiedAt = now;
        m_store->noteDidChange(this, true);
    } else {
        m_pendingContentData = archive;
        m_plainText = text.string();
        m_modifiedAt = now;
    }
    Q_EMIT changed();
}

QList<ChecklistItem> Note::checklistItems() const
{
    return model::checklistItems(m_plainText);
}

std::pair<int, int> Note::checklistProgress() const
{
    return model::checklistProgress(m_plainText);
}

void Note::toggleChecklistItem(int location)
{
    // Without readable content the text is rebuilt from the plain text.
    const AttributedText content
        = attributedContent().value_or(AttributedText(m_plainText, defaultAttributes()));
    if (const auto toggled = toggledChecklistItem(content, location))
        updateContent(*toggled);
}

void Note::appendChecklistItem(const QString &text)
{
    if (const auto appended = appendedChecklistItem(attributedContent().value_or(AttributedText()), text))
        updateContent(*appended);
}

} // namespace quillo::model
