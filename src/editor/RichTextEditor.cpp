#include "editor/RichTextEditor.h"

#include "editor/EditorController.h"
#include "editor/ListContinuation.h"
#include "editor/NoteAutosaver.h"
#include "editor/NoteTextView.h"
#include "model/Checklist.h"
#include "model/ContentArchive.h"
#include "model/Note.h"
#include "model/NoteStore.h"
#include "text/TextDocumentConversion.h"

#include <QTextCursor>
#include <QVBoxLayout>

namespace quillo::editor {

using text::blockFormat;
using text::setDocumentContent;

RichTextEditor::RichTextEditor(model::Note *note, EditorController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view = new NoteTextView(this);
    layout->addWidget(m_view);

    // The note's content, loaded without counting as a change. An empty note still gets
    // the default paragraph style, so that the first line sits on the ruling.
    const LoadedContent loaded = note ? loadContent(*note) : LoadedContent{};
    // The text goes into a document of its own before the view gets it, so the view's caret
    // starts at the top: following it to the end, or repainting a caret there, would lay out
    // the whole note before it shows, where the first screen is all that is needed.
    auto *document = new QTextDocument(m_view);
    if (!loaded.text.isEmpty()) {
        setDocumentContent(*document, loaded.text);
    } else {
        setDocumentContent(*document, model::AttributedText());
        document->setUndoRedoEnabled(false);
        QTextCursor(document).setBlockFormat(blockFormat(model::defaultAttributes().paragraphStyle));
        document->setUndoRedoEnabled(true);
        document->setModified(false);
    }
    m_view->setNoteDocument(document);
    m_view->setTypingAttributes(model::defaultAttributes());
    // A note that starts with a list line (a new to-do list is just its first box) opens
    // with the caret after that prefix: what is typed first goes into the item, and Return
    // continues the list. The caret takes the format of the prefix it follows.
    if (const auto prefix = model::listPrefix(document->firstBlock().text(), 0)) {
        QTextCursor caret(document);
        caret.setPosition(int(model::listPrefixText(*prefix).size()));
        m_view->setTextCursor(caret);
    }

    // A note opened here before comes back where it was left; its place outranks the prefix.
    if (note && note->store()) {
        m_keptPlace = note->store()->readingPlace(note->id());
        if (m_keptPlace)
            m_view->restoreReadingPlace(*m_keptPlace);
    }

    // A text that could not be read is shown as nothing, read-only, and never saved.
    m_contentReadable = loaded.readable;
    m_unreadableProblem = loaded.problem;
    if (!m_contentReadable)
        m_view->setReadOnly(true);
    m_autosaver = new NoteAutosaver(m_view, m_contentReadable ? note : nullptr);
    m_autosaver->setParent(this);
    if (loaded.unreadableBytes)
        m_autosaver->setUnreadableContent(*loaded.unreadableBytes);
    m_listContinuation = new ListContinuation(m_view);
    m_listContinuation->setParent(this);
    if (controller) {
        // The controller mirrors the formatting at the selection, so it follows every change
        // of the text and of the selection.
        connect(m_view, &QTextEdit::textChanged, controller, &EditorController::refresh);
        connect(m_view, &QTextEdit::cursorPositionChanged, controller, &EditorController::refresh);
        connect(m_view, &QTextEdit::selectionChanged, controller, &EditorController::refresh);
        controller->setTextView(m_view);
        connect(m_view, &NoteTextView::formatShortcutPressed, controller,
                [controller](NoteTextView::FormatShortcut shortcut) {
                    switch (shortcut) {
                    case NoteTextView::FormatShortcut::bold:
                        controller->setBold(!controller->isBold());
                        break;
                    case NoteTextView::FormatShortcut::italic:
                        controller->setItalic(!controller->isItalic());
                        break;
                    case NoteTextView::FormatShortcut::underline:
                        controller->setUnderline(!controller->isUnderlined());
                        break;
                    }
                });
        connect(controller, &EditorController::saveRequested, m_autosaver,
                [this] { m_autosaver->saveNow(); });
    }
    setConfiguration(Configuration{input::KeyboardLanguage::english,
                                   note ? note->paperStyle() : model::PaperStyle::plain,
                                   note ? note->background() : model::NoteBackground()});
    if (controller)
        controller->refresh();
}

RichTextEditor::LoadedContent RichTextEditor::loadContent(const model::Note &note)
{
    // The archive and the plain text are always written together, so an archive that does
    // not read, or reads as another text, is damaged (or older than the plain text): the
    // plain text is then the best the store holds.
    const std::optional<QByteArray> bytes = note.contentData();
    QString problem;
    const std::optional<QString> text = note.storedPlainText(&problem);
    if (!text) {
        // The text cannot be read: a readable archive holds it, as the two are written together.
        if (bytes)
            if (auto decoded = model::decodeContentArchive(*bytes))
                return {std::move(*decoded), std::nullopt};
        return {model::AttributedText(), std::nullopt, false, problem};
    }
    if (auto decoded = model::Note::matchingArchive(bytes, *text))
        return {std::move(*decoded), std::nullopt};
    LoadedContent loaded{model::AttributedText(*text, model::defaultAttributes()), std::nullopt};
    if (bytes && !bytes->isEmpty())
        loaded.unreadableBytes = *bytes;
    return loaded;
}

RichTextEditor::~RichTextEditor()
{
    // Save, then take the helpers down while the view they watch is still whole.
    if (m_autosaver) {
        m_autosaver->saveNow();
        keepReadingPlace();
    }
    delete m_autosaver;
    m_autosaver = nullptr;
    delete m_listContinuation;
    m_listContinuation = nullptr;
    if (m_controller) {
        disconnect(m_view, nullptr, m_controller, nullptr);
        m_controller->setTextView(nullptr);
    }
}

void RichTextEditor::keepReadingPlace()
{
    model::Note *note = m_autosaver ? m_autosaver->note() : nullptr;
    if (!note || !note->store())
        return;
    const model::ReadingPlace place = m_view->readingPlace();
    if (m_keptPlace == place)
        return;
    // A place the store refuses is not written again until it changes; the text is unharmed.
    note->store()->setReadingPlace(note->id(), place);
    m_keptPlace = place;
}

void RichTextEditor::setNote(model::Note *note)
{
    // What was typed belongs to the note it was typed into.
    if (note != m_autosaver->note()) {
        m_autosaver->saveNow();
        keepReadingPlace();
        m_keptPlace.reset();
    }
    m_autosaver->setNote(note);
}

void RichTextEditor::setConfiguration(const Configuration &configuration)
{
    const bool languageChanged = !m_configured || m_view->language() != configuration.language;
    m_view->setLanguage(configuration.language);
    if (languageChanged)
        m_view->applyLanguageTextSettings();
    m_view->setPaperStyle(configuration.paperStyle);
    m_view->setNoteBackground(configuration.background);
    m_view->setForcedAppearance(configuration.background.editorAppearanceIsDark());
    m_configured = true;
}

} // namespace quillo::editor
