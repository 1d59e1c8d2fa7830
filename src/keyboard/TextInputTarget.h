#pragma once

#include <QString>

class QWidget;

namespace quillo::keyboard {

// What the on-screen keyboard types into. The note text view offers it, so that keys go
// through the same insertion as typed text (typing attributes, undo, change notification)
// while the keyboard knows nothing of the editor.
class TextInputTarget
{
public:
    virtual ~TextInputTarget() = default;

    // The widget that takes the keyboard focus while typing.
    virtual QWidget *inputWidget() = 0;
    // Inserts text over the selection, as typed text is.
    virtual void insertTypedText(const QString &text) = 0;
    // Deletes backward once, as the Backspace key does.
    virtual void deleteBackward() = 0;
    // Breaks the paragraph as the Return key does, so lists continue alike.
    virtual void insertNewline() = 0;
};

} // namespace quillo::keyboard
