/*
 * Picks a key cap's fill, title, hint and border from four flags without keeping state; a
 * prominent key ignores `special`, and hint and border depend on `dark` alone.
 */
#include "keyboard/KeyCapColors.h"

#include "model/TextAttributes.h"

namespace quillo::keyboard {

namespace {

QColor grey(qreal whiteLevel)
{
    return QColor::fromRgbF(float(whiteLevel), float(whiteLevel), float(whiteLevel));
}

} // namespace

KeyCapColors keyCapColors(bool special, bool pressed, bool prominent, bool dark)
{
    const QColor base = dark ? grey(0.3) : QColor(Qt::white);
    const QColor specialFill = dark ? grey(0.19) : grey(0.8);
    KeyCapColors colors;
    if (prominent) {
        colors.background = pressed ? specialFill : QColor(Qt::white);
        colors.title = Qt::black;
    } else {
        // Pressing swaps the two fills: in light appearance an ordinary key (false != true) turns
        // 0.8 grey, and a special one (true != true) turns white.
        colors.background = (special != pressed) ? specialFill : base;
        colors.title = model::colorForRole(model::ColorRole::label, dark);
    }
    colors.hint = model::colorForRole(model::ColorRole::secondaryLabel, dark);
    colors.border = dark ? QColor::fromRgbF(1, 1, 1, 0.08f) : QColor::fromRgbF(0, 0, 0, 0.10f);
    return colors;
}

} // namespace quillo::keyboard
