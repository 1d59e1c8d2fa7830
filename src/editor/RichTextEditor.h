#pragma once

#include "input/KeyboardLanguage.h"
#include "model/Note.h"
#include "model/NoteBackground.h"
#include "model/PaperStyle.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>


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

    void saveNow();
    // Return with a caret inside a bulleted or checklist line; true when handled.
    bool handleReturn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textDidChange();
    void selectionDidChange();

    QPointer<NoteTextView> m_view;
    QPointer<model::Note> m_note;
    QPointer<EditorController> m_controller;
    QTimer m_saveTimer;
    bool m_hasUnsavedChanges = false;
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
    // Going away saves what is unsaved.
    ~RichTextEditor() override;

    NoteTextView *textView() const { return m_view; }
    RichTextEditorCoordinator *coordinator() const { return m_coordinator; }

    void setNote(model::Note *note);
    void setConfiguration(const Configuration &configuration);
    void setOnLanguageChange(std::function<void(input::KeyboardLanguage)> onLanguageChange);

private:
    NoteTextView *m_view = nullptr;
    RichTextEditorCoordinator *m_coordinator = nullptr;
    QPointer<EditorController> m_controller;
    bool m_configured = false;
};

} // namespace quillo::editor
