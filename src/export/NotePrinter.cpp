/*
 * Sends a note to a QPrinter by one of two routes, both starting from the same normalized text and
 * page range. A printer set to write a PDF file is never painted on: the finished bytes go
 * straight to its output path. Every other printer, and the preview, is painted page by page.
 */
#include "export/NotePrinter.h"

#include "export/ExportData.h"
#include "export/ExportFiles.h"
#include "export/ExportRenderer.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace quillo::exporting {

void NotePrinter::prepare(QPrinter &printer, const QString &title)
{
    printer.setDocName(title);
    printer.setCreator(QStringLiteral("Quillo"));
    // FuzzyMatch lets 595.2 by 841.8 points count as the standard A4 instead of a custom size.
    const QPageSize a4(QSizeF(ExportRenderer::pageWidth, ExportRenderer::pageHeight), QPageSize::Point,
                       QString(), QPageSize::FuzzyMatch);
    QPageLayout layout(a4, QPageLayout::Portrait, QMarginsF());
    layout.setMode(QPageLayout::FullPageMode);
    printer.setPageLayout(layout);
}

bool NotePrinter::isPreview(QPrinter &printer)
{
    // The print preview draws through a picture engine of its own onto the same printer.
    return printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Picture;
}

QString NotePrinter::print(QPrinter &printer, const model::AttributedText &text, const QString &title,
                           const ExportPage &page)
{
    const model::AttributedText pages = normalizedForExport(text, page.background.editorAppearanceIsDark());
    // An unset range reads 0 to 0 and becomes first 1, last 0, which means the whole note.
    const PageRange range{std::max(printer.fromPage(), 1), printer.toPage()};
    // Without the preview test, previewing a printer set to PDF would write the file.
    if (!isPreview(printer) && printer.outputFormat() == QPrinter::PdfFormat &&
        !printer.outputFileName().isEmpty()) {
        const QByteArray pdf = ExportRenderer::pdfData(pages, title, page, {}, range);
        if (pdf.isEmpty())
            return QStringLiteral("the pages could not be made");
        return writeExportFile(printer.outputFileName(), pdf, ExportFormat::pdf);
    }

    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return QStringLiteral("the printer could not be started");
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Points to the printer's pixels, the A4 page fitted to its paper.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    // The smaller ratio keeps the whole page on the sheet: on 612 by 792 pixels, 1.028 and 0.941
    // give 0.941.
    const qreal scale =
        std::min(paper.width() / ExportRenderer::pageWidth, paper.height() / ExportRenderer::pageHeight);
    painter.scale(scale, scale);
    const int printed =
        ExportRenderer::paintPages(painter, pages, page, range, [&printer] { return printer.newPage(); });
    if (printed == 0) {
        // No job of empty pages goes to the printer.
        printer.abort();
        // Comes after the abort, because ending the painter first would finish the job.
        painter.end();
        return QStringLiteral("the note has no page in the range asked for");
    }
    if (!painter.end())
        return QStringLiteral("the printer did not take the pages");
    return {};
}

} // namespace quillo::exporting
