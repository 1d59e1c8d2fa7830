/*
 * Checks the functions that read checklists out of plain lines of text and change them:
 * recognising prefixes, listing items, counting progress, toggling a box and appending a line.
 * Locations are in UTF-16 units, and a toggle accepts any location within a checkbox line. The
 * editing functions return a changed copy, or nullopt when there is nothing to change. Edits are
 * compared as whole attributed texts, so attributes and run boundaries must match as well as the
 * characters.
 */
#include "model/Checklist.h"

#include <gtest/gtest.h>

using namespace quillo::model;

namespace quillo::model {
// Readable failure messages for items and texts.
static void PrintTo(const ChecklistItem &item, std::ostream *out)
{
    *out << '(' << item.location << ", \"" << item.text.toStdString() << "\", "
         << (item.isDone ? "done" : "open") << ')';
}
static void PrintTo(const AttributedText &text, std::ostream *out)
{
    *out << '"' << text.string().toStdString() << "\" runs";
    // Prints only run lengths, not attributes, so two texts that differ just in colour or font can
    // look the same in a failure message.
    for (const AttributedText::Run &run : text.runs())
        *out << ' ' << run.length;
}
} // namespace quillo::model

namespace {

// Each prefix is one symbol and one space, two UTF-16 units. The offsets throughout these tests
// count on that length.
const QString bullet = QString::fromUtf8("• ");
const QString openBox = QString::fromUtf8("☐ ");
const QString doneBox = QString::fromUtf8("☑ ");

// ☐ milk / ☑ + two spaces + eggs + space / ☐ + space / ☐ / two spaces + ☐ tea / • bread
const QString sixLines = QString::fromUtf8("☐ milk\n☑  eggs \n☐ \n☐\n  ☐ tea\n• bread");

// What the text of a done line must look like: the default attributes with a strikethrough and the
// secondary label colour.
TextAttributes checkedAttributes()
{
    TextAttributes attributes = defaultAttributes();
    attributes.strikethroughStyle = 1;
    attributes.foregroundColor = TextColor::role(ColorRole::secondaryLabel);
    return attributes;
}

TextAttributes colored(TextAttributes attributes, ColorRole role)
{
    attributes.foregroundColor = TextColor::role(role);
    return attributes;
}

} // namespace

TEST(ChecklistPrefixTest, PrefixesAreASymbolAndASpaceInTableOrder)
{
    const auto prefixes = listPrefixes();
    ASSERT_EQ(prefixes.size(), 3u);
    EXPECT_EQ(prefixes[0], ListPrefix::bullet);
    EXPECT_EQ(prefixes[1], ListPrefix::openBox);
    EXPECT_EQ(prefixes[2], ListPrefix::doneBox);
    // The expected strings are spelled as code points, so this pins the exact symbols that stored
    // notes contain.
    EXPECT_EQ(listPrefixText(ListPrefix::bullet), QString::fromUtf16(u"\u2022 "));
    EXPECT_EQ(listPrefixText(ListPrefix::openBox), QString::fromUtf16(u"\u2610 "));
    EXPECT_EQ(listPrefixText(ListPrefix::doneBox), QString::fromUtf16(u"\u2611 "));
}

TEST(ChecklistPrefixTest, ListPrefixMatchesWholePrefixesOnly)
{
    // The units are: box 0, a 2, line feed 3, done box 4, b 6, bullets 8 and 11, tab 12, last box
    // 13; the length is 14. The bullet at 8 stands mid-line and still matches, because listPrefix
    // looks only at the given position and not at where the line starts.
    const QString text = QString::fromUtf8("☐ a\n☑ b • c•\t☐");
    struct Case
    {
        int position;
        std::optional<ListPrefix> expected;
    };
    const Case cases[] = {
        {0, ListPrefix::openBox}, {4, ListPrefix::doneBox},
        {8, ListPrefix::bullet},  {1, std::nullopt}, // the space
        {11, std::nullopt},                          // bullet followed by a tab
        {13, std::nullopt},                          // box at the very end: the prefix would reach past it
        {14, std::nullopt},       {-1, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(listPrefix(text, c.position), c.expected);
    }
}

TEST(ChecklistPrefixTest, CheckboxesAreOneKindAndBulletsAnother)
{
    EXPECT_TRUE(sameListKind(ListPrefix::openBox, ListPrefix::openBox));
    EXPECT_TRUE(sameListKind(ListPrefix::doneBox, ListPrefix::openBox));
    EXPECT_TRUE(sameListKind(ListPrefix::openBox, ListPrefix::doneBox));
    EXPECT_FALSE(sameListKind(ListPrefix::bullet, ListPrefix::openBox));
    EXPECT_TRUE(sameListKind(ListPrefix::bullet, ListPrefix::bullet));
    EXPECT_FALSE(sameListKind(ListPrefix::doneBox, ListPrefix::bullet));
    // No prefix is of no kind, so a plain line never counts as the same kind as a list line.
    EXPECT_FALSE(sameListKind(std::nullopt, ListPrefix::bullet));
    EXPECT_FALSE(sameListKind(std::nullopt, ListPrefix::openBox));
}

TEST(ChecklistItemsTest, OnlyBoxedLinesWithTextAreItems)
{
    // Line two starts at 7 because "☐ milk" and its line feed take seven units. The other lines
    // drop out: box without text, box without a space, indented box, bullet.
    const QList<ChecklistItem> expected = {{0, "milk", false}, {7, "eggs", true}};
    EXPECT_EQ(checklistItems(sixLines), expected);
    // The pair is done first, then total.
    EXPECT_EQ(checklistProgress(sixLines), std::make_pair(1, 2));
}

TEST(ChecklistItemsTest, LocationsCountUtf16Units)
{
    // The emoji is two UTF-16 units, so the second item starts at 1 + 2 + 1 = 4.
    const QString text = QString::fromUtf8("x😀\n☐ tea\n☑ 🍵 cup");
    // "☐ tea" and its line feed take six units, so the third line starts at 4 + 6 = 10. Counting
    // characters instead of units would give 9.
    const QList<ChecklistItem> expected = {{4, "tea", false}, {10, QString::fromUtf8("🍵 cup"), true}};
    EXPECT_EQ(checklistItems(text), expected);
}

TEST(ChecklistItemsTest, ParagraphsEndAtEachKindOfLineBreak)
{
    // The carriage return with line feed ends one paragraph but takes two units: the items start
    // at 0, at 4, at 4 + 5 = 9 and at 9 + 4 = 13.
    const QString text = openBox + "a\r" + openBox + "b\r\n" + openBox + "c" + QChar(0x2029) + doneBox + "d" +
                         QChar(0x2028) + openBox + "e";
    // The line separator U+2028 does not end a paragraph, so "d" runs on to the end.
    const QList<ChecklistItem> expected = {{0, "a", false},
                                           {4, "b", false},
                                           {9, "c", false},
                                           {13, "d" + QString(QChar(0x2028)) + openBox + "e", true}};
    EXPECT_EQ(checklistItems(text), expected);
}

TEST(ChecklistItemsTest, HorizontalSpaceIsTrimmedButNotLineBreaks)
{
    // The first line takes 11 units and the second, from 11, takes five, so x starts at 16. The
    // second has only a tab and an em space after its box and is blank once trimmed, so it is no
    // item.
    const QString text = openBox + "\t milk" + QChar(0x00a0) + QChar(0x3000) + "\n" + openBox + "\t" +
                         QChar(0x2003) + "\n" + openBox + "x" + QChar(0x2028);
    const QList<ChecklistItem> expected = {{0, "milk", false}, {16, "x" + QString(QChar(0x2028)), false}};
    EXPECT_EQ(checklistItems(text), expected);
}

TEST(ChecklistItemsTest, ProgressCountsDoneAndAllItems)
{
    EXPECT_EQ(checklistProgress(doneBox + "a\n" + doneBox + "b\n" + doneBox + "c"), std::make_pair(3, 3));
    EXPECT_EQ(checklistProgress("plain text\n" + bullet + "bread"), std::make_pair(0, 0));
    EXPECT_EQ(checklistProgress(""), std::make_pair(0, 0));
}

TEST(ChecklistToggleTest, CheckingStrikesAndGreysTheTextAfterThePrefix)
{
    TextAttributes bold = defaultAttributes();
    bold.font = TextFont::system(17, 700);
    TextAttributes red = colored(defaultAttributes(), ColorRole::red);
    // The coloured prefix is a run of its own, which shows whether the new prefix takes over its
    // attributes or gets default ones.
    AttributedText line(openBox, red); // the prefix keeps its own color
    line.append("buy ", defaultAttributes());
    line.append("milk", bold);
    line.append("\n", defaultAttributes());

    const std::optional<AttributedText> done = toggledChecklistLine(line);
    ASSERT_TRUE(done.has_value());
    AttributedText expected(doneBox, red);
    expected.append("buy ", checkedAttributes());
    TextAttributes boldChecked = checkedAttributes();
    boldChecked.font = bold.font;
    expected.append("milk", boldChecked);       // fonts stay
    expected.append("\n", defaultAttributes()); // the final line feed is left alone
    EXPECT_EQ(done, expected);

    // Unchecking gives back the label color without strikethrough.
    const std::optional<AttributedText> open = toggledChecklistLine(*done);
    ASSERT_TRUE(open.has_value());
    // The round trip is exact because the text started in the default colour: bold survives, the
    // red prefix survives, and the strikethrough is gone.
    EXPECT_EQ(open, line);
}

TEST(ChecklistToggleTest, NewPrefixTakesTheAttributesOfTheFirstCharacter)
{
    // The box is blue but its space has the attributes of checked text. The new prefix must be
    // blue in both characters, so it follows the box and not the space.
    AttributedText line(QString(QChar(0x2611)), colored(defaultAttributes(), ColorRole::blue));
    line.append(" ", checkedAttributes());
    line.append("done", checkedAttributes());

    AttributedText expected(openBox, colored(defaultAttributes(), ColorRole::blue));
    expected.append("done", defaultAttributes());
    EXPECT_EQ(toggledChecklistLine(line), expected);
}

TEST(ChecklistToggleTest, OnlyCheckboxLinesToggle)
{
    // A bullet, nothing at all, an indented box, a box without its space, and plain text.
    const QString notCheckboxes[] = {bullet + "bread", "", "  " + openBox + "tea", QString(QChar(0x2610)),
                                     "plain\n"};
    for (const QString &text : notCheckboxes) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(toggledChecklistLine(AttributedText(text, defaultAttributes())), std::nullopt);
    }
    // A bare box with its space and line break toggles; there is no rest to restyle.
    EXPECT_EQ(toggledChecklistLine(AttributedText(openBox + "\n", defaultAttributes())),
              AttributedText(doneBox + "\n", defaultAttributes()));
}

TEST(ChecklistToggleTest, TogglingLocationSevenOpensTheEggsLine)
{
    // The six-line note as the application would have written it: line two checked.
    AttributedText content(sixLines, defaultAttributes());
    // Units 9 to 14: the box and its space are at 7 and 8, and the line feed at 15 stays unstyled,
    // just as a toggle leaves it.
    content.setAttributes(9, 6, checkedAttributes()); // "  eggs " after the ☑ prefix

    const std::optional<AttributedText> toggled = toggledChecklistItem(content, 7);
    ASSERT_TRUE(toggled.has_value());
    EXPECT_EQ(toggled->string(), QString::fromUtf8("☐ milk\n☐  eggs \n☐ \n☐\n  ☐ tea\n• bread"));
    // With the line unchecked, every character has the default attributes again, so the text must
    // be back to a single run.
    EXPECT_EQ(*toggled, AttributedText(toggled->string(), defaultAttributes()));
    EXPECT_EQ(checklistItems(toggled->string())[1], (ChecklistItem{7, "eggs", false}));

    // Any location on the line, its line break included, toggles the same line.
    for (int location : {8, 10, 15})
        EXPECT_EQ(toggledChecklistItem(content, location), toggled) << location;
}

TEST(ChecklistToggleTest, LocationsOffCheckboxLinesChangeNothing)
{
    const AttributedText content(sixLines, defaultAttributes());
    const int bulletLine = int(sixLines.indexOf(bullet));
    // These are the bullet line, a place inside it, a negative location, the end of the text, a
    // place beyond it, and the first space of the indented line. The end borders the last line but
    // belongs to none.
    for (int location : {bulletLine, bulletLine + 3, -1, int(sixLines.size()), int(sixLines.size()) + 5,
                         int(sixLines.indexOf("\n  ")) + 1})
        EXPECT_EQ(toggledChecklistItem(content, location), std::nullopt) << location;
}

TEST(ChecklistToggleTest, ParagraphBoundsFollowEachKindOfLineBreak)
{
    // The paragraphs start at 0, 5, 9 and 13. Each line break belongs to the paragraph it ends, so
    // location 12, the lone carriage return, flips the box at 9 and not the one at 13.
    const QString text = openBox + "a\r\n" + openBox + "b" + QChar(0x2029) + openBox + "c\r" + openBox + "d";
    const AttributedText content(text, defaultAttributes());
    struct Case
    {
        int location;
        int boxAt; // where the box that must flip stands
    };
    // 3 is the CR and 4 the LF of the first line: both belong to it.
    const Case cases[] = {{3, 0}, {4, 0}, {5, 5}, {9, 9}, {12, 9}, {13, 13}, {15, 13}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location);
        const std::optional<AttributedText> toggled = toggledChecklistItem(content, c.location);
        ASSERT_TRUE(toggled.has_value());
        QString expected = text;
        // Open and done boxes are both one unit, so the expected text differs in a single
        // character and no later location shifts.
        expected[c.boxAt] = QChar(0x2611);
        EXPECT_EQ(toggled->string(), expected);
    }
}

TEST(ChecklistAppendTest, AppendedLinesFollowTheEndOfTheContent)
{
    struct Case
    {
        QString content;
        QString expected;
    };
    // An open box without text at the end is filled in place, a content ending in a line break
    // gets no second one, and a done box without text is left alone and followed by a new line.
    const Case cases[] = {
        {openBox + "bread", openBox + "bread\n" + openBox + "milk"},
        {"list\n" + openBox, "list\n" + openBox + "milk"}, // fills the empty open line
        {openBox, openBox + "milk"},
        {"", openBox + "milk"},
        {"x\n", "x\n" + openBox + "milk"},
        {doneBox, doneBox + "\n" + openBox + "milk"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        // The old content is struck through on purpose: if the new line took over its neighbour's
        // attributes, the last check would show it.
        const AttributedText content(c.content, checkedAttributes());
        // The white space around the word has to go, the line break included, or the new item
        // would carry an empty line after it.
        const std::optional<AttributedText> appended = appendedChecklistItem(content, "  milk \t\n");
        ASSERT_TRUE(appended.has_value());
        EXPECT_EQ(appended->string(), c.expected);
        // The old content keeps its attributes; the new piece has the default ones.
        EXPECT_EQ(appended->mid(0, content.length()), content);
        EXPECT_EQ(appended->mid(content.length(), appended->length()),
                  AttributedText(c.expected.mid(content.length()), defaultAttributes()));
    }
}

TEST(ChecklistAppendTest, BlankTextAppendsNothing)
{
    const AttributedText content(openBox + "bread", defaultAttributes());
    // Blank covers the empty string, mixed spaces and line breaks, and the wide ideographic space.
    for (const QString &blank : {QString(), QString(" \t\r\n "), QString(QChar(0x3000))})
        EXPECT_EQ(appendedChecklistItem(content, blank), std::nullopt);
}
