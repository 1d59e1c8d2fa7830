#pragma once

#include "input/KeyboardLanguage.h"

namespace quillo::model {
class Preferences;
}

namespace quillo::input {

// The application's current input language, kept in the preferences as a raw value.
// A stored text that is no raw value reads as English and stays until the next switch.
KeyboardLanguage currentKeyboardLanguage(const model::Preferences &preferences);
void setCurrentKeyboardLanguage(model::Preferences &preferences, KeyboardLanguage language);

} // namespace quillo::input
