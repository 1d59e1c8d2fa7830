#include "input/KeyboardLayout.h"

#include <array>
#include <iterator>
#include <utility>

namespace quillo::input {

namespace {

constexpr char16_t kKeyOrder[] = u"`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./";
constexpr std::size_t kKeyCount = 47;
static_assert(std::size(kKeyOrder) - 1 == kKeyCount);

// The US shifted character of each key, in key order.
constexpr char16_t kEnglishShifted[] = u"~!@#$%^&*()_+QWERTYUIOP{}|ASDFGHJKL:\"ZXCVBNM<>?";
static_assert(std::size(kEnglishShifted) - 1 == kKeyCount);

// The unshifted and shifted output of one key as Unicode scalars.
struct KeyOutputs
{
    const char32_t *normal;
    const char32_t *shifted;
};

using LayoutTable = std::array<KeyOutputs, kKeyCount>;

// The script layouts, one row per key in key order (the key is named in the comment).

// Sgaw
constexpr LayoutTable kSgawOutputs{{
    {U"\u1021\u1032\u1063\u103A", U"\u1014\u1064"}, // `
    {U"\u1041", U"\u1041"},                         // 1
    {U"\u1042", U"\u1042"},                         // 2
    {U"\u1043", U"\u1043"},                         // 3
    {U"\u1044", U"\u1044"},                         // 4
    {U"\u1045", U"\u1045"},                         // 5
    {U"\u1046", U"\u1046"},                         // 6
    {U"\u1047", U"\u101B"},                         // 7
    {U"\u1048", U"\u1002"},                         // 8
    {U"\u1049", U"\u0028"},                         // 9
    {U"\u1040", U"\u0029"},                         // 0
    {U"\u002D", U"\u005F"},                         // -
    {U"\u003D", U"\u002B"},                         // =
    {U"\u1006", U"\u1061"},                         // q
    {U"\u1010", U"\u101D"},                         // w
    {U"\u1014", U"\u1062\u1062\u103A"},             // e
    {U"\u1019", U"\u1064"},                         // r
    {U"\u1021", U"\u1062\u1065\u103A"},             // t
    {U"\u1015", U"\u1062\u1063\u103A"},             // y
    {U"\u1000", U"\u103D\u1037"},                   // u
    {U"\u1004", U"\u002E"},                         // i
    {U"\u101E", U"\u103E\u102F"},                   // o
    {U"\u1005", U"\u1066"},                         // p
    {U"\u101F", U"\u1027"},                         // [
    {U"\u105C", U"\u002A"},                         // ]
    {U"\u0027", U"\u0022"},                         // backslash
    {U"\u1012\u103A", U"\u1019\u103A"},             // a
    {U"\u103B", U"\u103E"},                         // s
    {U"\u102D", U"\u102E"},                         // d
    {U"\u103A", U"\u1060"},                         // f
    {U"\u102B", U"\u103D"},                         // g
    {U"\u1037", U"\u1036"},                         // h
    {U"\u103C", U"\u1032"},                         // j
    {U"\u102F", U"\u1012"},                         // k
    {U"\u1030", U"\u101C\u102E\u1064"},             // l
    {U"\u1038", U"\u1012\u102E\u1038"},             // ;
    {U"\u0027", U"\u0022"},                         // '
    {U"\u1016", U"\u1007"},                         // z
    {U"\u1011", U"\u1062"},                         // x
    {U"\u1001", U"\u1003"},                         // c
    {U"\u101C", U"\u103B\u1037"},                   // v
    {U"\u1018", U"\u103E\u1037"},                   // b
    {U"\u100A", U"\u1065"},                         // n
    {U"\u1065\u103A", U"\u1014\u1037\u1063\u103A"}, // m
    {U"\u101A", U"\u002C"},                         // ,
    {U"\u1063\u103A", U"\u1062\u103A"},             // .
    {U"\u002F", U"\u003F"},                         // /
}};

// Myanmar
constexpr LayoutTable kMyanmarOutputs{{
    {U"\u1050", U"\u100E"}, // `
    {U"\u1041", U"\u100D"}, // 1
    {U"\u1042", U"\u1052"}, // 2
    {U"\u1043", U"\u100B"}, // 3
    {U"\u1044", U"\u1053"}, // 4
    {U"\u1045", U"\u1054"}, // 5
    {U"\u1046", U"\u1055"}, // 6
    {U"\u1047", U"\u101B"}, // 7
    {U"\u1048", U"\u002A"}, // 8
    {U"\u1049", U"\u0028"}, // 9
    {U"\u1040", U"\u0029"}, // 0
    {U"\u002D", U"\u005F"}, // -
    {U"\u003D", U"\u002B"}, // =
    {U"\u1006", U"\u1008"}, // q
    {U"\u1010", U"\u101D"}, // w
    {U"\u1014", U"\u1023"}, // e
    {U"\u1019", U"\u104E"}, // r
    {U"\u1021", U"\u1024"}, // t
    {U"\u1015", U"\u104C"}, // y
    {U"\u1000", U"\u1025"}, // u
    {U"\u1004", U"\u104D"}, // i
    {U"\u101E", U"\u103F"}, // o
    {U"\u1005", U"\u100F"}, // p
    {U"\u101F", U"\u1027"}, // [
    {U"\u1029", U"\u102A"}, // ]
    {U"\u104F", U"\u007C"}, // backslash
    {U"\u1031", U"\u1017"}, // a
    {U"\u103B", U"\u103E"}, // s
    {U"\u102D", U"\u102E"}, // d
    {U"\u103A", U"\u1039"}, // f
    {U"\u102B", U"\u103D"}, // g
    {U"\u1037", U"\u1036"}, // h
    {U"\u103C", U"\u1032"}, // j
    {U"\u102F", U"\u1012"}, // k
    {U"\u1030", U"\u1013"}, // l
    {U"\u1038", U"\u1002"}, // ;
    {U"\u0027", U"\u0022"}, // '
    {U"\u1016", U"\u1007"}, // z
    {U"\u1011", U"\u100C"}, // x
    {U"\u1001", U"\u1003"}, // c
    {U"\u101C", U"\u1020"}, // v
    {U"\u1018", U"\u101A"}, // b
    {U"\u100A", U"\u1009"}, // n
    {U"\u102C", U"\u1026"}, // m
    {U"\u104A", U"\u002C"}, // ,
    {U"\u104B", U"\u002E"}, // .
    {U"\u002F", U"\u003F"}, // /
}};

// East Pwo
constexpr LayoutTable kEastPwoOutputs{{
    {U"\u0060", U"\u007E"},       // `
    {U"\U000116DB", U"\u1020"},   // 1
    {U"\U000116DC", U"\u100E"},   // 2
    {U"\U000116DD", U"\u100B"},   // 3
    {U"\U000116DE", U"\u0024"},   // 4
    {U"\U000116DF", U"\u0025"},   // 5
    {U"\U000116E0", U"\u005E"},   // 6
    {U"\U000116E1", U"\u101B"},   // 7
    {U"\U000116E2", U"\u002A"},   // 8
    {U"\U000116E3", U"\u0028"},   // 9
    {U"\U000116DA", U"\u0029"},   // 0
    {U"\u002D", U"\u005F"},       // -
    {U"\u003D", U"\u002B"},       // =
    {U"\u1006", U"\u1008"},       // q
    {U"\u1010", U"\u101D"},       // w
    {U"\u105E", U"\u1014"},       // e
    {U"\u1019", U"\u105F"},       // r
    {U"\u1021", U"\u100D"},       // t
    {U"\u1015", U"\u102B\u1032"}, // y
    {U"\u1000", U"\u1025"},       // u
    {U"\u1004", U"\u105A"},       // i
    {U"\u101E", U"\u1034"},       // o
    {U"\u1005", U"\u106E"},       // p
    {U"\u101F", U"\u106F"},       // [
    {U"\u2605", U"\u1070"},       // ]
    {U"\u005C", U"\u007C"},       // backslash
    {U"\u1031", U"\u1017"},       // a
    {U"\u103B", U"\u103E"},       // s
    {U"\u102D", U"\u102E"},       // d
    {U"\u103A", U"\u1039"},       // f
    {U"\u102B", U"\u103D"},       // g
    {U"\u1037", U"\u1036"},       // h
    {U"\u103C", U"\u1032"},       // j
    {U"\u102F", U"\u1012"},       // k
    {U"\u1030", U"\u1013"},       // l
    {U"\u1038", U"\u1002"},       // ;
    {U"\u0027", U"\u0022"},       // '
    {U"\u1016", U"\u1007"},       // z
    {U"\u1011", U"\u1011"},       // x
    {U"\u1001", U"\u1003"},       // c
    {U"\u101C", U"\u1060"},       // v
    {U"\u1018", U"\u101A"},       // b
    {U"\u100A", U"\u1009"},       // n
    {U"\u102C", U"\u105C"},       // m
    {U"\u002C", U"\u104A"},       // ,
    {U"\u108B", U"\u104B"},       // .
    {U"\u002F", U"\u003F"},       // /
}};

// West Pwo
constexpr LayoutTable kWestPwoOutputs{{
    {U"\u1016\u103B\u102D\u1069\u1037", U"\u103D\u1037"}, // `
    {U"\u1041", U"\u0021"},                               // 1
    {U"\u1042", U"\u0040"},                               // 2
    {U"\u1043", U"\u0023"},                               // 3
    {U"\u1044", U"\u0024"},                               // 4
    {U"\u1045", U"\u0025"},                               // 5
    {U"\u1046", U"\u005E"},                               // 6
    {U"\u1047", U"\u101B"},                               // 7
    {U"\u1048", U"\u002A"},                               // 8
    {U"\u1049", U"\u0028"},                               // 9
    {U"\u1040", U"\u0029"},                               // 0
    {U"\u002D", U"\u1012\u1039\u1013"},                   // -
    {U"\u003D", U"\u002B"},                               // =
    {U"\u1006", U"\u1069"},                               // q
    {U"\u1010", U"\u106A"},                               // w
    {U"\u1014", U"\u106B"},                               // e
    {U"\u1019", U"\u106C"},                               // r
    {U"\u1021", U"\u106D"},                               // t
    {U"\u1015", U"\u1069\u1037"},                         // y
    {U"\u1000", U"\u106A\u1037"},                         // u
    {U"\u1004", U"\u106B\u1037"},                         // i
    {U"\u1065", U"\u1067"},                               // o
    {U"\u1005", U"\u1068"},                               // p
    {U"\u101F", U"\u1027"},                               // [
    {U"\u005D", U"\u007D"},                               // ]
    {U"\u005C", U"\u007C"},                               // backslash
    {U"\u1066", U"\u1061"},                               // a
    {U"\u103B", U"\u103E"},                               // s
    {U"\u102D", U"\u102E"},                               // d
    {U"\u1060", U"\u101D"},                               // f
    {U"\u102B", U"\u103D"},                               // g
    {U"\u1037", U"\u1036"},                               // h
    {U"\u103C", U"\u1032"},                               // j
    {U"\u102F", U"\u1012"},                               // k
    {U"\u1030", U"\u101C\u102E\u106B"},                   // l
    {U"\u1038", U"\u1002"},                               // ;
    {U"\u0027", U"\u0022"},                               // '
    {U"\u1016", U"\u1007"},                               // z
    {U"\u1011", U"\u103E\u1030"},                         // x
    {U"\u1001", U"\u1017\u102F"},                         // c
    {U"\u101C", U"\u101B\u103D\u103E"},                   // v
    {U"\u1018", U"\u101A"},                               // b
    {U"\u100A", U"\u104A"},                               // n
    {U"\u100E", U"\u104B"},                               // m
    {U"\u002C", U"\u003C"},                               // ,
    {U"\u002E", U"\u003E"},                               // .
    {U"\u002F", U"\u003F"},                               // /
}};

KeyboardLayout buildLayout(const QString &name, const LayoutTable &table)
{
    KeyboardLayout::KeyMap normal;
    KeyboardLayout::KeyMap shifted;
    normal.reserve(kKeyCount);
    shifted.reserve(kKeyCount);
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const QString key(QChar(kKeyOrder[i]));
        normal.insert(key, QString::fromUcs4(table[i].normal));
        shifted.insert(key, QString::fromUcs4(table[i].shifted));
    }
    return KeyboardLayout(name, std::move(normal), std::move(shifted));
}

KeyboardLayout buildEnglishLayout()
{
    KeyboardLayout::KeyMap normal;
    KeyboardLayout::KeyMap shifted;
    normal.reserve(kKeyCount);
    shifted.reserve(kKeyCount);
    for (std::size_t i = 0; i < kKeyCount; ++i) {
        const QString key(QChar(kKeyOrder[i]));
        normal.insert(key, key);
        shifted.insert(key, QString(QChar(kEnglishShifted[i])));
    }
    return KeyboardLayout(QStringLiteral("English"), std::move(normal), std::move(shifted));
}

} // namespace

KeyboardLayout::KeyboardLayout(QString name, KeyMap normal, KeyMap shifted)
    : m_name(std::move(name)), m_normal(std::move(normal)), m_shifted(std::move(shifted))
{
}

std::optional<QString> KeyboardLayout::text(const QString &keyCharacter, bool shifted) const
{
    const KeyMap &map = shifted ? m_shifted : m_normal;
    const auto found = map.constFind(keyCharacter);
    if (found == map.constEnd())
        return std::nullopt;
    return found.value();
}

QStringView KeyboardLayout::keyOrder()
{
    return QStringView(kKeyOrder, qsizetype(kKeyCount));
}

// Function-local statics give the one-time, thread-safe construction on first use.

const KeyboardLayout &KeyboardLayout::sgaw()
{
    static const KeyboardLayout instance = buildLayout(QStringLiteral("Sgaw"), kSgawOutputs);
    return instance;
}

const KeyboardLayout &KeyboardLayout::myanmar()
{
    static const KeyboardLayout instance = buildLayout(QStringLiteral("Myanmar"), kMyanmarOutputs);
    return instance;
}

const KeyboardLayout &KeyboardLayout::eastPwo()
{
    static const KeyboardLayout instance = buildLayout(QStringLiteral("East Pwo"), kEastPwoOutputs);
    return instance;
}

const KeyboardLayout &KeyboardLayout::westPwo()
{
    static const KeyboardLayout instance = buildLayout(QStringLiteral("West Pwo"), kWestPwoOutputs);
    return instance;
}

const KeyboardLayout &KeyboardLayout::english()
{
    static const KeyboardLayout instance = buildEnglishLayout();
    return instance;
}

} // namespace quillo::input
