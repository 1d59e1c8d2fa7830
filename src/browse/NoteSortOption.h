#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quillo::model {
class Preferences;
}

namespace quillo::browse {

// How the Notes gallery orders notes, in menu order.
enum class NoteSortOption { dateModified, dateCreated, name };

QList<NoteSortOption> allNoteSortOptions();
QString rawValue(NoteSortOption option);
std::optional<NoteSortOption> noteSortOptionFromRawValue(const QString &raw);
// The menu text: "Date Modified", "Date Created", "Name".
QString displayName(NoteSortOption option);

// The stored choice ("gallerySortOption"); an absent or unknown value reads as date
// modified and is left stored as it is.
NoteSortOption noteSortOption(const model::Preferences &preferences);
void setNoteSortOption(model::Preferences &preferences, NoteSortOption option);

} // namespace quillo::browse
