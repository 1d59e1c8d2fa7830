/*
 * Checks the conversion between attributed text and a QTextDocument in both directions, mostly by
 * writing a value into formats or a document, reading it back and comparing it with the source.
 * Small builders produce attributes and runs, and two fixtures feed several tests: a table of
 * attribute cases and a six-paragraph text with unusual line breaks. Other tests look at the Qt
 * side directly, covering format properties, block styles, change signals, cursor positions and
 * the undo stack. Positions are UTF-16 offsets in which a paragraph separator takes one place,
 * just as "\n" does in the source string. The printers at the top make failed comparisons
 * readable.
 */
#include "text/TextDocumentConversion.h"
#include "text/ScriptFonts.h"
#include "text/TextFormatProperties.h"

#include <QFontInfo>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <ostream>

using namespace quillo::text;
using namespace quillo::model;

namespace quillo::model {
// Readable failure messages: every field that is present.
static void PrintTo(const TextAttributes &a, std::ostream *out)
{
    *out << '{';
    // Font, colour and paragraph style are optional, so each is tested before it is dereferenced;
    // an attribute that is not set prints nothing.
    if (a.font)
        *out << " font '" << a.font->family.toStdString() << "' design " << int(a.font->design) << ' '
             << a.font->pointSize << "pt w" << a.font->weight << (a.font->italic ? " italic" : "");
    // A colour holds either a role or a fixed value, and isRole() decides which accessor may be
    // read.
    if (a.foregroundColor)
        *out << (a.foregroundColor->isRole() ? " role " : " rgba ")
             << (a.foregroundColor->isRole() ? uint(a.foregroundColor->colorRole())
                                             : uint(a.foregroundColor->fixedValue()));
    // Line styles are plain numbers rather than optionals: 0 means no line and is left out of the
    // output.
    if (a.underlineStyle)
        *out << " underline " << a.underlineStyle;
    if (a.strikethroughStyle)
        *out << " strike " << a.strikethroughStyle;
    if (a.paragraphStyle)
        *out << " paragraph a" << int(a.paragraphStyle->alignment) << " min "
             << a.paragraphStyle->minimumLineHeight << " max " << a.paragraphStyle->maximumLineHeight
             << " spacing " << a.paragraphStyle->paragraphSpacing << " multiple "
             << a.paragraphStyle->lineHeightMultiple;
    *out << " }";
}

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to sit in the namespace of the
// type it prints. It also has to follow the overload for attributes, which it calls for each run.
static void PrintTo(const AttributedText &text, std::ostream *out)
{
    *out << '"' << text.string().toStdString() << "\" runs:";
    // One line per run, starting with its length, so a failure shows where two texts split their
    // runs differently.
    for (const AttributedText::Run &run : text.runs()) {
        *out << "\n  " << run.length << ' ';
        PrintTo(run.attributes, out);
    }
}
} // namespace quillo::model

namespace {

// Replaces just the paragraph style and keeps the rest of the attributes passed in. Without a
// second argument the result also has the default font and colours; passing TextAttributes() gives
// attributes that hold a paragraph style and nothing else.
TextAttributes paragraph(ParagraphStyle style, TextAttributes attributes = defaultAttributes())
{
    attributes.paragraphStyle = style;
    return attributes;
}

// Starts from the defaults, so the result also carries the default paragraph style. The font is
// dereferenced unchecked, which relies on defaultAttributes() having one.
TextAttributes bold()
{
    TextAttributes attributes = defaultAttributes();
    attributes.font->weight = 700;
    return attributes;
}

// Appends the runs in order. The strings are decoded as UTF-8 because the fixtures contain
// characters such as "☑", which is three bytes but a single position in the resulting text.
AttributedText text(std::initializer_list<std::pair<const char *, TextAttributes>> runs)
{
    AttributedText result;
    for (const auto &[string, attributes] : runs)
        result.append(QString::fromUtf8(string), attributes);
    return result;
}

// The document lives just for the duration of the call, so whatever comes back has passed through
// Qt's own storage of blocks and formats.
AttributedText throughDocument(const AttributedText &source)
{
    QTextDocument document;
    setDocumentContent(document, source);
    return attributedText(document);
}

// A QTextDocument has at least one block, so an empty document yields one empty string rather than
// an empty list. Text ending in a line break likewise yields an empty last entry.
QStringList blockTexts(const QTextDocument &document)
{
    QStringList texts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts.append(block.text());
    return texts;
}

// Entries line up with those of blockTexts(). The optional keeps a block without a paragraph style
// distinct from one whose style is present but has default values.
std::vector<std::optional<ParagraphStyle>> blockStyles(const QTextDocument &document)
{
    std::vector<std::optional<ParagraphStyle>> styles;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        styles.push_back(paragraphStyle(block.blockFormat()));
    return styles;
}

// Every value each attribute can take, one set per case, each absent attribute included.
std::vector<std::pair<std::string, TextAttributes>> attributeCases()
{
    // The two ends of the range come first: no attributes at all, then the complete default set.
    std::vector<std::pair<std::string, TextAttributes>> cases;
    cases.emplace_back("nothing", TextAttributes());
    cases.emplace_back("default", defaultAttributes());

    const std::pair<const char *, SystemFontDesign> designs[] = {
        {"standard", SystemFontDesign::standard},
        {"rounded", SystemFontDesign::rounded},
        {"serif", SystemFontDesign::serif},
        {"monospaced", SystemFontDesign::monospaced}};
    for (const auto &[name, design] : designs) {
        // The size of 30.5 makes sure that fractions of a point are kept, while the weight and
        // italics show that the design does not displace the other font fields.
        TextAttributes a;
        a.font = TextFont::system(30.5, 700, true);
        a.font->design = design;
        cases.emplace_back(std::string("system ") + name, a);
    }
    for (int weight : {100, 400, 600, 900}) {
        TextAttributes a;
        a.font = TextFont::system(8, weight);
        cases.emplace_back("weight " + std::to_string(weight), a);
    }
    TextAttributes named;
    named.font = TextFont::system(19, 600, true);
    named.font->family = "Georgia";
    cases.emplace_back("named family", named);
    named.font->design = SystemFontDesign::serif; // a named font keeps whatever design it carries
    cases.emplace_back("named family with a design", named);

    // Walks the enumerators as consecutive integers from 0 through purple, so a role numbered
    // above purple would get no case here.
    for (int role = 0; role <= int(ColorRole::purple); ++role) {
        TextAttributes a;
        a.foregroundColor = TextColor::role(ColorRole(role));
        cases.emplace_back("role " + std::to_string(role), a);
    }
    TextAttributes fixed;
    fixed.foregroundColor = TextColor::fixed(QColor(10, 200, 30, 77));
    cases.emplace_back("fixed colour with alpha", fixed);
    fixed.foregroundColor = TextColor::fixed(QColor(0, 0, 0)); // the label's light value, but fixed
    cases.emplace_back("fixed black", fixed);

    // One object is changed step by step and copied into the list at each stage, so each case
    // builds on the values left by the one before it.
    TextAttributes lines = defaultAttributes();
    lines.underlineStyle = 1;
    cases.emplace_back("underline", lines);
    lines.strikethroughStyle = 1;
    cases.emplace_back("underline and strikethrough", lines);
    // Turning the underline off again leaves strikethrough as the only line.
    lines.underlineStyle = 0;
    cases.emplace_back("strikethrough", lines);
    // Qt's own underline and strikeout flags are on or off, so values such as 9 and 2 survive only
    // if the conversion stores the number itself.
    lines.underlineStyle = 9;
    lines.strikethroughStyle = 2;
    cases.emplace_back("other line styles", lines);

    const std::pair<const char *, TextAlignment> alignments[] = {{"natural", TextAlignment::natural},
                                                                 {"left", TextAlignment::left},
                                                                 {"center", TextAlignment::center},
                                                                 {"right", TextAlignment::right},
                                                                 {"justified", TextAlignment::justified}};
    for (const auto &[name, alignment] : alignments)
        cases.emplace_back(std::string("aligned ") + name,
                           paragraph(ParagraphStyle::fixedLineHeight(32, alignment)));
    cases.emplace_back("line height 64", paragraph(ParagraphStyle::fixedLineHeight(64)));
    // Nothing assigns a maximum height here, so these values cannot be recovered from a fixed line
    // height and must each be kept in their own right.
    ParagraphStyle loose;
    loose.minimumLineHeight = 20;
    loose.paragraphSpacing = 7.5;
    loose.lineHeightMultiple = 1.25;
    cases.emplace_back("minimum, spacing and multiple", paragraph(loose, TextAttributes()));
    // A paragraph style that is present but empty must not come back as absent, which is what the
    // "nothing" case covers.
    cases.emplace_back("empty paragraph style", paragraph(ParagraphStyle(), TextAttributes()));
    return cases;
}

TEST(TextDocumentConversionTest, EveryAttributeSurvivesADocument)
{
    for (const auto &[name, attributes] : attributeCases()) {
        SCOPED_TRACE(name);
        // First the formats alone, with no document involved, so a failure here points at the
        // format conversion and not at loading or reading a document.
        EXPECT_EQ(textAttributes(charFormat(attributes), blockFormat(attributes.paragraphStyle)), attributes);
        // Through the document's own format store, in text and on a paragraph separator.
        const AttributedText source("one\ntwo", attributes);
        // The "\n" carries the same attributes as the letters, so this also covers the character
        // format of the separator and the block formats of both paragraphs.
        EXPECT_EQ(throughDocument(source), source);
    }
}

TEST(TextDocumentConversionTest, FormatsCarryWhatQtDraws)
{
    TextAttributes a = defaultAttributes();
    a.foregroundColor = TextColor::role(ColorRole::blue);
    a.underlineStyle = 1;
    QTextCharFormat format = charFormat(a);
    EXPECT_EQ(format.foreground().color(), colorForRole(ColorRole::blue, false));
    // The role is stored with 1 added. QTextFormat::intProperty() returns 0 for a property that is
    // not set, so 0 can then mean "no role" even though role numbers start at 0.
    EXPECT_EQ(format.intProperty(TextProperty::ColorRole), int(ColorRole::blue) + 1);
    EXPECT_TRUE(format.boolProperty(TextProperty::SystemFont));
    // The family, then the Myanmar family for the script's characters.
    EXPECT_EQ(format.fontFamilies().toStringList(),
              (QStringList{resolvedFontFamily(*a.font), quillo::text::ScriptFonts::myanmarFamily()}));
    EXPECT_EQ(format.font().pointSizeF(), 17);
    EXPECT_TRUE(format.fontUnderline());
    // Without a strikethrough the property is absent altogether, not stored as false.
    EXPECT_FALSE(format.hasProperty(QTextFormat::FontStrikeOut));

    const QColor translucent(1, 2, 3, 4);
    a.foregroundColor = TextColor::fixed(translucent);
    format = charFormat(a);
    EXPECT_EQ(format.foreground().color(), translucent);
    // The absent role property is what separates a fixed colour from a role that happens to draw
    // in the same colour.
    EXPECT_FALSE(format.hasProperty(TextProperty::ColorRole));

    // Attributes that are not set must leave no trace in the format; otherwise reading it back
    // would report a font, colour or underline that the source never had.
    format = charFormat(TextAttributes());
    for (int property :
         {int(QTextFormat::FontFamilies), int(QTextFormat::FontPointSize), int(QTextFormat::FontWeight),
          int(QTextFormat::ForegroundBrush), int(QTextFormat::TextUnderlineStyle), TextProperty::SystemFont})
        EXPECT_FALSE(format.hasProperty(property)) << std::hex << property;

    // Qt mirrors a plain AlignLeft in right-to-left text, which suits natural alignment. Explicit
    // left and right add AlignAbsolute so that they stay on their side whatever the text
    // direction.
    const std::pair<TextAlignment, Qt::Alignment> alignments[] = {
        {TextAlignment::natural, Qt::AlignLeft},
        {TextAlignment::left, Qt::AlignLeft | Qt::AlignAbsolute},
        {TextAlignment::center, Qt::AlignHCenter},
        {TextAlignment::right, Qt::AlignRight | Qt::AlignAbsolute},
        {TextAlignment::justified, Qt::AlignJustify}};
    for (const auto &[alignment, qt] : alignments)
        EXPECT_EQ(blockFormat(ParagraphStyle::fixedLineHeight(64, alignment)).alignment(), qt);

    // A fixed height becomes Qt's FixedHeight line type, and the paragraph spacing becomes the
    // bottom margin of the block.
    ParagraphStyle style = ParagraphStyle::fixedLineHeight(64);
    style.paragraphSpacing = 6;
    QTextBlockFormat block = blockFormat(style);
    EXPECT_EQ(block.lineHeight(), 64);
    EXPECT_EQ(block.lineHeightType(), QTextBlockFormat::FixedHeight);
    EXPECT_EQ(block.bottomMargin(), 6);
    style.maximumLineHeight = 0; // no fixed height without a maximum
    EXPECT_FALSE(blockFormat(style).hasProperty(QTextFormat::LineHeight));
    EXPECT_TRUE(blockFormat(std::nullopt).properties().isEmpty());
}

TEST(TextDocumentConversionTest, SystemDesignsResolveToInstalledFamilies)
{
    // QFontInfo reports the font Qt really picked after matching, so the outcome depends on the
    // fonts available where the test runs.
    for (SystemFontDesign design : {SystemFontDesign::standard, SystemFontDesign::rounded,
                                    SystemFontDesign::serif, SystemFontDesign::monospaced}) {
        TextFont font = TextFont::system(17);
        font.design = design;
        const QString family = resolvedFontFamily(font);
        SCOPED_TRACE(family.toStdString());
        EXPECT_FALSE(family.isEmpty());
        EXPECT_EQ(QFontInfo(QFont(family)).family(), family); // not an alias for something else
    }
    TextFont mono = TextFont::system(17);
    mono.design = SystemFontDesign::monospaced;
    // Monospaced must lead to a family with fixed pitch, not merely to one that exists.
    EXPECT_TRUE(QFontInfo(QFont(resolvedFontFamily(mono))).fixedPitch());
    TextFont named = TextFont::system(17);
    named.family = "No Such Family";
    // A named family is passed through unchanged even when it is not installed, so the name in the
    // text is not lost on a machine without that font.
    EXPECT_EQ(resolvedFontFamily(named), "No Such Family");
}

TEST(TextDocumentConversionTest, PastedHtmlKeepsWhatANoteCanHold)
{
    QTextDocument document;
    document.setHtml(
        "<p><b>bold</b> <span style=\"font-family:'Georgia'; font-size:20px; color:#ff0000\">big</span> "
        "<i><u>iu</u></i></p>");
    // This local variable hides the text() helper for the rest of the test. The string is "bold
    // big iu", so offset 0 falls in "bold", 5 in "big" and 9 in "iu".
    const AttributedText text = attributedText(document);
    ASSERT_EQ(text.string(), "bold big iu");

    const TextAttributes bolded = text.attributesAt(0);
    ASSERT_TRUE(bolded.font);
    // The markup names no family for this word, and such text is read as the system font.
    EXPECT_TRUE(bolded.font->isSystemFont());
    EXPECT_EQ(bolded.font->weight, 700);
    const TextAttributes big = text.attributesAt(5);
    ASSERT_TRUE(big.font);
    EXPECT_EQ(big.font->family, "Georgia");
    // The pixel size is taken over as the same number of points: 20px reads as 20.
    EXPECT_EQ(big.font->pointSize, 20);
    EXPECT_EQ(big.foregroundColor, TextColor::fixed(Qt::red));
    const TextAttributes underlined = text.attributesAt(9);
    ASSERT_TRUE(underlined.font);
    EXPECT_TRUE(underlined.font->italic);
    EXPECT_EQ(underlined.underlineStyle, 1);
    // An HTML paragraph does not gain a paragraph style just by being a block in the document.
    EXPECT_EQ(underlined.paragraphStyle, std::nullopt);
}

// Paragraphs with their own styles, line breaks with attributes of their own, an empty
// paragraph, a run across a break and a final line break.
AttributedText mixedParagraphs()
{
    // Centred with a line height of 64, unlike the other paragraphs, so a style that leaks into a
    // neighbour or outlives a reload is noticed.
    const TextAttributes title =
        paragraph(ParagraphStyle::fixedLineHeight(64, TextAlignment::center), bold());
    TextAttributes red = defaultAttributes();
    red.foregroundColor = TextColor::role(ColorRole::red);
    TextAttributes done = defaultAttributes();
    done.strikethroughStyle = 1;
    done.foregroundColor = TextColor::role(ColorRole::secondaryLabel);
    const TextAttributes right = paragraph(ParagraphStyle::fixedLineHeight(32, TextAlignment::right), red);
    TextAttributes picked; // a line break with a color of its own and no font
    picked.foregroundColor = TextColor::fixed(QColor(200, 0, 0, 128));
    // The runs take up 33 positions: "Title" is 0 to 4 and its break 5, "body " 6 to 10, "red" 11
    // to 13 and its break 14, "still red" 15 to 23, two breaks at 24 and 25, "☑ done" 26 to 31 and
    // the final break 32. Five breaks make six blocks. The breaks differ from the text before them
    // in attributes, so they cannot be rebuilt from their neighbours.
    return text({{"Title", title},
                 {"\n", paragraph(*title.paragraphStyle, picked)},
                 {"body ", defaultAttributes()},
                 {"red\nstill red", red},
                 {"\n", paragraph(ParagraphStyle::fixedLineHeight(32), TextAttributes())},
                 {"\n", right},
                 {"☑ done", done},
                 {"\n", defaultAttributes()}});
}

TEST(TextDocumentConversionTest, ParagraphsWithTheirOwnStylesRoundTrip)
{
    const AttributedText source = mixedParagraphs();
    QTextDocument document;
    setDocumentContent(document, source);
    EXPECT_EQ(document.toPlainText(), source.string());
    // The empty fourth block comes from the two breaks in a row, the empty sixth from the final
    // one.
    EXPECT_EQ(blockTexts(document), (QStringList{"Title", "body red", "still red", "", "☑ done", ""}));
    const auto styles = blockStyles(document);
    // Stops the test here if the count is wrong, since the lines below index into the vector.
    ASSERT_EQ(styles.size(), 6u);
    EXPECT_EQ(styles[0], ParagraphStyle::fixedLineHeight(64, TextAlignment::center));
    EXPECT_EQ(styles[2], ParagraphStyle::fixedLineHeight(32));
    EXPECT_EQ(styles[3], ParagraphStyle::fixedLineHeight(32, TextAlignment::right)); // from its own "\n"
    EXPECT_EQ(styles[5], ParagraphStyle::fixedLineHeight(32));                       // the last "\n"'s
    // Compares what the block styles cannot show, above all the character attributes stored on the
    // separators.
    EXPECT_EQ(attributedText(document), source);
}

TEST(TextDocumentConversionTest, EmptyTextClearsEverything)
{
    EXPECT_EQ(throughDocument(AttributedText()), AttributedText());

    // Loads styled content first, so that the first block has a centred style and a height of 64
    // that the empty load must remove.
    QTextDocument document;
    setDocumentContent(document, mixedParagraphs());
    setDocumentContent(document, AttributedText());
    // Qt counts the end of the last block as a character, so an empty document has a count of 1,
    // not 0.
    EXPECT_EQ(document.characterCount(), 1);
    EXPECT_TRUE(document.isEmpty());
    EXPECT_EQ(paragraphStyle(document.firstBlock().blockFormat()), std::nullopt);
    EXPECT_EQ(attributedText(document), AttributedText());
}

TEST(TextDocumentConversionTest, RangesReadLikeTheTextTheyCameFrom)
{
    // Three copies: short ranges of a document are read differently from long ones.
    AttributedText source = mixedParagraphs();
    source.append(mixedParagraphs());
    source.append(mixedParagraphs());
    QTextDocument document;
    setDocumentContent(document, source);
    // Three copies of 33 positions give 99, and the final line break is at 98.
    const int size = source.length();
    const std::pair<int, int> ranges[] = {
        {2, 12},       // mid "Title" to mid "still red", across two separators
        {7, 4},        // inside one paragraph, across a run boundary
        {5, 1},        // the separator alone
        {5, 0},        // empty
        {40, 20},      // in the second copy
        {10, 60},      // long, starting and ending mid-paragraph
        {size - 1, 1}, // the final line break
        {-3, 5},       // clamped at the start
        {20, 1000},    // clamped at the end
        {size, 5},     // at the end
    };
    for (const auto &[start, length] : ranges) {
        SCOPED_TRACE(std::to_string(start) + "+" + std::to_string(length));
        // source.mid() sets the expected result, so the document reader has to agree with it on
        // negative starts, overlong lengths and empty results as well.
        EXPECT_EQ(attributedText(document, start, length), source.mid(start, length));
    }
    // Without a length the range runs to the end of the text: 99 - 9 = 90 positions.
    EXPECT_EQ(attributedText(document, 9), source.mid(9, size));
}

TEST(TextDocumentConversionTest, InsertionInsideAParagraphIsOneChange)
{
    const TextAttributes body = defaultAttributes();
    const TextAttributes centred = paragraph(ParagraphStyle::fixedLineHeight(32, TextAlignment::center));
    QTextDocument document;
    setDocumentContent(document, AttributedText("hello world", body));
    document.documentLayout(); // a document without a layout reports no changes
    // Created after loading, so that it records the insertion and not the changes made by
    // setDocumentContent().
    QSignalSpy changes(&document, &QTextDocument::contentsChange);

    QTextCursor cursor(&document);
    cursor.setPosition(5);
    // Splits the paragraph after "hello". The inserted text takes three positions: "X", the
    // separator and "Y".
    insertAttributedText(cursor, text({{"X\n", bold()}, {"Y", centred}}));

    ASSERT_EQ(changes.size(), 1);
    // The arguments of contentsChange are position, characters removed and characters added. A
    // conversion that inserted run by run, or set block formats in separate edits, would emit
    // several signals.
    EXPECT_EQ(changes[0], (QVariantList{5, 0, 3}));
    // The cursor ends up behind the inserted text: 5 + 3 = 8.
    EXPECT_EQ(cursor.position(), 8);
    // The second half of the split paragraph goes with the inserted paragraph before it.
    EXPECT_EQ(attributedText(document), text({{"hello", body},
                                              {"X\n", bold()},
                                              {"Y", centred},
                                              {" world", paragraph(*centred.paragraphStyle)}}));

    // A single undo must take back the text, the split and the new paragraph style together.
    document.undo();
    EXPECT_EQ(attributedText(document), AttributedText("hello world", body));
}

TEST(TextDocumentConversionTest, InsertionAtABlockStartRestylesThatBlock)
{
    const TextAttributes body = defaultAttributes();
    const TextAttributes title = paragraph(ParagraphStyle::fixedLineHeight(64), bold());
    QTextDocument document;
    setDocumentContent(document, AttributedText("abc\ndef", body));

    QTextCursor cursor(&document);
    // Position 4 is just after the separator of "abc\n", which is the start of "def".
    cursor.setPosition(4);
    insertAttributedText(cursor, AttributedText("X", title));
    // "def" takes on the paragraph style of the inserted text but keeps its own character
    // attributes, because a block has one style for all its text.
    EXPECT_EQ(attributedText(document),
              text({{"abc\n", body}, {"X", title}, {"def", paragraph(*title.paragraphStyle)}}));

    // A paragraph inserted before another leaves that one's style alone.
    setDocumentContent(document, AttributedText("abc\ndef", body));
    // replaceRange() works from the start it is given, so the cursor need not be placed first; a
    // length of 0 makes it a plain insertion.
    replaceRange(cursor, 4, 0, AttributedText("T\n", title));
    EXPECT_EQ(attributedText(document), text({{"abc\n", body}, {"T\n", title}, {"def", body}}));
    // Start 4 plus the two inserted positions of "T\n".
    EXPECT_EQ(cursor.position(), 6);

    // A replacement across a separator, starting mid-paragraph: the paragraph it starts in
    // keeps its style, the surviving separator its character attributes.
    replaceRange(cursor, 2, 3, AttributedText("-", bold()));
    // In "abc\nT\ndef" the range from 2 to 4 covers "c", the first separator and "T". The
    // separator at 5 survives and now ends "ab-". It is still bold from the title, while its
    // paragraph has the style of "abc".
    EXPECT_EQ(attributedText(document), text({{"ab", body}, {"-\n", bold()}, {"def", body}}));
}

TEST(TextDocumentConversionTest, BreakCharactersOtherThanLineFeedKeepPositions)
{
    const AttributedText source(QString::fromUtf8("a\rb\r\nc\u2029d\u2028e"), defaultAttributes());
    QTextDocument document;
    setDocumentContent(document, source);
    // The count includes the end of the last block, hence the 1 taken off. Both sides come to 10:
    // the pair "\r\n" must not shrink to one separator, or later offsets would shift.
    EXPECT_EQ(document.characterCount() - 1, source.length());
    // "\r", "\n" and U+2029 each start a new paragraph and read back as "\n", so "\r\n" leaves an
    // empty paragraph between "b" and "c". U+2028 breaks a line within a paragraph and stays as it
    // is.
    EXPECT_EQ(attributedText(document),
              AttributedText(QString::fromUtf8("a\nb\n\nc\nd\u2028e"), defaultAttributes()));
}

TEST(TextDocumentConversionTest, ParagraphRangeCoversWholeParagraphs)
{
    QTextDocument document;
    setDocumentContent(document, AttributedText("ab\ncd\nef", defaultAttributes()));
    struct Case
    {
        // Both the input and the expected pair are a start and a length, not a start and an end.
        int start, length;
        std::pair<int, int> expected;
    };
    // The text has 8 positions, with paragraphs starting at 0, 3 and 6. A range includes the
    // separator that ends its last paragraph: 1+4 ends at 5, inside "cd", so the result runs to 6.
    // For 4+50 the end is cut back to 8, which gives 3+5.
    const Case cases[] = {
        {0, 0, {0, 3}},  // caret at a paragraph start
        {4, 0, {3, 3}},  // caret inside
        {2, 0, {0, 3}},  // caret before the "\n"
        {1, 4, {0, 6}},  // across a separator
        {0, 3, {0, 3}},  // ending right after a "\n" does not touch the next paragraph
        {2, 1, {0, 3}},  // the "\n" alone
        {7, 0, {6, 2}},  // the last paragraph has no "\n"
        {4, 50, {3, 5}}, // clamped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "+" + std::to_string(c.length));
        EXPECT_EQ(paragraphRange(document, c.start, c.length), c.expected);
    }

    setDocumentContent(document, AttributedText("ab\n", defaultAttributes()));
    EXPECT_EQ(paragraphRange(document, 3, 0), std::make_pair(3, 0)); // the empty last line
    setDocumentContent(document, AttributedText());
    // An empty document still has one paragraph, and its range is empty.
    EXPECT_EQ(paragraphRange(document, 0, 0), std::make_pair(0, 0));
}

TEST(TextDocumentConversionTest, LoadingCannotBeUndone)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("typed");
    // Without an undo step to begin with, the check after loading would prove nothing.
    ASSERT_TRUE(document.isUndoAvailable());

    setDocumentContent(document, mixedParagraphs());
    EXPECT_FALSE(document.isUndoAvailable());
    // A freshly loaded document counts as unmodified, even though it replaced typed text.
    EXPECT_FALSE(document.isModified());
    EXPECT_TRUE(document.isUndoRedoEnabled());

    // Later edits are undoable again, each insertion as one step.
    cursor.setPosition(0);
    // The cursor was made before the load and is used again after it, since it stays attached to
    // the same document. The insertion adds a paragraph and puts "b" in front of "Title", so
    // undoing it has to restore that paragraph's style too.
    insertAttributedText(cursor, AttributedText("a\nb", bold()));
    EXPECT_TRUE(document.isUndoAvailable());
    document.undo();
    EXPECT_EQ(attributedText(document), mixedParagraphs());
    // After one undo nothing is left on the stack, which shows both that the insertion was a
    // single step and that loading added none.
    EXPECT_FALSE(document.isUndoAvailable());
}

} // namespace
