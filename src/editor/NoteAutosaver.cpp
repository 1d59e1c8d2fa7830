#include "editor/NoteAutosaver.h"

#include "editor/NoteTextView.h"
#include "model/Note.h"
#include "model/NoteRecovery.h"
#include "model/NoteStore.h"
#include "text/TextDocumentConversion.h"

namespace quillo::editor {

using text::attributedText;

NoteAutosaver::NoteAutosaver(NoteTextView *view, model::Note *note)
    : QObject(nullptr), m_view(view), m_note(note)
{
    // A monotonic timer that every change restarts.
    m_saveTimer.setSingleShot(true);
    m_saveTimer.setTimerType(Qt::PreciseTimer);
    m_saveTimer.setInterval(saveDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, &NoteAutosaver::saveInBackground);
    connect(view, &QTextEdit::textChanged, this, &NoteAutosaver::textDidChange);
    if (note && note->store()) {
        // The text went with a row another program deleted; the view still has it.
        connect(note->store(), &model::NoteStore::noteWrittenAnew, this, [this](model::Note *written) {
            if (written == m_note)
                textDidChange();
        });
    }
}

NoteAutosaver::~NoteAutosaver() = default;

void NoteAutosaver::textDidChange()
{
    m_hasUnsavedChanges = true;
    ++m_changeSerial;
    m_saveTimer.start();
}

void NoteAutosaver::saveInBackground()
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
    QPointer<NoteAutosaver> self(this);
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

bool NoteAutosaver::saveNow()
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

void NoteAutosaver::fail(const QString &problem)
{
    const QString described =
        problem.isEmpty() ? model::NoteStore::describe(model::NoteStore::WriteProblem::other) : problem;
    m_saveTimer.start();
    if (described == m_failure)
        return;
    m_failure = described;
    Q_EMIT saveFailed(described);
}

model::AttributedText NoteAutosaver::currentText() const
{
    return m_view ? attributedText(*m_view->document()) : model::AttributedText();
}

} // namespace quillo::editor
