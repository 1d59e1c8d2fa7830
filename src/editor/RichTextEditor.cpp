#include "editor/RichTextEditor.h"

#include "editor/EditorController.h"
#include "editor/NoteTextView.h"
#include "text/TextDocumentConversion.h"
#include "model/Checklist.h"
#include "model/ContentArchive.h"
#include "model/Note.h"
#include "model/NoteRecovery.h"
#include "model/NoteStore.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace quillo::editor {

using text::attributedText;
using text::blockFormat;
using text::setDocumentContent;

RichTextEditorCoordinator::RichTextEditorCoordinator(NoteTextView *view, model::Note *note,
                                                     EditorController *controller)
    : QObject(nullptr), m_view(view), m_note(note), m_controller(controller)
{
    // A monotonic timer that every change restarts.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setTimerType(Qt::PreciseTimer);
    m_saveTimer.setInterval(saveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &RichTextEditorCoordinator::saveInBackground);
    connect(view, &QTextEdit::textChanged, this, &RichTextEditorCoordinator::textDidChange);
    if (note && note->store()) {
        // The text went with a row another program deleted; the view still has it.
        connect(note->store(), &model::NoteStore::noteWrittenAnew, this, [this](model::Note *written) {
            if (written == m_note)
                textDidChange();
        });
    }
    connect(view, &QTextEdit::cursorPositionChanged, this, &RichTextEditorCoordinator::selectionDidChange);
    connect(view, &QTextEdit::selectionChanged, this, &RichTextEditorCoordinator::selectionDidChange);
    view->installEventFilter(this);
}

RichTextEditorCoordinator::~RichTextEditorCoordinator()
{
    // The view may outlive this filter for a moment while the editor is taken down.
    if (m_view)
        m_view->removeEventFilter(this);
}

void RichTextEditorCoordinator::textDidChange()
{
    m_hasUnsavedChanges = true;
    ++m_changeSerial;
    if (m_controller)
        m_controller->refresh();
    m_saveTimer.start();
}

void RichTextEditorCoordinator::selectionDidChange()
{
    if (m_controller)
        m_controller->refresh();
}

void RichTextEditorCoordinator::saveInBackground()
{
    m_saveTimer.stop();
    if (!m_hasUnsavedChanges || !m_view || !m_note)
        return;
    model::NoteStore *store = m_note->store();
    if (m_saveInFlight) {
        // One at a time: the next starts when this one comes back.
        m_saveTimer.start();
        return;
    }
    if (!store || m_unreadableContent) {
        // Unreadable content is kept in the recovery folder first, on this thread.
        saveNow();
        return;
    }
    const quint64 serial = m_changeSerial;
    m_saveInFlight = true;
    QPointer<RichTextEditorCoordinator> self(this);
    store->updateContentInBackground(m_note, attributedText(*m_view->document()), [self, serial](bool ok) {
        if (!self)
            return;
        self->m_saveInFlight = false;
        if (!ok) {
            model::NoteStore *noteStore = self->m_note ? self->m_note->store() : nullptr;
            self->fail(noteStore ? model::NoteStore::describe(noteStore->lastWriteProblem()) : QString());
            return;
        }
        // Changes made while it was written wait for their own save.
        if (serial == self->m_changeSerial)
            self->m_hasUnsavedChanges = false;
        if (!self->m_failure.isEmpty()) {
            self->m_failure.clear();
            Q_EMIT self->saveRecovered();
        }
    });
}

bool RichTextEditorCoordinator::saveNow()
{
    m_saveTimer.stop();
    model::NoteStore *store = m_note ? m_note->store() : nullptr;
    // A save under way comes back first; it may be all there was to save.
    if (store)
        store->waitForBackgroundWrites();
    if (!m_hasUnsavedChanges)
        return true;
    if (!m_view || !m_note)
        return false;
    if (m_unreadableContent && store) {
        // The unreadable bytes go to the recovery folder before the save replaces them.
        if (model::keepUnreadableContent(store->dataDirectory(), m_note->id(), *m_unreadableContent)
                .isEmpty()) {
            fail(QStringLiteral("its earlier content could not be kept in the recovery folder"));
            return false;
        }
        m_unreadableContent.reset();
    }
    // The changes count as saved only once the store has them; otherwise try again later.
    if (!m_note->updateContent(attributedText(*m_view->document()))) {
        fail(store ? model::NoteStore::describe(store->lastWriteProblem()) : QString());
        return false;
    }
    m_hasUnsavedChanges = false;
    if (!m_failure.isEmpty()) {
        m_failure.clear();
        Q_EMIT saveRecovered();
    }
    return true;
}

void RichTextEditorCoordinator::fail(const QString &problem)
{
    const QString described =
        problem.isEmpty() ? model::NoteStore::describe(model::NoteStore::WriteProblem::other) : problem;
    m_saveTimer.start();
    if (described == m_failure)
        return;
    m_failure = described;
    Q_EMIT saveFailed(described);
}

model::AttributedText RichTextEditorCoordinator::currentText() const
{
    return m_view ? attributedText(*m_view->document()) : model::AttributedText();
}

bool RichTextEditorCoordinator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier &&
            handleReturn())
            return true;
    }
    return QObject::eventFilter(watched, event);
}

bool RichTextEditorCoordinator::handleReturn()
{
    if (!m_view)
        return false;
    QTextCursor cursor = m_view->textCursor();
    if (cursor.hasSelection())
        return false;
    const QTextBlock block = cursor.block();
    const QString paragraph = block.text();
    const auto prefix = model::listPrefix(paragraph, 0);
    if (!prefix)
        return false;
    const QString prefixText = model::listPrefixText(*prefix);

    // A list line with nothing written in it: Return takes the prefix away instead.
    auto isLineBreak = [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    };
    QString content = paragraph;
    while (!content.isEmpty() && isLineBreak(content.front()))
        content.remove(0, 1);
    while (!content.isEmpty() && isLineBreak(content.back()))
        content.chop(1);
    if (content == prefixText || content == prefixText.left(1)) {
        QTextCursor removal(block);
        removal.setPosition(block.position() + int(prefixText.size()), QTextCursor::KeepAnchor);
        removal.removeSelectedText();
        m_view->setTextCursor(removal);
        return true;
    }

    // The list goes on; a new checklist item is always open, in plain typing attributes.
    QString next = prefixText;
    if (*prefix != model::ListPrefix::bullet) {
        model::TextAttributes typing = m_view->typingAttributes();
        typing.strikethroughStyle = 0;
        typing.foregroundColor = model::TextColor::role(model::ColorRole::label);
        m_view->setTypingAttributes(typing);
        next = model::listPrefixText(model::ListPrefix::openBox);
    }
    cursor = m_view->textCursor();
    cursor.insertText(QStringLiteral("\n") + next, m_view->currentCharFormat());
    m_view->setTextCursor(cursor);
    m_view->ensureCursorVisible();
    return true;
}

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
    m_coordinator = new RichTextEditorCoordinator(m_view, m_contentReadable ? note : nullptr, controller);
    m_coordinator->setParent(this);
    if (loaded.unreadableBytes)
        m_coordinator->setUnreadableContent(*loaded.unreadableBytes);
    if (controller) {
        controller->setTextView(m_view);
        m_view->onFormatShortcut =
            [weak = QPointer<EditorController>(controller)](NoteTextView::FormatShortcut shortcut) {
                if (!weak)
                    return;
                switch (shortcut) {
                case NoteTextView::FormatShortcut::bold:
                    weak->setBold(!weak->isBold());
                    break;
                case NoteTextView::FormatShortcut::italic:
                    weak->setItalic(!weak->isItalic());
                    break;
                case NoteTextView::FormatShortcut::underline:
                    weak->setUnderline(!weak->isUnderlined());
                    break;
                }
            };
        controller->saveHandler = [view = QPointer<NoteTextView>(m_view),
                                   coordinator = QPointer<RichTextEditorCoordinator>(m_coordinator)] {
            if (view && coordinator)
                coordinator->saveNow();
        };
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
    // Save, then take the coordinator down while the view it filters is still whole.
    if (m_coordinator) {
        m_coordinator->saveNow();
        keepReadingPlace();
    }
    delete m_coordinator;
    m_coordinator = nullptr;
    if (m_controller) {
        m_controller->saveHandler = nullptr;
        m_controller->setTextView(nullptr);
    }
}

void RichTextEditor::keepReadingPlace()
{
    model::Note *note = m_coordinator ? m_coordinator->note() : nullptr;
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
    if (note != m_coordinator->note()) {
        m_coordinator->saveNow();
        keepReadingPlace();
        m_keptPlace.reset();
    }
    m_coordinator->setNote(note);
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

void RichTextEditor::setOnLanguageChange(std::function<void(input::KeyboardLanguage)> onLanguageChange)
{
    m_view->onLanguageChangeRequest = std::move(onLanguageChange);
}

} // namespace quillo::editor
