#include "ui/Icons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace quillo::ui;

namespace {

// Every symbol name the screens draw: page rulings, appearances, tabs and note kinds,
// the editor toolbar and format panel, the on-screen keyboard, export, gallery, to-do
// and home screens.
const QStringList kScreenSymbols = {
    "doc",
    "line.3.horizontal",
    "squareshape.split.3x3",
    "circle.grid.3x3",
    "circle.lefthalf.filled",
    "sun.max",
    "moon",
    "house",
    "doc.text",
    "checklist",
    "character.bubble",
    "checkmark",
    "plus",
    "capslock.fill",
    "shift.fill",
    "shift",
    "delete.left",
    "globe",
    "keyboard.chevron.compact.down",
    "arrow.right",
    "arrow.left",
    "text.alignleft",
    "text.aligncenter",
    "text.alignright",
    "text.justify",
    "arrow.uturn.backward",
    "arrow.uturn.forward",
    "keyboard.fill",
    "keyboard",
    "paintbrush",
    "square.and.arrow.up",
    "minus",
    "bold",
    "italic",
    "underline",
    "strikethrough",
    "list.bullet",
    "chevron.up.chevron.down",
    "doc.richtext",
    "photo",
    "pencil",
    "plus.square.on.square",
    "paintpalette",
    "trash",
    "arrow.up.arrow.down",
    "checkmark.circle.fill",
    "circle",
    "chevron.right",
    "plus.circle.fill",
    "arrow.up.right",
    "square.and.pencil",
    "xmark",
    "magnifyingglass",
    "info.circle",
};

// Pixels of `image` that are drawn at all, and how many of those are exactly `tint`.
struct Coverage
{
    int drawn = 0;
    int wrongColor = 0;
};

Coverage coverage(const QImage &image, const QColor &tint)
{
    Coverage result;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor c = argb.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            ++result.drawn;
            if (c.alpha() == 255 && c.rgb() != tint.rgb())
                ++result.wrongColor;
        }
    }
    return result;
}

} // namespace

TEST(Icons, EverySymbolOfTheScreensRendersInItsTint)
{
    const QColor tint(0x0A, 0x47, 0xC9);
    for (const QString &name : kScreenSymbols) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(Icons::has(name));
        const QPixmap pixmap = Icons::pixmap(name, QSize(24, 24), 2.0, tint);
        ASSERT_EQ(pixmap.size(), QSize(48, 48));
        EXPECT_EQ(pixmap.devicePixelRatio(), 2.0);
        const Coverage drawn = coverage(pixmap.toImage(), tint);
        // Some of the artwork is drawn, never the whole square, and only in the tint.
        EXPECT_GT(drawn.drawn, 48 * 48 / 20);
        EXPECT_LT(drawn.drawn, 48 * 48);
        EXPECT_EQ(drawn.wrongColor, 0);
    }
    EXPECT_EQ(Icons::symbolNames().size(), kScreenSymbols.size());
}

TEST(Icons, ComposedSymbolsDifferFromTheirParts)
{
    // The dot grid is three rows of the three-dot artwork; the hide-keyboard symbol adds
    // a chevron below the keyboard.
    const auto image = [](const char *name) { return Icons::pixmap(name, {32, 32}, 1, Qt::black).toImage(); };
    EXPECT_NE(image("keyboard.chevron.compact.down"), image("keyboard"));
    EXPECT_NE(image("circle.grid.3x3"), image("squareshape.split.3x3"));
    const QImage dots = image("circle.grid.3x3");
    // Dots sit at the top, middle and bottom rows of the square, 5/16 apart.
    for (int row : {6, 16, 26})
        EXPECT_GT(qAlpha(dots.pixel(16, row)), 200) << row;
    EXPECT_EQ(qAlpha(dots.pixel(16, 11)), 0);
}

TEST(Icons, UnknownNamesDrawNothing)
{
    EXPECT_FALSE(Icons::has("no.such.symbol"));
    EXPECT_TRUE(Icons::pixmap("no.such.symbol", {16, 16}, 1, Qt::black).isNull());
    EXPECT_TRUE(Icons::icon("no.such.symbol", Qt::black).isNull());
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Icons::paint(painter, "no.such.symbol", QRectF(0, 0, 16, 16), Qt::black);
    painter.end();
    EXPECT_EQ(coverage(image, Qt::black).drawn, 0);
}

TEST(Icons, PaintingRendersForTheDevicePixelRatioAndTransform)
{
    // The same 16-point symbol painted on a 2× device with a further 2× scale must be
    // rendered from the vector source at 64 pixels, not enlarged from a small bitmap:
    // its edges stay as crisp as a direct 64-pixel rendering.
    QImage device(64, 64, QImage::Format_ARGB32_Premultiplied);
    device.setDevicePixelRatio(2);
    device.fill(Qt::transparent);
    {
        QPainter painter(&device);
        painter.scale(2, 2);
        Icons::paint(painter, "checkmark", QRectF(0, 0, 16, 16), Qt::black);
    }
    QImage direct = Icons::pixmap("checkmark", {64, 64}, 1, Qt::black).toImage();
    device.setDevicePixelRatio(1);
    const QImage a = device.convertToFormat(QImage::Format_ARGB32);
    const QImage b = direct.convertToFormat(QImage::Format_ARGB32);
    int largestDifference = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x)
            largestDifference = qMax(largestDifference, qAbs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))));
    }
    EXPECT_LT(largestDifference, 8);
}

TEST(Icons, IconFollowsRequestedScaleAndDimsWhenDisabled)
{
    const QIcon icon = Icons::icon("trash", QColor(255, 0, 0));
    const QPixmap normal = icon.pixmap(QSize(20, 20), 2.0);
    EXPECT_EQ(normal.size(), QSize(40, 40));
    const QPixmap disabled = icon.pixmap(QSize(20, 20), 2.0, QIcon::Disabled);
    int strongest = 0;
    const QImage dim = disabled.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < dim.height(); ++y)
        for (int x = 0; x < dim.width(); ++x)
            strongest = qMax(strongest, qAlpha(dim.pixel(x, y)));
    EXPECT_GT(strongest, 0);
    EXPECT_LT(strongest, 128);
}

TEST(Icons, HeavierWeightsThickenTheStrokes)
{
    auto inked = [](Icons::Weight weight) {
        const QImage image = Icons::pixmap("plus", {20, 20}, 2, Qt::black, weight).toImage();
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qAlpha(image.pixel(x, y));
        return sum;
    };
    const qint64 regular = inked(Icons::Weight::regular);
    const qint64 semibold = inked(Icons::Weight::semibold);
    EXPECT_GT(semibold, regular * 5 / 4);
    EXPECT_GT(inked(Icons::Weight::bold), semibold);
}
