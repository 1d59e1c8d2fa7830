#pragma once

#include "model/AttributedText.h"

#include <QByteArray>

namespace quillo::exporting {

// The note's characters as UTF-8 without a byte-order mark; attributes are dropped,
// line breaks, tabs and checklist boxes are kept as they are.
QByteArray plainTextData(const model::AttributedText &text);

} // namespace quillo::exporting
