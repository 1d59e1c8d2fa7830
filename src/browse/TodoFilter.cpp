/*
 * Maps each filter to its raw string and its label through one table, and decides from a list's
 * item counts whether it passes a filter.
 */
#include "browse/TodoFilter.h"

namespace quillo::browse {

namespace {

struct FilterRow
{
    TodoFilter filter;
    const char *raw;
    const char *label;
};

constexpr FilterRow kRows[] = {
    {TodoFilter::active, "active", "To Do"},
    {TodoFilter::completed, "completed", "Done"},
    {TodoFilter::all, "all", "All"},
};

const FilterRow &row(TodoFilter filter)
{
    for (const FilterRow &entry : kRows) {
        if (entry.filter == filter)
            return entry;
    }
    // Reached just for a value outside the table, which then reads as the `active` row.
    return kRows[0];
}

} // namespace

QList<TodoFilter> allTodoFilters()
{
    return {TodoFilter::active, TodoFilter::completed, TodoFilter::all};
}

QString rawValue(TodoFilter filter)
{
    return QLatin1String(row(filter).raw);
}

std::optional<TodoFilter> todoFilterFromRawValue(const QString &raw)
{
    for (const FilterRow &entry : kRows) {
        if (raw == QLatin1String(entry.raw))
            return entry.filter;
    }
    return std::nullopt;
}

QString displayName(TodoFilter filter)
{
    return QLatin1String(row(filter).label);
}

bool passes(TodoFilter filter, int done, int total)
{
    switch (filter) {
    case TodoFilter::active:
        // A list without items counts as open: 0 of 0 passes here and fails `completed`. 2 of 3
        // passes here too, 3 of 3 does not.
        return total == 0 || done < total;
    case TodoFilter::completed:
        return total > 0 && done == total;
    case TodoFilter::all:
        return true;
    }
    return true;
}

} // namespace quillo::browse
