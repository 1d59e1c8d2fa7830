/*
 * Filters the key presses of one text view and takes over a plain Return on a list line.
 * eventFilter() swallows the key only when handleReturn() reports it as handled; otherwise the
 * event goes on to the view. handleReturn() reads the prefix of the caret's paragraph, then either
 * deletes it from an empty item or inserts a new line that starts with one.
 */
#include "editor/ListContinuation.h"

#include "editor/NoteTextView.h"
#include "model/Checklist.h"
#include "model/LineBreak.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

namespace quillo::editor {

ListContinuation::ListContinuation(NoteTextView *view) : QObject(nullptr), m_view(view)
{
    view->installEventFilter(this);
}

ListContinuation::~ListContinuation()
{
    // The view may outlive this filter for a moment while the editor is taken down.
    if (m_view)
        m_view->removeEventFilter(this);
}

bool ListContinuation::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad carries KeypadModifier, which must not count as a modifier here.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier &&
            handleReturn())
            return true;
    }
    return QObject::eventFilter(watched, event);
}

bool ListContinuation::handleReturn()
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
    QString content = paragraph;
    while (!content.isEmpty() && model::isLineBreak(content.front()))
        content.remove(0, 1);
    while (!content.isEmpty() && model::isLineBreak(content.back()))
        content.chop(1);
    // The first character of the prefix alone also counts as empty, as when the rest of it was
    // deleted.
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
    // The format is read after the typing attributes were reset, so a new checklist item does not
    // take over a ticked item's strikethrough.
    cursor.insertText(QStringLiteral("\n") + next, m_view->currentCharFormat());
    m_view->setTextCursor(cursor);
    m_view->ensureCursorVisible();
    return true;
}

} // namespace quillo::editor
