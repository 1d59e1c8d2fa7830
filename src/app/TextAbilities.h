#pragma once

class QWidget;

namespace quillo::app {

// What the Edit commands can do on a text field right now.
struct TextAbilities
{
    bool undo = false;
    bool redo = false;
    bool cut = false;
    bool copy = false;
    bool paste = false;
    bool selectAll = false;
};

// What the Edit commands can do on `widget`, a line or a text edit; nothing for any other.
TextAbilities abilitiesOf(QWidget *widget);

} // namespace quillo::app
