#pragma once

#include "input/KeyboardLanguage.h"
#include "model/Note.h"
#include "model/NoteBackground.h"
#include "model/PaperStyle.h"
#include "model/ReadingPlace.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace quillo::editor {

class EditorController;
class ListContinuation;
class NoteAutosaver;
class NoteTextView;

// The note's text on its page, ready for the editor screen: loads the note into a note
// text view, keeps the view's settings in step with the screen and the screen's
// controller in step with the text and selection; a NoteAutosaver keeps the text in the
// note and a ListContinuation continues lists on Return.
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
    NoteAutosaver *autosaver() const { return m_autosaver; }
    ListContinuation *listContinuation() const { return m_listContinuation; }

    void setNote(model::Note *note);
    // Keeps where the user is in the note (selection and top line) for its next opening,
    // outside the note's row. Going away keeps it too.
    void keepReadingPlace();
    void setConfiguration(const Configuration &configuration);

private:
    NoteTextView *m_view = nullptr;
    bool m_contentReadable = true;
    QString m_unreadableProblem;
    NoteAutosaver *m_autosaver = nullptr;
    ListContinuation *m_listContinuation = nullptr;
    QPointer<EditorController> m_controller;
    bool m_configured = false;
    std::optional<model::ReadingPlace> m_keptPlace; // what the store holds for the note
};

} // namespace quillo::editor
