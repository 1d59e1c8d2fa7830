/*
 * Passes the input language between callers and the preferences as a raw value, holding no copy
 * here, so reads follow the stored value.
 */
#include "input/LanguagePreference.h"

#include "model/Preferences.h"

namespace quillo::input {

KeyboardLanguage currentKeyboardLanguage(const model::Preferences &preferences)
{
    return keyboardLanguageOrEnglish(preferences.keyboardLanguageRawValue());
}

void setCurrentKeyboardLanguage(model::Preferences &preferences, KeyboardLanguage language)
{
    preferences.setKeyboardLanguageRawValue(rawValue(language));
}

} // namespace quillo::input
