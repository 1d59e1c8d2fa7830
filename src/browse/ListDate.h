#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace quillo::browse {

// A note's date as lists show it, in the locale's order of day, month and year: day and
// abbreviated month in the year of `today` ("5 Mar", "Mar 5"), with the year added in any
// other year ("5 Mar 2023", "Mar 5, 2023", "2023 Mar 5"). Empty for an invalid date, which
// is what an unknown time gives.
QString listDateText(const QDate &date, const QDate &today = QDate::currentDate(),
                     const QLocale &locale = QLocale());

} // namespace quillo::browse
