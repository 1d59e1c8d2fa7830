/*
 * Pins down the values behind page and application looks: raw strings, shown names, symbols, and
 * the colors for light and dark. Expected tables are compared by index with the lists the model
 * returns, so their order counts too. Raw strings must parse back to the value they came from, and
 * malformed ones must give no value. Other tests cover brightness, rounding to bytes and
 * gradients.
 */
#include "model/AppAppearance.h"
#include "model/NoteBackground.h"
#include "model/Palette.h"
#include "model/PaperStyle.h"

#include <gtest/gtest.h>

using namespace quillo::model;

TEST(PaperStyleTest, RawValuesNamesAndSymbols)
{
    const QStringList raws{QStringLiteral("plain"), QStringLiteral("lines"), QStringLiteral("grid"),
                           QStringLiteral("dots")};
    const QStringList names{QStringLiteral("Plain"), QStringLiteral("Lines"), QStringLiteral("Grid"),
                            QStringLiteral("Dots")};
    const QStringList symbols{QStringLiteral("doc"), QStringLiteral("line.3.horizontal"),
                              QStringLiteral("squareshape.split.3x3"), QStringLiteral("circle.grid.3x3")};
    // The lists above follow the order of allPaperStyles, so a style added or moved there needs
    // the same change here. Asserting the size first stops the test before a shorter list is
    // indexed.
    const auto all = allPaperStyles();
    ASSERT_EQ(all.size(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(rawValue(all[i]), raws[i]);
        EXPECT_EQ(displayName(all[i]), names[i]);
        EXPECT_EQ(symbolName(all[i]), symbols[i]);
        EXPECT_EQ(paperStyleFromRawValue(raws[i]), all[i]);
    }
    EXPECT_FALSE(paperStyleFromRawValue(QStringLiteral("Lines")));
    EXPECT_FALSE(paperStyleFromRawValue(QString()));
}

TEST(NoteBackgroundTest, NamedCasesInOrderWithTheirColors)
{
    struct Expected
    {
        const char *raw;
        const char *name;
        quint32 light;
        quint32 dark;
    };
    // Paper and graphite have the same color in both appearances. Graphite is shown as Black, so a
    // raw value cannot be derived from the shown name.
    const Expected expected[] = {
        {"paper", "Paper", 0xFFFFFF, 0xFFFFFF},    {"cream", "Cream", 0xFFF7E3, 0x2A2415},
        {"mint", "Mint", 0xE7F7EF, 0x10271D},      {"sky", "Sky", 0xE6F0FF, 0x0E1F3D},
        {"rose", "Rose", 0xFFEAEE, 0x2D141F},      {"lavender", "Lavender", 0xF0EBFF, 0x1E1936},
        {"graphite", "Black", 0x000000, 0x000000},
    };
    const auto all = NoteBackground::allCases();
    ASSERT_EQ(all.size(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(expected[i].raw);
        EXPECT_EQ(all[i].rawValue(), QLatin1String(expected[i].raw));
        EXPECT_EQ(all[i].displayName(), QLatin1String(expected[i].name));
        EXPECT_EQ(all[i].lightRGB(), expected[i].light);
        EXPECT_EQ(all[i].darkRGB(), expected[i].dark);
        EXPECT_EQ(NoteBackground::fromRawValue(all[i].rawValue()), all[i]);
        EXPECT_FALSE(all[i].isCustom());
    }
    EXPECT_EQ(NoteBackground(NoteBackground::Kind::graphite).pageColor(false), QColor(Qt::black));
    EXPECT_EQ(NoteBackground().pageColor(true), QColor(Qt::white));
    EXPECT_EQ(NoteBackground(NoteBackground::Kind::cream).pageColor(true), QColor(0x2A, 0x24, 0x15));
}

TEST(NoteBackgroundTest, ReadsRawValues)
{
    EXPECT_EQ(NoteBackground::fromRawValue(QStringLiteral("#ffcc00")), NoteBackground::custom(0xFFCC00));
    EXPECT_EQ(NoteBackground::fromRawValue(QStringLiteral("#ffcc00"))->rawValue(), QStringLiteral("#FFCC00"));
    // The strings with a sign or a space have seven characters like a valid value, so a length
    // check is not enough: a number parser may accept either, and the six characters after # must
    // be hex digits.
    for (const char *bad :
         {"Paper", "#FFCC0", "#FFCC00FF", "FFCC00", "#GGGGGG", "#+FFFFF", "# FFFFF", "", "#"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(NoteBackground::fromRawValue(QLatin1String(bad)));
    }
}

TEST(NoteBackgroundTest, CustomValuesCompareByRawValue)
{
    const NoteBackground custom = NoteBackground::custom(0x0A0B0C);
    // Leading zeros are kept, or the string would be too short to be read back.
    EXPECT_EQ(custom.rawValue(), QStringLiteral("#0A0B0C"));
    EXPECT_EQ(custom.displayName(), QStringLiteral("Custom"));
    EXPECT_EQ(NoteBackground::fromRawValue(custom.rawValue()), custom);
    EXPECT_EQ(custom, NoteBackground::custom(0x0A0B0C));
    EXPECT_NE(custom, NoteBackground::custom(0x0A0B0D));
    // A custom white is not the named paper, though both are white.
    EXPECT_NE(NoteBackground::custom(0xFFFFFF), NoteBackground());
    EXPECT_EQ(qHash(custom), qHash(NoteBackground::custom(0x0A0B0C)));
    EXPECT_EQ(custom.lightRGB(), 0x0A0B0Cu);
    EXPECT_EQ(custom.darkRGB(), 0x0A0B0Cu);
}

TEST(NoteBackgroundTest, EditorAppearanceFollowsThePage)
{
    using Kind = NoteBackground::Kind;
    // White paper keeps the editor light in a dark application too, so its text stays readable.
    EXPECT_FALSE(NoteBackground(Kind::paper).editorAppearanceIsDark());
    EXPECT_TRUE(NoteBackground(Kind::graphite).editorAppearanceIsDark());
    for (Kind light : {Kind::cream, Kind::mint, Kind::sky, Kind::rose, Kind::lavender})
        EXPECT_EQ(NoteBackground(light).editorAppearanceIsDark(), false);
    EXPECT_EQ(NoteBackground::custom(0xFFFFFF).editorAppearanceIsDark(), false);
    // Brightness is 299 r + 587 g + 114 b over 1000. For a gray that is the channel itself: 0x80
    // gives 128 and 0x96 gives 150, both dark, while 0x97 gives 151 and is light.
    EXPECT_EQ(NoteBackground::custom(0x808080).editorAppearanceIsDark(), true);
    // Luminance exactly 150 counts as dark.
    EXPECT_EQ(NoteBackground::custom(0x969696).editorAppearanceIsDark(), true);
    EXPECT_EQ(NoteBackground::custom(0x979797).editorAppearanceIsDark(), false);
    // 299 r + 587 g + 114 b is exactly 150000 here, which floating point puts a hair above.
    EXPECT_EQ(NoteBackground::custom(0x13DD80).editorAppearanceIsDark(), true);
    // The sum above comes from r = 19, g = 221 and b = 128: 5681 + 129727 + 14592 = 150000. One
    // more step of blue adds 114 and passes the limit, so the color counts as light.
    EXPECT_EQ(NoteBackground::custom(0x13DD81).editorAppearanceIsDark(), false);
}

TEST(NoteBackgroundTest, CustomFromColor)
{
    EXPECT_EQ(NoteBackground::customFromColor(QColor::fromRgbF(0.5f, 0.25f, 1.2f)),
              NoteBackground::custom(0x8040FF));
    EXPECT_EQ(NoteBackground::customFromColor(QColor::fromRgbF(-0.1f, 1.0f, 0.0f)),
              NoteBackground::custom(0x00FF00));
    // Opacity is ignored; other color models are converted.
    EXPECT_EQ(NoteBackground::customFromColor(QColor(0x12, 0x34, 0x56, 10)),
              NoteBackground::custom(0x123456));
    EXPECT_EQ(NoteBackground::customFromColor(QColor::fromHsv(0, 255, 255)),
              NoteBackground::custom(0xFF0000));
    EXPECT_FALSE(NoteBackground::customFromColor(QColor()));
}

// The first case uses 2441 = 9 * 257 + 128 and 4241 = 16 * 257 + 129. The half step is 128.5, so
// one rounds down to 9 and the other up to 17, giving 0x09 and 0x11.
TEST(NoteBackgroundTest, CustomFromColorRoundsTheSixteenBitChannelsThemselves)
{
    // A detour through 16-bit floating point moves these to the neighbouring byte.
    EXPECT_EQ(NoteBackground::customFromColor(QColor(QRgba64::fromRgba64(2441, 4241, 0, 0xFFFF))),
              NoteBackground::custom(0x091100));
    // Every 16-bit value v is v / 257 in bytes, rounded to the nearest (there are no halves).
    int wrong = 0;
    for (int v = 0; v <= 0xFFFF; ++v) {
        // Adding 128 before the whole-number division rounds to the nearest: 128 gives 0, 129
        // gives 1, and 65535 gives 255.
        const quint32 byte = quint32(v + 128) / 257;
        const auto background =
            NoteBackground::customFromColor(QColor(QRgba64::fromRgba64(0, 0, quint16(v), 0xFFFF)));
        // Mismatches are counted so that a failure gives one report instead of thousands. The
        // empty result is tested first because it must not be dereferenced.
        wrong += !background || *background != NoteBackground::custom(byte);
    }
    EXPECT_EQ(wrong, 0);
}

TEST(AppAppearanceTest, CasesAndDarkness)
{
    const auto all = allAppAppearances();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(rawValue(all[0]), QStringLiteral("system"));
    EXPECT_EQ(displayName(all[1]), QStringLiteral("Light"));
    EXPECT_EQ(symbolName(all[2]), QStringLiteral("moon"));
    EXPECT_EQ(symbolName(all[0]), QStringLiteral("circle.lefthalf.filled"));
    EXPECT_EQ(symbolName(all[1]), QStringLiteral("sun.max"));
    // The system choice forces no scheme, so the second argument of isDarkAppearance decides for
    // it; the light and dark choices ignore that argument.
    EXPECT_FALSE(colorScheme(AppAppearance::system));
    EXPECT_FALSE(appAppearanceFromRawValue(QStringLiteral("Dark")));
    EXPECT_TRUE(isDarkAppearance(AppAppearance::system, true));
    EXPECT_FALSE(isDarkAppearance(AppAppearance::system, false));
    EXPECT_TRUE(isDarkAppearance(AppAppearance::dark, false));
    EXPECT_FALSE(isDarkAppearance(AppAppearance::light, true));
}

TEST(PaletteTest, ColorsFollowTheAppearance)
{
    EXPECT_EQ(Palette::windowBackground().resolved(true), Palette::midnight());
    EXPECT_EQ(Palette::ink().resolved(false), Palette::navy());
    EXPECT_EQ(Palette::accent().resolved(false), QColor(0x0A, 0x47, 0xC9));
    EXPECT_EQ(Palette::accent().resolved(true), QColor(0x4F, 0xA8, 0xFF));
    const auto brand = Palette::brandGradient();
    ASSERT_EQ(brand.stops.size(), 3);
    EXPECT_EQ(brand.stops.front().second, Palette::royalBlue());
    EXPECT_EQ(brand.stops.back().second, Palette::coral());
    // The gradient runs from left to right at mid-height: 40 / 2 gives y = 20 at both ends, and x
    // spans the full width.
    const QLinearGradient across = brand.on(QRectF(0, 0, 100, 40));
    EXPECT_EQ(across.start(), QPointF(0, 20));
    EXPECT_EQ(across.finalStop(), QPointF(100, 20));
    EXPECT_EQ(Palette::inkGradient(true).stops.front().second, QColor(0x1C, 0x2C, 0x86));
}
