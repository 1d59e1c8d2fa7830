/*
 * Supplies the fonts, colors and application palette, and decides what counts as dark. Installing
 * a palette changes what QGuiApplication::palette() reports, so the platform's own is kept in a
 * property on the application object; systemIsDark() reads that copy, while widgets are judged by
 * the palette they show. applyAppearance() records the copy if there is none, and
 * refreshPlatformPalette() renews it, after which applyAppearance() has to run again to bring back
 * the application's colors.
 */
#include "ui/Theme.h"

#include "model/Palette.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace quillo::ui::Theme {

namespace {

using model::Palette::accent;
using model::Palette::cardBackground;
using model::Palette::groupedBackground;
using model::Palette::windowBackground;

// The platform palette is kept on the application object, recorded before ours replaces it.
constexpr char kPlatformPaletteProperty[] = "quilloPlatformPalette";

QPalette platformPalette()
{
    // With nothing recorded yet, the palette in force is still the platform's, since recording
    // comes before the first replacement.
    const QVariant recorded = qApp ? qApp->property(kPlatformPaletteProperty) : QVariant();
    return recorded.isValid() ? recorded.value<QPalette>() : QGuiApplication::palette();
}

void recordPlatformPalette(QApplication &app)
{
    app.setProperty(kPlatformPaletteProperty, QVariant::fromValue(QGuiApplication::palette()));
}

} // namespace

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

QColor withAlphaScaled(QColor color, qreal factor)
{
    // Alpha 0.6 with factor 0.4 becomes 0.24, where withAlpha() would put 0.4 in its place.
    color.setAlphaF(float(color.alphaF() * factor));
    return color;
}

int pixelSize(TextStyle style)
{
    switch (style) {
    case TextStyle::largeTitle:
        return 26;
    case TextStyle::title:
        return 22;
    case TextStyle::title2:
        return 17;
    case TextStyle::title3:
        return 15;
    case TextStyle::headline:
    case TextStyle::body:
        return 13;
    case TextStyle::callout:
        return 12;
    case TextStyle::subheadline:
        return 11;
    case TextStyle::footnote:
    case TextStyle::caption:
    case TextStyle::caption2:
        return 10;
    }
    // Reached only by a value outside the enumerators; without a default case, compilers can warn
    // about a style left out above.
    return 13;
}

QFont font(TextStyle style)
{
    return font(style, style == TextStyle::headline ? QFont::DemiBold : QFont::Normal);
}

QFont font(TextStyle style, QFont::Weight weight)
{
    QFont result = QApplication::font();
    result.setPixelSize(pixelSize(style));
    result.setWeight(weight);
    return result;
}

bool isDark(const QColor &windowColor)
{
    // HSL lightness runs from 0 for black to 1 for white; exactly 0.5 counts as light.
    return windowColor.lightnessF() < 0.5;
}

bool isDark(const QPalette &palette)
{
    return isDark(palette.color(QPalette::Window));
}

bool isDark(const QWidget *widget)
{
    // A widget's palette may differ from the application's, so its own decides; null falls back to
    // the application's.
    return widget ? isDark(widget->palette()) : isDark(QGuiApplication::palette());
}

bool systemIsDark()
{
    return isDark(platformPalette());
}

bool isDarkAppearance(model::AppAppearance appearance)
{
    return model::isDarkAppearance(appearance, systemIsDark());
}

QPalette palette(bool dark)
{
    const QColor window = windowBackground().resolved(dark);
    const QColor grouped = groupedBackground().resolved(dark);
    const QColor card = cardBackground().resolved(dark);
    const QColor tint = accent().resolved(dark);
    const QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
    // The secondary label colors of the two appearances.
    const QColor secondary = dark ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 153);
    const QColor disabledText = withAlpha(text, 0.3f);

    QPalette result;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor groupText = disabled ? disabledText : text;
        result.setColor(group, QPalette::Window, window);
        result.setColor(group, QPalette::WindowText, groupText);
        result.setColor(group, QPalette::Base, card);
        result.setColor(group, QPalette::AlternateBase, grouped);
        result.setColor(group, QPalette::Text, groupText);
        result.setColor(group, QPalette::Button, grouped);
        result.setColor(group, QPalette::ButtonText, groupText);
        result.setColor(group, QPalette::BrightText, Qt::white);
        result.setColor(group, QPalette::ToolTipBase, card);
        // Takes the full text color in the disabled group too, so tooltips there don't fade.
        result.setColor(group, QPalette::ToolTipText, text);
        // secondaryText() reads this role back, so the two must change together.
        result.setColor(group, QPalette::PlaceholderText, secondary);
        result.setColor(group, QPalette::Highlight, disabled ? withAlpha(tint, 0.4f) : tint);
        result.setColor(group, QPalette::HighlightedText, Qt::white);
        result.setColor(group, QPalette::Link, tint);
        result.setColor(group, QPalette::LinkVisited, tint);
        // Bevel shades for styles that draw frames.
        result.setColor(group, QPalette::Light, dark ? grouped.lighter(140) : QColor(Qt::white));
        result.setColor(group, QPalette::Midlight, dark ? grouped.lighter(120) : grouped);
        // lighter(160) multiplies the HSV value by 1.6 and darker(130) divides it by 1.3, which
        // sets Mid apart from the Button color in the direction each appearance needs.
        result.setColor(group, QPalette::Mid, dark ? grouped.lighter(160) : grouped.darker(130));
        result.setColor(group, QPalette::Dark, dark ? window : grouped.darker(160));
        result.setColor(group, QPalette::Shadow, Qt::black);
    }
    return result;
}

void applyAppearance(QApplication &app, bool dark)
{
    // Recording on a later call would store the application's palette from the call before, and
    // systemIsDark() would then report the chosen appearance.
    if (!app.property(kPlatformPaletteProperty).isValid())
        recordPlatformPalette(app);
    QApplication::setPalette(palette(dark));
}

void refreshPlatformPalette(QApplication &app)
{
    // A default palette resolves nothing of its own, so the application falls back to
    // the platform's palette.
    QApplication::setPalette(QPalette());
    // Must follow the reset: before it, this would copy the application's own palette.
    recordPlatformPalette(app);
}

QColor secondaryText(const QPalette &palette)
{
    return palette.color(QPalette::PlaceholderText);
}

} // namespace quillo::ui::Theme
