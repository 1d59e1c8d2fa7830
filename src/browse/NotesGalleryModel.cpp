/*
 * Serves a flat list of note pointers to the view as titles, accessible texts and the note object
 * itself. setNotes() replaces the whole list, while noteDidChange() reports an edit to one row;
 * the model does not watch the notes, so its owner must call it.
 */
#include "browse/NotesGalleryModel.h"

#include "browse/ListDate.h"
#include "browse/NoteThumbnail.h"
#include "model/Note.h"

namespace quillo::browse {

NotesGalleryModel::NotesGalleryModel(QObject *parent) : QAbstractListModel(parent) {}

model::Note *NotesGalleryModel::noteAt(int row) const
{
    // A row out of range gives null, which data() turns into an empty value.
    return row >= 0 && row < m_notes.size() ? m_notes.at(row) : nullptr;
}

int NotesGalleryModel::rowOf(const model::Note *note) const
{
    return int(m_notes.indexOf(note));
}

void NotesGalleryModel::setNotes(const QList<model::Note *> &notes)
{
    // Compares pointers, not contents. Skipping the reset lets views keep their selection and
    // current item.
    if (notes == m_notes)
        return;
    beginResetModel();
    m_notes = notes;
    endResetModel();
}

void NotesGalleryModel::noteDidChange(model::Note *note)
{
    const int row = rowOf(note);
    // A note not in the list has row -1 and is ignored.
    if (row >= 0)
        Q_EMIT dataChanged(index(row), index(row));
}

int NotesGalleryModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children.
    return parent.isValid() ? 0 : int(m_notes.size());
}

QVariant NotesGalleryModel::data(const QModelIndex &index, int role) const
{
    const model::Note *note = index.isValid() ? noteAt(index.row()) : nullptr;
    if (!note)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return note->title();
    case Qt::AccessibleDescriptionRole: {
        // Empty for an unknown time, which shows no date.
        QString description = listDateText(note->modifiedAt().toLocalTime().date());
        const auto [done, total] = note->checklistProgress();
        if (total > 0) {
            if (!description.isEmpty())
                description += QStringLiteral(", ");
            description += NoteThumbnail::badgeAccessibilityLabel(done, total);
        }
        return description;
    }
    case NoteRole:
        // The variant carries a plain QObject pointer, so constness is cast away here and
        // receivers cast back to Note.
        return QVariant::fromValue(static_cast<QObject *>(const_cast<model::Note *>(note)));
    default:
        return {};
    }
}

Qt::ItemFlags NotesGalleryModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace quillo::browse
