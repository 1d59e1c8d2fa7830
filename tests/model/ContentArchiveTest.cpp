/*
 * Checks that attributed text survives being written to a CBOR archive and read back, and that
 * bytes which are not a well-formed archive give no content. An archive is a map of five entries:
 * a format tag, a version, the text, a table of distinct attribute sets, and a flat list of run
 * lengths and table indexes. The encoder signals refusal with empty bytes and the decoder with
 * nullopt. The rejection tests mostly start from a valid archive and change one thing, while the
 * last test damages archives at random and checks whatever still decodes.
 */
#include "model/ContentArchive.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

#include "AttributedTextChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>

using namespace quillo::model;
using quillo::testing_support::isNormalized;

namespace {

TextAttributes withFont(TextFont font)
{
    // Leaves the colour, the styles and the paragraph absent, so a sample made here tests the font
    // alone.
    TextAttributes attributes;
    attributes.font = std::move(font);
    return attributes;
}

// One run per attribute set worth telling apart, separated so that no two runs merge.
std::vector<TextAttributes> sampleAttributes()
{
    std::vector<TextAttributes> samples;
    samples.push_back(TextAttributes()); // everything absent
    samples.push_back(defaultAttributes());

    // This must stay the third sample: the mutation test takes it by index 2 for its done line.
    TextAttributes checked = defaultAttributes(); // a done checklist line
    checked.strikethroughStyle = 1;
    checked.foregroundColor = TextColor::role(ColorRole::secondaryLabel);
    samples.push_back(checked);

    TextAttributes title; // a centred title paragraph
    title.font = TextFont::system(30, 700);
    title.foregroundColor = TextColor::role(ColorRole::label);
    title.paragraphStyle = ParagraphStyle::fixedLineHeight(64, TextAlignment::center);
    samples.push_back(title);

    for (SystemFontDesign design : {SystemFontDesign::standard, SystemFontDesign::rounded,
                                    SystemFontDesign::serif, SystemFontDesign::monospaced}) {
        TextFont font = TextFont::system(19, 600, true);
        font.design = design;
        samples.push_back(withFont(font));
    }
    // The two named sizes, 8.5 and 95.875, are exact in binary and lie inside the 8 to 96 that the
    // decoder allows, so they come back unchanged rather than rounded or clamped.
    TextFont named = TextFont::system(8.5, 100, true);
    named.family = "Georgia";
    samples.push_back(withFont(named));
    named.family = QString::fromUtf8("Noto Serif Myanmar — Ĳ");
    named.pointSize = 95.875;
    named.weight = 900;
    samples.push_back(withFont(named));

    for (ColorRole role :
         {ColorRole::red, ColorRole::orange, ColorRole::green, ColorRole::blue, ColorRole::purple}) {
        TextAttributes colored;
        colored.foregroundColor = TextColor::role(role);
        samples.push_back(colored);
    }
    // Half transparent, fully transparent and opaque white: the alpha value has to survive, and
    // transparent black must not turn into an absent colour.
    for (QRgb rgba : {qRgba(0x12, 0x34, 0x56, 0x80), qRgba(0, 0, 0, 0), qRgba(255, 255, 255, 255)}) {
        TextAttributes colored;
        colored.foregroundColor = TextColor::fixed(QColor::fromRgba(rgba));
        samples.push_back(colored);
    }

    TextAttributes underlined;
    underlined.underlineStyle = 1;
    samples.push_back(underlined);
    TextAttributes struck;
    struck.strikethroughStyle = 1;
    samples.push_back(struck);
    TextAttributes otherStyles; // styles the application does not write still round-trip
    // The smallest int and a value of several bits show that the style numbers are stored as they
    // are and not reduced to on and off.
    otherStyles.underlineStyle = std::numeric_limits<int>::min();
    otherStyles.strikethroughStyle = 0x209;
    samples.push_back(otherStyles);

    TextAttributes paragraph; // all five paragraph fields set, nothing else
    paragraph.paragraphStyle = ParagraphStyle{TextAlignment::justified, 20.5, 40.25, 6, 1.5};
    samples.push_back(paragraph);
    for (TextAlignment alignment : {TextAlignment::left, TextAlignment::right, TextAlignment::natural}) {
        TextAttributes aligned;
        aligned.paragraphStyle = ParagraphStyle::fixedLineHeight(32, alignment);
        samples.push_back(aligned);
    }
    return samples;
}

AttributedText richSample()
{
    AttributedText text;
    int i = 0;
    for (const TextAttributes &attributes : sampleAttributes()) {
        text.append(QString::fromUtf8("☐ line %1 é😀\n").arg(i++), attributes);
        // A short piece without attributes follows each sample, so that two neighbouring samples
        // cannot join into one run even if they were equal.
        text.append(QString::fromUtf8("• "), TextAttributes());
    }
    text.append(QString::fromUtf8("☑ end"), defaultAttributes());
    return text;
}

QCborMap archiveMap(const AttributedText &text)
{
    // Reads the encoder's own bytes into a map that the tests can inspect or edit before encoding
    // it again.
    return QCborValue::fromCbor(encodeContentArchive(text)).toMap();
}

} // namespace

TEST(ContentArchiveTest, EveryAttributeRoundTripsExactly)
{
    const AttributedText text = richSample();
    // There are 25 samples. The first has no attributes and joins the bullet after it into one
    // run, the other 24 give two runs each, and the closing piece adds one: 1 + 48 + 1 = 50.
    ASSERT_EQ(text.runs().size(), 2 * sampleAttributes().size()); // no sample merged into another

    const std::optional<AttributedText> decoded = decodeContentArchive(encodeContentArchive(text));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->string(), text.string());
    ASSERT_EQ(decoded->runs().size(), text.runs().size());
    // Runs are compared one at a time, so a failure names the sample that did not survive.
    for (size_t i = 0; i < text.runs().size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(decoded->runs()[i], text.runs()[i]);
    }
}

TEST(ContentArchiveTest, EachAttributeSetRoundTripsOnItsOwn)
{
    for (const TextAttributes &attributes : sampleAttributes()) {
        // With a single run there is no neighbour whose attributes could hide a mistake or be
        // mixed up with these.
        const AttributedText text("x", attributes);
        EXPECT_EQ(decodeContentArchive(encodeContentArchive(text)), text);
    }
}

// Well-formed but absurd measures (a paste of our own format, an edited store) read back
// within what the format panel can set, so no layout or export of them runs without end.
TEST(ContentArchiveTest, MeasuresBeyondTheEditorsLimitsReadBackClamped)
{
    // The first function makes the value to store and the second the value that must come back.
    // Both start from the default attributes, which need a font and a paragraph style because the
    // functions write into them.
    struct Case
    {
        const char *name;
        std::function<void(TextAttributes &)> set;
        std::function<void(TextAttributes &)> expected;
    };
    const Case cases[] = {
        {"huge size", [](TextAttributes &a) { a.font->pointSize = 1e9; },
         [](TextAttributes &a) { a.font->pointSize = 96; }},
        {"tiny size", [](TextAttributes &a) { a.font->pointSize = 0.001; },
         [](TextAttributes &a) { a.font->pointSize = 8; }},
        {"huge line", [](TextAttributes &a) { a.paragraphStyle = ParagraphStyle::fixedLineHeight(1e9); },
         [](TextAttributes &a) { a.paragraphStyle = ParagraphStyle::fixedLineHeight(64); }},
        {"huge maximum only", [](TextAttributes &a) { a.paragraphStyle->maximumLineHeight = 1e7; },
         [](TextAttributes &a) { a.paragraphStyle->maximumLineHeight = 64; }},
        {"huge spacing", [](TextAttributes &a) { a.paragraphStyle->paragraphSpacing = 1e300; },
         [](TextAttributes &a) { a.paragraphStyle->paragraphSpacing = 64; }},
        {"huge multiple", [](TextAttributes &a) { a.paragraphStyle->lineHeightMultiple = 1e9; },
         [](TextAttributes &a) { a.paragraphStyle->lineHeightMultiple = 4; }},
        {"small measures are kept",
         [](TextAttributes &a) {
             // Both functions set the same values, so this case proves that the limits leave
             // ordinary measures untouched.
             a.paragraphStyle = ParagraphStyle{TextAlignment::left, 12.5, 20, 3, 0.5};
         },
         [](TextAttributes &a) {
             a.paragraphStyle = ParagraphStyle{TextAlignment::left, 12.5, 20, 3, 0.5};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TextAttributes given = defaultAttributes();
        c.set(given);
        TextAttributes expected = defaultAttributes();
        c.expected(expected);
        // Next to text that already has the clamped value, the two runs become one.
        AttributedText text("absurd", given);
        text.append(" sane", expected);
        // The encoder accepts these large values; the limit is applied while reading. Stored data
        // therefore comes back within range whatever wrote it.
        const std::optional<AttributedText> decoded = decodeContentArchive(encodeContentArchive(text));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, AttributedText("absurd sane", expected));
        // Clamping can make two neighbouring runs equal after they were stored apart, so the
        // decoder has to merge runs after it clamps, not before.
        EXPECT_TRUE(isNormalized(*decoded));
    }
}

TEST(ContentArchiveTest, EmptyTextIsStoredAsAnArchiveAndReadsBackEmpty)
{
    const QByteArray data = encodeContentArchive(AttributedText());
    // Empty bytes are how the encoder reports failure, so an empty text must still give a real
    // archive.
    EXPECT_FALSE(data.isEmpty());
    const std::optional<AttributedText> decoded = decodeContentArchive(data);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_TRUE(decoded->isEmpty());
    EXPECT_TRUE(decoded->runs().empty());
}

TEST(ContentArchiveTest, RepeatedAttributeSetsAreStoredOnce)
{
    AttributedText text;
    for (int i = 0; i < 50; ++i) {
        text.append("a", defaultAttributes());
        text.append("b", TextAttributes());
    }
    const QCborMap map = archiveMap(text);
    // The 100 runs alternate between two attribute sets, so the table holds two entries.
    EXPECT_EQ(map.value(QLatin1String("attributes")).toArray().size(), 2);
    // Each run takes two numbers in the flat list, its length and its table index: 100 * 2 = 200.
    EXPECT_EQ(map.value(QLatin1String("runs")).toArray().size(), 200);
    EXPECT_EQ(decodeContentArchive(map.toCborValue().toCbor()), text);
}

TEST(ContentArchiveTest, ValuesNoArchiveMayCarryAreNotEncoded)
{
    // Each function spoils one value. Unlike a size that is merely too large, these have no
    // sensible nearest value: zero, negative, not a number, infinite, or an enumerator that does
    // not exist.
    const std::function<void(TextAttributes &)> breakers[] = {
        [](TextAttributes &a) { a.font->pointSize = 0; },
        [](TextAttributes &a) { a.font->pointSize = -3; },
        [](TextAttributes &a) { a.font->pointSize = std::numeric_limits<qreal>::quiet_NaN(); },
        [](TextAttributes &a) { a.font->pointSize = std::numeric_limits<qreal>::infinity(); },
        [](TextAttributes &a) { a.font->weight = 0; },
        [](TextAttributes &a) { a.font->design = SystemFontDesign(9); },
        [](TextAttributes &a) { a.foregroundColor = TextColor::role(ColorRole(7)); },
        [](TextAttributes &a) { a.paragraphStyle->minimumLineHeight = -1; },
        [](TextAttributes &a) { a.paragraphStyle->lineHeightMultiple = std::nan(""); },
        [](TextAttributes &a) { a.paragraphStyle->alignment = TextAlignment(5); },
    };
    for (size_t i = 0; i < std::size(breakers); ++i) {
        SCOPED_TRACE(i);
        TextAttributes attributes = defaultAttributes();
        breakers[i](attributes);
        // A good run comes first, so the test shows that one bad run makes the whole encoding
        // empty instead of being dropped or cut off.
        AttributedText text("fine ", defaultAttributes());
        text.append("broken", attributes);
        EXPECT_TRUE(encodeContentArchive(text).isEmpty());
    }
}

TEST(ContentArchiveTest, BytesThatAreNotOurArchiveReadAsNoContent)
{
    const QByteArray valid = encodeContentArchive(richSample());
    ASSERT_TRUE(decodeContentArchive(valid).has_value());

    // The last two inputs are maps of one entry whose header announces far more than the few bytes
    // that follow. The decoder has to reject them without believing the announced size, since
    // setting memory aside for 2^40 bytes or 2^60 elements would fail.
    const QByteArray inputs[] = {
        QByteArray(),
        QByteArray("not an archive at all"),
        QByteArray("bplist00\xd4\x01\x02\x03\x04", 12),
        QCborValue(QStringLiteral("☐ milk")).toCbor(), // root is a plain string
        QCborValue(QCborArray{QStringLiteral("quillo.attributed-text"), 1}).toCbor(), // root is an array
        valid + '\0',                                                                 // trailing garbage
        valid.left(valid.size() - 1),                                                 // truncated
        valid.left(valid.size() / 2),
        // A text string whose header claims a terabyte.
        QByteArray::fromHex("a1"
                            "6474657874"
                            "7b0000010000000000") +
            "abc",
        // An array whose header claims 2^60 elements.
        QByteArray::fromHex("a1"
                            "6472756e73"
                            "9b1000000000000000"
                            "0101"),
    };
    for (size_t i = 0; i < std::size(inputs); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(decodeContentArchive(inputs[i]), std::nullopt);
    }
}

// Each case changes one thing in a valid archive; every one must read as no content.
TEST(ContentArchiveTest, MalformedArchivesReadAsNoContent)
{
    // Gives the smallest archive with two runs and two attribute sets: text "abcd" and run list 2,
    // 0, 2, 1. The run cases below are variations of that list.
    AttributedText text("ab", defaultAttributes());
    TextAttributes other = defaultAttributes();
    other.foregroundColor = TextColor::fixed(QColor(1, 2, 3));
    other.font->family = "Georgia";
    text.append("cd", other);
    const QCborMap valid = archiveMap(text);
    // The unedited archive must decode, otherwise each case below would pass for the wrong reason.
    ASSERT_EQ(decodeContentArchive(valid.toCborValue().toCbor()), text);

    const QString keyFormat = "format", keyVersion = "version", keyText = "text",
                  keyAttributes = "attributes", keyRuns = "runs";
    // Edits the n-th attribute set through `edit`.
    auto editSet = [&](int n, const std::function<void(QCborMap &)> &edit) {
        // Captures by copy because the returned function runs later, in the loop over the cases,
        // when the arguments of this call are gone.
        return [=](QCborMap &root) {
            QCborArray table = root.value(keyAttributes).toArray();
            QCborMap set = table.at(n).toMap();
            // The CBOR containers are values: the set is a copy out of the table and the table a
            // copy out of the root. Both have to be put back below, or the edit would be lost.
            edit(set);
            table[n] = set;
            root.insert(keyAttributes, table);
        };
    };
    auto editPart = [&](const QString &part, const std::function<void(QCborMap &)> &edit) {
        // Works on set 0, which has the default attributes, and changes one level deeper: the map
        // stored under font, color or paragraph.
        return editSet(0, [=](QCborMap &set) {
            QCborMap inner = set.value(part).toMap();
            edit(inner);
            set.insert(part, inner);
        });
    };
    auto setRuns = [&](QCborArray runs) { return [=](QCborMap &root) { root.insert(keyRuns, runs); }; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();

    // The run lengths must add up to the four units of text: 2 + 1 falls short and 2 + 3 goes
    // over. The lists with a zero or negative length do add up to four, so they fail for the
    // length itself. Index 2 is the first one past a table of two.
    const std::pair<const char *, std::function<void(QCborMap &)>> cases[] = {
        {"wrong tag", [&](QCborMap &m) { m.insert(keyFormat, "quillo.other"); }},
        {"version 2", [&](QCborMap &m) { m.insert(keyVersion, 2); }},
        {"version as double", [&](QCborMap &m) { m.insert(keyVersion, 1.0); }},
        {"version as text", [&](QCborMap &m) { m.insert(keyVersion, "1"); }},
        {"no tag", [&](QCborMap &m) { m.remove(keyFormat); }},
        {"no version", [&](QCborMap &m) { m.remove(keyVersion); }},
        {"no text", [&](QCborMap &m) { m.remove(keyText); }},
        {"no runs", [&](QCborMap &m) { m.remove(keyRuns); }},
        {"no table", [&](QCborMap &m) { m.remove(keyAttributes); }},
        {"text as bytes", [&](QCborMap &m) { m.insert(keyText, QByteArray("abcd")); }},
        {"text longer than runs", [&](QCborMap &m) { m.insert(keyText, "abcde"); }},
        {"text shorter than runs", [&](QCborMap &m) { m.insert(keyText, "abc"); }},
        {"unknown key", [&](QCborMap &m) { m.insert(QStringLiteral("extra"), 0); }},
        {"integer key", [&](QCborMap &m) { m.insert(7, 0); }},
        {"runs short", setRuns({2, 0, 1, 1})},
        {"runs long", setRuns({2, 0, 3, 1})},
        {"zero length run", setRuns({2, 0, 0, 1, 2, 1})},
        {"negative length run", setRuns({2, 0, -1, 1, 3, 1})},
        {"odd run list", setRuns({2, 0, 2, 1, 2})},
        {"index past table", setRuns({2, 0, 2, 2})},
        {"run as pair", setRuns({QCborArray{2, 0}, QCborArray{2, 1}})},
        {"runs not an array", [&](QCborMap &m) { m.insert(keyRuns, 4); }},
        {"set not a map",
         [&](QCborMap &m) {
             // Only the first entry is replaced. The table keeps its two entries, so the run
             // indexes stay in range and the wrong type is the one thing to reject.
             m.insert(keyAttributes, QCborArray{5, m.value(keyAttributes).toArray().at(1)});
         }},
        {"unknown attribute", editSet(0, [](QCborMap &s) { s.insert(QStringLiteral("shadow"), 1); })},
        {"underline as text", editSet(0, [](QCborMap &s) { s.insert(QStringLiteral("underline"), "1"); })},
        {"underline beyond int",
         editSet(0, [](QCborMap &s) { s.insert(QStringLiteral("underline"), qint64(1) << 40); })},
        {"size zero", editPart("font", [](QCborMap &f) { f.insert(QStringLiteral("size"), 0.0); })},
        {"size negative", editPart("font", [](QCborMap &f) { f.insert(QStringLiteral("size"), -17.0); })},
        {"size NaN", editPart("font", [=](QCborMap &f) { f.insert(QStringLiteral("size"), nan); })},
        {"size infinite", editPart("font", [=](QCborMap &f) { f.insert(QStringLiteral("size"), infinity); })},
        {"size as integer", editPart("font", [](QCborMap &f) { f.insert(QStringLiteral("size"), 17); })},
        {"no size", editPart("font", [](QCborMap &f) { f.remove(QStringLiteral("size")); })},
        {"unknown design", editPart("font", [](QCborMap &f) { f.insert(QStringLiteral("design"), 4); })},
        {"weight zero", editPart("font", [](QCborMap &f) { f.insert(QStringLiteral("weight"), 0); })},
        {"weight 1001", editPart("font", [](QCborMap &f) { f.insert(QStringLiteral("weight"), 1001); })},
        {"italic as integer", editPart("font", [](QCborMap &f) { f.insert(QStringLiteral("italic"), 1); })},
        {"unknown role", editPart("color", [](QCborMap &c) { c.insert(QStringLiteral("role"), 7); })},
        {"role and rgba", editPart("color", [](QCborMap &c) { c.insert(QStringLiteral("rgba"), 0); })},
        {"empty colour", editPart("color", [](QCborMap &c) { c = QCborMap(); })},
        {"rgba too wide", editSet(1,
                                  [](QCborMap &s) {
                                      // A colour value has 32 bits; 1 shifted by 32 is the first
                                      // number that no longer fits.
                                      s.insert(QStringLiteral("color"), QCborMap{{"rgba", qint64(1) << 32}});
                                  })},
        {"unknown alignment",
         editPart("paragraph", [](QCborMap &p) { p.insert(QStringLiteral("alignment"), 5); })},
        {"negative line height",
         editPart("paragraph", [](QCborMap &p) { p.insert(QStringLiteral("minimumLineHeight"), -1.0); })},
        {"infinite spacing",
         editPart("paragraph", [=](QCborMap &p) { p.insert(QStringLiteral("paragraphSpacing"), infinity); })},
        {"missing multiple",
         editPart("paragraph", [](QCborMap &p) { p.remove(QStringLiteral("lineHeightMultiple")); })},
    };
    for (const auto &[name, edit] : cases) {
        SCOPED_TRACE(name);
        // Each case edits its own copy, so no change carries over into the next one.
        QCborMap map = valid;
        edit(map);
        // Catches a case whose edit did nothing, for example because a key was misspelled; it
        // would otherwise test the valid archive.
        ASSERT_NE(map, valid);
        EXPECT_EQ(decodeContentArchive(map.toCborValue().toCbor()), std::nullopt);
    }
}

TEST(ContentArchiveTest, DuplicateKeysAndTagsReadAsNoContent)
{
    const QByteArray valid = encodeContentArchive(AttributedText("ab", defaultAttributes()));
    // The encoder writes a map of five entries; one more "version": 1 entry makes a duplicate.
    ASSERT_EQ(quint8(valid[0]), 0xa5);
    // Done on the bytes because a QCborMap holds a key just once. The first byte carries the entry
    // count, so 0xa5 becomes 0xa6 and the extra entry can simply follow at the end.
    QByteArray duplicate = valid;
    duplicate[0] = char(0xa6);
    // The key "version" as a seven-byte text string, then the integer 1. The repeated value equals
    // the first, so the duplicate key alone must cause the rejection.
    duplicate += QByteArray::fromHex("6776657273696f6e01");
    EXPECT_EQ(decodeContentArchive(duplicate), std::nullopt);

    // The same archive inside a CBOR tag (self-described CBOR) is not ours either.
    EXPECT_EQ(decodeContentArchive(QByteArray::fromHex("d9d9f7") + valid), std::nullopt);
}

TEST(ContentArchiveTest, KeyOrderDoesNotMatter)
{
    const AttributedText text = richSample();
    const QCborMap map = archiveMap(text);
    QCborMap reversed;
    for (auto it = map.end(); it != map.begin();) {
        // The step back comes before the use because end() points past the last entry and must not
        // be read.
        --it;
        reversed.insert(it.key(), it.value());
    }
    // QCborMap keeps insertion order. This makes sure that the bytes really differ and the check
    // below is not simply the plain round trip again.
    ASSERT_NE(reversed.toCborValue().toCbor(), map.toCborValue().toCbor());
    EXPECT_EQ(decodeContentArchive(reversed.toCborValue().toCbor()), text);
}

// Mutated and truncated archives must never crash the decoder; whatever it accepts must be a
// well-formed text that survives another round trip unchanged.
TEST(ContentArchiveTest, MutatedArchivesNeverCrashAndDecodeOnlyToValidText)
{
    AttributedText small("☐ tea\n", defaultAttributes());
    small.append("☑ milk", sampleAttributes()[2]);
    const QByteArray seeds[] = {encodeContentArchive(richSample()), encodeContentArchive(small),
                                encodeContentArchive(AttributedText())};

    // A fixed seed gives the same rounds on each run with the same standard library, so the round
    // number in a failure message is enough to find the case again.
    std::mt19937 random(7321);
    // Both ends are included, and low must not exceed high.
    auto pick = [&](qsizetype low, qsizetype high) {
        return std::uniform_int_distribution<qsizetype>(low, high)(random);
    };
    auto randomBytes = [&](qsizetype count) {
        QByteArray bytes;
        for (qsizetype i = 0; i < count; ++i)
            bytes.append(char(pick(0, 255)));
        return bytes;
    };

    int accepted = 0;
    int rejected = 0;
    for (int round = 0; round < 10000; ++round) {
        QByteArray data = seeds[pick(0, std::size(seeds) - 1)];
        const int mutations = int(pick(1, 3));
        // A truncation or deletion can empty the data before all mutations are done. The loop must
        // stop then, since the next line would ask for a position between 0 and -1.
        for (int m = 0; m < mutations && !data.isEmpty(); ++m) {
            const qsizetype at = pick(0, data.size() - 1);
            switch (pick(0, 5)) {
            case 0: // bit flip
                data[at] = char(data[at] ^ (1 << pick(0, 7)));
                break;
            case 1: // byte replacement, often with a CBOR header byte
                // Half of the replacements are arbitrary bytes and half come from the twelve
                // listed here. The upper bound 11 has to follow the list if it changes.
                data[at] = char(pick(0, 1) ? pick(0, 255)
                                           : std::array{0x00, 0x18, 0x1b, 0x5b, 0x7b, 0x9b, 0xbb, 0xff, 0x9f,
                                                        0xbf, 0xf9, 0xfb}[pick(0, 11)]);
                break;
            case 2: // insertion
                data.insert(at, randomBytes(pick(1, 8)));
                break;
            case 3: // deletion
                // The count may reach past the end; QByteArray then removes what is there.
                data.remove(at, pick(1, 16));
                break;
            case 4: { // splice a piece of another archive
                // The seeds stay unchanged, and none is empty, because even the empty text encodes
                // to some bytes. So picking a start inside the donor works.
                const QByteArray &donor = seeds[pick(0, std::size(seeds) - 1)];
                const qsizetype from = pick(0, donor.size() - 1);
                // Up to 16 bytes give way to as many as 32, so a splice can lengthen or shorten
                // the data and often leaves earlier length headers wrong.
                data.replace(at, pick(0, 16), donor.mid(from, pick(1, 32)));
                break;
            }
            case 5: // truncation
                data.truncate(at);
                break;
            }
        }

        const std::optional<AttributedText> decoded = decodeContentArchive(data);
        if (!decoded) {
            ++rejected;
            continue;
        }
        ++accepted;
        ASSERT_TRUE(isNormalized(*decoded)) << "round " << round;
        const QByteArray again = encodeContentArchive(*decoded);
        ASSERT_FALSE(again.isEmpty()) << "round " << round;
        // Compared with what was decoded and not with the seed: a mutation may change a letter or
        // a number and still leave a valid archive.
        ASSERT_EQ(decodeContentArchive(again), decoded) << "round " << round;
    }
    // Puts both counts into the test report, where a shift in the balance shows before the limits
    // below are reached.
    RecordProperty("accepted", accepted);
    RecordProperty("rejected", rejected);
    // Both outcomes must have been exercised for the test to say anything.
    EXPECT_GT(accepted, 100);
    EXPECT_GT(rejected, 1000);
}
