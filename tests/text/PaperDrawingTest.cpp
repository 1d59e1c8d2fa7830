/*
 * Checks how ruled paper is laid out and painted. The geometry tests compare the rectangles that
 * paperRuling and patternRuling return for an area, as exact numbers in a fixed order. The drawing
 * tests paint into a QImage with drawPaper and read pixels back, which also covers the page color,
 * the clip and the device scale. The tests share no state beyond the two small helpers that reduce
 * rectangles to tops or centres.
 */
#include "text/PaperDrawing.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace quillo::text;
using quillo::model::NoteBackground;
using quillo::model::PaperStyle;

namespace {

// Keeps the order of the rectangles, so comparing the result checks the order of the rules too.
// The tops are compared with plain ==, which works because quarters such as 31.25 are exact in
// binary.
QList<qreal> tops(const QList<QRectF> &rects)
{
    QList<qreal> result;
    for (const QRectF &r : rects)
        result.append(r.top());
    return result;
}

QList<QPointF> centres(const QList<QRectF> &rects)
{
    QList<QPointF> result;
    for (const QRectF &r : rects)
        result.append(r.center());
    return result;
}

} // namespace

TEST(PaperDrawingTest, LinesEndAtMultiplesOf32AndNoneAtZero)
{
    const PaperRuling ruling = paperRuling(PaperStyle::lines, QRectF(0, 0, 800, 100));
    // A rule ends on its multiple of 32, so its top is 32 - 0.75 = 31.25. The last one, ending at
    // 128, lies beyond the area's bottom at 100.
    EXPECT_EQ(tops(ruling.rules), (QList<qreal>{31.25, 63.25, 95.25, 127.25}));
    for (const QRectF &rule : ruling.rules) {
        EXPECT_EQ(rule.height(), 0.75);
        EXPECT_EQ(rule.left(), 0);
        EXPECT_EQ(rule.width(), 800);
    }
    EXPECT_TRUE(ruling.dots.isEmpty());
    EXPECT_TRUE(paperRuling(PaperStyle::plain, QRectF(0, 0, 800, 100)).rules.isEmpty());
}

TEST(PaperDrawingTest, BandsDrawnApartJoinLikeOneDraw)
{
    const PaperRuling band = paperRuling(PaperStyle::lines, QRectF(0, 640, 800, 32));
    // The rule ending at 640 lies wholly above the band yet is still returned.
    EXPECT_EQ(tops(band.rules), (QList<qreal>{639.25, 671.25}));

    // Drawing two neighbouring bands gives the same pixels as drawing their union.
    for (PaperStyle style : {PaperStyle::lines, PaperStyle::grid, PaperStyle::dots}) {
        QImage whole(200, 200, QImage::Format_ARGB32_Premultiplied);
        // Copied before anything is painted, so both images start from the same pixels.
        QImage parts = whole;
        {
            QPainter painter(&whole);
            drawPaper(painter, style, NoteBackground(), false, QRectF(0, 0, 200, 200));
        }
        {
            QPainter painter(&parts);
            for (const QRectF &part : {QRectF(0, 0, 200, 77), QRectF(0, 77, 200, 123)}) {
                painter.save();
                // The ruling reaches past the area asked for, so the clip keeps each band from
                // painting translucent rules over its neighbour.
                painter.setClipRect(part);
                drawPaper(painter, style, NoteBackground(), false, part);
                painter.restore();
            }
        }
        EXPECT_EQ(whole, parts) << int(style);
    }
}

TEST(PaperDrawingTest, GridAndDotsGeometry)
{
    const PaperRuling grid = paperRuling(PaperStyle::grid, QRectF(0, 0, 100, 100));
    QList<qreal> verticalLefts;
    for (const QRectF &rule : grid.rules) {
        // Horizontal rules are as wide as the area, so the thickness picks out the vertical ones.
        if (rule.width() == 0.75)
            verticalLefts.append(rule.left());
    }
    EXPECT_EQ(verticalLefts, (QList<qreal>{31.25, 63.25, 95.25, 127.25}));

    const PaperRuling dots = paperRuling(PaperStyle::dots, QRectF(0, 0, 64, 64));
    // Row by row, 32 apart from 16; as with the rules, one row and column lie past the edge at 64.
    const QList<QPointF> expected{{16, 16}, {48, 16}, {80, 16}, {16, 48}, {48, 48},
                                  {80, 48}, {16, 80}, {48, 80}, {80, 80}};
    EXPECT_EQ(centres(dots.dots), expected);
    for (const QRectF &dot : dots.dots)
        EXPECT_EQ(dot.size(), QSizeF(2.5, 2.5));
}

TEST(PaperDrawingTest, ColorsFollowPageAndAppearance)
{
    // The tolerance is about half a step of an 8-bit alpha, 0.5 / 255 = 0.00196.
    EXPECT_NEAR(paperRulingColor(PaperStyle::lines, false).alphaF(), 0.3, 0.002);
    EXPECT_NEAR(paperRulingColor(PaperStyle::grid, true).alphaF(), 0.42, 0.002);
    EXPECT_NEAR(paperRulingColor(PaperStyle::dots, false).alphaF(), 0.6, 0.002);
    EXPECT_NEAR(paperRulingColor(PaperStyle::dots, true).alphaF(), 0.55, 0.002);
    EXPECT_EQ(paperRulingColor(PaperStyle::lines, true).rgb(), qRgb(23, 149, 254));

    struct Case
    {
        NoteBackground background;
        bool dark;
        QRgb page;
    };
    // Cream changes with the appearance, while the default page stays white in the dark and
    // graphite stays black in the light.
    const Case cases[] = {
        {NoteBackground(NoteBackground::Kind::cream), true, qRgb(0x2A, 0x24, 0x15)},
        {NoteBackground(NoteBackground::Kind::cream), false, qRgb(0xFF, 0xF7, 0xE3)},
        {NoteBackground(), true, qRgb(255, 255, 255)},
        {NoteBackground(NoteBackground::Kind::graphite), false, qRgb(0, 0, 0)},
    };
    for (const Case &c : cases) {
        QImage image(64, 64, QImage::Format_RGB32);
        // Red is none of the expected pages, so a page left unpainted fails the check.
        image.fill(Qt::red);
        QPainter painter(&image);
        drawPaper(painter, PaperStyle::lines, c.background, c.dark, QRectF(0, 0, 64, 64));
        painter.end();
        EXPECT_EQ(image.pixel(10, 10), c.page); // between rules: the page color
        // On the rule (the pixel row 31 holds y 31.25 ... 32) the blue shows through.
        const QColor onRule = image.pixelColor(10, 31);
        // Without a rule, red equals blue on the white and black pages and exceeds it on both
        // creams (0xFF against 0xE3 in the light), so only the rule can tip the balance.
        EXPECT_GT(onRule.blue(), onRule.red()) << c.background.rawValue().toStdString();
    }
}

TEST(PaperDrawingTest, SharpAtDoubleScale)
{
    QImage image(128, 128, QImage::Format_RGB32);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    drawPaper(painter, PaperStyle::lines, NoteBackground(), false, QRectF(0, 0, 64, 64));
    painter.end();
    // The 0.75-point rule ending at 32 covers device rows 62.5 ... 64: row 63 is ruled, 61 and 64 are page.
    EXPECT_EQ(image.pixel(5, 61), qRgb(255, 255, 255));
    // Pixels are read in device rows. Row 62 is only half covered, so it is left unchecked.
    EXPECT_NE(image.pixel(5, 63), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(5, 64), qRgb(255, 255, 255));
}

TEST(PaperPatternTest, SpacingAndStopConditions)
{
    const auto lines = patternRuling(PaperStyle::lines, 9, QSizeF(100, 40));
    EXPECT_EQ(tops(lines.rules), (QList<qreal>{9, 18, 27, 36}));
    EXPECT_EQ(lines.rules.front().height(), 0.5);
    // Here rules start at multiples of the spacing instead of ending there, and one whose top
    // would equal the height, 36, is left out.
    EXPECT_EQ(tops(patternRuling(PaperStyle::lines, 9, QSizeF(100, 36)).rules), (QList<qreal>{9, 18, 27}));

    const auto dots = patternRuling(PaperStyle::dots, 9, QSizeF(20, 20));
    // Dots start half a spacing in: 4.5, then 13.5; the next, 22.5, is past 20. A height of 4 ends
    // before the first row.
    EXPECT_EQ(centres(dots.dots), (QList<QPointF>{{4.5, 4.5}, {13.5, 4.5}, {4.5, 13.5}, {13.5, 13.5}}));
    EXPECT_TRUE(patternRuling(PaperStyle::dots, 9, QSizeF(20, 4)).dots.isEmpty());
    EXPECT_TRUE(patternRuling(PaperStyle::plain, 9, QSizeF(20, 20)).rules.isEmpty());
    // Steps of 0 would never reach the edge, so a zero spacing has to give no rules at all.
    EXPECT_TRUE(patternRuling(PaperStyle::grid, 0, QSizeF(20, 20)).rules.isEmpty());
}
