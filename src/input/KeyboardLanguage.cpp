/*
 * Answers fixed questions about each input language: its stored value, its labels, its successor
 * and its layout. Each answer is a switch without a default, so a new language needs a case in
 * every switch as well as a place in allKeyboardLanguages(). Reading a stored value back goes
 * through that list and rawValue, so both directions share one set of strings.
 */
#include "input/KeyboardLanguage.h"

#include "input/KeyboardLayout.h"

namespace quillo::input {

// Changing one of these strings orphans saved preferences: a stored "karen" would no longer match
// and would be read as English.
QString rawValue(KeyboardLanguage language)
{
    switch (language) {
    case KeyboardLanguage::english:
        return QStringLiteral("english");
    case KeyboardLanguage::karen:
        return QStringLiteral("karen");
    case KeyboardLanguage::myanmar:
        return QStringLiteral("myanmar");
    case KeyboardLanguage::eastPwo:
        return QStringLiteral("eastPwo");
    case KeyboardLanguage::westPwo:
        return QStringLiteral("westPwo");
    }
    // Reached only by a value outside the enum, such as a bad cast from an integer, and then the
    // behaviour is undefined. Text from outside must come through keyboardLanguageFromRawValue.
    Q_UNREACHABLE();
}

std::optional<KeyboardLanguage> keyboardLanguageFromRawValue(const QString &text)
{
    for (const KeyboardLanguage language : allKeyboardLanguages()) {
        if (text == rawValue(language))
            return language;
    }
    return std::nullopt;
}

// "Karen" with a capital matches nothing and gives English, just as a stored "english" does. A
// caller that must tell the two apart needs the optional form above.
KeyboardLanguage keyboardLanguageOrEnglish(const QString &text)
{
    return keyboardLanguageFromRawValue(text).value_or(KeyboardLanguage::english);
}

// Not suitable for storing or lookup: karen is shown as "Sgaw", which no raw value matches.
QString displayName(KeyboardLanguage language)
{
    switch (language) {
    case KeyboardLanguage::english:
        return QStringLiteral("English");
    case KeyboardLanguage::karen:
        return QStringLiteral("Sgaw");
    case KeyboardLanguage::myanmar:
        return QStringLiteral("Myanmar");
    case KeyboardLanguage::eastPwo:
        return QStringLiteral("East Pwo");
    case KeyboardLanguage::westPwo:
        return QStringLiteral("West Pwo");
    }
    Q_UNREACHABLE();
}

QString nativeName(KeyboardLanguage language)
{
    switch (language) {
    case KeyboardLanguage::english:
        return QStringLiteral("English");
    case KeyboardLanguage::karen:
        // fromUcs4 takes 32-bit characters, hence the U prefix, and finds the length by the
        // terminating zero.
        return QString::fromUcs4(U"\u1005\u103E\u102E\u1064");
    case KeyboardLanguage::myanmar:
        return QString::fromUcs4(U"\u1019\u103C\u1014\u103A\u1019\u102C");
    case KeyboardLanguage::eastPwo:
        return QString::fromUcs4(U"\u1016\u1060\u102F\u1036");
    case KeyboardLanguage::westPwo:
        return QString::fromUcs4(U"\u1016\u103B\u102D\u1069\u1037");
    }
    Q_UNREACHABLE();
}

QString shortLabel(KeyboardLanguage language)
{
    switch (language) {
    case KeyboardLanguage::english:
        return QStringLiteral("EN");
    case KeyboardLanguage::karen:
        return QString::fromUcs4(U"\u1000\u100A\u102E");
    case KeyboardLanguage::myanmar:
        // The first four of the six code points in the native name.
        return QString::fromUcs4(U"\u1019\u103C\u1014\u103A");
    case KeyboardLanguage::eastPwo:
        return QStringLiteral("EP");
    case KeyboardLanguage::westPwo:
        return QStringLiteral("WP");
    }
    Q_UNREACHABLE();
}

// The cases form one ring, so five calls return to the start. A language added in the middle also
// changes the case before it.
KeyboardLanguage next(KeyboardLanguage language)
{
    switch (language) {
    case KeyboardLanguage::english:
        return KeyboardLanguage::karen;
    case KeyboardLanguage::karen:
        return KeyboardLanguage::myanmar;
    case KeyboardLanguage::myanmar:
        return KeyboardLanguage::eastPwo;
    case KeyboardLanguage::eastPwo:
        return KeyboardLanguage::westPwo;
    case KeyboardLanguage::westPwo:
        return KeyboardLanguage::english;
    }
    Q_UNREACHABLE();
}

// The null for English makes translate give up early and leave plain typing to the platform.
const KeyboardLayout *layout(KeyboardLanguage language)
{
    switch (language) {
    case KeyboardLanguage::english:
        return nullptr;
    case KeyboardLanguage::karen:
        return &KeyboardLayout::sgaw();
    case KeyboardLanguage::myanmar:
        return &KeyboardLayout::myanmar();
    case KeyboardLanguage::eastPwo:
        return &KeyboardLayout::eastPwo();
    case KeyboardLanguage::westPwo:
        return &KeyboardLayout::westPwo();
    }
    Q_UNREACHABLE();
}

// Kept apart from layout() because translate needs the English map while a script language is
// current and Option is down.
const KeyboardLayout &englishLayout()
{
    return KeyboardLayout::english();
}

} // namespace quillo::input
