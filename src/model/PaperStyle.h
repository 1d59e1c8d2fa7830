#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quillo::model {

// The ruling drawn on a page.
enum class PaperStyle { plain, lines, grid, dots };

QList<PaperStyle> allPaperStyles();
QString rawValue(PaperStyle style);
// Exactly the four raw values; anything else is no value.
std::optional<PaperStyle> paperStyleFromRawValue(const QString &raw);
QString displayName(PaperStyle style);
QString symbolName(PaperStyle style);

} // namespace quillo::model
