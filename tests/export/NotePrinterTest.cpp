#include "export/NotePrinter.h"
#include "export/ExportData.h"
#include "export/ExportRenderer.h"

#include "PdfTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace quillo;
using exporting::ExportPage;
using exporting::ExportRenderer;
using exporting::NotePrinter;
using namespace Qt::StringLiterals;

using testing_support::outputOf;
using testing_support::writeFile;

namespace {

int pageCount(const QString &pdf)
{
    const QRegularExpressionMatch match =
        QRegularExpression(u"Pages:\\s+(\\d+)"_s).match(outputOf(QStringLiteral("pdfinfo"), {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Forty paragraphs in English and Myanmar: two pages.
model::AttributedText longNote()
{
    QString text;
    for (int i = 1; i <= 40; ++i)
        text += u"Line %1 office \u1019\u1004\u103A\u1039\u1002\u101C\u102C\u1015\u102B\n"_s.arg(i);
    return model::AttributedText(text, model::defaultAttributes());
}

} // namespace

// Printing to a PDF file through the print path writes the PDF export's own pages.
TEST(NotePrinter, PrintingToAPdfFileGivesThePagesOfThePdfExport)
{
    QTemporaryDir dir;
    const ExportPage page{model::PaperStyle::lines, model::NoteBackground::Kind::mint};
    const QString exported = dir.filePath(u"exported.pdf"_s);
    {
        QFile file(exported);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ExportRenderer::pdfData(exporting::normalizedForExport(longNote()), u"Trip"_s, page));
    }
    QPrinter printer(QPrinter::HighResolution);
    NotePrinter::prepare(printer, u"Trip"_s);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString printed = dir.filePath(u"printed.pdf"_s);
    printer.setOutputFileName(printed);
    EXPECT_EQ(NotePrinter::print(printer, longNote(), u"Trip"_s, page), QString());

    ASSERT_EQ(pageCount(exported), 2);
    EXPECT_EQ(pageCount(printed), 2);
    const QString text = outputOf(QStringLiteral("pdftotext"), {printed, QStringLiteral("-")});
    EXPECT_EQ(text, outputOf(QStringLiteral("pdftotext"), {exported, QStringLiteral("-")}));
    EXPECT_TRUE(text.contains(u"Line 40 office \u1019\u1004\u103A\u1039\u1002\u101C\u102C\u1015\u102B"_s));

    // A page range prints those pages only; a range past the end prints nothing and says so.
    printer.setFromTo(2, 2);
    EXPECT_EQ(NotePrinter::print(printer, longNote(), u"Trip"_s, page), QString());
    EXPECT_EQ(pageCount(printed), 1);
    EXPECT_TRUE(outputOf(QStringLiteral("pdftotext"), {printed, QStringLiteral("-")}).contains(u"Line 40"_s));
    printer.setFromTo(3, 4);
    EXPECT_FALSE(NotePrinter::print(printer, longNote(), u"Trip"_s, page).isEmpty());

    // A file that cannot be written is said.
    printer.setFromTo(0, 0);
    printer.setOutputFileName(dir.filePath(u"missing/folder/note.pdf"_s));
    EXPECT_FALSE(NotePrinter::print(printer, longNote(), u"Trip"_s, page).isEmpty());
}

// A printer that is not a file (here the preview) is drawn on page for page.
TEST(NotePrinter, ThePreviewShowsEveryPage)
{
    QPrinter printer(QPrinter::HighResolution);
    NotePrinter::prepare(printer, u"Trip"_s);
    EXPECT_EQ(printer.docName(), u"Trip"_s);
    EXPECT_TRUE(printer.fullPage());
    // Set to print to a file: the preview still draws its pages and writes no file.
    QTemporaryDir dir;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(u"printed.pdf"_s));
    QPrintPreviewWidget preview(&printer);
    QString failure = u"not asked"_s;
    QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, [&](QPrinter *target) {
        failure = NotePrinter::print(*target, longNote(), u"Trip"_s, ExportPage{});
    });
    preview.updatePreview();
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(preview.pageCount(), 2);
    EXPECT_FALSE(QFile::exists(printer.outputFileName()));
}
