#pragma once

#include "model/AppAppearance.h"

#include <QColor>
#include <QFont>
#include <QPalette>

class QApplication;
class QWidget;

namespace quillo::ui {

// The named text styles of the screens.
enum class TextStyle {
    largeTitle,
    title,
    title2,
    title3,
    headline,
    body,
    callout,
    subheadline,
    footnote,
    caption,
    caption2
};

namespace Theme {

// The size of a text style in device-independent pixels (large title 26 … caption 2 10).
int pixelSize(TextStyle style);

// The application font at the style's pixel size; the headline is semibold.
QFont font(TextStyle style);
// The same with another weight.
QFont font(TextStyle style, QFont::Weight weight);

// Whether the desktop itself is dark, judged from the window color of the platform's
// palette (read before this module installs its own palette, or after
// `refreshPlatformPalette`).
bool systemIsDark();

// Whether an appearance choice comes out dark on this desktop.
bool isDarkAppearance(model::AppAppearance appearance);

// Whether a window color is a dark one: lightness below one half. The one rule for
// "dark" in the application; everything that picks dark values asks it.
bool isDark(const QColor &windowColor);
// Whether a palette is one of the dark ones, by its window color; widgets use this to
// pick the dark values of the palette colors.
bool isDark(const QPalette &palette);
bool isDark(const QWidget *widget);

// The light or dark application palette built from the shared colors.
QPalette palette(bool dark);

// Installs the light or dark palette on the whole application. The first call records
// the platform's own palette for `systemIsDark`.
void applyAppearance(QApplication &app, bool dark);

// Reads the platform's palette again (after the desktop's color scheme changed) by
// briefly giving the application the platform palette, and leaves it installed; call
// `applyAppearance` afterwards.
void refreshPlatformPalette(QApplication &app);

// `color` with its alpha set to `alpha` (0 to 1).
QColor withAlpha(QColor color, qreal alpha);
// `color` with its own alpha multiplied by `factor`: a translucent color made fainter.
QColor withAlphaScaled(QColor color, qreal factor);

// The secondary text color of a palette (PlaceholderText role).
QColor secondaryText(const QPalette &palette);

} // namespace Theme

} // namespace quillo::ui
