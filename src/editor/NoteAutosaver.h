#pragma once

#include "model/AttributedText.h"
#include "model/Note.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

namespace quillo::editor {

class NoteTextView;

// Keeps a note text view's text in its note: every change of the text marks it unsaved
// and restarts the save delay; a text whose row another program deleted counts as changed.
//
// Saving: 0.6 seconds after the last change (each change restarts a monotonic timer),
// and at once on `saveNow` (the editor going away, the application becoming inactive
// or quitting). A save with nothing changed writes nothing.
class NoteAutosaver : public QObject
{
    Q_OBJECT

public:
    static constexpr int saveDelayMs = 600;

    NoteAutosaver(NoteTextView *view, model::Note *note);
    ~NoteAutosaver() override;

    model::Note *note() const { return m_note; }
    void setNote(model::Note *note) { m_note = note; }
    bool hasUnsavedChanges() const { return m_hasUnsavedChanges; }
    bool isSavePending() const { return m_saveTimer.isActive(); }
    // Whether the last save was refused, and why ("the disk is full").
    bool isFailing() const { return !m_failure.isEmpty(); }
    QString failure() const { return m_failure; }

    // Content that was stored but could not be read: it is copied into the recovery folder
    // before the first save replaces it.
    void setUnreadableContent(const QByteArray &bytes) { m_unreadableContent = bytes; }
    bool hasUnreadableContent() const { return m_unreadableContent.has_value(); }

    // Saves what is unsaved; true when nothing unsaved remains. A refused save keeps the
    // changes, reports `saveFailed` and tries again after the save delay. Waits for a save
    // under way on the store's writer thread first.
    bool saveNow();
    // What the save delay runs: the text is taken from the view here, and encoded and
    // written on the store's writer thread, so that typing never waits for the disk.
    void saveInBackground();
    // Whether a save given to the writer thread has not come back yet.
    bool isSaveInFlight() const { return m_saveInFlight; }
    // Forgets that there are unsaved changes, once they are kept elsewhere.
    void discardUnsaved()
    {
        m_saveTimer.stop();
        m_hasUnsavedChanges = false;
        ++m_changeSerial; // a save still under way does not bring them back
    }
    // The text as it stands in the view.
    model::AttributedText currentText() const;

Q_SIGNALS:
    // A save was refused; `problem` names why. Emitted again only when the problem changes.
    void saveFailed(const QString &problem);
    // Saving works again after a failure.
    void saveRecovered();

private:
    void fail(const QString &problem);
    void textDidChange();

    QPointer<NoteTextView> m_view;
    QPointer<model::Note> m_note;
    QTimer m_saveTimer;
    bool m_hasUnsavedChanges = false;
    // Counts the changes of the text, so that a save that comes back knows whether it
    // holds the latest.
    quint64 m_changeSerial = 0;
    bool m_saveInFlight = false;
    std::optional<QByteArray> m_unreadableContent;
    QString m_failure;
};

} // namespace quillo::editor
