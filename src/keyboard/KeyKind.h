#pragma once

#include <QString>

namespace quillo::keyboard {

// What a key of the on-screen keyboard does: type the key character of a US key position
// (such as "q" or "["), or one of the special keys.
struct KeyKind
{
    enum class Type { character, shift, backspace, space, newline, nextLanguage, dismiss };

    Type type = Type::character;
    QString character; // the US key character, for `character` keys only

    static KeyKind characterKey(const QString &keyCharacter) { return {Type::character, keyCharacter}; }
    static KeyKind of(Type type) { return {type, {}}; }

    // Shift, backspace, return, next language and hide are drawn in the darker fill.
    bool isSpecial() const { return type != Type::character && type != Type::space; }

    friend bool operator==(const KeyKind &a, const KeyKind &b)
    {
        return a.type == b.type && (a.type != Type::character || a.character == b.character);
    }
};

} // namespace quillo::keyboard
