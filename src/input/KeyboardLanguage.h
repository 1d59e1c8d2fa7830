#pragma once

#include <QString>

#include <array>
#include <optional>

namespace quillo::input {

class KeyboardLayout;

// The input languages. Declaration order is the order of the language lists, of the
// Control-1 to Control-5 shortcuts and of cycling with next().
enum class KeyboardLanguage { english, karen, myanmar, eastPwo, westPwo };

constexpr std::array<KeyboardLanguage, 5> allKeyboardLanguages()
{
    return {KeyboardLanguage::english, KeyboardLanguage::karen, KeyboardLanguage::myanmar,
            KeyboardLanguage::eastPwo, KeyboardLanguage::westPwo};
}

// The stored form, as kept under "keyboardLanguage" in the preferences.
QString rawValue(KeyboardLanguage language);
// Exact, case-sensitive match against the five raw values.
std::optional<KeyboardLanguage> keyboardLanguageFromRawValue(const QString &text);
// How every reader of the stored preference interprets it: anything unknown is English.
KeyboardLanguage keyboardLanguageOrEnglish(const QString &text);

// Name in menus and accessibility labels.
QString displayName(KeyboardLanguage language);
// Name in the language's own script.
QString nativeName(KeyboardLanguage language);
// Text on the collapsed language button.
QString shortLabel(KeyboardLanguage language);

// The following language in declaration order; English follows West Pwo.
KeyboardLanguage next(KeyboardLanguage language);

// The script layout, or nullptr for English: callers use its presence to tell script
// languages from English.
const KeyboardLayout *layout(KeyboardLanguage language);
const KeyboardLayout &englishLayout();

} // namespace quillo::input
