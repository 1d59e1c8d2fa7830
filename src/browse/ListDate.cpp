/*
 * Turns a date into short list text by reading the order of day, month and year off the locale's
 * short format and choosing one of five patterns.
 */
#include "browse/ListDate.h"

namespace quillo::browse {

QString listDateText(const QDate &date, const QDate &today, const QLocale &locale)
{
    if (!date.isValid())
        return {};
    // The order of day, month and year comes from the locale's short date format.
    const QString shortFormat = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype day = shortFormat.indexOf(QLatin1Char('d'));
    const qsizetype month = shortFormat.indexOf(QLatin1Char('M'));
    const qsizetype year = shortFormat.indexOf(QLatin1Char('y'));
    // A short format such as M/d/yy has M at 0 and d at 2, so the month leads; a missing letter
    // gives -1 and means day first.
    const bool monthFirst = month >= 0 && day >= 0 && month < day;
    if (date.year() == today.year())
        return locale.toString(date, monthFirst ? QStringLiteral("MMM d") : QStringLiteral("d MMM"));
    if (year >= 0 && month >= 0 && year < month)
        return locale.toString(date, QStringLiteral("yyyy MMM d"));
    return locale.toString(date, monthFirst ? QStringLiteral("MMM d, yyyy") : QStringLiteral("d MMM yyyy"));
}

} // namespace quillo::browse
