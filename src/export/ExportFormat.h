#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace quillo::exporting {

// The formats a note can be exported to, in the order of every list and menu.
enum class ExportFormat { pdf, image, word, text };

QList<ExportFormat> allExportFormats();
QString rawValue(ExportFormat format);
// Exactly the four raw values, case-sensitive; anything else is no format.
std::optional<ExportFormat> exportFormatFromRawValue(QStringView raw);
QString label(ExportFormat format);
QString symbolName(ExportFormat format);
// Without the leading full stop.
QString fileExtension(ExportFormat format);
// The MIME type name the platform's type database uses for the format's files.
QString mimeType(ExportFormat format);
// A file dialog filter such as "PDF (*.pdf)".
QString nameFilter(ExportFormat format);

} // namespace quillo::exporting
