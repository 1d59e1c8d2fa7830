/*
 * Maps an appearance to its raw text, its label, its symbol name and the color scheme it forces,
 * each through a switch over the enum. The reverse lookup and the dark test are built on these
 * mappings rather than on tables of their own, and nothing here keeps state.
 */
#include "model/AppAppearance.h"

namespace quillo::model {

QList<AppAppearance> allAppAppearances()
{
    return {AppAppearance::system, AppAppearance::light, AppAppearance::dark};
}

QString rawValue(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::system:
        return QStringLiteral("system");
    case AppAppearance::light:
        return QStringLiteral("light");
    case AppAppearance::dark:
        return QStringLiteral("dark");
    }
    // Reached only by a value outside the enumerators, which then reads as `system`.
    return QStringLiteral("system");
}

std::optional<AppAppearance> appAppearanceFromRawValue(const QString &raw)
{
    // Only listed appearances can be parsed, so a new enumerator must also join
    // allAppAppearances(). The match is exact, including case.
    for (AppAppearance appearance : allAppAppearances()) {
        if (rawValue(appearance) == raw)
            return appearance;
    }
    return std::nullopt;
}

QString displayName(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::system:
        return QStringLiteral("System");
    case AppAppearance::light:
        return QStringLiteral("Light");
    case AppAppearance::dark:
        return QStringLiteral("Dark");
    }
    return {};
}

QString symbolName(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::system:
        return QStringLiteral("circle.lefthalf.filled");
    case AppAppearance::light:
        return QStringLiteral("sun.max");
    case AppAppearance::dark:
        return QStringLiteral("moon");
    }
    return {};
}

std::optional<ColorScheme> colorScheme(AppAppearance appearance)
{
    switch (appearance) {
    case AppAppearance::system:
        return std::nullopt;
    case AppAppearance::light:
        return ColorScheme::light;
    case AppAppearance::dark:
        return ColorScheme::dark;
    }
    return std::nullopt;
}

bool isDarkAppearance(AppAppearance appearance, bool systemIsDark)
{
    // Tests whether a scheme is present, not which one, so a forced light gives false even when
    // systemIsDark is true.
    if (const auto scheme = colorScheme(appearance))
        return *scheme == ColorScheme::dark;
    return systemIsDark;
}

} // namespace quillo::model
