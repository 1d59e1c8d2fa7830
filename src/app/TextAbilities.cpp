/*
 * Reads the current state of a line or text edit into a set of flags. The result is a snapshot: it
 * has to be asked for again once the selection, the clipboard or the undo history changes.
 */
#include "app/TextAbilities.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTextDocument>
#include <QTextEdit>

namespace quillo::app {

TextAbilities abilitiesOf(QWidget *widget)
{
    // A null widget fails both casts and keeps every flag false.
    TextAbilities can;
    const QMimeData *clipboard = QApplication::clipboard()->mimeData();
    if (auto *line = qobject_cast<QLineEdit *>(widget)) {
        const bool editable = !line->isReadOnly();
        can.undo = editable && line->isUndoAvailable();
        can.redo = editable && line->isRedoAvailable();
        // Text masked by the echo mode must not reach the clipboard; cut follows from copy.
        can.copy = line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        can.cut = editable && can.copy;
        can.paste = editable && clipboard && clipboard->hasText();
        can.selectAll = !line->text().isEmpty();
    } else if (auto *text = qobject_cast<QTextEdit *>(widget)) {
        const bool editable = !text->isReadOnly();
        can.undo = editable && text->document()->isUndoAvailable();
        can.redo = editable && text->document()->isRedoAvailable();
        can.copy = text->textCursor().hasSelection();
        can.cut = editable && can.copy;
        can.paste = editable && text->canPaste();
        can.selectAll = !text->document()->isEmpty();
    }
    return can;
}

} // namespace quillo::app
