/*
 * Translates between the panel's font choices, the fonts stored in a note and the names shown to
 * the user. makeFont writes a choice into a font as a design or a family name, and
 * detectFontChoice reads those same two fields back, so a new choice needs a branch in both as
 * well as in the two name functions. The functions keep no state, apart from
 * registerFontSubstitutions, which changes Qt's process-wide substitution table one time.
 */
#include "editor/FontChoice.h"

#include <QFont>

namespace quillo::editor {

namespace {

constexpr int regularWeight = 400;
constexpr int boldWeight = 700;

} // namespace

QString rawValue(FontChoice choice)
{
    switch (choice) {
    case FontChoice::system:
        return QStringLiteral("system");
    case FontChoice::rounded:
        return QStringLiteral("rounded");
    case FontChoice::serif:
        return QStringLiteral("serif");
    case FontChoice::mono:
        return QStringLiteral("mono");
    case FontChoice::avenir:
        return QStringLiteral("avenir");
    case FontChoice::georgia:
        return QStringLiteral("georgia");
    case FontChoice::noteworthy:
        return QStringLiteral("noteworthy");
    }
    // The switch has no default branch, so a compiler can warn about an enumerator left out; this
    // line handles a value outside the enum.
    return QStringLiteral("system");
}

QString displayName(FontChoice choice)
{
    switch (choice) {
    case FontChoice::system:
        return QStringLiteral("System");
    case FontChoice::rounded:
        return QStringLiteral("Rounded");
    case FontChoice::serif:
        return QStringLiteral("Serif");
    case FontChoice::mono:
        return QStringLiteral("Mono");
    case FontChoice::avenir:
        return QStringLiteral("Avenir");
    case FontChoice::georgia:
        return QStringLiteral("Georgia");
    case FontChoice::noteworthy:
        return QStringLiteral("Noteworthy");
    }
    return QStringLiteral("System");
}

model::TextFont makeFont(FontChoice choice, bool bold, bool italic, qreal pointSize)
{
    // Size, weight and slant are settled here for every choice: bold gives 700, otherwise 400. The
    // branches below then change just the design or the family.
    model::TextFont font = model::TextFont::system(pointSize, bold ? boldWeight : regularWeight, italic);
    switch (choice) {
    case FontChoice::system:
        break;
    case FontChoice::rounded:
        font.design = model::SystemFontDesign::rounded;
        break;
    case FontChoice::serif:
        font.design = model::SystemFontDesign::serif;
        break;
    case FontChoice::mono:
        font.design = model::SystemFontDesign::monospaced;
        break;
    case FontChoice::avenir:
        // detectFontChoice finds this name by its part "Avenir", while registerFontSubstitutions
        // needs it in full, so a change here must suit both.
        font.family = QStringLiteral("Avenir Next");
        break;
    case FontChoice::georgia:
        font.family = QStringLiteral("Georgia");
        break;
    case FontChoice::noteworthy:
        font.family = QStringLiteral("Noteworthy");
        break;
    }
    return font;
}

FontChoice detectFontChoice(const model::TextFont &font)
{
    if (font.isSystemFont()) {
        // For a system font the design alone decides; its family name is not looked at.
        switch (font.design) {
        case model::SystemFontDesign::standard:
            return FontChoice::system;
        case model::SystemFontDesign::rounded:
            return FontChoice::rounded;
        case model::SystemFontDesign::serif:
            return FontChoice::serif;
        case model::SystemFontDesign::monospaced:
            return FontChoice::mono;
        }
        return FontChoice::system;
    }
    // First match wins; the tests are case-sensitive as family names are.
    const QString &family = font.family;
    // These are substring tests, so "Avenir Next" counts as Avenir. Their order settles names that
    // fit twice: a family containing both "Serif" and "Mono" comes back as serif.
    if (family.contains(u"Rounded"))
        return FontChoice::rounded;
    if (family.contains(u"New York") || family.contains(u"Serif"))
        return FontChoice::serif;
    if (family.contains(u"Mono"))
        return FontChoice::mono;
    if (family.contains(u"Avenir"))
        return FontChoice::avenir;
    if (family.contains(u"Georgia"))
        return FontChoice::georgia;
    if (family.contains(u"Noteworthy"))
        return FontChoice::noteworthy;
    // An unknown family also ends up here, so this result does not prove that the font is the
    // system font. fontDisplayName looks at the font again for that reason.
    return FontChoice::system;
}

QString fontDisplayName(FontChoice choice, const model::TextFont &font)
{
    if (choice != FontChoice::system)
        return displayName(choice);
    // Hidden system families start with a dot; they are the default font too.
    if (font.isSystemFont() || font.family.startsWith(u'.'))
        return QStringLiteral("Default Font");
    // For example, an unmatched family "Lato" is shown as "Lato" although its choice is system.
    return font.family;
}

void registerFontSubstitutions()
{
    // A plain flag without a lock, set before the inserts below; calls from several threads could
    // race on it.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    // Families with similar shapes from Debian's font packages (scripts/setup installs
    // them). A family the machine has is used as it is: substitutes only fill a gap.
    QFont::insertSubstitutions(QStringLiteral("Avenir Next"),
                               {QStringLiteral("URW Gothic"), QStringLiteral("DejaVu Sans")});
    // The order is the preference: C059 is tried before DejaVu Serif.
    QFont::insertSubstitutions(QStringLiteral("Georgia"),
                               {QStringLiteral("C059"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Noteworthy"),
                               {QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
}

} // namespace quillo::editor
