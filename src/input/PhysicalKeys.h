#pragma once

#include <QChar>
#include <QList>
#include <QtGlobal>

#include <optional>

namespace quillo::input {

// The kind of key-position code a key event carries: XKB keycodes from
// QKeyEvent::nativeScanCode() on X11 and Wayland (evdev code + 8), PC set-1 scan codes from
// nativeScanCode() on Windows (extended keys carry 0x100), and virtual key codes from
// nativeVirtualKey() on macOS.
enum class KeyPlatform { xkb, windows, mac };

constexpr KeyPlatform currentKeyPlatform()
{
#if defined(Q_OS_MACOS)
    return KeyPlatform::mac;
#elif defined(Q_OS_WIN)
    return KeyPlatform::windows;
#else
    return KeyPlatform::xkb;
#endif
}

// What the platform's keyboards call the key that holds the other layer (Qt's Alt):
// "Option" on macOS, "Alt" elsewhere.
constexpr const char *alternateKeyName(KeyPlatform platform)
{
    return platform == KeyPlatform::mac ? "Option" : "Alt";
}

// The unshifted US character of the main-block key at this position, whatever input
// source the system has selected. Both the backslash key and the extra key of ISO
// keyboards give the backslash. Non-printing, function and keypad keys give none.
std::optional<QChar> keyCharacterForCode(quint32 code, KeyPlatform platform);

// The 48 codes of the main-block positions known to keyCharacterForCode.
QList<quint32> keyPositionCodes(KeyPlatform platform);

// For the digit keys 1 to 5 of the main block, the position 0 to 4 in the language order
// that Control with that digit selects; none for any other key.
std::optional<int> languageShortcutPosition(quint32 code, KeyPlatform platform);

} // namespace quillo::input
