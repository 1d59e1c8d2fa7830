#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

namespace quillo::input {

// The text that each of the 47 printable keys of a US keyboard produces in one input
// language, unshifted and shifted. Keys are the unshifted US key characters. A layout is
// immutable; the five built-in layouts are created once on first use and shared.
class KeyboardLayout
{
public:
    using KeyMap = QHash<QString, QString>;

    KeyboardLayout(QString name, KeyMap normal, KeyMap shifted);

    const QString &name() const { return m_name; }
    const KeyMap &normal() const { return m_normal; }
    const KeyMap &shifted() const { return m_shifted; }

    // Looks the key up in the shifted or the normal map only; a key missing from that map
    // gives none (no fallback to the other map, to the key itself or to English).
    std::optional<QString> text(const QString &keyCharacter, bool shifted) const;

    // The unshifted characters of the 47 keys, row by row from the top left.
    static QStringView keyOrder();

    static const KeyboardLayout &sgaw();
    static const KeyboardLayout &myanmar();
    static const KeyboardLayout &eastPwo();
    static const KeyboardLayout &westPwo();
    // Every key gives itself unshifted and its US shifted character shifted.
    static const KeyboardLayout &english();

private:
    QString m_name;
    KeyMap m_normal;
    KeyMap m_shifted;
};

} // namespace quillo::input
