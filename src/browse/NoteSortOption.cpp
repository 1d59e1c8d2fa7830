/*
 * Translates the gallery's sort order between its enumerators, the string kept in the preferences
 * and the English menu text. Reading a stored choice compares it with rawValue() of each entry in
 * allNoteSortOptions(), so both directions share one set of strings. An option left out of that
 * list could be stored but would not be recognised when read back.
 */
#include "browse/NoteSortOption.h"

#include "model/Preferences.h"

namespace quillo::browse {

QList<NoteSortOption> allNoteSortOptions()
{
    return {NoteSortOption::dateModified, NoteSortOption::dateCreated, NoteSortOption::name};
}

// These strings are the stored form: after changing one, a choice saved under the old string would
// read as date modified.
QString rawValue(NoteSortOption option)
{
    switch (option) {
    case NoteSortOption::dateModified:
        return QStringLiteral("dateModified");
    case NoteSortOption::dateCreated:
        return QStringLiteral("dateCreated");
    case NoteSortOption::name:
        return QStringLiteral("name");
    }
    return QStringLiteral("dateModified");
}

std::optional<NoteSortOption> noteSortOptionFromRawValue(const QString &raw)
{
    for (NoteSortOption option : allNoteSortOptions()) {
        if (rawValue(option) == raw)
            return option;
    }
    return std::nullopt;
}

QString displayName(NoteSortOption option)
{
    switch (option) {
    case NoteSortOption::dateModified:
        return QStringLiteral("Date Modified");
    case NoteSortOption::dateCreated:
        return QStringLiteral("Date Created");
    case NoteSortOption::name:
        return QStringLiteral("Name");
    }
    return QStringLiteral("Date Modified");
}

NoteSortOption noteSortOption(const model::Preferences &preferences)
{
    return noteSortOptionFromRawValue(preferences.gallerySortOptionRawValue())
        .value_or(NoteSortOption::dateModified);
}

void setNoteSortOption(model::Preferences &preferences, NoteSortOption option)
{
    preferences.setGallerySortOptionRawValue(rawValue(option));
}

} // namespace quillo::browse
