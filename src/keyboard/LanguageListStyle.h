#pragma once

#include <QColor>

// The measures and colors shared by the items of the floating language button's list.
namespace quillo::keyboard::languageList {

inline constexpr qreal rowPaddingH = 16;
inline constexpr qreal rowPaddingV = 10;

inline QColor labelColor(bool dark)
{
    return dark ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace quillo::keyboard::languageList
