#include "export/ExportRenderer.h"

#include "export/PdfReplacementText.h"
#include "export/PdfTextRecorder.h"
#include "export/PngEncoder.h"

#include "text/NoteBodyFont.h"
#include "text/PaperDrawing.h"
#include "text/RuledDocumentLayout.h"
#include "text/TextDocumentConversion.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quillo::exporting {
namespace {

// The layout's column sits this far from the edge of the document's page width; the
// renderers move the painter so that the column starts where the text belongs.
constexpr qreal kColumnMargin = text::RuledDocumentLayout::minimumSideMargin;

// The text without U+FDD0 and U+FDD1. A text document keeps those two noncharacters for
// its own frame marks and would start a new paragraph at each; they have no glyph, so the
// picture and the pages show the text as the note holds it without them.
model::AttributedText withoutFrameMarks(const model::AttributedText &text)
{
    const QString &string = text.string();
    auto isFrameMark = [](QChar c) { return c == QChar(0xFDD0) || c == QChar(0xFDD1); };
    if (std::none_of(string.cbegin(), string.cend(), isFrameMark))
        return text;
    model::AttributedText kept;
    int start = 0;
    for (const model::AttributedText::Run &run : text.runs()) {
        QString piece = string.mid(start, run.length);
        piece.removeIf(isFrameMark);
        if (!piece.isEmpty())
            kept.append(piece, run.attributes);
        start += run.length;
    }
    return kept;
}

struct LaidOutText
{
    std::unique_ptr<QTextDocument> document;
    text::RuledDocumentLayout *layout = nullptr;
};

// The text in a document of its own with the ruled layout, in a column `columnWidth` wide,
// on pages `pageHeight` high (0: one endless page), with no insets above or below.
// Everything is laid out, or, with `layoutLimit`, at least what starts above it. Laying
// out everything looks at `stopped` every few milliseconds, and gives up when it says so.
LaidOutText layOut(const model::AttributedText &text, qreal columnWidth, qreal pageHeight,
                   qreal layoutLimit = -1, const std::function<bool()> &stopped = {})
{
    LaidOutText result;
    result.document = std::make_unique<QTextDocument>();
    QTextDocument &document = *result.document;
    document.setUndoRedoEnabled(false);
    document.setDefaultFont(text::noteBodyFont());
    result.layout = new text::RuledDocumentLayout(&document);
    result.layout->setTopInset(0);
    result.layout->setBottomInset(0);
    result.layout->setPageHeight(pageHeight);
    document.setDocumentLayout(result.layout);
    document.setPageSize(QSizeF(columnWidth + 2 * kColumnMargin, -1));
    text::setDocumentContent(document, withoutFrameMarks(text));
    if (layoutLimit >= 0) {
        result.layout->layOutTo(layoutLimit);
    } else {
        constexpr qint64 stepNs = 20'000'000;
        while (result.layout->layOutSome(stepNs)) {
            if (stopped && stopped())
                break;
        }
    }
    return result;
}

// Draws the part [top, bottom) of the laid-out text with its top at the painter's origin.
void drawText(QPainter &painter, text::RuledDocumentLayout &layout, qreal top, qreal bottom)
{
    QAbstractTextDocumentLayout::PaintContext context;
    context.cursorPosition = -1;
    // Lines never cross the end of a page, and a line's glyphs start below the top of its
    // fragment: the band just short of the next page holds this page's lines only.
    context.clip = QRectF(0, top, layout.documentSize().width(), std::max<qreal>(bottom - top - 0.01, 0));
    painter.save();
    painter.translate(-kColumnMargin, -top);
    layout.draw(&painter, context);
    painter.restore();
}

QFont systemFont(qreal pointSize, int weight)
{
    QFont font = text::noteBodyFont(pointSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Qt writes each page's media box with the page size rounded to whole points, in fixed
// six-decimal form. The exact A4 size has numbers of the same length, so they are put in
// place without moving a byte, and the cross-reference offsets stay valid.
bool writeExactMediaBoxes(QByteArray &pdf, int pages, QSize rounded)
{
    const QByteArray written = "/MediaBox [0 0 " + QByteArray::number(rounded.width(), 'f', 6) + ' ' +
                               QByteArray::number(rounded.height(), 'f', 6) + ']';
    const QByteArray exact = "/MediaBox [0 0 " + QByteArray::number(ExportRenderer::pageWidth, 'f', 6) + ' ' +
                             QByteArray::number(ExportRenderer::pageHeight, 'f', 6) + ']';
    if (written.size() != exact.size())
        return false;
    int found = 0;
    for (qsizetype at = pdf.indexOf(written); at >= 0; at = pdf.indexOf(written, at + written.size())) {
        pdf.replace(at, exact.size(), exact);
        ++found;
    }
    return found == pages;
}

} // namespace

qreal ExportRenderer::imageHeight(qreal textHeight)
{
    const qreal height =
        std::ceil((std::ceil(std::max<qreal>(textHeight, 0)) + imageBodyOrigin.y() + 64) / 32) * 32;
    return std::min(imageMaximumHeight, height);
}

namespace {

// The page numbers [first, last] of a note of `pages` pages that `range` asks for; empty
// (first > last) when it asks for none of them.
std::pair<int, int> pagesIn(PageRange range, int pages)
{
    const int first = std::max(range.first, 1);
    const int last = range.last <= 0 ? pages : std::min(range.last, pages);
    return {first, last};
}

// Draws pages [first, last] of the laid-out note on `painter`, whose units are points with
// the page's top-left at (0, `top`), calling `newPage` between pages.
bool drawPages(QPainter &painter, const LaidOutText &laidOut, const ExportPage &page, bool darkPage,
               int first, int last, qreal top, const std::function<bool()> &newPage,
               const std::function<bool()> &stopped)
{
    const QFont numberFont = systemFont(ExportRenderer::pageNumberPointSize, 400);
    for (int number = first; number <= last; ++number) {
        if (stopped())
            return false;
        if (number > first && !newPage())
            return false;
        painter.save();
        painter.translate(0, top);
        text::drawPaper(painter, page.paperStyle, page.background, darkPage,
                        QRectF(0, 0, ExportRenderer::pageWidth, ExportRenderer::pageHeight));
        painter.save();
        painter.translate(ExportRenderer::textArea.topLeft());
        const qreal textTop = (number - 1) * ExportRenderer::textArea.height();
        drawText(painter, *laidOut.layout, textTop, textTop + ExportRenderer::textArea.height());
        painter.restore();
        painter.setFont(numberFont);
        painter.setPen(QColor::fromRgbF(0.5f, 0.5f, 0.5f));
        painter.drawText(QRectF(0, ExportRenderer::pageNumberTop, ExportRenderer::pageWidth,
                                ExportRenderer::pageHeight - ExportRenderer::pageNumberTop),
                         Qt::AlignHCenter | Qt::AlignTop, QString::number(number));
        painter.restore();
    }
    return true;
}

} // namespace

QByteArray ExportRenderer::pdfData(const model::AttributedText &text, const QString &title,
                                   const ExportPage &page, const std::function<bool()> &stopRequested,
                                   PageRange range)
{
    auto stopped = [&stopRequested] { return stopRequested && stopRequested(); };
    // Pages the editor always shows dark (black, dark custom colors) keep their dark ruling.
    const bool darkPage = page.background.editorAppearanceIsDark();
    LaidOutText laidOut = layOut(text, textArea.width(), textArea.height(), -1, stopped);
    if (stopped())
        return {};
    const auto [first, last] = pagesIn(range, laidOut.layout->pageCount());
    if (first > last)
        return {};

    QByteArray bytes;
    PdfTextPages textObjects;
    {
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly))
            return {};
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Quillo"));
        const QPageSize size(QSizeF(pageWidth, pageHeight), QPageSize::Point, QString(),
                             QPageSize::ExactMatch);
        if (!writer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF())))
            return {};
        const QSize rounded = size.sizePoints();
        // Each page is drawn twice: on the writer, and on a recorder that notes what each of
        // the writer's text objects was drawn from, so that the file can be given its text.
        // Qt's page runs from its rounded height down; the drawing is anchored to the exact top.
        auto draw = [&](QPaintDevice &device, const std::function<bool()> &newPage) {
            QPainter painter;
            if (!painter.begin(&device))
                return false;
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            if (!drawPages(painter, laidOut, page, darkPage, first, last, rounded.height() - pageHeight,
                           newPage, stopped))
                return false;
            return painter.end();
        };
        if (!draw(writer, [&writer] { return writer.newPage(); }))
            return {};
        PdfTextRecorder recorder(writer);
        if (!draw(recorder, [&recorder] {
                recorder.newPage();
                return true;
            }))
            return {};
        textObjects = recorder.takePages();
        if (!writeExactMediaBoxes(bytes, last - first + 1, rounded))
            return {};
    }
    // Without its text the file still shows every page; only search and copy would read the
    // glyphs back as Qt maps them.
    const PdfReplacementResult replaced = addPdfReplacementText(bytes, textObjects);
    if (replaced.unmatched > 0)
        qWarning("%d of the PDF's %d text objects were left without their text", replaced.unmatched,
                 replaced.matched + replaced.unmatched);
    return bytes;
}

int ExportRenderer::paintPages(QPainter &painter, const model::AttributedText &text, const ExportPage &page,
                               PageRange range, const std::function<bool()> &newPage,
                               const std::function<bool()> &stopRequested)
{
    auto stopped = [&stopRequested] { return stopRequested && stopRequested(); };
    const bool darkPage = page.background.editorAppearanceIsDark();
    LaidOutText laidOut = layOut(text, textArea.width(), textArea.height(), -1, stopped);
    if (stopped())
        return 0;
    const auto [first, last] = pagesIn(range, laidOut.layout->pageCount());
    if (first > last || !drawPages(painter, laidOut, page, darkPage, first, last, 0, newPage, stopped))
        return 0;
    return last - first + 1;
}

QByteArray ExportRenderer::pngData(const model::AttributedText &text, const QString &title,
                                   const ExportPage &page, const std::function<bool()> &stopRequested)
{
    auto stopped = [&stopRequested] { return stopRequested && stopRequested(); };
    const bool darkPage = page.background.editorAppearanceIsDark();
    // Text below the picture's greatest height is never drawn: the layout stops there. Once
    // it does, the laid-out part alone is taller than the cap allows, so the height is exact.
    LaidOutText laidOut = layOut(text, imageColumnWidth, 0, imageMaximumHeight);
    const qreal textHeight = text.isEmpty() ? 0 : laidOut.layout->documentSize().height();
    const qreal height = imageHeight(textHeight);
    if (stopped())
        return {};

    QImage image(QSize(int(imageWidth * imageScale), int(height * imageScale)),
                 QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return {};
    {
        QPainter painter(&image);
        if (!painter.isActive())
            return {};
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(imageScale, imageScale);
        text::drawPaper(painter, page.paperStyle, page.background, darkPage,
                        QRectF(0, 0, imageWidth, height));

        // The title keeps to one line, shortened with an ellipsis when it is wider than the
        // column: a second line would run into the body below it.
        painter.setFont(systemFont(imageTitlePointSize, 700));
        painter.setPen(darkPage ? Qt::white : Qt::black);
        const QFontMetricsF titleMetrics(painter.font(), painter.device());
        const QString titleLine =
            titleMetrics.elidedText(title, Qt::ElideRight, imageTitleRect.width(), Qt::TextSingleLine);
        painter.drawText(imageTitleRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, titleLine);

        painter.save();
        painter.setClipRect(QRectF(0, 0, imageWidth, height));
        painter.translate(imageBodyOrigin);
        drawText(painter, *laidOut.layout, 0, height - imageBodyOrigin.y());
        painter.restore();
    }

    if (stopped())
        return {};
    return encodePng(image);
}

} // namespace quillo::exporting
