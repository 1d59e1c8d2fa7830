#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quillo::model {

// The appearance the whole application runs in.
enum class AppAppearance { system, light, dark };

// The color scheme an appearance forces; none means "follow the system".
enum class ColorScheme { light, dark };

QList<AppAppearance> allAppAppearances();
QString rawValue(AppAppearance appearance);
std::optional<AppAppearance> appAppearanceFromRawValue(const QString &raw);
QString displayName(AppAppearance appearance);
QString symbolName(AppAppearance appearance);
std::optional<ColorScheme> colorScheme(AppAppearance appearance);

// Whether an appearance is dark: a forced scheme decides, `system` follows the desktop.
bool isDarkAppearance(AppAppearance appearance, bool systemIsDark);

} // namespace quillo::model
