#pragma once

#include <QFont>

namespace quillo::text {

// The point size of note text that has no size of its own.
constexpr qreal noteBodyPointSize = 17;

// The font of note text that has no font of its own, as the editor shows it and the
// exports draw it: the family of the system font's design at `pointSize`, with the
// Myanmar family as its fallback. Main thread only (the family is cached there).
QFont noteBodyFont(qreal pointSize = noteBodyPointSize);

} // namespace quillo::text
