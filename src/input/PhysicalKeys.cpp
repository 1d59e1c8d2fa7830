/*
 * Translates native key codes into US key characters and language shortcut positions by searching
 * small constant tables, one pair for each platform. Two switch functions pick the table, and the
 * public functions search it or list its codes. The caller names the platform, so the tables of
 * all three are present in every build. No state is kept, and a code outside the table gives none.
 */
#include "input/PhysicalKeys.h"

#include <algorithm>
#include <array>

namespace quillo::input {

namespace {

// Two codes may share a character, as the backslash does, but a code must stand only once in a
// table because the search stops at the first match.
struct KeyPosition
{
    quint32 code;
    char16_t character;
};

using PositionTable = std::array<KeyPosition, 48>;

// macOS virtual key codes of the US keyboard; 10 is the extra key of ISO keyboards.
constexpr PositionTable kMacPositions{{
    {0, u'a'},  {1, u's'},   {2, u'd'},   {3, u'f'},  {4, u'h'},  {5, u'g'},  {6, u'z'},   {7, u'x'},
    {8, u'c'},  {9, u'v'},   {10, u'\\'}, {11, u'b'}, {12, u'q'}, {13, u'w'}, {14, u'e'},  {15, u'r'},
    {16, u'y'}, {17, u't'},  {18, u'1'},  {19, u'2'}, {20, u'3'}, {21, u'4'}, {22, u'6'},  {23, u'5'},
    {24, u'='}, {25, u'9'},  {26, u'7'},  {27, u'-'}, {28, u'8'}, {29, u'0'}, {30, u']'},  {31, u'o'},
    {32, u'u'}, {33, u'['},  {34, u'i'},  {35, u'p'}, {37, u'l'}, {38, u'j'}, {39, u'\''}, {40, u'k'},
    {41, u';'}, {42, u'\\'}, {43, u','},  {44, u'/'}, {45, u'n'}, {46, u'm'}, {47, u'.'},  {50, u'`'},
}};

// XKB keycodes (evdev code + 8); 94 is the extra key of ISO keyboards.
constexpr PositionTable kXkbPositions{{
    {49, u'`'}, {10, u'1'},  {11, u'2'}, {12, u'3'}, {13, u'4'},  {14, u'5'}, {15, u'6'}, {16, u'7'},
    {17, u'8'}, {18, u'9'},  {19, u'0'}, {20, u'-'}, {21, u'='},  {24, u'q'}, {25, u'w'}, {26, u'e'},
    {27, u'r'}, {28, u't'},  {29, u'y'}, {30, u'u'}, {31, u'i'},  {32, u'o'}, {33, u'p'}, {34, u'['},
    {35, u']'}, {51, u'\\'}, {38, u'a'}, {39, u's'}, {40, u'd'},  {41, u'f'}, {42, u'g'}, {43, u'h'},
    {44, u'j'}, {45, u'k'},  {46, u'l'}, {47, u';'}, {48, u'\''}, {52, u'z'}, {53, u'x'}, {54, u'c'},
    {55, u'v'}, {56, u'b'},  {57, u'n'}, {58, u'm'}, {59, u','},  {60, u'.'}, {61, u'/'}, {94, u'\\'},
}};

// PC set-1 scan codes without the extended flag; 0x56 is the extra key of ISO keyboards.
constexpr PositionTable kWindowsPositions{{
    {0x29, u'`'}, {0x02, u'1'},  {0x03, u'2'}, {0x04, u'3'}, {0x05, u'4'},  {0x06, u'5'},  {0x07, u'6'},
    {0x08, u'7'}, {0x09, u'8'},  {0x0A, u'9'}, {0x0B, u'0'}, {0x0C, u'-'},  {0x0D, u'='},  {0x10, u'q'},
    {0x11, u'w'}, {0x12, u'e'},  {0x13, u'r'}, {0x14, u't'}, {0x15, u'y'},  {0x16, u'u'},  {0x17, u'i'},
    {0x18, u'o'}, {0x19, u'p'},  {0x1A, u'['}, {0x1B, u']'}, {0x2B, u'\\'}, {0x1E, u'a'},  {0x1F, u's'},
    {0x20, u'd'}, {0x21, u'f'},  {0x22, u'g'}, {0x23, u'h'}, {0x24, u'j'},  {0x25, u'k'},  {0x26, u'l'},
    {0x27, u';'}, {0x28, u'\''}, {0x2C, u'z'}, {0x2D, u'x'}, {0x2E, u'c'},  {0x2F, u'v'},  {0x30, u'b'},
    {0x31, u'n'}, {0x32, u'm'},  {0x33, u','}, {0x34, u'.'}, {0x35, u'/'},  {0x56, u'\\'},
}};

// The digit keys 1 to 5 in language order.
using ShortcutTable = std::array<quint32, 5>;
// The index in the table is the result, so the order counts. The codes cannot be computed from the
// first one: on macOS 22 is the 6 key and 23 the 5 key.
constexpr ShortcutTable kMacLanguageShortcutKeys{18, 19, 20, 21, 23};
constexpr ShortcutTable kXkbLanguageShortcutKeys{10, 11, 12, 13, 14};
constexpr ShortcutTable kWindowsLanguageShortcutKeys{0x02, 0x03, 0x04, 0x05, 0x06};

const PositionTable &positions(KeyPlatform platform)
{
    switch (platform) {
    case KeyPlatform::xkb:
        return kXkbPositions;
    case KeyPlatform::windows:
        return kWindowsPositions;
    case KeyPlatform::mac:
        return kMacPositions;
    }
    // A value outside the three enumerators would get here, which is undefined behaviour, so an
    // integer must not be cast to KeyPlatform unchecked.
    Q_UNREACHABLE();
}

const ShortcutTable &languageShortcutKeys(KeyPlatform platform)
{
    switch (platform) {
    case KeyPlatform::xkb:
        return kXkbLanguageShortcutKeys;
    case KeyPlatform::windows:
        return kWindowsLanguageShortcutKeys;
    case KeyPlatform::mac:
        return kMacLanguageShortcutKeys;
    }
    Q_UNREACHABLE();
}

} // namespace

// The same number means different keys: 30 is u on XKB, the closing bracket on macOS and, as 0x1E,
// a on Windows. The platform must therefore match the source of the code. A Windows code must keep
// its extended flag: 0x135 finds nothing, while 0x35 gives the slash.
std::optional<QChar> keyCharacterForCode(quint32 code, KeyPlatform platform)
{
    const PositionTable &table = positions(platform);
    const auto found =
        std::find_if(table.begin(), table.end(), [code](const KeyPosition &key) { return key.code == code; });
    if (found == table.end())
        return std::nullopt;
    return QChar(found->character);
}

// The codes come in table order, which is ascending only for macOS.
QList<quint32> keyPositionCodes(KeyPlatform platform)
{
    QList<quint32> codes;
    for (const KeyPosition &key : positions(platform))
        codes.append(key.code);
    return codes;
}

std::optional<int> languageShortcutPosition(quint32 code, KeyPlatform platform)
{
    const ShortcutTable &keys = languageShortcutKeys(platform);
    const auto found = std::find(keys.begin(), keys.end(), code);
    if (found == keys.end())
        return std::nullopt;
    // The distance from the start is the language position: XKB code 14 is the fifth entry and
    // gives 4.
    return int(found - keys.begin());
}

} // namespace quillo::input
