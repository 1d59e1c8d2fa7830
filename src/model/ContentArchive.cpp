/*
 * Turns an attributed text into CBOR bytes and back. Encoding gathers the distinct attribute sets
 * of the runs into a table, refuses values outside the permitted ranges, then writes the text, the
 * table and the runs. Decoding walks the stream once through a single reader object, accepts the
 * keys in whatever order they come, and only afterwards checks the runs against the text and the
 * table. Both directions share the key names and range limits, so a change to one side has to be
 * made on the other. A refused value gives an empty array when encoding and none when decoding.
 */
#include "model/ContentArchive.h"

#include <QCborStreamReader>
#include <QCborStreamWriter>
#include <QHashFunctions>

#include <cmath>
#include <limits>
#include <unordered_map>

// Layout (CBOR, all maps with text keys):
//   { "format": "quillo.attributed-text", "version": 1, "text": <text>,
//     "attributes": [ <attribute set>, ... ],   distinct sets, referenced by index
//     "runs": [ length, index, length, index, ... ] }
//   attribute set: { "font"?: { "family"?: text, "design": uint, "size": double,
//                              "weight": uint, "italic": bool },
//                    "color"?: { "role": uint } or { "rgba": uint (0xAARRGGBB) },
//                    "underline"?: int, "strikethrough"?: int,
//                    "paragraph"?: { "alignment": uint, "minimumLineHeight": double,
//                                    "maximumLineHeight": double, "paragraphSpacing": double,
//                                    "lineHeightMultiple": double } }
// A missing optional key is an absent attribute. Unknown keys and duplicate keys are rejected:
// a future version that adds fields raises the version number instead.

namespace quillo::model {

namespace {

constexpr QLatin1String formatTag("quillo.attributed-text");
// The reader accepts exactly this number, so raising it makes archives with the old number
// unreadable unless readArchive learns to take both.
constexpr quint64 formatVersion = 1;

// These names are stored in the data itself. Changing the spelling of one makes existing archives
// fail, because readMap's callers refuse a key they do not know.
constexpr QLatin1String keyFormat("format");
constexpr QLatin1String keyVersion("version");
constexpr QLatin1String keyText("text");
constexpr QLatin1String keyAttributes("attributes");
constexpr QLatin1String keyRuns("runs");

constexpr QLatin1String keyFont("font");
constexpr QLatin1String keyColor("color");
constexpr QLatin1String keyUnderline("underline");
constexpr QLatin1String keyStrikethrough("strikethrough");
constexpr QLatin1String keyParagraph("paragraph");

constexpr QLatin1String keyFamily("family");
constexpr QLatin1String keyDesign("design");
constexpr QLatin1String keySize("size");
constexpr QLatin1String keyWeight("weight");
constexpr QLatin1String keyItalic("italic");

constexpr QLatin1String keyRole("role");
constexpr QLatin1String keyRgba("rgba");

constexpr QLatin1String keyAlignment("alignment");
constexpr QLatin1String keyMinimumLineHeight("minimumLineHeight");
constexpr QLatin1String keyMaximumLineHeight("maximumLineHeight");
constexpr QLatin1String keyParagraphSpacing("paragraphSpacing");
constexpr QLatin1String keyLineHeightMultiple("lineHeightMultiple");

// The highest enumerator numbers an archive may carry. They bound both isValid and the reader, so
// an enumerator numbered above them cannot be stored until the constant names it. The numbers
// themselves are stored, so renumbering an enumeration changes the meaning of existing data.
constexpr quint64 lastDesign = quint64(SystemFontDesign::monospaced);
constexpr quint64 lastAlignment = quint64(TextAlignment::justified);
constexpr quint64 lastRole = quint64(ColorRole::purple);
constexpr int minimumWeight = 1;
constexpr int maximumWeight = 1000;

// The value checks shared by the writer and the reader, so that whatever is written reads back.
bool isValidPointSize(double size)
{
    // The finiteness test is needed besides the comparison, since infinity is greater than zero.
    return std::isfinite(size) && size > 0;
}

bool isValidMeasure(double value)
{
    // Zero is allowed here, unlike for a point size.
    return std::isfinite(value) && value >= 0;
}

bool isValidWeight(quint64 weight)
{
    return weight >= quint64(minimumWeight) && weight <= quint64(maximumWeight);
}

// Checks one attribute set before it is written. A fixed colour and the two line styles need no
// test, because every value they can hold has a form the reader accepts.
bool isValid(const TextAttributes &attributes)
{
    if (const auto &font = attributes.font) {
        // Casting the enumeration to an unsigned type turns a negative value into a huge one, so
        // the single upper bound catches both ends.
        if (quint64(font->design) > lastDesign || !isValidPointSize(font->pointSize) ||
            font->weight < minimumWeight || font->weight > maximumWeight)
            return false;
    }
    if (const auto &color = attributes.foregroundColor) {
        if (color->isRole() && quint64(color->colorRole()) > lastRole)
            return false;
    }
    if (const auto &style = attributes.paragraphStyle) {
        if (quint64(style->alignment) > lastAlignment || !isValidMeasure(style->minimumLineHeight) ||
            !isValidMeasure(style->maximumLineHeight) || !isValidMeasure(style->paragraphSpacing) ||
            !isValidMeasure(style->lineHeightMultiple))
            return false;
    }
    return true;
}

// Lets attribute sets be keys of the index map in encodeContentArchive. Sets that compare equal
// must hash equally, so a field may be mixed in here only if it also takes part in the comparison.
struct AttributesHash
{
    size_t operator()(const TextAttributes &a) const
    {
        // The presence flags are mixed in first, so a set without a font and a set with one start
        // from different input even before the font's own fields are added.
        size_t seed = qHashMulti(0, a.underlineStyle, a.strikethroughStyle, a.font.has_value(),
                                 a.foregroundColor.has_value(), a.paragraphStyle.has_value());
        if (a.font)
            seed = qHashMulti(seed, a.font->family, int(a.font->design), a.font->pointSize, a.font->weight,
                              a.font->italic);
        if (a.foregroundColor)
            seed = qHashMulti(seed, a.foregroundColor->isRole(), int(a.foregroundColor->colorRole()),
                              a.foregroundColor->fixedValue());
        if (a.paragraphStyle)
            seed = qHashMulti(seed, int(a.paragraphStyle->alignment), a.paragraphStyle->minimumLineHeight,
                              a.paragraphStyle->maximumLineHeight, a.paragraphStyle->paragraphSpacing,
                              a.paragraphStyle->lineHeightMultiple);
        return seed;
    }
};

void writeAttributes(QCborStreamWriter &writer, const TextAttributes &attributes)
{
    // The map is written with a fixed length, so this sum must match the conditions below exactly.
    // A set with a font and an underline gives 2; a new attribute needs a term here as well as its
    // own block.
    const quint64 count =
        quint64(attributes.font.has_value()) + quint64(attributes.foregroundColor.has_value()) +
        quint64(attributes.underlineStyle != 0) + quint64(attributes.strikethroughStyle != 0) +
        quint64(attributes.paragraphStyle.has_value());
    writer.startMap(count);
    if (const auto &font = attributes.font) {
        writer.append(keyFont);
        // An empty family is left out and the entry count drops from 5 to 4. The reader refuses an
        // empty family string, so writing one would make the archive unreadable.
        writer.startMap(font->family.isEmpty() ? 4 : 5);
        if (!font->family.isEmpty()) {
            writer.append(keyFamily);
            writer.append(font->family);
        }
        writer.append(keyDesign);
        writer.append(quint64(font->design));
        writer.append(keySize);
        // The cast fixes the stored type as a double even where qreal is a float; readDouble
        // accepts no other width.
        writer.append(double(font->pointSize));
        writer.append(keyWeight);
        writer.append(quint64(font->weight));
        writer.append(keyItalic);
        writer.append(font->italic);
        writer.endMap();
    }
    if (const auto &color = attributes.foregroundColor) {
        writer.append(keyColor);
        writer.startMap(1);
        if (color->isRole()) {
            writer.append(keyRole);
            writer.append(quint64(color->colorRole()));
        } else {
            writer.append(keyRgba);
            writer.append(quint64(color->fixedValue()));
        }
        writer.endMap();
    }
    if (attributes.underlineStyle != 0) {
        writer.append(keyUnderline);
        // A signed append stores a negative style as a CBOR negative integer and the others as
        // unsigned ones, which is why readInt handles both types.
        writer.append(qint64(attributes.underlineStyle));
    }
    if (attributes.strikethroughStyle != 0) {
        writer.append(keyStrikethrough);
        writer.append(qint64(attributes.strikethroughStyle));
    }
    if (const auto &style = attributes.paragraphStyle) {
        writer.append(keyParagraph);
        // All five entries are written even when they are zero, because readParagraphStyle
        // requires each of them.
        writer.startMap(5);
        writer.append(keyAlignment);
        writer.append(quint64(style->alignment));
        writer.append(keyMinimumLineHeight);
        writer.append(double(style->minimumLineHeight));
        writer.append(keyMaximumLineHeight);
        writer.append(double(style->maximumLineHeight));
        writer.append(keyParagraphSpacing);
        writer.append(double(style->paragraphSpacing));
        writer.append(keyLineHeightMultiple);
        writer.append(double(style->lineHeightMultiple));
        writer.endMap();
    }
    writer.endMap();
}

// A strict reader over QCborStreamReader: every read checks the item's type, and any
// mismatch or stream error makes the whole decoding fail. Nothing recurses on input.
class ArchiveReader
{
public:
    explicit ArchiveReader(const QByteArray &data) : m_reader(data), m_size(data.size()) {}

    std::optional<AttributedText> readArchive();

private:
    bool failed() { return m_reader.lastError() != QCborError::NoError; }
    // Bytes after the current stream position. Length claims in the input are measured against
    // this before memory is set aside for them.
    qint64 remainingBytes() const { return m_size - m_reader.currentOffset(); }

    bool readUnsigned(quint64 &out);
    bool readInt(int &out);
    bool readDouble(double &out);
    bool readBool(bool &out);
    bool readString(QString &out);

    // Reads a map, handing each key to `readValue`, which reads the value or returns false.
    // A key seen twice fails.
    template <typename ReadValue> bool readMap(ReadValue readValue);
    template <typename ReadElement> bool readArray(ReadElement readElement);
    // A capacity for an array of `perElement`-byte items that cannot exceed what the input holds.
    size_t boundedCapacity(qint64 perElement);

    bool readAttributes(TextAttributes &out);
    bool readFont(TextFont &out);
    bool readColor(TextColor &out);
    bool readParagraphStyle(ParagraphStyle &out);

    QCborStreamReader m_reader;
    qint64 m_size = 0;
};

// The type is tested before the value is taken, and next() then moves past the item. The other
// scalar readers follow the same pattern, so on success the stream stands at the following item.
bool ArchiveReader::readUnsigned(quint64 &out)
{
    if (!m_reader.isUnsignedInteger())
        return false;
    out = m_reader.toUnsignedInteger();
    return m_reader.next();
}

bool ArchiveReader::readInt(int &out)
{
    if (m_reader.isUnsignedInteger()) {
        const quint64 value = m_reader.toUnsignedInteger();
        if (value > quint64(std::numeric_limits<int>::max()))
            return false;
        out = int(value);
    } else if (m_reader.isNegativeInteger()) {
        // CBOR stores -1 - n; the value fits in int when n <= INT_MAX.
        const quint64 n = quint64(m_reader.toNegativeInteger()) - 1;
        if (n > quint64(std::numeric_limits<int>::max()))
            return false;
        // Written this way to reach the smallest int without overflow: n equal to INT_MAX gives -1
        // - INT_MAX, which is INT_MIN.
        out = -1 - int(n);
    } else {
        return false;
    }
    return m_reader.next();
}

bool ArchiveReader::readDouble(double &out)
{
    if (!m_reader.isDouble())
        return false;
    out = m_reader.toDouble();
    return m_reader.next();
}

bool ArchiveReader::readBool(bool &out)
{
    if (!m_reader.isBool())
        return false;
    out = m_reader.toBool();
    return m_reader.next();
}

// Joins the chunks of a string, which may arrive in several pieces. The loop must run until the
// end-of-string status, since only then has the stream moved on to the next item.
bool ArchiveReader::readString(QString &out)
{
    if (!m_reader.isString())
        return false;
    out.clear();
    while (true) {
        // A chunk cannot be longer than the bytes left, whatever its header claims.
        if (m_reader.currentStringChunkSize() > remainingBytes())
            return false;
        QCborStreamReader::StringResult<QString> chunk = m_reader.readString();
        if (chunk.status == QCborStreamReader::Error)
            return false;
        if (chunk.status == QCborStreamReader::EndOfString)
            return !failed();
        out += chunk.data;
    }
}

// Enters the map and alternates between reading a key and letting the callback consume its value.
// The callback must read exactly one item, or the next pass would take a value for a key.
template <typename ReadValue> bool ArchiveReader::readMap(ReadValue readValue)
{
    if (!m_reader.isMap() || !m_reader.enterContainer())
        return false;
    // A plain list is enough, because the callbacks refuse unknown keys at once and so it never
    // grows beyond the few names a map may have.
    QList<QString> seen;
    while (m_reader.hasNext()) {
        QString key;
        if (!readString(key) || seen.contains(key))
            return false;
        seen.append(key);
        if (!readValue(key))
            return false;
    }
    // The loop can also end because of a stream error, so the error is tested before the container
    // is left.
    return !failed() && m_reader.leaveContainer();
}

// The callback must consume one element on each call. The array's length is not checked here;
// callers that need a certain count test it themselves.
template <typename ReadElement> bool ArchiveReader::readArray(ReadElement readElement)
{
    if (!m_reader.isArray() || !m_reader.enterContainer())
        return false;
    while (m_reader.hasNext()) {
        if (!readElement())
            return false;
    }
    return !failed() && m_reader.leaveContainer();
}

// Takes the smaller of the claimed length and what the remaining bytes could hold. With 1000 items
// claimed, 400 bytes left and 2 bytes per element the result is 200. An array of unknown length,
// or an item that is not an array, gives 0, and the vector then grows as it is filled.
size_t ArchiveReader::boundedCapacity(qint64 perElement)
{
    if (!m_reader.isArray() || !m_reader.isLengthKnown())
        return 0;
    return size_t(
        std::min<quint64>(m_reader.length(), quint64(std::max<qint64>(0, remainingBytes() / perElement))));
}

// Reads the four required fields and the optional family, in any order. A missing family leaves
// the one the font was constructed with. Fields may be assigned before they are found invalid,
// which does no harm because the false result discards the whole archive.
bool ArchiveReader::readFont(TextFont &out)
{
    bool hasDesign = false, hasSize = false, hasWeight = false, hasItalic = false;
    const bool ok = readMap([&](const QString &key) {
        quint64 value = 0;
        if (key == keyFamily)
            return readString(out.family) && !out.family.isEmpty();
        if (key == keyDesign) {
            // The flag records that the value was both read and in range, so it serves as the
            // callback's result and as proof of presence at the end.
            hasDesign = readUnsigned(value) && value <= lastDesign;
            out.design = SystemFontDesign(value);
            return hasDesign;
        }
        if (key == keySize) {
            double size = 0;
            hasSize = readDouble(size) && isValidPointSize(size);
            out.pointSize = size;
            return hasSize;
        }
        if (key == keyWeight) {
            hasWeight = readUnsigned(value) && isValidWeight(value);
            out.weight = int(value);
            return hasWeight;
        }
        if (key == keyItalic) {
            hasItalic = readBool(out.italic);
            return hasItalic;
        }
        return false;
    });
    return ok && hasDesign && hasSize && hasWeight && hasItalic;
}

bool ArchiveReader::readColor(TextColor &out)
{
    // Counts the entries, so that an empty map and a map holding both a role and a fixed value are
    // refused.
    int keys = 0;
    const bool ok = readMap([&](const QString &key) {
        ++keys;
        quint64 value = 0;
        if (key == keyRole) {
            if (!readUnsigned(value) || value > lastRole)
                return false;
            out = TextColor::role(ColorRole(value));
            return true;
        }
        if (key == keyRgba) {
            // The value must fit in 32 bits, otherwise the narrowing below would silently drop the
            // upper ones.
            if (!readUnsigned(value) || value > 0xffffffffu)
                return false;
            // fromRgba keeps the alpha byte, which fromRgb would replace with full opacity.
            // 0x80ff0000 comes back as half-transparent red.
            out = TextColor::fixed(QColor::fromRgba(QRgb(value)));
            return true;
        }
        return false;
    });
    return ok && keys == 1;
}

bool ArchiveReader::readParagraphStyle(ParagraphStyle &out)
{
    int measures = 0;
    bool hasAlignment = false;
    const bool ok = readMap([&](const QString &key) {
        if (key == keyAlignment) {
            quint64 value = 0;
            hasAlignment = readUnsigned(value) && value <= lastAlignment;
            out.alignment = TextAlignment(value);
            return hasAlignment;
        }
        // Maps the key to the field it fills. An unknown key gives null and is refused before its
        // value is read.
        qreal *target = key == keyMinimumLineHeight    ? &out.minimumLineHeight
                        : key == keyMaximumLineHeight  ? &out.maximumLineHeight
                        : key == keyParagraphSpacing   ? &out.paragraphSpacing
                        : key == keyLineHeightMultiple ? &out.lineHeightMultiple
                                                       : nullptr;
        double value = 0;
        if (!target || !readDouble(value) || !isValidMeasure(value))
            return false;
        *target = value;
        ++measures;
        return true;
    });
    // readMap refuses repeated keys, so a count of 4 means that each of the four measures was
    // present once.
    return ok && hasAlignment && measures == 4;
}

// Fills one attribute set. The emplace calls make an optional attribute present before its map is
// read; keys that are absent leave the set's initial values alone.
bool ArchiveReader::readAttributes(TextAttributes &out)
{
    return readMap([&](const QString &key) {
        if (key == keyFont)
            return readFont(out.font.emplace());
        if (key == keyColor)
            return readColor(out.foregroundColor.emplace());
        if (key == keyUnderline)
            return readInt(out.underlineStyle);
        if (key == keyStrikethrough)
            return readInt(out.strikethroughStyle);
        if (key == keyParagraph)
            return readParagraphStyle(out.paragraphStyle.emplace());
        return false;
    });
}

// Works in two phases. The root map is read into local variables first, then the complete pieces
// are validated together and built into a text, so nothing partial ever leaves the function.
std::optional<AttributedText> ArchiveReader::readArchive()
{
    bool hasFormat = false, hasVersion = false, hasText = false, hasAttributes = false, hasRuns = false;
    QString text;
    std::vector<TextAttributes> table;
    std::vector<std::pair<quint64, quint64>> runs; // (length, index), checked once all is read

    const bool ok = readMap([&](const QString &key) {
        if (key == keyFormat) {
            QString tag;
            hasFormat = readString(tag) && tag == formatTag;
            return hasFormat;
        }
        if (key == keyVersion) {
            quint64 version = 0;
            hasVersion = readUnsigned(version) && version == formatVersion;
            return hasVersion;
        }
        if (key == keyText) {
            hasText = readString(text);
            return hasText;
        }
        if (key == keyAttributes) {
            // Each set is read straight into a new table entry, whose position becomes the index
            // the runs use.
            hasAttributes = readArray([&] { return readAttributes(table.emplace_back()); });
            return hasAttributes;
        }
        if (key == keyRuns) {
            quint64 pending = 0;
            bool hasPending = false;
            // Halved because two array items make one run. This is only a first capacity and does
            // not limit how many runs are accepted.
            runs.reserve(boundedCapacity(2) / 2);
            hasRuns = readArray([&] {
                quint64 value = 0;
                if (!readUnsigned(value))
                    return false;
                // Items are paired as they arrive: 5, 0, 3, 1 becomes the runs (5, 0) and (3, 1).
                if (hasPending)
                    runs.emplace_back(pending, value);
                else
                    pending = value;
                hasPending = !hasPending;
                return true;
            });
            // A length left without an index, as in 5, 0, 3, makes the array invalid.
            hasRuns = hasRuns && !hasPending;
            return hasRuns;
        }
        return false;
    });
    // Trailing bytes after the root map mean the data is not one archive.
    if (!ok || failed() || m_reader.currentOffset() != m_size)
        return std::nullopt;
    // readMap only refuses wrong or repeated keys, so missing ones have to be caught here.
    if (!hasFormat || !hasVersion || !hasText || !hasAttributes || !hasRuns)
        return std::nullopt;

    // Positions are ints; a longer text cannot be addressed.
    if (text.size() > std::numeric_limits<int>::max())
        return std::nullopt;
    // Values the format panel could not have set (a line a billion points high) are brought
    // within its limits here, where stored notes, recovery files and our clipboard all pass.
    for (TextAttributes &attributes : table)
        attributes = withinEditableLimits(std::move(attributes));
    std::vector<AttributedText::Run> built;
    built.reserve(runs.size());
    qint64 total = 0;
    quint64 lastIndex = 0;
    for (const auto &[length, index] : runs) {
        // The length is compared with the text still uncovered instead of being added to the total
        // first, so a huge length cannot overflow. With 8 units of text and 5 covered, a length of
        // 4 is refused. Empty runs and indexes past the table are refused too.
        if (length == 0 || length > quint64(text.size() - total) || index >= table.size())
            return std::nullopt;
        total += qint64(length);
        // Neighbouring runs with the same index become one, so (5, 0) and (3, 0) give a single run
        // of 8. Only the index is compared: entries that became equal through the editing limits
        // still give separate runs. The sum fits in an int because the text's size does.
        if (!built.empty() && index == lastIndex)
            built.back().length += int(length);
        else
            built.push_back({int(length), table[index]});
        lastIndex = index;
    }
    AttributedText result;
    // fromRuns has the last word on whether runs and text belong together, and its refusal becomes
    // none.
    if (!AttributedText::fromRuns(text, std::move(built), &result))
        return std::nullopt;
    return result;
}

} // namespace

// Works in two passes: the first numbers the distinct attribute sets and checks them, the second
// writes. A refusal therefore happens before any byte is produced.
QByteArray encodeContentArchive(const AttributedText &text)
{
    std::unordered_map<TextAttributes, quint64, AttributesHash> indexes;
    std::vector<const TextAttributes *> table;
    std::vector<quint64> runIndexes;
    runIndexes.reserve(text.runs().size());
    for (const AttributedText::Run &run : text.runs()) {
        // A set seen for the first time gets the table's current size as its index. Runs with sets
        // A, B, A get the indexes 0, 1, 0 and a table of A and B.
        const auto [it, inserted] = indexes.try_emplace(run.attributes, table.size());
        if (inserted) {
            if (!isValid(run.attributes))
                return {};
            // The table points at the attributes inside the runs instead of copying them, in the
            // same order as the indexes were given out.
            table.push_back(&run.attributes);
        }
        runIndexes.push_back(it->second);
    }

    QByteArray data;
    // An estimate to avoid repeated growth, not a limit. 1000 units of text with 10 runs and 2
    // sets reserve 1000 + 60 + 320 + 128 = 1508 bytes; text outside ASCII may need more, and the
    // array then grows.
    data.reserve(text.length() + qsizetype(text.runs().size()) * 6 + qsizetype(table.size()) * 160 + 128);
    QCborStreamWriter writer(&data);
    // The number of keys is fixed up front, so a new root key must raise it along with its own
    // write below.
    writer.startMap(5);
    writer.append(keyFormat);
    writer.append(formatTag);
    writer.append(keyVersion);
    writer.append(formatVersion);
    writer.append(keyText);
    writer.append(text.string());
    writer.append(keyAttributes);
    writer.startArray(table.size());
    for (const TextAttributes *attributes : table)
        writeAttributes(writer, *attributes);
    writer.endArray();
    writer.append(keyRuns);
    // Two items for each run, so 3 runs announce an array of 6.
    writer.startArray(2 * text.runs().size());
    for (size_t i = 0; i < runIndexes.size(); ++i) {
        writer.append(quint64(text.runs()[i].length));
        writer.append(runIndexes[i]);
    }
    writer.endArray();
    writer.endMap();
    return data;
}

std::optional<AttributedText> decodeContentArchive(const QByteArray &data)
{
    // A reader goes through its stream once, so each call makes a new one.
    return ArchiveReader(data).readArchive();
}

} // namespace quillo::model
