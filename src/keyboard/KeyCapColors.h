#pragma once

#include <QColor>

namespace quillo::keyboard {

// The colors of a key cap in one state and appearance.
struct KeyCapColors
{
    QColor background;
    QColor title; // text and symbol
    QColor hint;
    QColor border; // a 0.5-point hairline
};

// Ordinary keys (characters, space) are white (dark: 0.3 grey) and darken when pressed;
// special keys are the 0.8 grey (dark: 0.19) and lighten when pressed. A prominent key
// (an active shift) is white with black symbols, the special grey while pressed.
KeyCapColors keyCapColors(bool special, bool pressed, bool prominent, bool dark);

} // namespace quillo::keyboard
