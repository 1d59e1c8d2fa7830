#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quillo::browse {

// Which lists the To-Dos screen shows. Not stored: every new screen starts at `active`.
enum class TodoFilter { active, completed, all };

// The three filters in picker order.
QList<TodoFilter> allTodoFilters();
QString rawValue(TodoFilter filter); // "active"
std::optional<TodoFilter> todoFilterFromRawValue(const QString &raw);
QString displayName(TodoFilter filter); // "To Do"

// Whether a list of `total` items, `done` of them done, passes the filter: `active` keeps
// lists with something left to do and lists without items, `completed` keeps lists whose
// items are all done, `all` keeps every list.
bool passes(TodoFilter filter, int done, int total);

} // namespace quillo::browse
