#pragma once

#include <QByteArrayView>

namespace quillo::exporting {

// The CRC-32 that ZIP archives carry for each entry: reflected polynomial 0xEDB88320,
// initial value and final XOR 0xFFFFFFFF. The CRC of no bytes is 0.
quint32 crc32(QByteArrayView data);

} // namespace quillo::exporting
