#include "export/Crc32.h"

#include <QtEndian>

#include <array>

namespace quillo::exporting {

namespace {

using Tables = std::array<std::array<quint32, 256>, 8>;

// Table 0 is the classic byte table: entry i is i shifted right eight times, XORed with
// the polynomial whenever a 1 is shifted out. Table k advances the CRC of a byte that
// lies k bytes further back, so eight bytes can be folded in at once (slicing-by-8).
Tables makeTables()
{
    Tables tables{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 value = i;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
        tables[0][i] = value;
    }
    for (size_t k = 1; k < tables.size(); ++k) {
        for (size_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFF];
    }
    return tables;
}

} // namespace

quint32 crc32(QByteArrayView data)
{
    // Built on first use; the initialisation of a function-local static is thread-safe.
    static const Tables tables = makeTables();
    const auto &t = tables;
    quint32 crc = 0xFFFFFFFFu;
    const char *p = data.data();
    qsizetype remaining = data.size();
    // The byte-at-a-time loop costs several nanoseconds a byte, which on a long note's
    // document part would outweigh writing the XML; eight at a time gives the same value.
    for (; remaining >= 8; remaining -= 8, p += 8) {
        const quint32 low = qFromLittleEndian<quint32>(p) ^ crc;
        const quint32 high = qFromLittleEndian<quint32>(p + 4);
        crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^ t[4][low >> 24] ^
              t[3][high & 0xFF] ^ t[2][(high >> 8) & 0xFF] ^ t[1][(high >> 16) & 0xFF] ^ t[0][high >> 24];
    }
    for (; remaining > 0; --remaining, ++p)
        crc = (crc >> 8) ^ t[0][(crc ^ quint8(*p)) & 0xFF];
    return crc ^ 0xFFFFFFFFu;
}

} // namespace quillo::exporting
