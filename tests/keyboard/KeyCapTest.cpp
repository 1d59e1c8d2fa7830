#include "keyboard/KeyCap.h"
#include "input/KeyboardLayout.h"
#include "keyboard/KeyCapColors.h"
#include "keyboard/KeyCapGlyphs.h"
#include "keyboard/KeyCapText.h"
#include "text/ScriptFonts.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

using namespace quillo::keyboard;

namespace {

QColor grey(qreal level)
{
    return QColor::fromRgbF(float(level), float(level), float(level));
}

TEST(KeyCapColorsTest, FillsFollowKindPressAndProminence)
{
    struct Case
    {
        bool special, pressed, prominent, dark;
        QColor background, title;
    };
    const QColor white(Qt::white), black(Qt::black);
    const Case cases[] = {
        {false, false, false, false, white, black},    // a character key at rest
        {false, true, false, false, grey(0.8), black}, // pressing darkens it
        {true, false, false, false, grey(0.8), black}, // shift at rest
        {true, true, false, false, white, black},      // pressing a special key lightens it
        {true, false, true, false, white, black},      // an active shift
        {true, true, true, false, grey(0.8), black},   // an active shift pressed
        {false, false, false, true, grey(0.3), white},
        {false, true, false, true, grey(0.19), white},
        {true, false, false, true, grey(0.19), white},
        {true, false, true, true, white, black}, // prominent is white in the dark too
        {true, true, true, true, grey(0.19), black},
    };
    for (const Case &c : cases) {
        const KeyCapColors colors = keyCapColors(c.special, c.pressed, c.prominent, c.dark);
        SCOPED_TRACE(testing::Message() << "special " << c.special << " pressed " << c.pressed
                                        << " prominent " << c.prominent << " dark " << c.dark);
        EXPECT_EQ(colors.background.rgba(), c.background.rgba());
        EXPECT_EQ(colors.title.rgba(), c.title.rgba());
    }
    EXPECT_EQ(keyCapColors(false, false, false, false).border, QColor::fromRgbF(0, 0, 0, 0.10f));
    EXPECT_EQ(keyCapColors(false, false, false, true).border, QColor::fromRgbF(1, 1, 1, 0.08f));
}

struct Events
{
    int down = 0, upInside = 0, cancel = 0;
};

void track(KeyCap &cap, Events &events)
{
    QObject::connect(&cap, &KeyCap::pressDown, [&] { ++events.down; });
    QObject::connect(&cap, &KeyCap::pressUpInside, [&] { ++events.upInside; });
    QObject::connect(&cap, &KeyCap::pressCancel, [&] { ++events.cancel; });
}

TEST(KeyCapTest, DragOutAndBackInThenReleaseInsideIsAClick)
{
    KeyCap cap(KeyKind::characterKey(QStringLiteral("q")));
    cap.setForcedAppearance(false);
    cap.resize(40, 40);
    cap.show();
    Events events;
    track(cap, events);

    QTest::mousePress(&cap, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(events.down, 1);
    EXPECT_TRUE(cap.isPressed());
    EXPECT_EQ(cap.colors().background, grey(0.8));

    QTest::mouseMove(&cap, QPoint(60, 20));
    EXPECT_FALSE(cap.isPressed());
    EXPECT_EQ(events.cancel, 1);
    EXPECT_EQ(cap.colors().background, QColor(Qt::white));
    QTest::mouseMove(&cap, QPoint(70, 20)); // still outside: no second cancel
    EXPECT_EQ(events.cancel, 1);

    QTest::mouseMove(&cap, QPoint(10, 10));
    EXPECT_TRUE(cap.isPressed());
    EXPECT_EQ(events.down, 1); // coming back does not press again

    QTest::mouseRelease(&cap, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(cap.isPressed());
    EXPECT_EQ(events.upInside, 1);
    EXPECT_EQ(events.cancel, 1);
}

TEST(KeyCapTest, ReleaseOutsideCancelsAndTheCapNeverTakesFocus)
{
    KeyCap cap(KeyKind::of(KeyKind::Type::shift));
    cap.setForcedAppearance(false);
    cap.resize(40, 40);
    cap.show();
    Events events;
    track(cap, events);
    EXPECT_EQ(cap.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(cap.colors().background, grey(0.8));

    QTest::mousePress(&cap, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(cap.colors().background, QColor(Qt::white)); // a special key lightens
    QTest::mouseRelease(&cap, Qt::LeftButton, {}, QPoint(-10, 5));
    EXPECT_EQ(events.upInside, 0);
    EXPECT_EQ(events.cancel, 1);

    cap.setProminent(true);
    EXPECT_EQ(cap.colors().background, QColor(Qt::white));
    EXPECT_EQ(cap.colors().title, QColor(Qt::black));
}

TEST(KeyCapGlyphsTest, SizesAndRegionsFollowTheCapHeight)
{
    KeyCapGlyphs view;
    view.setTitle(QStringLiteral("q"));
    view.setHint(QStringLiteral("Q"));
    view.resize(40, 40);
    const auto hint = view.hintPlacement();
    const auto title = view.titlePlacement();
    ASSERT_TRUE(hint && title);
    EXPECT_EQ(hint->pixelSize, 9);   // 0.23 x 40
    EXPECT_EQ(title->pixelSize, 17); // 0.43 x 40, the cap being under 50
    // The title stays inside its region, y 15.6 to 37.
    EXPECT_GE(title->glyphBounds.top(), 15.6 - 1e-9);
    EXPECT_LE(title->glyphBounds.bottom(), 37 + 1e-9);
    EXPECT_LE(hint->glyphBounds.bottom(), 0.36 * 40 + 1e-9);

    // Without a hint a 60-high cap has a 29-point title, centred, on its preferred baseline.
    view.setHint(std::nullopt);
    view.resize(60, 60);
    const auto alone = view.titlePlacement();
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->pixelSize, 29);
    EXPECT_NEAR(alone->glyphBounds.center().x(), 30, 1e-6);
    EXPECT_NEAR(alone->origin.y(), 33.6, 1e-6);
    EXPECT_FALSE(view.hintPlacement());

    view.resize(4, 4);
    EXPECT_FALSE(view.titlePlacement()); // too small to draw anything
}

TEST(KeyCapGlyphsTest, LongTitlesShrinkToFitButNotBelowTheirSmallestSize)
{
    KeyCapGlyphs view;
    view.setCharacterKey(false);
    view.setRequestedFontSize(14);
    view.setTitle(QStringLiteral("English (Alt)"));
    view.resize(400, 40);
    const auto wide = view.titlePlacement();
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->pixelSize, 14); // min(0.5 x 40, 14), fits unshrunk

    view.resize(70, 40);
    const auto narrow = view.titlePlacement();
    ASSERT_TRUE(narrow);
    EXPECT_LT(narrow->pixelSize, 14);
    // Shrunk to the nearest whole size that fits its region: inside the cap, if a
    // rounding over the region's 3-point margins.
    EXPECT_LE(narrow->glyphBounds.width(), 70);
    EXPECT_GT(narrow->glyphBounds.width(), 50);

    view.resize(12, 40);
    const auto tiny = view.titlePlacement();
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->pixelSize, 5); // never below 35 % (4.9, rounded)
}

TEST(KeyCapGlyphsTest, AsciiTitlesSitOnTheirCapitalsScriptTitlesOnTheirGlyphs)
{
    KeyCapGlyphs view;
    view.setCharacterKey(false);
    view.setRequestedFontSize(14);
    view.resize(120, 40);
    view.setTitle(QStringLiteral("return"));
    const auto ascii = view.titlePlacement();
    ASSERT_TRUE(ascii);
    const qreal capHeight = QFontMetricsF(KeyCapGlyphs::capFont(14)).capHeight();
    EXPECT_NEAR(ascii->origin.y(), 20 + capHeight / 2, 1e-6);

    view.setTitle(QStringLiteral("\u1000\u100A\u102E"));
    const auto script = view.titlePlacement();
    ASSERT_TRUE(script);
    const qreal top = std::max(0.055 * 40, 2.0);
    const qreal regionCentre = (top + (40 - std::max(0.075 * 40, 2.5))) / 2;
    EXPECT_NEAR(script->glyphBounds.center().y(), regionCentre, 0.5);
}

// The dotted circles a cap's text is drawn with: the text shaped as the cap shapes it, in
// the cap font with its Myanmar runs in the script font, counting every glyph that is the
// dotted circle of the font it is drawn in (the shaper inserts that same glyph when a mark
// has no base in its own run).
int dottedCirclesDrawn(const QString &text)
{
    QTextLayout layout(text, KeyCapGlyphs::capFont(40));
    layout.setFormats(quillo::text::ScriptFonts::myanmarRuns(text));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int circles = 0;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QList<quint32> circle = run.rawFont().glyphIndexesForString(QStringLiteral("\u25CC"));
        if (circle.isEmpty() || circle.front() == 0)
            continue;
        for (const quint32 glyph : run.glyphIndexes())
            circles += glyph == circle.front();
    }
    return circles;
}

TEST(KeyCapTextTest, EachMarkIsShownOnOneDottedCircle)
{
    KeyCapText capText;
    // The prebase vowel, stacked and above marks, as the caps show them.
    for (const char16_t *mark : {u"\u1031", u"\u103B", u"\u102D", u"\u1039", u"\u1037", u"\u103E\u102F"}) {
        const QString shown = capText.displayText(QString::fromUtf16(mark));
        EXPECT_TRUE(shown.startsWith(QChar(0x25CC)));
        EXPECT_EQ(dottedCirclesDrawn(shown), 1) << shown.toStdString();
    }
    // Every key and shifted key of the four script layouts that types a mark.
    using quillo::input::KeyboardLayout;
    int marks = 0;
    for (const KeyboardLayout *layout : {&KeyboardLayout::sgaw(), &KeyboardLayout::myanmar(),
                                         &KeyboardLayout::eastPwo(), &KeyboardLayout::westPwo()}) {
        for (const KeyboardLayout::KeyMap *map : {&layout->normal(), &layout->shifted()}) {
            for (const QString &out : *map) {
                const QString shown = capText.displayText(out);
                if (!shown.startsWith(QChar(0x25CC)))
                    continue;
                ++marks;
                EXPECT_EQ(dottedCirclesDrawn(shown), 1)
                    << layout->name().toStdString() << ": " << shown.toStdString();
            }
        }
    }
    EXPECT_GT(marks, 40);
}

TEST(KeyCapTest, DrawsSharpAtDoubleScaleAndFollowsTheAppearance)
{
    KeyCap cap(KeyKind::characterKey(QStringLiteral("q")));
    cap.setForcedAppearance(false);
    cap.glyphs()->setTitle(QStringLiteral("\u1006"));
    cap.resize(40, 40);
    auto render = [&](qreal ratio) {
        QImage image((QSizeF(40, 40) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        cap.render(&image);
        return image;
    };
    const QImage single = render(1);
    const QImage sharp = render(2);
    EXPECT_EQ(sharp.pixelColor(8, 70).rgb(), QColor(Qt::white).rgb());
    EXPECT_EQ(sharp.pixelColor(0, 0).alpha(), 0);
    // Drawn for the double-scale image itself, not a single-scale picture blown up: the
    // glyph's edges fall inside 2 x 2 blocks of device pixels.
    int splitBlocks = 0;
    for (int y = 16; y < 72; y += 2) {
        for (int x = 16; x < 64; x += 2) {
            const QRgb corner = sharp.pixel(x, y);
            splitBlocks += sharp.pixel(x + 1, y) != corner || sharp.pixel(x, y + 1) != corner;
        }
    }
    EXPECT_GT(splitBlocks, 10);

    cap.setForcedAppearance(true);
    EXPECT_EQ(render(1).pixelColor(8, 35).rgb(), QColor::fromRgbF(0.3f, 0.3f, 0.3f).rgb());
    cap.setForcedAppearance(false);
    EXPECT_EQ(render(1), single); // the light picture again, not a stale dark one
}

} // namespace
