#include "keyboard/LineEditInput.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace quillo::keyboard {

LineEditInput::LineEditInput(QLineEdit *edit) : QObject(edit), m_edit(edit) {}

LineEditInput *LineEditInput::of(QLineEdit *edit)
{
    if (!edit)
        return nullptr;
    if (auto *existing = edit->findChild<LineEditInput *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new LineEditInput(edit);
}

QWidget *LineEditInput::inputWidget()
{
    return m_edit;
}

void LineEditInput::insertTypedText(const QString &text)
{
    if (m_edit && !m_edit->isReadOnly())
        m_edit->insert(text);
}

void LineEditInput::deleteBackward()
{
    if (m_edit && !m_edit->isReadOnly())
        m_edit->backspace();
}

void LineEditInput::insertNewline()
{
    // Held here: what Return does may take the field, and this with it, away at once.
    const QPointer<QLineEdit> edit = m_edit;
    if (!edit)
        return;
    // As the Return key: the field's own handling (returnPressed, editingFinished) runs.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(edit, &press);
    if (!edit)
        return;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(edit, &release);
}

} // namespace quillo::keyboard
