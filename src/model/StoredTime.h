#pragma once

#include "model/DriverSqlite.h"

#include <QVariant>

namespace quillo::model {

// A time column as SQLite hands it over: whole milliseconds, or a real number written by
// another program. Text, bytes, NULL and numbers outside the years 1 to 9999 (UTC) are no
// moment a list can sort or show, and read as Note::unknownTime.
qint64 storedTime(qint64 ms);
qint64 storedTime(double ms);
qint64 storedTime(const QVariant &value);
qint64 storedTime(const DriverSqlite::Rows &rows, int column);

} // namespace quillo::model
