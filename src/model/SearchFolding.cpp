#include "model/SearchFolding.h"

#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

namespace quillo::model {

namespace {

// Accents as the decomposition leaves them: the combining diacritical marks and their
// supplements and extensions.
bool isAccent(char32_t c)
{
    return (c >= 0x0300 && c <= 0x036F) || (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) ||
           (c >= 0x20D0 && c <= 0x20FF) || (c >= 0xFE20 && c <= 0xFE2F);
}

// Decomposes, drops accents, folds case.
QString foldRun(QStringView run)
{
    const QString decomposed = run.toString().normalized(QString::NormalizationForm_KD);
    QString kept;
    kept.reserve(decomposed.size());
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed.at(i);
        if (c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            if (!isAccent(QChar::surrogateToUcs4(c, decomposed.at(i + 1)))) {
                kept.append(c);
                kept.append(decomposed.at(i + 1));
            }
            ++i;
            continue;
        }
        if (!isAccent(c.unicode()))
            kept.append(c);
    }
    // Qt folds one character to one; the sharp s is the common letter whose full folding
    // is two ("Straße" matches "strasse").
    return kept.toCaseFolded().replace(QChar(0x00DF), QStringLiteral("ss"));
}

// The folded form of each character of the Basic Multilingual Plane, as UTF-8, made a
// block of 256 characters at a time when a character of the block is first folded. The
// table is a memo of a pure function: once a block is made it never changes.
class FoldTable
{
public:
    static const FoldTable &instance()
    {
        static const FoldTable table;
        return table;
    }

    // The folded bytes of `c`, which is not a surrogate.
    std::string_view folded(char16_t c) const
    {
        const Block &block = m_blocks[c >> 8];
        std::call_once(block.made, [&block, c] { make(block, char16_t(c & 0xFF00)); });
        const quint32 start = block.starts[c & 0xFF];
        const quint32 end = block.starts[(c & 0xFF) + 1];
        return std::string_view(block.bytes.constData() + start, end - start);
    }

private:
    struct Block
    {
        mutable std::once_flag made;
        mutable std::array<quint32, 257> starts{};
        mutable QByteArray bytes;
    };

    static void make(const Block &block, char16_t first)
    {
        for (int i = 0; i < 256; ++i) {
            block.starts[size_t(i)] = quint32(block.bytes.size());
            const char16_t c = char16_t(first + i);
            // Lone surrogates stand for themselves; pairs are folded where they are met.
            if (!QChar::isSurrogate(c))
                block.bytes.append(foldRun(QStringView(&c, 1)).toUtf8());
        }
        block.starts[256] = quint32(block.bytes.size());
    }

    std::array<Block, 256> m_blocks;
};

// How often a byte turns up in folded text, roughly: lower is rarer. Letters follow their
// frequency in English; of UTF-8 sequences, the lead bytes and the second bytes of the
// Myanmar block repeat, the last bytes tell characters apart.
int commonness(unsigned char byte)
{
    static constexpr std::string_view byFrequency = " etaoinshrdlucmfwypvbgkjqxz";
    if (byte >= 0xC0)
        return 60;
    if (byte >= 0x80)
        return byte <= 0x83 ? 50 : 5;
    const size_t rank = byFrequency.find(char(byte));
    return rank == std::string_view::npos ? 10 : 40 - int(rank);
}

} // namespace

FoldedNeedle::FoldedNeedle(const QByteArray &folded) : m_bytes(folded)
{
    for (qsizetype i = 1; i < m_bytes.size(); ++i) {
        if (commonness((unsigned char)m_bytes.at(i)) < commonness((unsigned char)m_bytes.at(m_pivot)))
            m_pivot = i;
    }
}

bool FoldedNeedle::isIn(const QByteArray &text) const
{
    const qsizetype length = m_bytes.size();
    if (length == 0)
        return true;
    if (text.size() < length)
        return false;
    const char *start = text.constData();
    // The pivot byte can sit no later than where a whole match still fits.
    const char *last = start + (text.size() - length) + m_pivot;
    const char wanted = m_bytes.at(m_pivot);
    for (const char *at = start + m_pivot; at <= last; ++at) {
        at = static_cast<const char *>(std::memchr(at, wanted, size_t(last - at + 1)));
        if (!at)
            return false;
        if (std::memcmp(at - m_pivot, m_bytes.constData(), size_t(length)) == 0)
            return true;
    }
    return false;
}

QByteArray foldedForSearchUtf8(const QString &text)
{
    // Character by character: basic Latin directly, the rest through the table (or, for the
    // rare characters outside the Basic Multilingual Plane, through the Unicode work).
    // Marks are not reordered across characters; the needle is folded the same way, so text
    // typed in the same order matches.
    const FoldTable &table = FoldTable::instance();
    const QChar *characters = text.constData();
    const qsizetype size = text.size();
    QByteArray folded(size, Qt::Uninitialized);
    qsizetype used = 0;
    const auto append = [&](std::string_view bytes) {
        if (used + qsizetype(bytes.size()) > folded.size())
            folded.resize(qMax(folded.size() * 2, used + qsizetype(bytes.size())));
        std::memcpy(folded.data() + used, bytes.data(), bytes.size());
        used += qsizetype(bytes.size());
    };
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = characters[i].unicode();
        if (c < 0x80) {
            if (used == folded.size())
                folded.resize(qMax<qsizetype>(16, folded.size() * 2));
            folded.data()[used++] = char(c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && characters[i + 1].isLowSurrogate()) {
            const QByteArray pair = foldRun(QStringView(characters + i, 2)).toUtf8();
            append(std::string_view(pair.constData(), size_t(pair.size())));
            ++i;
        } else {
            append(table.folded(c));
        }
    }
    folded.truncate(used);
    return folded;
}

QString foldedForSearch(const QString &text)
{
    return QString::fromUtf8(foldedForSearchUtf8(text));
}
} // namespace quillo::model
