/*
 * Checks the XML text that WordDocumentWriter produces, from whole package parts down to single
 * escapes. Small builders turn fonts, paragraph styles and text pieces into attributed text, and
 * string helpers spell out the markup expected for it. The paragraph test goes through documentXML
 * and compares what lies between the body tag and the section properties; later tests call the
 * functions for properties, run content, escaping, script detection and colours directly. Expected
 * strings are exact, so element order and rounding are part of what is fixed.
 */
#include "export/WordDocumentWriter.h"

#include "ExportTestSupport.h"

#include <gtest/gtest.h>

using namespace quillo::exporting;
using namespace quillo::model;
using namespace Qt::StringLiterals;

namespace {

// The colour defaults to fixed black, and the run cases expect no w:color element for it, so a
// font test sees font markup alone unless it passes another colour.
TextAttributes withFont(TextFont font, QColor color = Qt::black)
{
    TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = TextColor::fixed(color);
    return attributes;
}

TextAttributes named(const QString &family, qreal pointSize = 17)
{
    TextFont font;
    font.family = family;
    font.pointSize = pointSize;
    return withFont(font);
}

// Leaves font and colour unset, so Latin text with these attributes gets no w:rPr and the expected
// markup can use run() as it stands.
TextAttributes withParagraph(ParagraphStyle style)
{
    TextAttributes attributes;
    attributes.paragraphStyle = style;
    return attributes;
}

AttributedText build(std::initializer_list<std::pair<QString, TextAttributes>> pieces)
{
    AttributedText text;
    for (const auto &[characters, attributes] : pieces)
        text.append(characters, attributes);
    return text;
}

// The paragraphs between "<w:body>" and the section properties.
QString body(const AttributedText &text)
{
    const QString xml = WordDocumentWriter::documentXML(text);
    // The opening w:body tag is 8 characters long, so the slice starts right after it. mid() takes
    // a length, not an end position, hence the subtraction of start.
    const qsizetype start = xml.indexOf(u"<w:body>") + 8;
    return xml.mid(start, xml.lastIndexOf(u"<w:sectPr>") - start);
}

// Takes text that is already escaped and changes nothing in it; cases with markup characters pass
// the entities themselves.
QString t(const QString &text)
{
    return u"<w:t xml:space=\"preserve\">" % text % u"</w:t>";
}

QString run(const QString &text)
{
    return u"<w:r>" % t(text) % u"</w:r>";
}

// Word measures exact line heights in twentieths of a point: a fixed height of 32 points gives 32
// × 20 = 640.
const QString exact640 =
    QStringLiteral(R"(<w:pPr><w:spacing w:after="0" w:line="640" w:lineRule="exact"/></w:pPr>)");
// No line height is set here. With the auto rule the number counts 240ths of a line, so 240 is
// single spacing.
const QString centered240 = QStringLiteral(
    R"(<w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/><w:jc w:val="center"/></w:pPr>)");

} // namespace

// Sizes are counted in UTF-8 bytes, so one added space or line break in the fixed markup shows up.
// An intended change to that markup needs new numbers here.
TEST(ExportWordDocument, FixedPartsHaveTheirExactLengths)
{
    EXPECT_EQ(WordDocumentWriter::contentTypesXML().toUtf8().size(), 544);
    EXPECT_EQ(WordDocumentWriter::relationshipsXML().toUtf8().size(), 443);

    const QByteArray core = WordDocumentWriter::corePropertiesXML(QStringLiteral("T")).toUtf8();
    // The opening dc:title tag has 10 characters, so indexOf plus 10 is where the title starts.
    // The total is 212 bytes of head, 1 for the T and 62 from the closing title tag to the end:
    // 275.
    EXPECT_EQ(core.indexOf("<dc:title>T</dc:title>") + 10, 212); // head
    EXPECT_EQ(core.size(), 212 + 1 + 62);

    const QByteArray document = WordDocumentWriter::documentXML(AttributedText()).toUtf8();
    EXPECT_EQ(document.indexOf("<w:p></w:p>"), 147); // head
    EXPECT_EQ(document.size(), 147 + 11 + 187);
    EXPECT_TRUE(document.endsWith(
        R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1134" w:right="1134" w:bottom="1134" )"
        R"(w:left="1134" w:header="708" w:footer="708" w:gutter="0"/></w:sectPr></w:body></w:document>)"));

    for (const QString &part : {WordDocumentWriter::contentTypesXML(), WordDocumentWriter::relationshipsXML(),
                                QString::fromUtf8(core), QString::fromUtf8(document)})
        EXPECT_TRUE(part.startsWith(u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<"))
            << part.left(80).toStdString();
}

TEST(ExportWordDocument, TitleIsEscapedIntoTheCoreProperties)
{
    // Covers both treatments in one title: & and < become entities, while the control character
    // U+0007 disappears, since XML 1.0 has no way to write it.
    const QString core = WordDocumentWriter::corePropertiesXML(QStringLiteral("Tom & Jerry <3\u0007"));
    EXPECT_TRUE(core.endsWith(
        u"<dc:title>Tom &amp; Jerry &lt;3</dc:title><dc:creator>Quillo</dc:creator></cp:coreProperties>"))
        << core.toStdString();
}

TEST(ExportWordDocument, ParagraphsFollowSeparatorsAndRuns)
{
    const TextAttributes plain = withParagraph(ParagraphStyle::fixedLineHeight(32));
    const TextAttributes centered = withParagraph(ParagraphStyle{.alignment = TextAlignment::center});
    // Weight 700 gives w:b and w:bCs, and 12 points give 24, as Word counts font sizes in half
    // points. The paragraph style matches plain, so text mixing the two differs in its runs alone.
    TextAttributes bold = withFont(TextFont::system(12, 700));
    bold.paragraphStyle = ParagraphStyle::fixedLineHeight(32);
    const QString boldProperties =
        QStringLiteral(R"(<w:rPr><w:b/><w:bCs/><w:sz w:val="24"/><w:szCs w:val="24"/></w:rPr>)");

    struct Case
    {
        const char *name;
        AttributedText text;
        QString expected;
    };
    // A separator closes a paragraph, and text after it opens the next. So "a" with a line feed
    // gives one paragraph, while two line feeds between "a" and "b" give three, the middle one
    // empty. In the case with every separator, CR LF counts once and the final CR opens nothing,
    // which leaves four paragraphs. A run that crosses a break is written on both sides with its
    // properties repeated, as the bold "ab" and "cd" show.
    const Case cases[] = {
        {"empty note", AttributedText(), QStringLiteral("<w:p></w:p>")},
        {"Hi in the system font", build({{QStringLiteral("Hi"), withFont(TextFont::system(17))}}),
         QStringLiteral(R"(<w:p><w:r><w:rPr><w:sz w:val="34"/><w:szCs w:val="34"/></w:rPr>)"
                        R"(<w:t xml:space="preserve">Hi</w:t></w:r></w:p>)")},
        {"trailing line feed opens nothing", build({{QStringLiteral("a\n"), plain}}),
         u"<w:p>" % exact640 % run(QStringLiteral("a")) % u"</w:p>"},
        {"lone line feed", build({{QStringLiteral("\n"), centered}}), u"<w:p>" % centered240 % u"</w:p>"},
        // The empty paragraph takes the style of its own separator, not the one before.
        {"two line feeds", build({{QStringLiteral("a\n"), plain}, {QStringLiteral("\nb"), centered}}),
         u"<w:p>" % exact640 % run(QStringLiteral("a")) % u"</w:p><w:p>" % centered240 % u"</w:p><w:p>" %
             centered240 % run(QStringLiteral("b")) % u"</w:p>"},
        {"every separator", build({{QStringLiteral("a\rb\r\nc\u2029d\r"), plain}}),
         u"<w:p>" % exact640 % run(QStringLiteral("a")) % u"</w:p><w:p>" % exact640 %
             run(QStringLiteral("b")) % u"</w:p><w:p>" % exact640 % run(QStringLiteral("c")) %
             u"</w:p><w:p>" % exact640 % run(QStringLiteral("d")) % u"</w:p>"},
        {"runs cut at paragraph ends",
         build({{QStringLiteral("x"), plain}, {QStringLiteral("ab\ncd"), bold}}),
         u"<w:p>" % exact640 % run(QStringLiteral("x")) % u"<w:r>" % boldProperties %
             t(QStringLiteral("ab")) % u"</w:r></w:p><w:p>" % exact640 % u"<w:r>" % boldProperties %
             t(QStringLiteral("cd")) % u"</w:r></w:p>"},
        // Longer than the blocks the separator scan tests at once, with separators at and
        // near block edges.
        {"long paragraphs",
         build({{QString(64, u'a') % u'\n' % QString(127, u'b') % u'\u2029' % QString(64, u'c'),
                 TextAttributes()}}),
         u"<w:p>" % run(QString(64, u'a')) % u"</w:p><w:p>" % run(QString(127, u'b')) % u"</w:p><w:p>" %
             run(QString(64, u'c')) % u"</w:p>"},
        {"late tab and Myanmar letter in a long run", build({{QString(40, u'x') % u"\tမ", TextAttributes()}}),
         QStringLiteral(R"(<w:p><w:r><w:rPr><w:rFonts w:ascii="Myanmar Text" w:hAnsi="Myanmar Text" )"
                        R"(w:eastAsia="Myanmar Text" w:cs="Myanmar Text"/></w:rPr>)") %
             t(QString(40, u'x')) % u"<w:tab/>" % t(QStringLiteral("မ")) % u"</w:r></w:p>"},
        {"control character dropped, markup escaped",
         build({{QStringLiteral("a\u0007<&>\"'"), TextAttributes()}}),
         u"<w:p>" % run(QStringLiteral("a&lt;&amp;&gt;&quot;&apos;")) % u"</w:p>"},
    };
    for (const Case &c : cases) {
        // The trace names the case, since the compared strings are long and begin alike.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(body(c.text), c.expected);
    }
}

TEST(ExportWordDocument, ParagraphProperties)
{
    // Minimum and maximum get the same value, so a case has either one fixed height, expected with
    // the exact rule, or 0 for none, expected with auto.
    const auto style = [](qreal spacing, qreal minimum, qreal multiple, TextAlignment alignment) {
        ParagraphStyle s;
        s.paragraphSpacing = spacing;
        s.minimumLineHeight = minimum;
        s.maximumLineHeight = minimum;
        s.lineHeightMultiple = multiple;
        s.alignment = alignment;
        return s;
    };
    const auto spacing = [](const char *after, const char *line, const char *rule) {
        return QStringLiteral(R"(<w:spacing w:after="%1" w:line="%2" w:lineRule="%3"/>)")
            .arg(QLatin1StringView(after), QLatin1StringView(line), QLatin1StringView(rule));
    };
    struct Case
    {
        std::optional<ParagraphStyle> style;
        QString expected;
    };
    // A missing style gives an empty string, but a style of plain defaults still writes its
    // spacing. Without a fixed height the multiple times 240 is used: 1.5 gives 360, and a
    // multiple of 0 counts as one line. A fixed height wins over a multiple, so 64 with 2 gives 64
    // × 20 = 1280 and not 2560. Natural and left alignment write no w:jc.
    const Case cases[] = {
        {std::nullopt, QString()},
        {style(6, 32, 0, TextAlignment::natural),
         QStringLiteral(R"(<w:pPr><w:spacing w:after="120" w:line="640" w:lineRule="exact"/></w:pPr>)")},
        {style(0, 0, 1.5, TextAlignment::left), u"<w:pPr>" % spacing("0", "360", "auto") % u"</w:pPr>"},
        {style(0, 0, 0, TextAlignment::natural), u"<w:pPr>" % spacing("0", "240", "auto") % u"</w:pPr>"},
        // Halves round away from zero: 0.125 × 20 = 2.5, 32.025 × 20 = 640.5, 1.0625 × 240 = 255.
        {style(0.125, 32.025, 0, TextAlignment::center),
         u"<w:pPr>" % spacing("3", "641", "exact") % u"<w:jc w:val=\"center\"/></w:pPr>"},
        {style(0, 0, 1.0625, TextAlignment::right),
         u"<w:pPr>" % spacing("0", "255", "auto") % u"<w:jc w:val=\"right\"/></w:pPr>"},
        {style(0, 64, 2, TextAlignment::justified),
         u"<w:pPr>" % spacing("0", "1280", "exact") % u"<w:jc w:val=\"both\"/></w:pPr>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WordDocumentWriter::paragraphProperties(c.style), c.expected);
}

TEST(ExportWordDocument, RunProperties)
{
    const QString size34 = QStringLiteral(R"(<w:sz w:val="34"/><w:szCs w:val="34"/>)");
    const QString myanmarFonts = QStringLiteral(R"(<w:rFonts w:ascii="Myanmar Text" w:hAnsi="Myanmar Text" )"
                                                R"(w:eastAsia="Myanmar Text" w:cs="Myanmar Text"/>)");
    // The return type must be spelled out: the % operator can build a QStringBuilder that refers
    // to temporaries, and returning that would leave it pointing at strings already gone.
    const auto rPr = [](const QString &pieces) -> QString { return u"<w:rPr>" % pieces % u"</w:rPr>"; };

    TextAttributes everything = named(QStringLiteral("Georgia"), 12);
    everything.font->weight = 700;
    everything.font->italic = true;
    everything.foregroundColor = TextColor::fixed(Qt::red);
    everything.strikethroughStyle = 1;
    // Still expected as single in the schema order case: the number does not pass through to w:u.
    everything.underlineStyle = 9; // double
    TextAttributes noFont;
    noFont.underlineStyle = 1;
    noFont.foregroundColor = TextColor::role(ColorRole::blue);
    // 600 and 500 enclose the limit for bold: the first is expected with w:b, the second without.
    TextAttributes semibold = withFont(TextFont::system(17, 600));
    TextAttributes medium = withFont(TextFont::system(17, 500));
    TextAttributes grey = withFont(TextFont::system(17), QColor::fromRgbF(0.5f, 0.5f, 0.5f));
    TextAttributes secondary = withFont(TextFont::system(17));
    secondary.foregroundColor = TextColor::role(ColorRole::secondaryLabel); // alpha is ignored

    struct Case
    {
        const char *name;
        TextAttributes attributes;
        QString text;
        QString expected;
    };
    // The text matters next to the attributes, because one Myanmar letter changes the font of the
    // whole run: in the mixed text the Latin x goes into Myanmar Text too. Without a font there is
    // no size to write. Sizes are doubled, then rounded: 12.25 gives 24.5 and so 25, 12.2 gives
    // 24.4 and so 24.
    const Case cases[] = {
        {"nothing", TextAttributes(), QStringLiteral("a"), QString()},
        {"system font", withFont(TextFont::system(17)), QStringLiteral("Hi"), rPr(size34)},
        {"named font", named(QStringLiteral("Georgia")), QStringLiteral("Hi"),
         rPr(QStringLiteral(R"(<w:rFonts w:ascii="Georgia" w:hAnsi="Georgia" w:cs="Georgia"/>)") + size34)},
        {"font name escaped", named(QStringLiteral("A&B")), QStringLiteral("Hi"),
         rPr(QStringLiteral(R"(<w:rFonts w:ascii="A&amp;B" w:hAnsi="A&amp;B" w:cs="A&amp;B"/>)") + size34)},
        {"hidden platform font", named(QStringLiteral(".SFNS")), QStringLiteral("Hi"), rPr(size34)},
        {"Karen in an English font", named(QStringLiteral("Georgia")), QStringLiteral("ကညီကျိာ်"),
         rPr(myanmarFonts + size34)},
        {"Myanmar in the system font", withFont(TextFont::system(17)), QStringLiteral("x မြန်မာ"),
         rPr(myanmarFonts + size34)},
        {"Myanmar without a font", TextAttributes(), QStringLiteral("မ"), rPr(myanmarFonts)},
        {"schema order", everything, QStringLiteral("Hi"),
         rPr(QStringLiteral(R"(<w:rFonts w:ascii="Georgia" w:hAnsi="Georgia" w:cs="Georgia"/>)"
                            R"(<w:b/><w:bCs/><w:i/><w:iCs/><w:strike/><w:color w:val="FF0000"/>)"
                            R"(<w:sz w:val="24"/><w:szCs w:val="24"/><w:u w:val="single"/>)"))},
        {"role colour without font", noFont, QStringLiteral("a"),
         rPr(QStringLiteral(R"(<w:color w:val="007AFF"/><w:u w:val="single"/>)"))},
        {"semibold is bold", semibold, QStringLiteral("a"), rPr(u"<w:b/><w:bCs/>" % size34)},
        {"medium is not bold", medium, QStringLiteral("a"), rPr(size34)},
        {"grey 0.5", grey, QStringLiteral("a"), rPr(u"<w:color w:val=\"808080\"/>" % size34)},
        {"secondary label", secondary, QStringLiteral("a"), rPr(u"<w:color w:val=\"3C3C43\"/>" % size34)},
        {"12.25 points round up", withFont(TextFont::system(12.25)), QStringLiteral("a"),
         rPr(QStringLiteral(R"(<w:sz w:val="25"/><w:szCs w:val="25"/>)"))},
        {"12.2 points round down", withFont(TextFont::system(12.2)), QStringLiteral("a"),
         rPr(QStringLiteral(R"(<w:sz w:val="24"/><w:szCs w:val="24"/>)"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WordDocumentWriter::runProperties(c.attributes, c.text), c.expected);
    }
}

// A tab and U+2028 become elements of their own between w:t elements. U+2028 breaks the line
// inside a paragraph, whereas U+2029 ends the paragraph.
TEST(ExportWordDocument, RunContentSplitsAtTabsAndLineSeparators)
{
    struct Case
    {
        QString text;
        QString expected;
    };
    // No empty w:t is expected beside a break: a lone tab gives w:tab and nothing else, and empty
    // text gives an empty string. Input is raw text, as escaping happens in runContent.
    const Case cases[] = {
        {QStringLiteral("a\tb"), t(QStringLiteral("a")) % u"<w:tab/>" % t(QStringLiteral("b"))},
        {QStringLiteral("\t"), QStringLiteral("<w:tab/>")},
        {QStringLiteral("\t\u2028"), QStringLiteral("<w:tab/><w:br/>")},
        {QStringLiteral("x\u2028ကျိာ်\t"),
         t(QStringLiteral("x")) % u"<w:br/>" % t(QStringLiteral("ကျိာ်")) % u"<w:tab/>"},
        // A tab always stands alone, even before a combining mark.
        {QStringLiteral("a\t\u0301"), t(QStringLiteral("a")) % u"<w:tab/>" % t(QStringLiteral("\u0301"))},
        {QStringLiteral("<a & b>"), t(QStringLiteral("&lt;a &amp; b&gt;"))},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WordDocumentWriter::runContent(c.text), c.expected) << c.text.toStdString();
}

TEST(ExportWordDocument, XmlEscaping)
{
    struct Case
    {
        QString text;
        QString expected;
    };
    // Tab, line feed and carriage return stay, while the other characters tested below U+0020
    // vanish without a substitute. QStringLiteral takes its length from the array, so the U+0000
    // at the front is really in the input. The last case reaches its first special character after
    // 40 plain ones.
    const Case cases[] = {
        {QStringLiteral("&<>\"'"), QStringLiteral("&amp;&lt;&gt;&quot;&apos;")},
        {QStringLiteral("a\tb\nc\rd"), QStringLiteral("a\tb\nc\rd")},
        {QStringLiteral("\u0000\u0001\u0007\u000B\u000C\u001Fz"), QStringLiteral("z")},
        {QStringLiteral("\u007F\u0080 ကညီ 𑛛 ☐"),
         QStringLiteral("\u007F\u0080 ကညီ 𑛛 ☐")},
        // U+FFFE and U+FFFF are not XML characters; other noncharacters and U+FFFD are.
        {u"a\uFFFEb"_s % QChar(0xFFFF) % u"c\uFFFD\uFDD0\uFDEF"_s, u"abc\uFFFD\uFDD0\uFDEF"_s},
        // A lone surrogate has no UTF-8 form; the replacement character stands in.
        {u"a" % QChar(0xD800) % u"b" % QChar(0xDC00), QStringLiteral("a\uFFFDb\uFFFD")},
        {QString(40, u'x') % u"&", QString(40, u'x') % u"&amp;"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WordDocumentWriter::xmlEscaped(c.text), c.expected);
}

TEST(ExportWordDocument, MyanmarScriptBlocks)
{
    // The values stand on both sides of each edge of three ranges: U+1000 to U+109F, U+A9E0 to
    // U+A9FF and U+AA60 to U+AA7F. A range one unit too wide or too narrow fails.
    const std::pair<char16_t, bool> cases[] = {
        {0x0FFF, false}, {0x1000, true},  {0x109F, true},  {0x10A0, false}, {0xA9DF, false}, {0xA9E0, true},
        {0xA9FF, true},  {0xAA00, false}, {0xAA5F, false}, {0xAA60, true},  {0xAA7F, true},  {0xAA80, false},
    };
    for (const auto &[unit, expected] : cases) {
        // Short and long texts, with the letter near the start and near the end.
        for (const QString &text :
             {QString(u"ab" % QChar(unit)), QString(QString(37, u'a') % QChar(unit) % u'b')})
            EXPECT_EQ(WordDocumentWriter::containsMyanmarScript(text), expected) << std::hex << int(unit);
    }
    // This letter lies outside the Basic Multilingual Plane and is stored as two surrogates,
    // neither of which falls in the three ranges.
    EXPECT_FALSE(WordDocumentWriter::containsMyanmarScript(QStringLiteral("Hello 𑛛")));
}

TEST(ExportWordDocument, HexColors)
{
    struct Case
    {
        QColor color;
        std::optional<QString> expected;
    };
    // Components are scaled by 255 and rounded: 0.2 gives 51, hex 33, and 0.5 gives 127.5, so 128,
    // hex 80. Alpha plays no part, as the 10 in 0A84FF shows. A colour held as HSV is converted
    // first, and an invalid QColor gives no value rather than black.
    const Case cases[] = {
        {QColor(255, 0, 0), QStringLiteral("FF0000")},
        {QColor(0, 0, 0), QStringLiteral("000000")},
        {QColor::fromRgbF(0.5f, 0.5f, 0.5f), QStringLiteral("808080")},
        {QColor(0x0A, 0x84, 0xFF, 10), QStringLiteral("0A84FF")},
        {QColor::fromHsvF(0, 1, 1), QStringLiteral("FF0000")},
        // Extended components outside 0…1 clamp: below 0 is 0, above 1 is 255.
        {QColor::fromRgbF(1.5f, -0.25f, 0.2f), QStringLiteral("FF0033")},
        {QColor(), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WordDocumentWriter::hexColor(c.color), c.expected) << c.color.name().toStdString();
    // Roles have shades of their own: the role red is FF3B30, while pure red is FF0000.
    EXPECT_EQ(WordDocumentWriter::hexColor(TextColor::role(ColorRole::label)), QStringLiteral("000000"));
    EXPECT_EQ(WordDocumentWriter::hexColor(TextColor::role(ColorRole::red)), QStringLiteral("FF3B30"));
    EXPECT_EQ(WordDocumentWriter::hexColor(TextColor::fixed(QColor::fromRgbF(0.5f, 0.5f, 0.5f))),
              QStringLiteral("808080"));
}
