#include "model/StoredTime.h"

#include "model/Note.h"

#include <cmath>

namespace quillo::model {

namespace {

// The first and the last millisecond of the years 1 to 9999 (UTC): the times a list can
// show as a date with a year of at most four digits.
constexpr qint64 kEarliestTime = -62'135'596'800'000;
constexpr qint64 kLatestTime = 253'402'300'799'999;

} // namespace

qint64 storedTime(qint64 ms)
{
    return ms >= kEarliestTime && ms <= kLatestTime ? ms : Note::unknownTime;
}

qint64 storedTime(double ms)
{
    // Compared as a double first: converting one beyond the range of qint64 is undefined.
    ms = std::round(ms);
    return ms >= double(kEarliestTime) && ms <= double(kLatestTime) ? qint64(ms) : Note::unknownTime;
}

qint64 storedTime(const QVariant &value)
{
    if (value.isNull())
        return Note::unknownTime;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return storedTime(value.toLongLong());
    case QMetaType::Double:
        return storedTime(value.toDouble());
    default:
        return Note::unknownTime;
    }
}

qint64 storedTime(const DriverSqlite::Rows &rows, int column)
{
    switch (rows.type(column)) {
    case DriverSqlite::Rows::Type::integer:
        return storedTime(rows.integer(column));
    case DriverSqlite::Rows::Type::real:
        return storedTime(rows.real(column));
    default:
        return Note::unknownTime;
    }
}

} // namespace quillo::model
