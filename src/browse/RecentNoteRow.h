#pragma once

#include "model/Note.h"
#include "ui/PressableButton.h"

#include <QPointer>
#include <QString>

#include <functional>

class QAction;

namespace quillo::browse {

// The one-line preview of a note: its first line that is not blank, trimmed, without a
// leading bullet or checkbox prefix; "No additional text" when that leaves nothing.
QString recentNotePreview(const QString &plainText);

// A recent note on the Home screen: its icon, title, preview, date and checklist badge.
// Clicking opens it; its context menu and its accessibility actions offer "Delete".
class RecentNoteRow : public ui::PressableButton
{
    Q_OBJECT

public:
    explicit RecentNoteRow(model::Note *note, QWidget *parent = nullptr);

    model::Note *note() const { return m_note; }
    void setNote(model::Note *note);
    // Re-reads the note's fields.
    void refresh();

    QAction *deleteAction() const { return m_deleteAction; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void openRequested(model::Note *note);
    void deleteRequested(model::Note *note);

protected:
    void paintContent(QPainter &painter) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPointer<model::Note> m_note;
    QAction *m_deleteAction = nullptr;
    QString m_title;
    QString m_preview;
    QString m_date;
    int m_done = 0;
    int m_total = 0;
};

} // namespace quillo::browse
