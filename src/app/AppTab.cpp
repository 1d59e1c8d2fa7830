/*
 * Maps each tab to its stored name, its title and its icon name, and turns a stored name back into
 * a tab.
 */
#include "app/AppTab.h"

namespace quillo::app {

QList<AppTab> allAppTabs()
{
    return {AppTab::home, AppTab::notes, AppTab::todos};
}

QString rawValue(AppTab tab)
{
    switch (tab) {
    case AppTab::home:
        return QStringLiteral("home");
    case AppTab::notes:
        return QStringLiteral("notes");
    case AppTab::todos:
        return QStringLiteral("todos");
    }
    // Reached only by a value outside the enum; it reads as the home tab.
    return QStringLiteral("home");
}

// Searches by exact, case-sensitive match, so "Notes" or an empty text gives nullopt and the
// caller picks the default.
std::optional<AppTab> appTabFromRawValue(const QString &raw)
{
    for (AppTab tab : allAppTabs()) {
        if (rawValue(tab) == raw)
            return tab;
    }
    return std::nullopt;
}

QString title(AppTab tab)
{
    switch (tab) {
    case AppTab::home:
        return QStringLiteral("Home");
    case AppTab::notes:
        return QStringLiteral("Notes");
    case AppTab::todos:
        return QStringLiteral("To-Dos");
    }
    return {};
}

QString systemImage(AppTab tab)
{
    switch (tab) {
    case AppTab::home:
        return QStringLiteral("house");
    case AppTab::notes:
        return QStringLiteral("doc.text");
    case AppTab::todos:
        return QStringLiteral("checklist");
    }
    return {};
}

} // namespace quillo::app
