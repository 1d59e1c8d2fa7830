#pragma once

#include "input/KeyboardLanguage.h"
#include "model/Note.h"
#include "model/NoteBackground.h"
#include "model/PaperStyle.h"
#include "model/ReadingPlace.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillo::editor {

class EditorController;
class NoteTextView;

// Connects a note text view with its note and the screen's controller: loads the
// note, keeps the view's settings in step with the screen, turns text and selection
// changes into controller refreshes and saves, and continues lists on Return.
//
// Saving: 0.6 seconds after the last change (each change restarts a monotonic timer),
// and at once on `saveNow` (the editor going away, the application becoming inactive
// or quitting). A save with nothing changed writes nothing.
class RichTextEditorCoordinator : public QObject
{
    Q_OBJECT

public:
    static constexpr int saveDelayMs = 600;

    RichTextEditorCoordinator(NoteTextView *view, model::Note *note, EditorController *controller);
    ~RichTextEditorCoordinator() override;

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
    // Return with a caret inside a bulleted or checklist line; true when handled.
    bool handleReturn();

Q_SIGNALS:
    // A save was refused; `problem` names why. Emitted again only when the problem changes.
    void saveFailed(const QString &problem);
    // Saving works again after a failure.
    void saveRecovered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fail(const QString &problem);
    void textDidChange();
    void selectionDidChange();

    QPointer<NoteTextView> m_view;
    QPointer<model::Note> m_note;
    QPointer<EditorController> m_controller;
    QTimer m_saveTimer;
    bool m_hasUnsavedChanges = false;
    // Counts the changes of the text, so that a save that comes back knows whether it
    // holds the latest.
    quint64 m_changeSerial = 0;
    bool m_saveInFlight = false;
    std::optional<QByteArray> m_unreadableContent;
    QString m_failure;
};

// The note's text on its page, ready for the editor screen.
class RichTextEditor : public QWidget
{
    Q_OBJECT

public:
    struct Configuration
    {
        input::KeyboardLanguage language = input::KeyboardLanguage::english;
        model::PaperStyle paperStyle = model::PaperStyle::plain;
        model::NoteBackground background;
    };

    RichTextEditor(model::Note *note, EditorController *controller, QWidget *parent = nullptr);

    // What the editor opens for a note: its content when it is readable and agrees with the
    // note's plain text; otherwise the plain text in the default attributes, with the bytes
    // that could not be used kept aside so they can be saved before they are replaced.
    // When the note's text cannot be read and no archive stands in for it, nothing is
    // shown and `readable` is false: the editor then opens read-only and never saves, so
    // that an empty text is not written over the stored one.
    struct LoadedContent
    {
        model::AttributedText text;
        std::optional<QByteArray> unreadableBytes;
        bool readable = true;
        QString problem = {}; // why the text could not be read
    };
    static LoadedContent loadContent(const model::Note &note);
    // Going away saves what is unsaved.
    ~RichTextEditor() override;

    NoteTextView *textView() const { return m_view; }
    // False when the note's text could not be read; see LoadedContent.
    bool isContentReadable() const { return m_contentReadable; }
    QString unreadableProblem() const { return m_unreadableProblem; }
    RichTextEditorCoordinator *coordinator() const { return m_coordinator; }

    void setNote(model::Note *note);
    // Keeps where the user is in the note (selection and top line) for its next opening,
    // outside the note's row. Going away keeps it too.
    void keepReadingPlace();
    void setConfiguration(const Configuration &configuration);
    void setOnLanguageChange(std::function<void(input::KeyboardLanguage)> onLanguageChange);

private:
    NoteTextView *m_view = nullptr;
    bool m_contentReadable = true;
    QString m_unreadableProblem;
    RichTextEditorCoordinator *m_coordinator = nullptr;
    QPointer<EditorController> m_controller;
    bool m_configured = false;
    std::optional<model::ReadingPlace> m_keptPlace; // what the store holds for the note
};

} // namespace quillo::editor
