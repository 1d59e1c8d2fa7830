#pragma once

#include "ui/PressableButton.h"

namespace quillo::ui {

// A pressable button whose checked state only its owner sets, from the state it shows: a
// click asks for the change, and the state follows once it happened.
class StateButton : public PressableButton
{
public:
    using PressableButton::PressableButton;

protected:
    void nextCheckState() override;
};

} // namespace quillo::ui
