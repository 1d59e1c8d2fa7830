#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quillo::app {

// The tabs of the main window, in tab bar order.
enum class AppTab { home, notes, todos };

QList<AppTab> allAppTabs();
QString rawValue(AppTab tab);
std::optional<AppTab> appTabFromRawValue(const QString &raw);
QString title(AppTab tab);
QString systemImage(AppTab tab);

} // namespace quillo::app
