/*
 * Checks Theme's fonts, its light and dark palettes, and how it tells a dark desktop from a light
 * one. The first two tests compare returned values with fixed numbers or with the shared model
 * colors. The last one replaces the application-wide palette, so it needs a QApplication created
 * before the tests run, and it ends by restoring the platform's palette.
 */
#include "ui/Theme.h"

#include "model/Palette.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>

using namespace quillo;
using namespace quillo::ui;

TEST(Theme, TextStylesHaveTheirPixelSizes)
{
    const std::pair<TextStyle, int> sizes[] = {
        {TextStyle::largeTitle, 26}, {TextStyle::title, 22},       {TextStyle::title2, 17},
        {TextStyle::title3, 15},     {TextStyle::headline, 13},    {TextStyle::body, 13},
        {TextStyle::callout, 12},    {TextStyle::subheadline, 11}, {TextStyle::footnote, 10},
        {TextStyle::caption, 10},    {TextStyle::caption2, 10},
    };
    for (const auto &[style, pixels] : sizes) {
        EXPECT_EQ(Theme::font(style).pixelSize(), pixels);
        // Without an explicit weight, headline alone is semibold, which sets it apart from body at
        // the same 13 pixels.
        EXPECT_EQ(Theme::font(style).weight(),
                  style == TextStyle::headline ? QFont::DemiBold : QFont::Normal);
    }
    EXPECT_EQ(Theme::font(TextStyle::title2, QFont::Bold).weight(), QFont::Bold);
}

TEST(Theme, PalettesComeFromTheSharedColors)
{
    for (bool dark : {false, true}) {
        const QPalette palette = Theme::palette(dark);
        EXPECT_EQ(Theme::isDark(palette), dark);
        EXPECT_EQ(palette.color(QPalette::Window), model::Palette::windowBackground().resolved(dark));
        EXPECT_EQ(palette.color(QPalette::Base), model::Palette::cardBackground().resolved(dark));
        EXPECT_EQ(palette.color(QPalette::AlternateBase), model::Palette::groupedBackground().resolved(dark));
        EXPECT_EQ(palette.color(QPalette::Highlight), model::Palette::accent().resolved(dark));
        EXPECT_EQ(palette.color(QPalette::Link), model::Palette::accent().resolved(dark));
        EXPECT_EQ(palette.color(QPalette::Text), dark ? QColor(Qt::white) : QColor(Qt::black));
        // 153 of 255 is 60 % opacity, expected in both appearances.
        EXPECT_EQ(Theme::secondaryText(palette).alpha(), 153);
    }
}

TEST(Theme, InstallingAPaletteKeepsJudgingTheDesktop)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // Must be read before applyAppearance, because afterwards the application palette holds the
    // installed colors.
    const QColor platformWindow = QGuiApplication::palette().color(QPalette::Window);
    const bool desktopDark = platformWindow.lightnessF() < 0.5;
    EXPECT_EQ(Theme::systemIsDark(), desktopDark);

    // Our own dark palette must not make the desktop count as dark (nor the light one as light).
    Theme::applyAppearance(*app, !desktopDark);
    // The appearance opposite to the desktop's is installed, so a systemIsDark that looked at the
    // current palette would give the wrong answer below. On a light desktop the window is now
    // dark, yet desktopDark stays false.
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window),
              model::Palette::windowBackground().resolved(!desktopDark));
    EXPECT_EQ(Theme::systemIsDark(), desktopDark);
    EXPECT_EQ(Theme::isDarkAppearance(model::AppAppearance::system), desktopDark);
    EXPECT_TRUE(Theme::isDarkAppearance(model::AppAppearance::dark));
    EXPECT_FALSE(Theme::isDarkAppearance(model::AppAppearance::light));

    // Reading the platform again gives back its own palette.
    Theme::refreshPlatformPalette(*app);
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), platformWindow);
    EXPECT_EQ(Theme::systemIsDark(), desktopDark);
}
