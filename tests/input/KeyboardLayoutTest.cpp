/*
 * Checks the key-to-text tables of the five built-in layouts and the names, labels, layout pointer
 * and cycle order tied to each keyboard language. Whole key maps are compared first, then sampled
 * plain and shifted text, then keys that must yield no value. The language tests walk a table of
 * expected rows in step with allKeyboardLanguages(), so the order of those rows matters. Expected
 * script text is written as UTF-32 literals and converted to QString before it is compared.
 */
#include "input/KeyboardLayout.h"
#include "input/KeyboardLanguage.h"

#include <gtest/gtest.h>

#include <QSet>

#include <iterator>
#include <ostream>
#include <string_view>

// GoogleTest finds PrintTo by argument-dependent lookup, so this overload has to sit in the global
// namespace beside QString. Without it a failed comparison would list the string as a container of
// single characters.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace quillo::input {

// Lives in the enum's own namespace for the same lookup reason, so a mismatch reports the stored
// raw value, such as eastPwo.
void PrintTo(KeyboardLanguage language, std::ostream *os)
{
    *os << rawValue(language).toStdString();
}

} // namespace quillo::input

namespace {

using quillo::input::KeyboardLanguage;
using quillo::input::KeyboardLayout;

// Turns UTF-32 into QString's UTF-16. A code point above U+FFFF becomes a surrogate pair, so
// U+116DB gives a string of size 2.
QString scalars(std::u32string_view text)
{
    // The length is passed explicitly because a string_view does not promise a terminating zero,
    // which fromUcs4 would otherwise search for.
    return QString::fromUcs4(text.data(), qsizetype(text.size()));
}

// The accessors are called while this array is initialized, outside any test, and the stored
// addresses stay usable only because each accessor returns a reference to a lasting object.
const KeyboardLayout *const kAllLayouts[] = {&KeyboardLayout::sgaw(), &KeyboardLayout::myanmar(),
                                             &KeyboardLayout::eastPwo(), &KeyboardLayout::westPwo(),
                                             &KeyboardLayout::english()};

TEST(KeyboardLayoutTest, everyLayoutHasExactlyTheFortySevenKeysInBothMaps)
{
    // The escaped backslash counts as one character, so the four rows hold 13, 13, 11 and 10 keys,
    // 47 together.
    const QString keys = QStringLiteral("`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./");
    ASSERT_EQ(keys.size(), 47);
    EXPECT_EQ(KeyboardLayout::keyOrder(), keys);

    // A set drops the order, which is compared only for keyOrder(); the maps need to hold the
    // right keys and nothing else.
    QSet<QString> expected;
    for (const QChar key : keys)
        expected.insert(QString(key));

    for (const KeyboardLayout *layout : kAllLayouts) {
        SCOPED_TRACE(layout->name().toStdString());
        for (const auto *map : {&layout->normal(), &layout->shifted()}) {
            // The size check complements the set comparison below: a set alone would hide a
            // repeated key.
            EXPECT_EQ(map->size(), 47);
            EXPECT_EQ(QSet<QString>(map->keyBegin(), map->keyEnd()), expected);
            for (const QString &value : *map) {
                // Counts code points rather than UTF-16 units, so an East Pwo digit counts as one.
                // The upper limit of 5 is reached by the unshifted backtick in West Pwo.
                const qsizetype count = value.toUcs4().size();
                EXPECT_GE(count, 1);
                EXPECT_LE(count, 5);
            }
        }
    }
}

TEST(KeyboardLayoutTest, layoutsCarryTheirNames)
{
    EXPECT_EQ(KeyboardLayout::sgaw().name(), "Sgaw");
    EXPECT_EQ(KeyboardLayout::myanmar().name(), "Myanmar");
    EXPECT_EQ(KeyboardLayout::eastPwo().name(), "East Pwo");
    EXPECT_EQ(KeyboardLayout::westPwo().name(), "West Pwo");
    EXPECT_EQ(KeyboardLayout::english().name(), "English");
}

// One expected key in one layout. The views point at string literals, which live for the whole
// program, so copying or keeping an Entry never leaves them dangling.
struct Entry
{
    const KeyboardLayout &layout;
    char16_t key;
    std::u32string_view normal;
    std::u32string_view shifted;
};

TEST(KeyboardLayoutTest, scriptLayoutsGiveTheTabulatedText)
{
    // A sample from each script layout, not the full tables; English has its own exhaustive test.
    // The order of code points within a value counts: Sgaw backtick must give U+1021, U+1032,
    // U+1063, U+103A in exactly that sequence. Code points above U+FFFF need the eight-digit
    // escape.
    const Entry entries[] = {
        {KeyboardLayout::sgaw(), u'`', U"\u1021\u1032\u1063\u103A", U"\u1014\u1064"},
        {KeyboardLayout::sgaw(), u'9', U"\u1049", U"("},
        {KeyboardLayout::sgaw(), u'q', U"\u1006", U"\u1061"},
        {KeyboardLayout::sgaw(), u'e', U"\u1014", U"\u1062\u1062\u103A"},
        {KeyboardLayout::sgaw(), u't', U"\u1021", U"\u1062\u1065\u103A"},
        {KeyboardLayout::sgaw(), u'u', U"\u1000", U"\u103D\u1037"},
        {KeyboardLayout::sgaw(), u'i', U"\u1004", U"."},
        {KeyboardLayout::sgaw(), u']', U"\u105C", U"*"},
        {KeyboardLayout::sgaw(), u'\\', U"'", U"\""},
        {KeyboardLayout::sgaw(), u'a', U"\u1012\u103A", U"\u1019\u103A"},
        {KeyboardLayout::sgaw(), u'l', U"\u1030", U"\u101C\u102E\u1064"},
        {KeyboardLayout::sgaw(), u';', U"\u1038", U"\u1012\u102E\u1038"},
        {KeyboardLayout::sgaw(), u'm', U"\u1065\u103A", U"\u1014\u1037\u1063\u103A"},
        {KeyboardLayout::sgaw(), u',', U"\u101A", U","},
        {KeyboardLayout::sgaw(), u'.', U"\u1063\u103A", U"\u1062\u103A"},
        {KeyboardLayout::sgaw(), u'/', U"/", U"?"},

        {KeyboardLayout::myanmar(), u'`', U"\u1050", U"\u100E"},
        {KeyboardLayout::myanmar(), u'1', U"\u1041", U"\u100D"},
        {KeyboardLayout::myanmar(), u'8', U"\u1048", U"*"},
        {KeyboardLayout::myanmar(), u'r', U"\u1019", U"\u104E"},
        {KeyboardLayout::myanmar(), u'o', U"\u101E", U"\u103F"},
        {KeyboardLayout::myanmar(), u']', U"\u1029", U"\u102A"},
        {KeyboardLayout::myanmar(), u'\\', U"\u104F", U"|"},
        {KeyboardLayout::myanmar(), u'a', U"\u1031", U"\u1017"},
        {KeyboardLayout::myanmar(), u'f', U"\u103A", U"\u1039"},
        {KeyboardLayout::myanmar(), u'm', U"\u102C", U"\u1026"},
        {KeyboardLayout::myanmar(), u',', U"\u104A", U","},
        {KeyboardLayout::myanmar(), u'.', U"\u104B", U"."},

        {KeyboardLayout::eastPwo(), u'`', U"`", U"~"},
        {KeyboardLayout::eastPwo(), u'1', U"\U000116DB", U"\u1020"},
        {KeyboardLayout::eastPwo(), u'4', U"\U000116DE", U"$"},
        {KeyboardLayout::eastPwo(), u'e', U"\u105E", U"\u1014"},
        {KeyboardLayout::eastPwo(), u'y', U"\u1015", U"\u102B\u1032"},
        {KeyboardLayout::eastPwo(), u']', U"\u2605", U"\u1070"},
        {KeyboardLayout::eastPwo(), u'\\', U"\\", U"|"},
        {KeyboardLayout::eastPwo(), u'x', U"\u1011", U"\u1011"},
        {KeyboardLayout::eastPwo(), u'm', U"\u102C", U"\u105C"},
        {KeyboardLayout::eastPwo(), u',', U",", U"\u104A"},
        {KeyboardLayout::eastPwo(), u'.', U"\u108B", U"\u104B"},

        {KeyboardLayout::westPwo(), u'`', U"\u1016\u103B\u102D\u1069\u1037", U"\u103D\u1037"},
        {KeyboardLayout::westPwo(), u'2', U"\u1042", U"@"},
        {KeyboardLayout::westPwo(), u'-', U"-", U"\u1012\u1039\u1013"},
        {KeyboardLayout::westPwo(), u'o', U"\u1065", U"\u1067"},
        {KeyboardLayout::westPwo(), u']', U"]", U"}"},
        {KeyboardLayout::westPwo(), u'a', U"\u1066", U"\u1061"},
        {KeyboardLayout::westPwo(), u'f', U"\u1060", U"\u101D"},
        {KeyboardLayout::westPwo(), u'l', U"\u1030", U"\u101C\u102E\u106B"},
        {KeyboardLayout::westPwo(), u'x', U"\u1011", U"\u103E\u1030"},
        {KeyboardLayout::westPwo(), u'c', U"\u1001", U"\u1017\u102F"},
        {KeyboardLayout::westPwo(), u'v', U"\u101C", U"\u101B\u103D\u103E"},
        {KeyboardLayout::westPwo(), u'm', U"\u100E", U"\u104B"},
    };
    for (const Entry &entry : entries) {
        const QString key(QChar(entry.key));
        // Labels a failure with layout and key, for example "Sgaw q", since all rows share the
        // same two assertions.
        SCOPED_TRACE(QString(entry.layout.name() + u' ' + key).toStdString());
        // The lookup returns an optional, and an empty optional never equals a QString, so a
        // missing key fails here instead of passing as empty text.
        EXPECT_EQ(entry.layout.text(key, false), scalars(entry.normal));
        EXPECT_EQ(entry.layout.text(key, true), scalars(entry.shifted));
    }
}

TEST(KeyboardLayoutTest, eastPwoDigitsLieOutsideTheBasicPlane)
{
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        const std::optional<QString> text = KeyboardLayout::eastPwo().text(QString(QChar(digit)), false);
        // Stops the test before the dereferences below if a digit has no entry.
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->size(), 2) << "two UTF-16 units";
        // Digits are consecutive from U+116DA, so '3' gives 0x116DA + 3 = U+116DD. Each takes a
        // surrogate pair, so code that deletes or steps by a single QChar would split it.
        EXPECT_EQ(text->toUcs4(), QList<uint>{0x116DAu + (digit - u'0')});
    }
}

TEST(KeyboardLayoutTest, sgawDigitsOneToSixIgnoreShift)
{
    for (char16_t digit = u'1'; digit <= u'6'; ++digit) {
        const QString key{QChar(digit)};
        // Maps the ASCII digit onto the block starting at U+1040: '4' gives 0x1040 + 4 = U+1044.
        const QString myanmarDigit{QChar(char16_t(0x1040 + (digit - u'0')))};
        EXPECT_EQ(KeyboardLayout::sgaw().text(key, false), myanmarDigit);
        EXPECT_EQ(KeyboardLayout::sgaw().text(key, true), myanmarDigit);
    }
    // Marks the end of the range: shifted 7 gives U+101B and not the digit U+1047.
    EXPECT_EQ(KeyboardLayout::sgaw().text(QStringLiteral("7"), true), QString(QChar(0x101B)));
}

TEST(KeyboardLayoutTest, keysOutsideTheKeyOrderGiveNone)
{
    // Shift is a separate argument, so "Q" and "{" are not keys although Shift can produce them.
    // The empty string and "qq" show that the whole string has to match one key.
    const QString missing[] = {QStringLiteral("Q"), QStringLiteral(" "), QString(), QStringLiteral("qq"),
                               QStringLiteral("{")};
    for (const KeyboardLayout *layout : kAllLayouts) {
        for (const QString &key : missing) {
            EXPECT_EQ(layout->text(key, false), std::nullopt) << layout->name().toStdString();
            EXPECT_EQ(layout->text(key, true), std::nullopt) << layout->name().toStdString();
        }
    }
}

TEST(KeyboardLayoutTest, lookupUsesOnlyTheChosenMap)
{
    // The constructor takes the name, then the normal map, then the shifted map. Giving each map a
    // different key exposes any fallback from one map to the other.
    const KeyboardLayout custom(QStringLiteral("Partial"), {{QStringLiteral("a"), QStringLiteral("x")}},
                                {{QStringLiteral("b"), QStringLiteral("y")}});
    EXPECT_EQ(custom.text(QStringLiteral("a"), false), QStringLiteral("x"));
    EXPECT_EQ(custom.text(QStringLiteral("a"), true), std::nullopt);
    EXPECT_EQ(custom.text(QStringLiteral("b"), true), QStringLiteral("y"));
    EXPECT_EQ(custom.text(QStringLiteral("b"), false), std::nullopt);
}

TEST(KeyboardLayoutTest, englishKeysGiveThemselvesAndTheirUsShiftedCharacter)
{
    const QString keys = QStringLiteral("`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./");
    // Runs parallel to the keys string: index 2 pairs '2' with '@'. An edit to one string needs
    // the matching edit at the same position in the other.
    const QString shifted = QStringLiteral("~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?");
    // Guards shifted.at(i) in the loop, which would read out of range if this string were shorter.
    ASSERT_EQ(shifted.size(), keys.size());
    const KeyboardLayout &english = quillo::input::englishLayout();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const QString key(keys.at(i));
        EXPECT_EQ(english.text(key, false), key);
        EXPECT_EQ(english.text(key, true), QString(shifted.at(i))) << key.toStdString();
    }
    // These pairs are spelled out, so they hold even if both strings above were to slip by the
    // same position.
    EXPECT_EQ(english.text(QStringLiteral("["), false), QStringLiteral("["));
    EXPECT_EQ(english.text(QStringLiteral("["), true), QStringLiteral("{"));
    EXPECT_EQ(english.text(QStringLiteral("'"), true), QStringLiteral("\""));
}

TEST(KeyboardLayoutTest, layoutsAreBuiltOnceAndShared)
{
    // Compares addresses, not contents: callers may keep a pointer to a layout and test identity
    // with it.
    EXPECT_EQ(&KeyboardLayout::sgaw(), &KeyboardLayout::sgaw());
    EXPECT_EQ(&quillo::input::englishLayout(), &KeyboardLayout::english());
    EXPECT_EQ(quillo::input::layout(KeyboardLanguage::karen), quillo::input::layout(KeyboardLanguage::karen));
}

// Everything expected of one language, including its place in the cycle.
struct LanguageRow
{
    KeyboardLanguage language;
    // The stored text, which can differ from the display name: karen is stored as "karen" but
    // shown as "Sgaw".
    const char *raw;
    const char *displayName;
    std::u32string_view nativeName;
    std::u32string_view shortLabel;
    // Null for English, so a caller of layout() has to test the pointer before using it; the
    // English table is reached through englishLayout().
    const KeyboardLayout *layout;
    KeyboardLanguage next;
};

TEST(KeyboardLanguageTest, namesLayoutsAndCycleFollowTheLanguageTable)
{
    // Rows follow the enum's declaration order, and the next column forms a ring that returns from
    // westPwo to english.
    const LanguageRow rows[] = {
        {KeyboardLanguage::english, "english", "English", U"English", U"EN", nullptr,
         KeyboardLanguage::karen},
        {KeyboardLanguage::karen, "karen", "Sgaw", U"\u1005\u103E\u102E\u1064", U"\u1000\u100A\u102E",
         &KeyboardLayout::sgaw(), KeyboardLanguage::myanmar},
        {KeyboardLanguage::myanmar, "myanmar", "Myanmar", U"\u1019\u103C\u1014\u103A\u1019\u102C",
         U"\u1019\u103C\u1014\u103A", &KeyboardLayout::myanmar(), KeyboardLanguage::eastPwo},
        {KeyboardLanguage::eastPwo, "eastPwo", "East Pwo", U"\u1016\u1060\u102F\u1036", U"EP",
         &KeyboardLayout::eastPwo(), KeyboardLanguage::westPwo},
        {KeyboardLanguage::westPwo, "westPwo", "West Pwo", U"\u1016\u103B\u102D\u1069\u1037", U"WP",
         &KeyboardLayout::westPwo(), KeyboardLanguage::english},
    };
    const auto all = quillo::input::allKeyboardLanguages();
    // Must be fatal, because the loop indexes rows by the size of the other list and could run
    // past the end.
    ASSERT_EQ(all.size(), std::size(rows));
    for (std::size_t i = 0; i < all.size(); ++i) {
        const LanguageRow &row = rows[i];
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(all[i], row.language) << "declaration order";
        EXPECT_EQ(quillo::input::rawValue(row.language), QLatin1String(row.raw));
        // Closes the round trip: the text written for a language has to read back as the same
        // language.
        EXPECT_EQ(quillo::input::keyboardLanguageFromRawValue(QLatin1String(row.raw)), row.language);
        EXPECT_EQ(quillo::input::displayName(row.language), QLatin1String(row.displayName));
        EXPECT_EQ(quillo::input::nativeName(row.language), scalars(row.nativeName));
        EXPECT_EQ(quillo::input::shortLabel(row.language), scalars(row.shortLabel));
        EXPECT_EQ(quillo::input::layout(row.language), row.layout);
        EXPECT_EQ(quillo::input::next(row.language), row.next);
    }
}

TEST(KeyboardLanguageTest, unknownStoredTextReadsAsEnglish)
{
    // Matching is exact: letter case counts, spaces are not trimmed, and a display name such as
    // "Sgaw" is not accepted.
    const QString notRawValues[] = {QStringLiteral("Karen"),
                                    QStringLiteral("KAREN"),
                                    QStringLiteral(" karen"),
                                    QStringLiteral("karen "),
                                    QStringLiteral("eastpwo"),
                                    QStringLiteral("Sgaw"),
                                    QString()};
    for (const QString &text : notRawValues) {
        // The plain parser reports unknown text as no value; only the second function turns that
        // into English.
        EXPECT_EQ(quillo::input::keyboardLanguageFromRawValue(text), std::nullopt) << text.toStdString();
        EXPECT_EQ(quillo::input::keyboardLanguageOrEnglish(text), KeyboardLanguage::english);
    }
    // Confirms that a valid value passes through, so the fallback function does not simply answer
    // English.
    EXPECT_EQ(quillo::input::keyboardLanguageOrEnglish(QStringLiteral("westPwo")), KeyboardLanguage::westPwo);
}

} // namespace
