#include "export/PdfReplacementText.h"
#include "export/PdfTextRecorder.h"

#include "text/ScriptFonts.h"

#include "PdfTestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

using namespace quillo;
using namespace quillo::exporting;
using namespace Qt::StringLiterals;

using testing_support::outputOf;
using testing_support::writeFile;

namespace {

// Every page of a PDF as the bytes of its picture.
QList<QByteArray> pictures(const QString &pdf, const QTemporaryDir &dir)
{
    const QString prefix = dir.filePath(QFileInfo(pdf).baseName());
    outputOf(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("150"), pdf, prefix});
    QList<QByteArray> pages;
    for (int page = 1;; ++page) {
        QFile file(prefix + QStringLiteral("-%1.ppm").arg(page));
        if (!file.open(QIODevice::ReadOnly))
            return pages;
        pages.append(file.readAll());
    }
}

// The fonts `pdffonts` lists, each with its type, encoding and whether it is embedded,
// without the object numbers, which a rewritten file may change.
QStringList fonts(const QString &pdf)
{
    QStringList lines = outputOf(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    for (QString &line : lines)
        line = line.section(QRegularExpression(u"\\s+"_s), 0, -3);
    lines.sort();
    return lines;
}

QFont scriptFont(qreal pointSize, bool bold = false, bool italic = false)
{
    QFont font = text::ScriptFonts::withScriptFallback(QFont(QStringLiteral("DejaVu Sans")));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Two pages of text in several styles, drawn on `device`.
bool drawPages(QPaintDevice &device, const std::function<bool()> &newPage)
{
    QPainter painter(&device);
    if (!painter.isActive())
        return false;
    painter.setFont(scriptFont(14));
    painter.drawText(QPointF(40, 60), u"Coffee: the office\u2019s first fix."_s);
    // Myanmar with a zero-width space between its words and a joiner inside one.
    painter.drawText(
        QPointF(40, 100),
        u"\u1000\u100A\u102E\u200B\u1000\u103B\u102D\u102C\u103A \u1019\u1004\u103A\u1039\u1002\u101C\u102C"_s);
    painter.drawText(QPointF(40, 140), u"\u1000\u103C\u1031\u1038\u200C\u1019\u102F\u1036"_s);
    painter.setFont(scriptFont(14, true));
    painter.drawText(QPointF(40, 180), u"Bold \u1014\u102D\u102F\u1004\u103A\u1004\u1036"_s);
    painter.setFont(scriptFont(14, false, true));
    painter.drawText(QPointF(40, 220), u"Italic \u1010\u1031\u102C\u103A"_s);
    // Text the writer leaves out: drawn without a pen, and clipped away.
    painter.setPen(Qt::NoPen);
    painter.drawText(QPointF(40, 260), u"unseen"_s);
    painter.setPen(Qt::black);
    painter.save();
    painter.setClipRect(QRectF(0, 0, 0, 0));
    painter.drawText(QPointF(40, 300), u"clipped"_s);
    painter.restore();
    if (!newPage())
        return false;
    painter.setFont(scriptFont(20));
    painter.drawText(
        QPointF(40, 80),
        u"\u1015\u1065\u1067 \u1000\u1068\u1010\u1069 \u106E\u102C \u1070\u102D\u1062 fluffier"_s);
    return painter.end();
}

struct Drawn
{
    QByteArray pdf;
    PdfTextPages objects;
};

Drawn drawn()
{
    Drawn result;
    QBuffer buffer(&result.pdf);
    EXPECT_TRUE(buffer.open(QIODevice::WriteOnly));
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    EXPECT_TRUE(drawPages(writer, [&writer] { return writer.newPage(); }));
    PdfTextRecorder recorder(writer);
    EXPECT_TRUE(drawPages(recorder, [&recorder] {
        recorder.newPage();
        return true;
    }));
    result.objects = recorder.takePages();
    return result;
}

QString words(const QString &text)
{
    return text.simplified();
}

} // namespace

TEST(PdfReplacementText, TheTextReadsBackAsWrittenWhileThePagesStayTheSame)
{
    const Drawn original = drawn();
    ASSERT_EQ(original.objects.size(), 2u);
    QByteArray pdf = original.pdf;
    const PdfReplacementResult result = addPdfReplacementText(pdf, original.objects);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.unmatched, 0);
    EXPECT_EQ(result.matched, int(original.objects[0].size() + original.objects[1].size()));

    QTemporaryDir dir;
    const QString before = writeFile(dir, QStringLiteral("before.pdf"), original.pdf);
    const QString after = writeFile(dir, QStringLiteral("after.pdf"), pdf);
    const QList<QByteArray> beforePages = pictures(before, dir);
    ASSERT_EQ(beforePages.size(), 2);
    EXPECT_TRUE(pictures(after, dir) == beforePages);
    EXPECT_EQ(fonts(after), fonts(before));
    EXPECT_EQ(fonts(after).size(), 4) << qPrintable(fonts(after).join(u'\n'));

    const QString text = words(outputOf(QStringLiteral("pdftotext"), {after, QStringLiteral("-")}));
    const QStringList expected = {
        u"Coffee: the office\u2019s first fix."_s,
        // The zero-width space and the joiner have no glyph; they stay with the text before them.
        u"\u1000\u100A\u102E\u200B\u1000\u103B\u102D\u102C\u103A \u1019\u1004\u103A\u1039\u1002\u101C\u102C"_s,
        u"\u1000\u103C\u1031\u1038\u200C\u1019\u102F\u1036"_s,
        u"Bold \u1014\u102D\u102F\u1004\u103A\u1004\u1036"_s,
        u"Italic \u1010\u1031\u102C\u103A"_s,
        u"\u1015\u1065\u1067 \u1000\u1068\u1010\u1069 \u106E\u102C \u1070\u102D\u1062 fluffier"_s,
    };
    for (const QString &line : expected)
        EXPECT_TRUE(text.contains(line)) << qPrintable(line) << "\n" << qPrintable(text);
    EXPECT_FALSE(text.contains(u"unseen"_s));
    EXPECT_FALSE(text.contains(u"clipped"_s));
    // Without replacement text the same file reads back glyph by glyph, ligatures included.
    EXPECT_TRUE(
        outputOf(QStringLiteral("pdftotext"), {before, QStringLiteral("-")}).contains(u"o\uFB03ce"_s));
}

TEST(PdfReplacementText, ObjectsThatDoNotMatchTheirRecordsKeepTheirGlyphsOnly)
{
    const Drawn original = drawn();
    ASSERT_EQ(original.objects.size(), 2u);
    ASSERT_FALSE(original.objects[0].empty());

    // The first object's record counts one glyph too many: that object alone keeps no span.
    PdfTextPages wrongCount = original.objects;
    ++wrongCount[0][0].glyphCount;
    QByteArray pdf = original.pdf;
    PdfReplacementResult result = addPdfReplacementText(pdf, wrongCount);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.unmatched, 1);
    QTemporaryDir dir;
    QString text =
        outputOf(QStringLiteral("pdftotext"), {writeFile(dir, u"count.pdf"_s, pdf), QStringLiteral("-")});
    EXPECT_TRUE(text.contains(u"o\uFB03ce"_s)) << qPrintable(text);
    EXPECT_TRUE(text.contains(u"\u1019\u1004\u103A\u1039\u1002\u101C\u102C"_s)) << qPrintable(text);

    // Records for a different number of pages fit none of them.
    PdfTextPages onePage = {original.objects[0]};
    pdf = original.pdf;
    result = addPdfReplacementText(pdf, onePage);
    ASSERT_TRUE(result.written);
    EXPECT_EQ(result.matched, 0);
    const QString path = writeFile(dir, u"pages.pdf"_s, pdf);
    EXPECT_EQ(pictures(path, dir), pictures(writeFile(dir, u"original.pdf"_s, original.pdf), dir));

    // Bytes that are no PDF stay as they were.
    QByteArray broken = original.pdf.left(original.pdf.size() / 3);
    const QByteArray kept = broken;
    EXPECT_FALSE(addPdfReplacementText(broken, original.objects).written);
    EXPECT_EQ(broken, kept);
}
