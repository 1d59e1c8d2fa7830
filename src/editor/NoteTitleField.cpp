/*
 * Prefers one fixed title width, whatever the text.
 */
#include "editor/NoteTitleField.h"

namespace quillo::editor {

QSize NoteTitleField::sizeHint() const
{
    // QLineEdit's height still follows font and style.
    return QSize(220, QLineEdit::sizeHint().height());
}

} // namespace quillo::editor
