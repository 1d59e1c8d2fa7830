/*
 * Maps each export format to the strings the rest of the export code needs: an identifier that can
 * be read back, menu text, icon name, extension, MIME type and dialog filter. Each mapping is a
 * switch of its own without a default case, so a new format needs a case in every one as well as
 * an entry in the list of formats.
 */
#include "export/ExportFormat.h"

namespace quillo::exporting {

QList<ExportFormat> allExportFormats()
{
    return {ExportFormat::pdf, ExportFormat::image, ExportFormat::word, ExportFormat::text};
}

QString rawValue(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("pdf");
    case ExportFormat::image:
        return QStringLiteral("image");
    case ExportFormat::word:
        return QStringLiteral("word");
    case ExportFormat::text:
        return QStringLiteral("text");
    }
    // Reached only by a value outside the enumeration; it yields a valid identifier, where the
    // other mappings yield an empty text.
    return QStringLiteral("pdf");
}

std::optional<ExportFormat> exportFormatFromRawValue(QStringView raw)
{
    // Searching through rawValue() keeps reading and writing in step: "image" gives the picture
    // format, while "png" or "Image" gives none. A format left out of allExportFormats() could be
    // written but not read back.
    const QList<ExportFormat> formats = allExportFormats();
    for (const ExportFormat format : formats) {
        if (rawValue(format) == raw)
            return format;
    }
    return std::nullopt;
}

QString label(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("PDF");
    case ExportFormat::image:
        return QStringLiteral("Image");
    case ExportFormat::word:
        return QStringLiteral("Word Document");
    case ExportFormat::text:
        return QStringLiteral("Plain Text");
    }
    return {};
}

QString symbolName(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("doc.richtext");
    case ExportFormat::image:
        return QStringLiteral("photo");
    case ExportFormat::word:
        return QStringLiteral("doc.text");
    case ExportFormat::text:
        return QStringLiteral("text.alignleft");
    }
    return {};
}

QString fileExtension(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("pdf");
    case ExportFormat::image:
        return QStringLiteral("png");
    case ExportFormat::word:
        return QStringLiteral("docx");
    case ExportFormat::text:
        return QStringLiteral("txt");
    }
    return {};
}

QString mimeType(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("application/pdf");
    case ExportFormat::image:
        return QStringLiteral("image/png");
    case ExportFormat::word:
        return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    // The plain name, not "text/plain;charset=utf-8": file dialogs and the type database
    // match MIME filters by name and know no parameters. The text is always UTF-8.
    case ExportFormat::text:
        return QStringLiteral("text/plain");
    }
    return {};
}

QString nameFilter(ExportFormat format)
{
    // The extension comes without its full stop, so the pattern adds it: Word gives "Word Document
    // (*.docx)".
    return label(format) % u" (*." % fileExtension(format) % u')';
}

} // namespace quillo::exporting
