#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

class QBrush;
class QPainter;

namespace quillo::ui {

// The symbols of the screens, named by their system symbol names ("doc.text",
// "square.and.arrow.up") and drawn from the bundled SVG artwork in one tint color.
// Everything is rendered from the vector source at the target's device pixel ratio,
// so symbols stay sharp at any scale. Unknown names draw nothing.
namespace Icons {

// Heavier weights thicken the artwork's strokes, for symbols set in semibold or bold text.
enum class Weight { regular, semibold, bold };

// Whether `symbolName` has artwork.
bool has(const QString &symbolName);

// Every symbol name that has artwork, sorted.
QStringList symbolNames();

// An icon that renders the symbol in `tint` at whatever size and scale it is asked for;
// the disabled mode draws it at reduced opacity.
QIcon icon(const QString &symbolName, const QColor &tint, Weight weight = Weight::regular);

// The symbol fitted into a square of `logicalSize`, rendered for `devicePixelRatio`.
QPixmap pixmap(const QString &symbolName, QSize logicalSize, qreal devicePixelRatio, const QColor &tint,
               Weight weight = Weight::regular);

// Paints the symbol fitted (aspect kept, centred) into `rect` in the painter's
// coordinates, rendered sharp for the painter's device and transform.
void paint(QPainter &painter, const QString &symbolName, const QRectF &rect, const QColor &tint,
           Weight weight = Weight::regular);

// The same, filled with `fill` (a gradient, say) given in the painter's coordinates.
void paintFilled(QPainter &painter, const QString &symbolName, const QRectF &rect, const QBrush &fill,
                 Weight weight = Weight::regular);

} // namespace Icons

} // namespace quillo::ui
