#pragma once

#include "model/AttributedText.h"
#include "model/Checklist.h"
#include "model/NoteBackground.h"
#include "model/PaperStyle.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>

#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace quillo::model {

class NoteStore;

// One note. Before it is inserted into a NoteStore it keeps its fields in memory;
// afterwards every write goes through to the store at once and `changed` is emitted.
// Notes are identified by their store identity, never by their fields.
class Note : public QObject
{
    Q_OBJECT

public:
    // A new note, not yet in a store: both timestamps are now, the page color is
    // "paper" and there is no background image.
    Note(const QString &title, const QString &plainText, const std::optional<QByteArray> &contentData,
         PaperStyle paperStyle, QObject *parent = nullptr);
    ~Note() override;

    qint64 id() const { return m_id; } // 0 until inserted
    // The note's lasting identity across stores and machines, which sync matches notes by:
    // a UUID in its 8-4-4-4-12 form. A new note (a duplicate too) gets a fresh one.
    QString uuid() const;
    NoteStore *store() const { return m_store; }

    // Each setter returns false when the store refused the write; the note then keeps what
    // the store holds.
    QString title() const { return m_title; }
    bool setTitle(const QString &title);
    // Writes the title and the modification time together, in one statement; false when
    // the store refused it (the note then keeps both as stored).
    bool rename(const QString &title, const QDateTime &modifiedAt);
    // A stored note's text is read from the store when asked for, never held: a list of
    // a hundred thousand notes keeps their titles, dates and to-do counts only.
    // Empty when the text cannot be read; storedPlainText() tells that apart.
    QString plainText() const;
    // The text, or none when the store cannot read it (a damaged page, a disk error, a row
    // another program deleted); the store has then said so through readFailed, and
    // `problem`, when given, says why in a few words.
    std::optional<QString> storedPlainText(QString *problem = nullptr) const;
    bool setPlainText(const QString &plainText);
    // The start of the text, at most `previewLength` UTF-16 units (never half a character),
    // for thumbnails and rows; the store keeps the most recently shown ones.
    static constexpr int previewLength = 2000;
    QString preview() const;
    // Goes up each time this note's text changes in this run, so that a picture made of
    // it can tell whether it is still current without reading the text.
    quint64 textRevision() const { return m_textRevision; }

    // The two byte fields live outside the note's row and are read on demand.
    std::optional<QByteArray> contentData() const;
    // Each returns false, leaving the note as stored, when the store refused the write.
    bool setContentData(const std::optional<QByteArray> &data);
    std::optional<QByteArray> backgroundImageData() const;
    bool setBackgroundImageData(const std::optional<QByteArray> &data);

    // A stored time that is no moment the screens can show (not a number, or outside the
    // years 1 to 9999) reads as this. It is below every real time, so lists with the
    // newest first put such notes last; what the store holds is left as it is.
    static constexpr qint64 unknownTime = std::numeric_limits<qint64>::min();

    // Invalid for an unknown time.
    QDateTime createdAt() const;
    QDateTime modifiedAt() const;
    qint64 createdAtMs() const { return m_createdAt; }
    qint64 modifiedAtMs() const { return m_modifiedAt; }
    bool setModifiedAt(const QDateTime &time);

    QString paperStyleRawValue() const { return m_paperStyleRawValue; }
    bool setPaperStyleRawValue(const QString &raw);
    QString backgroundRawValue() const { return m_backgroundRawValue; }
    bool setBackgroundRawValue(const QString &raw);

    // Unknown raw values read as `plain` and `paper` and stay stored until changed.
    PaperStyle paperStyle() const;
    bool setPaperStyle(PaperStyle style);
    NoteBackground background() const;
    bool setBackground(const NoteBackground &background);

    // A new, not yet inserted copy titled "<title> copy", with new timestamps; none when
    // the text cannot be read, so that no empty copy is made.
    std::unique_ptr<Note> duplicate() const;

    // The decoded content, or none when it is absent or unreadable.
    std::optional<AttributedText> attributedContent() const;
    // The text the editor shows, which exports and checklist changes work on too: the stored
    // archive when it reads and holds the stored plain text, otherwise the plain text in the
    // default attributes. The two are always written together, so an archive of another text
    // is damaged or older than the plain text, and the plain text is the best there is.
    // When the text cannot be read, a readable archive is the text; with neither there is
    // none, and nothing may be written or exported in its place.
    std::optional<AttributedText> currentContent(QString *problem = nullptr) const;
    // That rule on given bytes: the archive's text when `data` reads and holds `plainText`.
    static std::optional<AttributedText> matchingArchive(const std::optional<QByteArray> &data,
                                                         const QString &plainText);
    // Stores new content: the archive, the plain text and the modification time, together.
    // Returns false, leaving the note as it was, when the store could not write it.
    bool updateContent(const AttributedText &text);

    // A stored note's checklist is kept by the store beside its text, written with it:
    // the counts are held in memory for the lists and the progress cards, the items are
    // read when asked for.
    QList<ChecklistItem> checklistItems() const;
    std::pair<int, int> checklistProgress() const; // (done, total)
    // Whether the text holds "☐ " or "☑ " anywhere, even in the middle of a line (the
    // note is then a to-do list, perhaps without items).
    bool isTodoList() const;
    bool toggleChecklistItem(int location);
    bool appendChecklistItem(const QString &text);

Q_SIGNALS:
    void changed();

private:
    friend class NoteStore;
    Note() = default; // rows read by the store

    enum class Field { title, modifiedAt, paperStyleRawValue, backgroundRawValue };
    void settleStore();
    // Writes a field that was just changed in memory; false when the store refused it.
    bool writeField(Field field);

    NoteStore *m_store = nullptr;
    qint64 m_id = 0;
    // A stored note's is read from the store when first asked for.
    mutable QUuid m_uuid;
    QString m_title;
    qint64 m_createdAt = 0;
    qint64 m_modifiedAt = 0;
    QString m_paperStyleRawValue;
    QString m_backgroundRawValue;
    // What a note that is not in a store yet holds itself: its text and byte fields. A stored
    // note has none of it, which keeps a hundred thousand of them small.
    struct Unsaved
    {
        QString plainText;
        std::optional<QByteArray> contentData;
        std::optional<QByteArray> backgroundImageData;
    };
    std::unique_ptr<Unsaved> m_unsaved;
    Unsaved &unsaved()
    {
        if (!m_unsaved)
            m_unsaved = std::make_unique<Unsaved>();
        return *m_unsaved;
    }
    const Unsaved &unsaved() const
    {
        static const Unsaved none;
        return m_unsaved ? *m_unsaved : none;
    }
    // What the store keeps of a stored note's checklist.
    bool m_isTodoList = false;
    int m_checklistDone = 0;
    int m_checklistTotal = 0;
    quint64 m_textRevision = 0;
};

} // namespace quillo::model
