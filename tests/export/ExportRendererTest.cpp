/*
 * Checks drawn notes by reading the results back. Pictures are decoded with QImage and probed
 * pixel by pixel; PDFs go to a temporary folder and are examined with the pdfinfo, pdftotext and
 * pdftoppm command line tools, which have to be installed. Layout is reckoned in points on a
 * 32-point ruling, and pictures have two pixels per point, so point coordinates are doubled before
 * a pixel is read. Non-empty text handed straight to ExportRenderer goes through
 * normalizedForExport first. Further tests cover that normalizing, exportData and encodePng on
 * their own.
 */
#include "export/ExportRenderer.h"
#include "export/ExportData.h"
#include "export/PngEncoder.h"

#include "PdfTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

using namespace quillo;
using exporting::ExportPage;
using exporting::ExportRenderer;
using namespace Qt::StringLiterals;

using testing_support::outputOf;
using testing_support::writeFile;

namespace {

// `count` paragraphs of one 32-point line each: "Line 1", "Line 2", …
model::AttributedText numberedLines(int count)
{
    QString text;
    // The newline goes between lines and not after the last one: a trailing newline would add an
    // empty paragraph, and every height and page count worked out from `count` would be one line
    // off.
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("Line %1%2").arg(i).arg(i < count ? QStringLiteral("\n") : QString());
    return exporting::normalizedForExport(model::AttributedText(text, model::defaultAttributes()));
}

// The page of a PDF as a picture of `scale` pixels per point.
QImage renderedPage(const QString &pdf, int page, const QTemporaryDir &dir, int scale = 1)
{
    // One point is 1/72 inch, so 72 * scale dots per inch gives `scale` pixels per point. With
    // -singlefile pdftoppm writes exactly prefix.png, without a page number added, which is why
    // the name can be built here. The tool's output is not looked at: if it fails, the returned
    // image is null.
    const QString prefix = dir.filePath(QStringLiteral("page%1").arg(page));
    outputOf(QStringLiteral("pdftoppm"),
             {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(72 * scale), QStringLiteral("-f"),
              QString::number(page), QStringLiteral("-l"), QString::number(page),
              QStringLiteral("-singlefile"), pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

bool isRulingBlue(QColor color)
{
    // Tells a rule by its tint rather than an exact color. White fails on both counts: blue 255 is
    // not more than red 255, and it is not below 250.
    return color.blue() > color.red() + 8 && color.blue() < 250;
}

} // namespace

TEST(ExportRenderer, ImageHeightAddsMarginsAndFollowsTheRulingUpToTheCap)
{
    const struct
    {
        // Height of the text alone. The result is this plus 192, rounded up to a whole 32-point
        // rule, then capped at 12,000. 500 gives 692, or 21.6 rules, so 22 * 32 = 704; 11'900
        // gives 12,092, rounds up to 12,096 and is cut to 12,000, which is itself 375 whole rules.
        qreal laidOut;
        qreal expected;
    } cases[] = {{500, 704}, {11'900, 12'000}, {0, 192}, {32, 224}, {500.2, 704}, {20'000, 12'000}};
    // Exact comparison of floating-point values works here because every expected height is a
    // whole number.
    for (const auto &c : cases)
        EXPECT_EQ(ExportRenderer::imageHeight(c.laidOut), c.expected) << c.laidOut;
}

TEST(ExportRenderer, PictureHasThePageColorTitleAndBodyOnTheRuling)
{
    // An unusual page color, so that a picture drawn on a default page could not pass.
    const ExportPage page{model::PaperStyle::lines, model::NoteBackground::custom(0xFFD8B0)};
    const QByteArray png = ExportRenderer::pngData(numberedLines(3), QStringLiteral("Shopping"), page);
    QImage image;
    // The width is 1640 pixels, or 820 points: the 692-point column with 64 points on either side.
    ASSERT_TRUE(image.loadFromData(png, "PNG"));
    // 3 lines of 32 points: ceil((96 + 192) / 32) * 32 = 288 points, at scale 2.
    EXPECT_EQ(image.size(), QSize(1640, 576));
    // The custom color exactly, between the rules, and a rule every 32 points.
    EXPECT_EQ(image.pixelColor(4, 2 * 40).rgb(), QColor(0xFF, 0xD8, 0xB0).rgb());
    // Pixel row 127 is the last one above 64 points, where a rule lies; row 80 (40 points) is in
    // the gap between the rules at 32 and 64. Both are read 2 points from the left edge, where no
    // text can get in the way.
    EXPECT_NE(image.pixelColor(4, 2 * 64 - 1).rgb(), QColor(0xFF, 0xD8, 0xB0).rgb());
    // The title: dark ink in its rectangle; the body from y 128 in its 692-point column.
    auto hasInk = [&](QRect pointsRect) {
        // QRect::bottom() and right() are one less than top + height and left + width, so the last
        // point row and column are not scanned. The limit of 40 is far below the page color, whose
        // gray value is 223.
        for (int y = pointsRect.top() * 2; y < pointsRect.bottom() * 2; ++y)
            for (int x = pointsRect.left() * 2; x < pointsRect.right() * 2; ++x)
                if (qGray(image.pixel(x, y)) < 40)
                    return true;
        return false;
    };
    EXPECT_TRUE(hasInk(QRect(64, 72, 200, 40)));
    EXPECT_TRUE(hasInk(QRect(64, 128, 100, 32)));
    // The left margin over the full height, then the band above the title, must stay free of ink.
    EXPECT_FALSE(hasInk(QRect(0, 0, 63, 288)));
    EXPECT_FALSE(hasInk(QRect(64, 0, 600, 70)));
    // Three lines and nothing below them.
    EXPECT_TRUE(hasInk(QRect(64, 192, 100, 32)));
    // The third line takes up 192 to 224 points. The check starts at 226 to leave a little room
    // below it.
    EXPECT_FALSE(hasInk(QRect(64, 226, 600, 60)));
}

TEST(ExportRenderer, PictureOfAnEmptyNoteAndOfAnEndlessOne)
{
    const ExportPage page;
    QImage empty;
    // No text still leaves the 192 points of margins: 384 pixels.
    ASSERT_TRUE(empty.loadFromData(ExportRenderer::pngData({}, QStringLiteral("Empty"), page), "PNG"));
    EXPECT_EQ(empty.size(), QSize(1640, 384));
    // Decoded at 4 bytes a pixel, 1640 x 24,000 takes about 150 MB, more than Qt 6 lets an image
    // reader allocate by default, so loading would fail without this. The limit applies to the
    // whole process and stays raised for the tests that run afterwards.
    QImageReader::setAllocationLimit(256);
    QImage capped;
    // 400 lines need 400 * 32 + 192 = 12,992 points, which is over the cap of 12,000, so the
    // picture is cut at 24,000 pixels.
    ASSERT_TRUE(capped.loadFromData(ExportRenderer::pngData(numberedLines(400), QStringLiteral("Long"), page),
                                    "PNG"));
    EXPECT_EQ(capped.size(), QSize(1640, 24'000));
}

TEST(ExportRenderer, ALongTitleKeepsToOneLineAboveTheBody)
{
    const QString title =
        QStringLiteral("A very long title for a shopping list that goes on and on past the edge");
    QImage image;
    // The body is empty, so dark ink can only come from the title.
    ASSERT_TRUE(image.loadFromData(ExportRenderer::pngData({}, title, ExportPage{}), "PNG"));
    // Rows (in points) with dark ink, and how far right the ink reaches.
    int lowestInk = -1;
    int rightmostInk = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 100) {
                // Halved to turn pixels into points. If nothing dark is found both values stay -1
                // and the lower bounds below fail.
                lowestInk = std::max(lowestInk, y / 2);
                rightmostInk = std::max(rightmostInk, x / 2);
            }
    // One line of 26-point bold from y 72; a second line would show from about 118 down.
    EXPECT_GT(lowestInk, 90);
    EXPECT_LT(lowestInk, 116);
    // The line fills the column up to its ellipsis and stays inside it.
    EXPECT_GT(rightmostInk, 64 + 600);
    EXPECT_LE(rightmostInk, 64 + 692);
}

// QTextDocument uses U+FDD0 and U+FDD1 internally to mark where a frame begins and ends, so the
// same characters inside a note could be taken for a frame and split its line.
TEST(ExportRenderer, FrameMarkNoncharactersDoNotBreakTheLine)
{
    const model::AttributedText text = exporting::normalizedForExport(
        model::AttributedText(u"Milk\uFDD0eggs\uFDD1 bread"_s, model::defaultAttributes()));
    // The picture: one line high (ceil((32 + 192) / 32) * 32 = 224 points), not two.
    QImage image;
    ASSERT_TRUE(image.loadFromData(ExportRenderer::pngData(text, QStringLiteral("t"), ExportPage{}), "PNG"));
    EXPECT_EQ(image.size(), QSize(1640, 448));
    // The pages: the whole text on the first line.
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("marks.pdf"),
                                   ExportRenderer::pdfData(text, QStringLiteral("t"), ExportPage{}));
    // The first line that is not empty must hold all the words: a break at a mark would leave only
    // "Milk" there. value(0) gives an empty string when there is no output, so the check fails
    // instead of reading past the list.
    EXPECT_EQ(outputOf(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")})
                  .split(u'\n', Qt::SkipEmptyParts)
                  .value(0)
                  .trimmed(),
              u"Milkeggs bread"_s);
}

// The text area is the 841.8-point page less 64 points at the top and bottom: 713.8 points, or
// 22.3 lines. A line is never split between pages, so the 50 lines fall as 22, 22 and 6.
TEST(ExportRenderer, PdfHasExactA4PagesNumberedWithWholeLinesAndTheTitleOnlyInItsInformation)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 22 lines of 32 points fit the 713.8-point text area: 50 lines make 3 pages.
    const QByteArray pdf =
        ExportRenderer::pdfData(numberedLines(50), QStringLiteral("Trip & <Plans>"),
                                ExportPage{model::PaperStyle::grid, model::NoteBackground::Kind::mint});
    ASSERT_FALSE(pdf.isEmpty());
    const QString path = writeFile(dir, QStringLiteral("note.pdf"), pdf);

    const QString info = outputOf(QStringLiteral("pdfinfo"), {path});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << qPrintable(info);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595\\.2 x 841\\.8 pts"))))
        << qPrintable(info);
    // The ampersand and angle brackets must come back as typed, neither dropped nor left in an
    // escaped form.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Trip & <Plans>\\n"))))
        << qPrintable(info);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Quillo\\n"))))
        << qPrintable(info);

    for (int page = 1; page <= 3; ++page) {
        const QString text =
            outputOf(QStringLiteral("pdftotext"),
                     {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                      QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
        QStringList lines;
        for (const QString &line : text.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines.append(line.trimmed());
        ASSERT_FALSE(lines.isEmpty()) << page;
        // Selectable text: this page's lines, in order, then its number at the bottom.
        const int first = (page - 1) * 22 + 1;
        // Page 3 starts at 2 * 22 + 1 = 45.
        EXPECT_EQ(lines.constFirst(), QStringLiteral("Line %1").arg(first)) << qPrintable(text);
        EXPECT_EQ(lines.constLast(), QString::number(page)) << qPrintable(text);
        // The extra one is the page number: page 3 has min(22, 50 - 45 + 1) + 1 = 7 lines.
        EXPECT_EQ(lines.size(), std::min(22, 50 - first + 1) + 1) << qPrintable(text);
        EXPECT_FALSE(text.contains(QStringLiteral("Trip")));
    }

    // The paper covers the whole page, ruling included, beyond the text area to every edge.
    const QImage first = renderedPage(path, 1, dir);
    // 595.2 points make 596 pixels.
    ASSERT_EQ(first.size(), QSize(596, 842));
    const QColor mint = model::NoteBackground(model::NoteBackground::Kind::mint).pageColor(false);
    EXPECT_LT(std::abs(first.pixelColor(3, 20).green() - mint.green()), 3);
    // The rules looked for are at 32 and 832 points (26 * 32), above and below the text area,
    // which runs from 64 to 777.8. Nine rows are searched for each, as a rule need not fall on an
    // exact pixel row.
    bool ruleNearTop = false;
    bool ruleNearBottom = false;
    for (int y = 28; y <= 36; ++y)
        ruleNearTop = ruleNearTop || isRulingBlue(first.pixelColor(10, y));
    for (int y = 828; y <= 836; ++y)
        ruleNearBottom = ruleNearBottom || isRulingBlue(first.pixelColor(585, y));
    EXPECT_TRUE(ruleNearTop);
    EXPECT_TRUE(ruleNearBottom);
}

TEST(ExportRenderer, TextRestsOnTheRulingAsInTheEditor)
{
    // The text area starts on a rule (64 = 2 × 32): each line's baseline is 7 points above
    // the next rule, so the ink of "Line" ends on the rows just above it.
    QTemporaryDir dir;
    const QString path =
        writeFile(dir, QStringLiteral("lines.pdf"),
                  ExportRenderer::pdfData(numberedLines(2), QStringLiteral("t"), ExportPage{}));
    // Four pixels per point, so that a baseline can be placed to a quarter of a point.
    constexpr int scale = 4;
    const QImage page = renderedPage(path, 1, dir, scale);
    ASSERT_FALSE(page.isNull());
    int lowestInk = -1;
    for (int y = 64 * scale; y < 96 * scale; ++y)
        for (int x = 57 * scale; x < 100 * scale; ++x)
            if (qGray(page.pixel(x, y)) < 100)
                lowestInk = y;
    // Adding 1 gives the lower edge of the last inked row. Rows 353 to 357 pass, around the
    // expected 89 points. With no ink at all the value is 0, which fails.
    EXPECT_NEAR((lowestInk + 1) / qreal(scale), 96 - 7, 0.5);
}

TEST(ExportRenderer, AnEmptyNoteIsOnePageWithItsNumber)
{
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("empty.pdf"),
                                   ExportRenderer::pdfData({}, QStringLiteral("x"), ExportPage{}));
    EXPECT_TRUE(outputOf(QStringLiteral("pdfinfo"), {path})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    // pdftotext ends a page with a form feed, which trimmed() removes along with the newlines.
    EXPECT_EQ(outputOf(QStringLiteral("pdftotext"), {path, QStringLiteral("-")}).trimmed(),
              QStringLiteral("1"));
}

TEST(ExportData, ColorsTakeTheirLightValuesAndMissingFontsTheSystemFont)
{
    model::TextAttributes bare; // no font, no color
    model::TextAttributes label = model::defaultAttributes();
    model::TextAttributes red = model::defaultAttributes();
    red.foregroundColor = model::TextColor::role(model::ColorRole::red);
    model::TextAttributes picked = model::defaultAttributes();
    picked.foregroundColor = model::TextColor::fixed(QColor(10, 200, 30));
    model::AttributedText text;
    // One character for each style, so that index i below is both the position in the text and the
    // place in `expected`.
    text.append(QStringLiteral("a"), bare);
    text.append(QStringLiteral("b"), label);
    text.append(QStringLiteral("c"), red);
    text.append(QStringLiteral("d"), picked);

    const model::AttributedText normal = exporting::normalizedForExport(text);
    const QRgb expected[] = {qRgb(0, 0, 0), qRgb(0, 0, 0), QColor(0xFF3B30).rgb(), qRgb(10, 200, 30)};
    for (int i = 0; i < 4; ++i) {
        const model::TextAttributes attributes = normal.attributesAt(i);
        // Must hold before fixedValue() is read: the color has to be present and no longer a role,
        // whose value could change with the appearance.
        ASSERT_TRUE(attributes.foregroundColor && !attributes.foregroundColor->isRole()) << i;
        EXPECT_EQ(attributes.foregroundColor->fixedValue(), expected[i]) << i;
        ASSERT_TRUE(attributes.font) << i;
    }
    EXPECT_EQ(*normal.attributesAt(0).font, model::TextFont::system(17));
}

TEST(ExportData, LabelTextIsBlackOnLightPagesAndWhiteOnTheBlackPage)
{
    // Whatever the application's appearance, label-colored text takes the value the editor
    // shows on the page: black on light pages, white on the black one (black text would
    // vanish there).
    const struct
    {
        model::NoteBackground background;
        bool whiteInk;
    } cases[] = {{model::NoteBackground::Kind::paper, false},
                 {model::NoteBackground::Kind::mint, false},
                 {model::NoteBackground::Kind::graphite, true},
                 {model::NoteBackground::custom(0x202020), true}};
    // Full blocks fill their cells, so a single pixel inside one shows the ink color without the
    // thin edges of ordinary letters.
    const model::AttributedText text(QStringLiteral("██████"), model::defaultAttributes());
    for (const auto &c : cases) {
        const ExportPage page{model::PaperStyle::plain, c.background};
        QImage image;
        ASSERT_TRUE(image.loadFromData(
            exporting::exportData(text, QStringLiteral("G"), exporting::ExportFormat::image, page)));
        EXPECT_EQ(image.pixelColor(10, 10).rgb(), page.background.pageColor(false).rgb())
            << c.background.rawValue().toStdString();
        // The point (70, 144): 6 points into the column that starts at 64, and halfway down the
        // first line, which runs from 128 to 160.
        const int ink = qGray(image.pixel(2 * 70, 2 * (128 + 16)));
        if (c.whiteInk)
            EXPECT_GT(ink, 215) << c.background.rawValue().toStdString();
        else
            EXPECT_LT(ink, 40) << c.background.rawValue().toStdString();
        // A Word document has no page color: its text is always black there.
        EXPECT_FALSE(
            exporting::exportData(text, QStringLiteral("G"), exporting::ExportFormat::word, page).isEmpty());
    }
    // Called without a page, normalizing gives label text its black value.
    EXPECT_EQ(exporting::normalizedForExport(text).attributesAt(0).foregroundColor->fixedValue(),
              qRgb(0, 0, 0));
}

TEST(ExportData, PlainTextKeepsCharactersAndDropsAttributes)
{
    // The checkboxes, the newline and the tab must come out as the same UTF-8 bytes, with nothing
    // added before or after them.
    model::AttributedText text(QStringLiteral("☐ milk\n☑ bread\tx"), model::defaultAttributes());
    EXPECT_EQ(exporting::exportData(text, QString(), exporting::ExportFormat::text, {}),
              QStringLiteral("☐ milk\n☑ bread\tx").toUtf8());
}

TEST(PngEncoder, RoundTripsEveryPixelAcrossBandsAndTransparency)
{
    // Tall enough to be compressed in several bands; noise, so rows differ; some pixels
    // translucent or clear, which the file stores without premultiplication.
    QImage image(37, 5000, QImage::Format_RGBA8888);
    // A fixed start value makes the noise the same on each run. The unsigned arithmetic below
    // wraps around on overflow, which is well defined.
    quint32 seed = 12345;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525 + 1013904223;
            // Every fifth column takes its alpha from the top byte of the seed, anywhere from
            // clear to opaque; the other columns are opaque.
            const int alpha = (x % 5 == 0) ? int(seed >> 24) : 255;
            image.setPixelColor(
                x, y, QColor(int(seed & 0xff), int((seed >> 8) & 0xff), int((seed >> 16) & 0xff), alpha));
        }
    // Premultiplying loses color where alpha is low: with alpha 1, red 200 becomes 1, and turning
    // that back gives 255. The decoded picture therefore cannot be compared with `image` itself.
    const QImage premultiplied = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QByteArray png = exporting::encodePng(premultiplied);
    ASSERT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(png, "PNG"));
    ASSERT_EQ(decoded.size(), image.size());
    // Compared as premultiplied values: what survives premultiplying is exact.
    const QImage back = decoded.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    int differences = 0;
    // Counts the rows that differ. Only width * 4 = 148 bytes of each are compared, which leaves
    // out any padding at the end of a scan line.
    for (int y = 0; y < image.height(); ++y)
        differences += std::memcmp(back.constScanLine(y), premultiplied.constScanLine(y),
                                   std::size_t(image.width()) * 4) != 0;
    EXPECT_EQ(differences, 0);
    // A null image gives no bytes at all, rather than a PNG without pixels.
    EXPECT_TRUE(exporting::encodePng(QImage()).isEmpty());
}

TEST(ExportRenderer, PdfTextLayerGivesBackTheWordsAsWritten)
{
    // A sentence in each language. The script words reorder in drawing (U+1031 and U+103C
    // are drawn before their consonant), stack (kinzi) or take ligatures ("fi", "ffi").
    const QStringList sentences = {
        u"The office staff finished the first draft."_s,
        u"\u1019\u1004\u103A\u1039\u1002\u101C\u102C\u1015\u102B "
        u"\u1000\u103B\u103D\u1014\u103A\u1010\u1031\u102C\u103A "
        u"\u1000\u103C\u1031\u1038\u1019\u102F\u1036 \u1014\u102D\u102F\u1004\u103A\u1004\u1036\u104B"_s,
        u"\u1000\u100A\u102E \u1000\u103B\u102D\u102C\u103A \u1010\u1062\u103A \u1021\u1031\u1063 "
        u"\u1015\u1062\u1010\u1062\u103A \u101C\u102D\u1062\u103A \u1016\u1064\u104A"_s,
        u"\u1015\u1065\u1067 \u1000\u1068\u1010\u1069 \u1019\u106A\u101C\u106B "
        u"\u1014\u106C\u1066\u1067\u106D "
        u"\u1000\u103C\u1031\u1069\u104B"_s,
        u"\u106E\u102C \u106F\u1031\u102C\u103A \u1070\u102D\u1062 \u1005\u103C\u1036\u1064 \u101E\u1031\u1063\u104B"_s,
    };
    const QByteArray pdf = ExportRenderer::pdfData(exporting::normalizedForExport(model::AttributedText(
                                                       sentences.join(u'\n'), model::defaultAttributes())),
                                                   QStringLiteral("t"), ExportPage{});
    QTemporaryDir dir;
    const QString path = writeFile(dir, QStringLiteral("words.pdf"), pdf);
    // Set the variable to a file path to keep the PDF for a closer look. QFile::copy does not
    // overwrite, so an earlier copy at that path has to be removed first.
    if (qEnvironmentVariableIsSet("QUILLO_KEEP_PDF"))
        QFile::copy(path, qEnvironmentVariable("QUILLO_KEEP_PDF"));
    const QString text = outputOf(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    // Compared word by word, since a sentence may wrap on the page and the extracted text would
    // then have a line break where the original has a space.
    for (const QString &sentence : sentences)
        for (const QString &word : sentence.split(u' '))
            EXPECT_TRUE(text.contains(word)) << qPrintable(word) << "\n" << qPrintable(text);
}
