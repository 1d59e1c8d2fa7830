#pragma once

#include "export/ExportFormat.h"

#include <QString>

namespace quillo::exporting {

// The title as a file name: white space and line breaks are trimmed at both ends; the ten
// characters that file systems or shells reserve (/ \ ? % * | " < > :), control characters,
// the characters that reorder text (direction marks, embeddings, overrides, isolates) and
// leading dots (a hidden file) become "-"; an empty result is "Quillo Note". No other
// change, no length limit.
QString sanitizedFileName(const QString &title);

// The sanitised title, ".", and the format's extension. A name that would pass the
// 255-byte file name limit of common file systems is shortened at a grapheme cluster
// boundary, so the extension and every whole character stay.
QString exportFileName(const QString &title, ExportFormat format);

} // namespace quillo::exporting
