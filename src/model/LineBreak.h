#pragma once

#include <QChar>

namespace quillo::model {

// Whether `c` ends a line of a note's plain text (a preview, an empty list line): line feed,
// vertical tab, form feed, carriage return, next line, line and paragraph separator.
constexpr bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace quillo::model
