/*
 * Turns a note into the bytes of one export format by passing it to that format's writer. PDF,
 * picture and Word output first go through a normalised copy with fixed colors and fonts, while
 * plain text takes the note as it is.
 */
#include "export/ExportData.h"

#include "export/ExportRenderer.h"
#include "export/PlainTextExport.h"
#include "export/WordDocumentWriter.h"

namespace quillo::exporting {

model::AttributedText normalizedForExport(const model::AttributedText &text, bool darkPage)
{
    model::AttributedText result = text;
    result.modifyAttributes(0, result.length(), [darkPage](model::TextAttributes &attributes) {
        const QColor color = attributes.foregroundColor
                                 ? attributes.foregroundColor->resolved(darkPage)
                                 : model::colorForRole(model::ColorRole::label, darkPage);
        // A color that resolves to an invalid QColor becomes black, so every run ends up with a
        // valid fixed color.
        attributes.foregroundColor = model::TextColor::fixed(color.isValid() ? color : QColor(Qt::black));
        if (!attributes.font)
            attributes.font = model::TextFont::system(17);
    });
    return result;
}

QByteArray exportData(const model::AttributedText &text, const QString &title, ExportFormat format,
                      const ExportPage &page, const std::function<bool()> &stopRequested)
{
    const bool darkPage = page.background.editorAppearanceIsDark();
    switch (format) {
    case ExportFormat::pdf:
        return ExportRenderer::pdfData(normalizedForExport(text, darkPage), title, page, stopRequested);
    case ExportFormat::image:
        return ExportRenderer::pngData(normalizedForExport(text, darkPage), title, page, stopRequested);
    case ExportFormat::word:
        // The page isn't passed on, so `darkPage` stays false and colors take their light values
        // even when the page is dark.
        return WordDocumentWriter::data(normalizedForExport(text), title);
    case ExportFormat::text:
        return plainTextData(text);
    }
    return {};
}

} // namespace quillo::exporting
