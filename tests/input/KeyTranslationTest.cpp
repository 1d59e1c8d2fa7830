/*
 * Checks how a key press, given as a platform key code and Qt modifiers, becomes a decision:
 * insert text, apply a format shortcut, change the language or pass the key on. One table gives
 * the main-block positions their codes on XKB, Windows and macOS, so a test can name a key by its
 * US character and run the same case on the three platforms. The first tests fix the step from
 * code to character, and the later ones go on through translate and the decide functions. Presses
 * that mean different things on different platforms have tests of their own.
 */
#include "input/KeyTranslation.h"
#include "input/PhysicalKeys.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <array>
#include <ostream>

// GoogleTest finds PrintTo through the namespace of the argument type, so the version for QString
// stands in the global namespace and the one for KeyDecision in quillo::input. Moved elsewhere,
// they would no longer be picked up for failure messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace quillo::input {

void PrintTo(const KeyDecision &decision, std::ostream *os)
{
    // There is no default, so a compiler can warn when an action is added. A value outside these
    // four prints nothing.
    switch (decision.action) {
    case KeyDecision::Action::passOn:
        *os << "passOn";
        return;
    case KeyDecision::Action::insertText:
        *os << "insert ";
        ::PrintTo(decision.text, os);
        return;
    case KeyDecision::Action::formatShortcut:
        *os << "format " << int(decision.shortcut);
        return;
    case KeyDecision::Action::requestLanguage:
        *os << "language " << rawValue(decision.language).toStdString();
        return;
    }
}

} // namespace quillo::input

namespace {

using namespace quillo::input;

// A platform added here also needs a column in Position, a branch in code() and a name in
// platformName().
constexpr std::array<KeyPlatform, 3> kPlatforms{KeyPlatform::xkb, KeyPlatform::windows, KeyPlatform::mac};

const char *platformName(KeyPlatform platform)
{
    switch (platform) {
    case KeyPlatform::xkb:
        return "xkb";
    case KeyPlatform::windows:
        return "windows";
    case KeyPlatform::mac:
        return "mac";
    }
    return "?";
}

// The 48 main-block positions in keyboard order, with each platform's code.
struct Position
{
    // The unshifted character on a US keyboard, which serves as the name of the key in the tests.
    char16_t character;
    // In this table the XKB code is the Windows scan code plus 8: Q has 24 and 0x10, which is 16.
    // The macOS codes follow no such pattern.
    quint32 xkb;
    quint32 windows;
    quint32 mac;

    quint32 code(KeyPlatform platform) const
    {
        return platform == KeyPlatform::xkb ? xkb : platform == KeyPlatform::windows ? windows : mac;
    }
};

// These are 47 rows, no character twice, which lets codeOf() pick a row by character. Code 0 is a
// real key, A on macOS, so 0 cannot stand for "no key".
constexpr Position kPositions[] = {
    {u'`', 49, 0x29, 50},  {u'1', 10, 0x02, 18},  {u'2', 11, 0x03, 19}, {u'3', 12, 0x04, 20},
    {u'4', 13, 0x05, 21},  {u'5', 14, 0x06, 23},  {u'6', 15, 0x07, 22}, {u'7', 16, 0x08, 26},
    {u'8', 17, 0x09, 28},  {u'9', 18, 0x0A, 25},  {u'0', 19, 0x0B, 29}, {u'-', 20, 0x0C, 27},
    {u'=', 21, 0x0D, 24},  {u'q', 24, 0x10, 12},  {u'w', 25, 0x11, 13}, {u'e', 26, 0x12, 14},
    {u'r', 27, 0x13, 15},  {u't', 28, 0x14, 17},  {u'y', 29, 0x15, 16}, {u'u', 30, 0x16, 32},
    {u'i', 31, 0x17, 34},  {u'o', 32, 0x18, 31},  {u'p', 33, 0x19, 35}, {u'[', 34, 0x1A, 33},
    {u']', 35, 0x1B, 30},  {u'\\', 51, 0x2B, 42}, {u'a', 38, 0x1E, 0},  {u's', 39, 0x1F, 1},
    {u'd', 40, 0x20, 2},   {u'f', 41, 0x21, 3},   {u'g', 42, 0x22, 5},  {u'h', 43, 0x23, 4},
    {u'j', 44, 0x24, 38},  {u'k', 45, 0x25, 40},  {u'l', 46, 0x26, 37}, {u';', 47, 0x27, 41},
    {u'\'', 48, 0x28, 39}, {u'z', 52, 0x2C, 6},   {u'x', 53, 0x2D, 7},  {u'c', 54, 0x2E, 8},
    {u'v', 55, 0x2F, 9},   {u'b', 56, 0x30, 11},  {u'n', 57, 0x31, 45}, {u'm', 58, 0x32, 46},
    {u',', 59, 0x33, 43},  {u'.', 60, 0x34, 47},  {u'/', 61, 0x35, 44},
};
// The additional key of ISO keyboards, which completes the 48 positions. It yields a backslash
// like the key in the table and is kept apart so that looking up a backslash has one answer.
constexpr Position kIsoExtraKey{u'\\', 94, 0x56, 10};

// The character must be one from kPositions, in its unshifted form, because the search result is
// dereferenced without a test for the end.
quint32 codeOf(char16_t character, KeyPlatform platform)
{
    const auto found = std::find_if(std::begin(kPositions), std::end(kPositions),
                                    [character](const Position &p) { return p.character == character; });
    return found->code(platform);
}

TEST(PhysicalKeysTest, everyPlatformMapsItsPositionsToTheUsKeyCharacters)
{
    for (const KeyPlatform platform : kPlatforms) {
        SCOPED_TRACE(platformName(platform));
        for (const Position &position : kPositions)
            EXPECT_EQ(keyCharacterForCode(position.code(platform), platform), QChar(position.character))
                << "code " << position.code(platform);
        EXPECT_EQ(keyCharacterForCode(kIsoExtraKey.code(platform), platform), QChar(u'\\'));

        const QList<quint32> codes = keyPositionCodes(platform);
        EXPECT_EQ(codes.size(), 48);
        EXPECT_EQ(QSet<quint32>(codes.begin(), codes.end()).size(), 48) << "codes are distinct";
        // A listed code without a character adds a null character, so it shows up as a difference
        // instead of being skipped.
        QString characters;
        for (const quint32 code : codes)
            characters += keyCharacterForCode(code, platform).value_or(QChar());
        // Both strings are sorted, so the order in which keyPositionCodes() lists the keys is left
        // open.
        std::sort(characters.begin(), characters.end());
        QString expected = QStringLiteral("`1234567890-=qwertyuiop[]\\\\asdfghjkl;'zxcvbnm,./");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(characters, expected) << "47 characters, backslash twice";
    }
}

// Codes of keys outside the printable main block: space, Return, Tab, Backspace, Escape, the
// arrows, Delete, F1, modifiers and keypad keys (digits, operators, Enter).
struct NonPrintingKeys
{
    KeyPlatform platform;
    std::vector<quint32> codes;
};

// On Windows 0x100 marks an extended key: 0x35 is the slash of the main block, while 0x135 is the
// one on the keypad. Losing that bit would make the keypad slash count as a main-block key. Space
// is listed as well, since it has no key character either.
const NonPrintingKeys kNonPrintingKeys[] = {
    {KeyPlatform::xkb,
     {65, 36, 23, 22, 9, 111, 113, 114, 116, 119, 67, 37, 50, 66, 87, 104, 106, 63, 82, 86}},
    {KeyPlatform::windows, {0x39, 0x1C, 0x0F, 0x0E, 0x01, 0x148, 0x14B, 0x14D, 0x150, 0x153,
                            0x3B, 0x1D, 0x2A, 0x3A, 0x4F, 0x11C, 0x135, 0x37,  0x4A,  0x4E}},
    {KeyPlatform::mac,
     {49, 36, 48, 51, 53, 123, 124, 125, 126, 117, 122, 59, 56, 57, 83, 76, 75, 67, 78, 69}},
};

TEST(PhysicalKeysTest, nonPrintingAndKeypadKeysHaveNoKeyCharacter)
{
    for (const NonPrintingKeys &keys : kNonPrintingKeys) {
        for (const quint32 code : keys.codes)
            EXPECT_EQ(keyCharacterForCode(code, keys.platform), std::nullopt)
                << platformName(keys.platform) << " code " << code;
    }
}

// The result is a zero-based index: the 1 key gives 0 and the 5 key gives 4. Keys outside the five
// give no value at all.
TEST(PhysicalKeysTest, digitKeysOneToFiveAreTheLanguageShortcutPositions)
{
    for (const KeyPlatform platform : kPlatforms) {
        SCOPED_TRACE(platformName(platform));
        const char16_t digits[] = {u'1', u'2', u'3', u'4', u'5'};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(languageShortcutPosition(codeOf(digits[i], platform), platform), i);
        for (const char16_t other : {u'6', u'0', u'q', u'`'})
            EXPECT_EQ(languageShortcutPosition(codeOf(other, platform), platform), std::nullopt);
    }
}

// Modifiers as the user presses them; toQt() gives what Qt reports on each platform.
enum Press : unsigned {
    // Single bits, so that presses combine with the | operator. Command and control stay separate
    // even where Qt reports them as the same modifier.
    none = 0,
    shift = 1,
    option = 2,
    command = 4,
    control = 8,
};

// On macOS Qt reports Command as ControlModifier and Control as MetaModifier. So control with
// shift becomes Meta and Shift there, but Control and Shift elsewhere, where command and control
// end up as the same flag.
Qt::KeyboardModifiers toQt(unsigned press, KeyPlatform platform)
{
    Qt::KeyboardModifiers modifiers;
    if (press & shift)
        modifiers |= Qt::ShiftModifier;
    if (press & option)
        modifiers |= Qt::AltModifier;
    if (press & command)
        modifiers |= Qt::ControlModifier;
    if (press & control)
        modifiers |= platform == KeyPlatform::mac ? Qt::MetaModifier : Qt::ControlModifier;
    return modifiers;
}

// One row states one decision for the three platforms, so it can hold only a press that means the
// same on each of them.
struct KeyCase
{
    const char *name;
    KeyboardLanguage language;
    char16_t key;
    unsigned press;
    // The text reported by the key event itself. It may disagree with the key, as in the Caps Lock
    // rows.
    const char *characters;
    KeyDecision expected;
};

// Turns code points into UTF-16, where one beyond U+FFFF, such as U+116DA, takes two units.
QString scalars(std::u32string_view text)
{
    return QString::fromUcs4(text.data(), qsizetype(text.size()));
}

TEST(KeyTranslationTest, decisionsAgreeOnEveryPlatform)
{
    using L = KeyboardLanguage;
    // With no modifier or Shift the position picks the script text; Option gives the US character,
    // so Option-Shift-2 inserts @. Format shortcuts need Command alone and look at the event's
    // characters: "B" counts like "b", and empty text matches nothing. Language shortcuts need
    // Control alone, and Control-1 asks for English even while English is active. Control-B and
    // Command-1 have no row, because on Linux and Windows they are the same press as Command-B and
    // Control-1, while macOS tells them apart.
    const KeyCase cases[] = {
        {"script key by position", L::karen, u'q', none, "q", KeyDecision::insert(scalars(U"\u1006"))},
        {"shift selects shifted map", L::karen, u'q', shift, "q", KeyDecision::insert(scalars(U"\u1061"))},
        // Caps Lock never reaches the modifiers; it only changes the event's characters.
        {"caps lock has no effect", L::karen, u'q', none, "Q", KeyDecision::insert(scalars(U"\u1006"))},
        {"event characters are ignored", L::karen, u'q', none, "a", KeyDecision::insert(scalars(U"\u1006"))},
        {"multi-scalar output", L::karen, u'm', shift, "m",
         KeyDecision::insert(scalars(U"\u1014\u1037\u1063\u103A"))},
        {"non-BMP digit", L::eastPwo, u'0', none, "0", KeyDecision::insert(scalars(U"\U000116DA"))},
        {"option types English", L::karen, u'q', option, "q", KeyDecision::insert("q")},
        {"option shift types English shifted", L::karen, u'q', option | shift, "q", KeyDecision::insert("Q")},
        {"option shift digit", L::myanmar, u'2', option | shift, "2", KeyDecision::insert("@")},
        {"English is never translated", L::english, u'q', none, "q", KeyDecision::passOn()},
        {"English with option", L::english, u'q', option, "q", KeyDecision::passOn()},
        {"command letter", L::karen, u'q', command, "q", KeyDecision::passOn()},
        {"control letter", L::karen, u'a', control, "a", KeyDecision::passOn()},
        {"control shift letter", L::westPwo, u'a', control | shift, "a", KeyDecision::passOn()},
        {"command B", L::english, u'b', command, "b", KeyDecision::format(FormatShortcut::bold)},
        {"command B in a script", L::karen, u'b', command, "b", KeyDecision::format(FormatShortcut::bold)},
        {"command B with caps lock", L::karen, u'b', command, "B", KeyDecision::format(FormatShortcut::bold)},
        {"command I", L::myanmar, u'i', command, "i", KeyDecision::format(FormatShortcut::italic)},
        {"command U", L::english, u'u', command, "u", KeyDecision::format(FormatShortcut::underline)},
        {"command shift B", L::karen, u'b', command | shift, "b", KeyDecision::passOn()},
        {"command option B", L::karen, u'b', command | option, "b", KeyDecision::passOn()},
        {"command without characters", L::karen, u'b', command, "", KeyDecision::passOn()},
        {"control 1 while English", L::english, u'1', control, "1", KeyDecision::changeLanguage(L::english)},
        {"control 2", L::english, u'2', control, "2", KeyDecision::changeLanguage(L::karen)},
        {"control 3", L::westPwo, u'3', control, "3", KeyDecision::changeLanguage(L::myanmar)},
        {"control 4", L::karen, u'4', control, "4", KeyDecision::changeLanguage(L::eastPwo)},
        {"control 5", L::karen, u'5', control, "5", KeyDecision::changeLanguage(L::westPwo)},
        {"control shift 1", L::karen, u'1', control | shift, "1", KeyDecision::passOn()},
        {"control option 1", L::karen, u'1', control | option, "1", KeyDecision::passOn()},
        {"control 6", L::karen, u'6', control, "6", KeyDecision::passOn()},
        {"backslash key", L::karen, u'\\', none, "\\", KeyDecision::insert("'")},
    };
    for (const KeyPlatform platform : kPlatforms) {
        for (const KeyCase &c : cases) {
            SCOPED_TRACE(std::string(platformName(platform)) + ": " + c.name);
            EXPECT_EQ(decideKey(codeOf(c.key, platform), platform, toQt(c.press, platform),
                                QString::fromLatin1(c.characters), c.language),
                      c.expected);
        }
    }
}

TEST(KeyTranslationTest, isoExtraKeyTypesLikeBackslash)
{
    for (const KeyPlatform platform : kPlatforms) {
        SCOPED_TRACE(platformName(platform));
        const quint32 iso = kIsoExtraKey.code(platform);
        const quint32 backslash = codeOf(u'\\', platform);
        for (const KeyboardLanguage language : allKeyboardLanguages()) {
            for (const unsigned press : {unsigned(none), unsigned(shift), unsigned(option)}) {
                const Qt::KeyboardModifiers modifiers = toQt(press, platform);
                EXPECT_EQ(translate(iso, platform, modifiers, language),
                          translate(backslash, platform, modifiers, language));
            }
        }
        // The comparison above would also hold if both keys gave nothing, so the actual characters
        // are fixed for one language.
        EXPECT_EQ(translate(iso, platform, {}, KeyboardLanguage::karen), QStringLiteral("'"));
        EXPECT_EQ(translate(iso, platform, Qt::ShiftModifier, KeyboardLanguage::karen), QStringLiteral("\""));
    }
}

// Goes through the whole decision rather than the code lookup alone. Option matters most here: it
// makes main-block keys type US characters, yet must add nothing for Return, arrows or keypad
// keys.
TEST(KeyTranslationTest, nonPrintingKeysAreNeverTranslated)
{
    for (const NonPrintingKeys &keys : kNonPrintingKeys) {
        SCOPED_TRACE(platformName(keys.platform));
        for (const quint32 code : keys.codes) {
            for (const KeyboardLanguage language : allKeyboardLanguages()) {
                for (const Qt::KeyboardModifiers modifiers :
                     {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier),
                      Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::KeypadModifier)}) {
                    EXPECT_EQ(decideKey(code, keys.platform, modifiers, QString(), language),
                              KeyDecision::passOn())
                        << "code " << code;
                }
            }
        }
    }
}

TEST(KeyTranslationTest, keypadAndGroupSwitchFlagsAreIgnored)
{
    // Qt can set these flags without any change in what the user means. They have to be left out
    // before modifiers are compared, or Control-1 with the keypad flag would no longer count as
    // Control alone.
    const Qt::KeyboardModifiers ignored = Qt::KeypadModifier | Qt::GroupSwitchModifier;
    for (const KeyPlatform platform : kPlatforms) {
        SCOPED_TRACE(platformName(platform));
        EXPECT_EQ(decideKey(codeOf(u'q', platform), platform, ignored, "q", KeyboardLanguage::karen),
                  KeyDecision::insert(scalars(U"\u1006")));
        // ControlModifier is Command on macOS and Control elsewhere, so it means bold on the three
        // platforms as it stands. The language shortcut below needs toQt(), because its modifier
        // is Meta on macOS.
        EXPECT_EQ(decideKey(codeOf(u'b', platform), platform, ignored | Qt::ControlModifier, "b",
                            KeyboardLanguage::karen),
                  KeyDecision::format(FormatShortcut::bold));
        EXPECT_EQ(decideKey(codeOf(u'1', platform), platform, ignored | toQt(control, platform), "1",
                            KeyboardLanguage::karen),
                  KeyDecision::changeLanguage(KeyboardLanguage::english));
    }
}

TEST(KeyTranslationTest, macKeepsCommandAndControlApart)
{
    // The codes come from the mac column: 18 is the 1 key and 11 is B. Qt's names run opposite to
    // the keys here: ControlModifier is Command and MetaModifier is Control.
    const KeyPlatform mac = KeyPlatform::mac;
    // Command-1 is neither a format shortcut nor a language shortcut.
    EXPECT_EQ(decideKey(18, mac, Qt::ControlModifier, "1", KeyboardLanguage::karen), KeyDecision::passOn());
    // Control-B (Meta in Qt on macOS) is not bold and is not translated.
    EXPECT_EQ(decideKey(11, mac, Qt::MetaModifier, "b", KeyboardLanguage::karen), KeyDecision::passOn());
    // Control-1 is handled already in the key-equivalent phase.
    EXPECT_EQ(decideKeyEquivalent(18, mac, Qt::MetaModifier, "1"),
              KeyDecision::changeLanguage(KeyboardLanguage::english));
}

// On these platforms MetaModifier is the Super or Windows key. toQt() does not produce it for
// them, so the modifiers are written out.
TEST(KeyTranslationTest, superKeyBlocksTranslationAndShortcutsOnLinuxAndWindows)
{
    for (const KeyPlatform platform : {KeyPlatform::xkb, KeyPlatform::windows}) {
        SCOPED_TRACE(platformName(platform));
        const quint32 q = codeOf(u'q', platform);
        const quint32 one = codeOf(u'1', platform);
        const quint32 b = codeOf(u'b', platform);
        // Q alone would insert Karen text, and Control-1 and Control-B would be shortcuts; Super
        // added to the press turns the three into passOn.
        EXPECT_EQ(decideKey(q, platform, Qt::MetaModifier, "q", KeyboardLanguage::karen),
                  KeyDecision::passOn());
        EXPECT_EQ(
            decideKey(one, platform, Qt::ControlModifier | Qt::MetaModifier, "1", KeyboardLanguage::karen),
            KeyDecision::passOn());
        EXPECT_EQ(
            decideKey(b, platform, Qt::ControlModifier | Qt::MetaModifier, "b", KeyboardLanguage::karen),
            KeyDecision::passOn());
        // Control doubles as Command here, so Control-1 falls through the key-equivalent phase
        // and is taken by the key-down phase.
        EXPECT_EQ(decideKeyEquivalent(one, platform, Qt::ControlModifier, "1"), KeyDecision::passOn());
        // The same press as in the check above, one phase later. On macOS the key-equivalent phase
        // already answers Control-1, so which phase takes the shortcut depends on the platform.
        EXPECT_EQ(decideKeyDown(one, platform, Qt::ControlModifier, KeyboardLanguage::karen),
                  KeyDecision::changeLanguage(KeyboardLanguage::english));
    }
}

} // namespace
