/*
 * Encodes the note's string alone, so an empty note gives empty bytes.
 */
#include "export/PlainTextExport.h"

namespace quillo::exporting {

QByteArray plainTextData(const model::AttributedText &text)
{
    return text.string().toUtf8();
}

} // namespace quillo::exporting
