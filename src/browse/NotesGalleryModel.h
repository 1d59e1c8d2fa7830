#pragma once

#include <QAbstractListModel>
#include <QList>

namespace quillo::model {
class Note;
}

namespace quillo::browse {

// The notes the gallery shows, one row each, in display order. It holds the store's note
// pointers and nothing else; the gallery gives it a new list whenever the store, the
// search or the order changes.
class NotesGalleryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // The row's note, as a QObject.
    static constexpr int NoteRole = Qt::UserRole + 1;

    explicit NotesGalleryModel(QObject *parent = nullptr);

    const QList<model::Note *> &notes() const { return m_notes; }
    model::Note *noteAt(int row) const;
    int rowOf(const model::Note *note) const;

    // Shows `notes`: a different list resets the model, the same list changes nothing.
    void setNotes(const QList<model::Note *> &notes);
    // Announces a change of a shown note's fields (its row's data changed).
    void noteDidChange(model::Note *note);

    int rowCount(const QModelIndex &parent = {}) const override;
    // Display: the title. Accessible text: the title; accessible description: the date and,
    // with a checklist, "3 of 5 to-dos done".
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QList<model::Note *> m_notes;
};

} // namespace quillo::browse
