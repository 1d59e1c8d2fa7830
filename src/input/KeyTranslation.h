#pragma once

#include "input/FormatShortcut.h"
#include "input/KeyboardLanguage.h"
#include "input/PhysicalKeys.h"

#include <QString>
#include <Qt>

#include <optional>

namespace quillo::input {

// What the note's text view does with one key press. Only the field that belongs to the
// action is meaningful; the others keep their defaults so that decisions compare equal.
struct KeyDecision
{
    enum class Action { passOn, insertText, formatShortcut, requestLanguage };

    Action action = Action::passOn;
    QString text;
    FormatShortcut shortcut = FormatShortcut::bold;
    KeyboardLanguage language = KeyboardLanguage::english;

    static KeyDecision passOn() { return {}; }
    static KeyDecision insert(const QString &inserted);
    static KeyDecision format(FormatShortcut formatShortcut);
    static KeyDecision changeLanguage(KeyboardLanguage requested);

    friend bool operator==(const KeyDecision &, const KeyDecision &) = default;
};

// Modifiers, as Qt reports them: Command is Qt::ControlModifier everywhere; Control is
// Qt::MetaModifier on macOS and the same Qt::ControlModifier elsewhere; Option is
// Qt::AltModifier. Caps Lock never appears, and keypad and group-switch flags are ignored.
// On Linux and Windows Meta is the Super key, which counts as Command for blocking
// translation and spoils "exactly Control" and "exactly Command".

// The key-equivalent phase: Command-B/I/U format shortcuts (chosen by the characters of
// the event ignoring modifiers) and Control-1 to Control-5 language requests.
KeyDecision decideKeyEquivalent(quint32 code, KeyPlatform platform, Qt::KeyboardModifiers modifiers,
                                const QString &charactersIgnoringModifiers);

// The key-down phase: Control-1 to Control-5, then translation into the current language.
KeyDecision decideKeyDown(quint32 code, KeyPlatform platform, Qt::KeyboardModifiers modifiers,
                          KeyboardLanguage language);

// The text a key position gives in the language, or none when the key is left to the
// platform: English current, Command or Control down, or not a printable main-block key.
// Option selects the English layout, Shift the shifted map.
std::optional<QString> translate(quint32 code, KeyPlatform platform, Qt::KeyboardModifiers modifiers,
                                 KeyboardLanguage language);

// Both phases in order, as the text view applies them to one key press.
KeyDecision decideKey(quint32 code, KeyPlatform platform, Qt::KeyboardModifiers modifiers,
                      const QString &charactersIgnoringModifiers, KeyboardLanguage language);

} // namespace quillo::input
