/*
 * Turns one key press into a KeyDecision and keeps no state: platform, modifiers and current
 * language all come in as arguments. decideKey runs decideKeyEquivalent first and goes on to
 * decideKeyDown only when the first phase passed the key on. Both phases look for language
 * requests through languageShortcut, and the second then asks translate for text. A requested
 * language is only reported in the decision, not applied.
 */
#include "input/KeyTranslation.h"

#include "input/KeyboardLayout.h"

namespace quillo::input {

namespace {

// Caps Lock is never among Qt's modifiers; keypad and group-switch flags are dropped here.
constexpr Qt::KeyboardModifiers kConsideredModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Both exact tests below compare after this mask. Without it, a keypad flag on the event would
// make Control-2 unequal to plain Control and the shortcut would be missed.
Qt::KeyboardModifiers considered(Qt::KeyboardModifiers modifiers)
{
    return modifiers & kConsideredModifiers;
}

// Qt reports Command as Control on macOS, and Linux and Windows have only Control.
bool isExactlyCommand(Qt::KeyboardModifiers modifiers)
{
    // Equality, not a bit test: Command-Shift-B is not exactly Command.
    return considered(modifiers) == Qt::KeyboardModifiers(Qt::ControlModifier);
}

// The physical Control key of a Mac arrives as Meta; elsewhere Super (Meta) spoils "exactly".
bool isExactlyControl(Qt::KeyboardModifiers modifiers, KeyPlatform platform)
{
    const Qt::KeyboardModifier control =
        platform == KeyPlatform::mac ? Qt::MetaModifier : Qt::ControlModifier;
    return considered(modifiers) == Qt::KeyboardModifiers(control);
}

// Control and Command on a Mac; Control and Super elsewhere, so Super shortcuts reach the desktop.
bool isCommandOrControlDown(Qt::KeyboardModifiers modifiers)
{
    // Any one of the two bits is enough, so Control with Shift or Option also stops translation.
    return modifiers & (Qt::ControlModifier | Qt::MetaModifier);
}

std::optional<KeyboardLanguage> languageShortcut(quint32 code, KeyPlatform platform,
                                                 Qt::KeyboardModifiers modifiers)
{
    if (!isExactlyControl(modifiers, platform))
        return std::nullopt;
    const std::optional<int> position = languageShortcutPosition(code, platform);
    if (!position)
        return std::nullopt;
    // Position 0 is English and 1 is Karen. at() throws outside 0 to 4, so the positions must stay
    // in step with the language list.
    return allKeyboardLanguages().at(std::size_t(*position));
}

} // namespace

KeyDecision KeyDecision::insert(const QString &inserted)
{
    KeyDecision decision;
    decision.action = Action::insertText;
    decision.text = inserted;
    return decision;
}

// The default shortcut is already bold, so a bold decision differs from passOn() only in its
// action. Test the action before reading the shortcut.
KeyDecision KeyDecision::format(FormatShortcut formatShortcut)
{
    KeyDecision decision;
    decision.action = Action::formatShortcut;
    decision.shortcut = formatShortcut;
    return decision;
}

KeyDecision KeyDecision::changeLanguage(KeyboardLanguage requested)
{
    KeyDecision decision;
    decision.action = Action::requestLanguage;
    decision.language = requested;
    return decision;
}

KeyDecision decideKeyEquivalent(quint32 code, KeyPlatform platform, Qt::KeyboardModifiers modifiers,
                                const QString &charactersIgnoringModifiers)
{
    if (isExactlyCommand(modifiers)) {
        // Lower-casing makes Command-B with Caps Lock on (characters "B") still bold.
        const QString characters = charactersIgnoringModifiers.toLower();
        if (characters == u"b")
            return KeyDecision::format(FormatShortcut::bold);
        if (characters == u"i")
            return KeyDecision::format(FormatShortcut::italic);
        if (characters == u"u")
            return KeyDecision::format(FormatShortcut::underline);
        // Outside macOS, Control-2 also ends here, because Control alone counts as exactly Command
        // there; decideKeyDown then finds the language request. On a Mac, Control-2 arrives as
        // Meta and reaches the test below.
        return KeyDecision::passOn();
    }
    if (const auto language = languageShortcut(code, platform, modifiers))
        return KeyDecision::changeLanguage(*language);
    return KeyDecision::passOn();
}

KeyDecision decideKeyDown(quint32 code, KeyPlatform platform, Qt::KeyboardModifiers modifiers,
                          KeyboardLanguage language)
{
    if (const auto requested = languageShortcut(code, platform, modifiers))
        return KeyDecision::changeLanguage(*requested);
    if (const auto text = translate(code, platform, modifiers, language))
        return KeyDecision::insert(*text);
    return KeyDecision::passOn();
}

std::optional<QString> translate(quint32 code, KeyPlatform platform, Qt::KeyboardModifiers modifiers,
                                 KeyboardLanguage language)
{
    // English has no layout here, so this returns before Option is looked at: with English
    // current, even Option combinations stay with the platform.
    const KeyboardLayout *languageLayout = layout(language);
    if (!languageLayout)
        return std::nullopt;
    if (isCommandOrControlDown(modifiers))
        return std::nullopt;
    const std::optional<QChar> key = keyCharacterForCode(code, platform);
    if (!key)
        return std::nullopt;
    // Option types English on the same keys.
    const KeyboardLayout &chosen = modifiers.testFlag(Qt::AltModifier) ? englishLayout() : *languageLayout;
    // Shift applies to whichever layout was chosen: with Karen current, Option-Shift gives the
    // key's shifted English text.
    return chosen.text(QString(*key), modifiers.testFlag(Qt::ShiftModifier));
}

KeyDecision decideKey(quint32 code, KeyPlatform platform, Qt::KeyboardModifiers modifiers,
                      const QString &charactersIgnoringModifiers, KeyboardLanguage language)
{
    const KeyDecision equivalent =
        decideKeyEquivalent(code, platform, modifiers, charactersIgnoringModifiers);
    if (equivalent.action != KeyDecision::Action::passOn)
        return equivalent;
    // Command-C comes here after passing the first phase; translate refuses it because a command
    // modifier is down, so the platform still gets it.
    return decideKeyDown(code, platform, modifiers, language);
}

} // namespace quillo::input
