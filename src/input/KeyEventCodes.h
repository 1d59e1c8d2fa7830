#pragma once

#include <QString>

class QKeyEvent;

namespace quillo::input {

// The key's position as the key tables name it: the X keycode (or Windows scan code), or the
// macOS virtual key code.
quint32 keyPositionCode(const QKeyEvent &event);

// The characters of the key without modifiers, as the format shortcuts look at them.
QString charactersIgnoringModifiers(const QKeyEvent &event);

} // namespace quillo::input
