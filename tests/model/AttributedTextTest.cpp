/*
 * Checks how text with attributes keeps its run list right under editing, and how role and fixed
 * colours resolve for light and dark. Expected values are built with the same append path the
 * first text test covers, so a broken append shows up in later tests too. Most expectations
 * compare run lengths and attributes, because two texts can look alike per character and still be
 * cut into different runs. The last test drives random edits against a plain per-character model
 * and also asks for normalized runs after every step.
 */
#include "model/AttributedText.h"

#include "AttributedTextChecks.h"

#include <gtest/gtest.h>

#include <random>

using namespace quillo::model;
using quillo::testing_support::isNormalized;

namespace {

// Leaves the font, paragraph style and line styles at their defaults, so two results differ in
// nothing but the colour role.
TextAttributes colored(ColorRole role)
{
    TextAttributes attributes;
    attributes.foregroundColor = TextColor::role(role);
    return attributes;
}

// Differing only in colour is enough to keep neighbouring runs apart, and using the same constant
// twice is enough to make them merge.
const TextAttributes red = colored(ColorRole::red);
const TextAttributes blue = colored(ColorRole::blue);
const TextAttributes green = colored(ColorRole::green);

// The runs as (length, attributes) pairs, for compact expectations.
std::vector<std::pair<int, TextAttributes>> runsOf(const AttributedText &text)
{
    // Keeps the run boundaries visible: "abcd" stored as 2+2 and as 4 gives different lists here,
    // although each character has the same attributes.
    std::vector<std::pair<int, TextAttributes>> runs;
    for (const AttributedText::Run &run : text.runs())
        runs.emplace_back(run.length, run.attributes);
    return runs;
}

// Goes through append, so pieces follow its rules: equal neighbours end up in one run and empty
// pieces leave none. It cannot be used to make a text with badly split runs.
AttributedText build(std::initializer_list<std::pair<QString, TextAttributes>> pieces)
{
    AttributedText text;
    for (const auto &[characters, attributes] : pieces)
        text.append(characters, attributes);
    return text;
}

} // namespace

TEST(AttributedTextColors, RolesResolveToTheirLightAndDarkValues)
{
    struct Case
    {
        ColorRole role;
        QRgb light;
        QRgb dark;
    };
    // The secondary label carries its dimming in the alpha channel, 153 of 255 or 60 percent, so
    // the full rgba value has to be compared and not just the rgb part.
    const Case cases[] = {
        {ColorRole::label, 0xff000000, 0xffffffff},
        {ColorRole::secondaryLabel, qRgba(60, 60, 67, 153), qRgba(235, 235, 245, 153)},
        {ColorRole::red, 0xffff3b30, 0xffff453a},
        {ColorRole::orange, 0xffff9500, 0xffff9f0a},
        {ColorRole::green, 0xff34c759, 0xff30d158},
        {ColorRole::blue, 0xff007aff, 0xff0a84ff},
        {ColorRole::purple, 0xffaf52de, 0xffbf5af2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.role));
        EXPECT_EQ(colorForRole(c.role, false).rgba(), c.light);
        EXPECT_EQ(colorForRole(c.role, true).rgba(), c.dark);
        // Goes through a stored role instead of calling colorForRole directly; both ways must give
        // the same dark value.
        EXPECT_EQ(TextColor::role(c.role).resolved(true).rgba(), c.dark);
    }
}

TEST(AttributedTextColors, FixedColorsAreStoredAsSrgbWithAlpha)
{
    // Hue 120 at full saturation and value is pure green, so the stored form is (0, 255, 0) with
    // alpha 64 untouched. Storing rgba makes the result independent of the colour model the QColor
    // was made with.
    const TextColor fromHsv = TextColor::fixed(QColor::fromHsv(120, 255, 255, 64));
    EXPECT_FALSE(fromHsv.isRole());
    EXPECT_EQ(fromHsv.fixedValue(), qRgba(0, 255, 0, 64));
    // A fixed colour ignores the dark flag, unlike a role.
    EXPECT_EQ(fromHsv.resolved(false).rgba(), qRgba(0, 255, 0, 64));
    EXPECT_EQ(fromHsv.resolved(true).rgba(), qRgba(0, 255, 0, 64));

    // Opaque black equals the light value of the label role, yet the two must stay unequal: the
    // label turns white in dark mode and fixed black does not.
    EXPECT_NE(TextColor::fixed(QColor(0, 0, 0)), TextColor::role(ColorRole::label));
    EXPECT_EQ(TextColor(), TextColor::role(ColorRole::label));
}

TEST(AttributedTextColors, DefaultAttributesAreTheRegular17PointSystemFontOnA32PointLine)
{
    const TextAttributes attributes = defaultAttributes();
    // Must stop the test on failure, since the lines below dereference the optional font.
    ASSERT_TRUE(attributes.font.has_value());
    EXPECT_TRUE(attributes.font->isSystemFont());
    EXPECT_EQ(attributes.font->design, SystemFontDesign::standard);
    EXPECT_EQ(attributes.font->pointSize, 17);
    EXPECT_EQ(attributes.font->weight, 400);
    EXPECT_FALSE(attributes.font->italic);
    EXPECT_EQ(attributes.foregroundColor, TextColor::role(ColorRole::label));
    EXPECT_EQ(attributes.underlineStyle, 0);
    EXPECT_EQ(attributes.strikethroughStyle, 0);
    ASSERT_TRUE(attributes.paragraphStyle.has_value());
    // Equal minimum and maximum pin the line at 32 points whatever the font size.
    EXPECT_EQ(attributes.paragraphStyle->minimumLineHeight, 32);
    EXPECT_EQ(attributes.paragraphStyle->maximumLineHeight, 32);
    EXPECT_EQ(attributes.paragraphStyle->alignment, TextAlignment::natural);
    EXPECT_EQ(attributes.paragraphStyle->paragraphSpacing, 0);
    EXPECT_EQ(attributes.paragraphStyle->lineHeightMultiple, 0);
}

TEST(AttributedTextTest, AppendMergesEqualNeighboursAndSkipsEmptyText)
{
    // The empty blue piece sits between two red ones on purpose: if it left a run behind, "ab" and
    // "cd" could not join into the run of 4.
    AttributedText text("ab", red);
    text.append("", blue);
    text.append("cd", red);
    text.append("e", blue);
    EXPECT_EQ(text.string(), "abcde");
    EXPECT_EQ(runsOf(text), (std::vector<std::pair<int, TextAttributes>>{{4, red}, {1, blue}}));

    // The seam between two texts merges as well: the trailing blue "e" and the leading blue "f"
    // become one run of 2.
    text.append(build({{"f", blue}, {"g", green}}));
    EXPECT_EQ(runsOf(text), (std::vector<std::pair<int, TextAttributes>>{{4, red}, {2, blue}, {1, green}}));

    EXPECT_TRUE(AttributedText("", red).runs().empty());
    // Attributes given with empty text are dropped, so there is just one form of the empty text to
    // compare with.
    EXPECT_EQ(AttributedText("", red), AttributedText());
}

TEST(AttributedTextTest, AttributesAtFindsTheRunAndIsEmptyOutsideTheText)
{
    const AttributedText text = build({{"ab", red}, {"c", blue}});
    EXPECT_EQ(text.attributesAt(0), red);
    EXPECT_EQ(text.attributesAt(1), red);
    EXPECT_EQ(text.attributesAt(2), blue);
    // Position 3 is the length, one past the last character. Outside positions give the default
    // set instead of failing, so the result alone does not tell them from a plain character.
    EXPECT_EQ(text.attributesAt(3), TextAttributes());
    EXPECT_EQ(text.attributesAt(-1), TextAttributes());
}

TEST(AttributedTextTest, MidClampsAndCutsRuns)
{
    const AttributedText text = build({{"abc", red}, {"de", blue}, {"fgh", green}});
    struct Case
    {
        int start;
        int length;
        AttributedText expected;
    };
    // The runs cover 0 to 2, 3 to 4 and 5 to 7. Start 2 with length 4 therefore takes "c", all of
    // "de" and "f". A negative start uses up length before the text begins: -2 with length 3 ends
    // at 1 and leaves only "a".
    const Case cases[] = {
        {2, 4, build({{"c", red}, {"de", blue}, {"f", green}})},
        {3, 2, build({{"de", blue}})},
        {-2, 3, build({{"a", red}})},
        {6, 100, build({{"gh", green}})},
        {0, std::numeric_limits<int>::max(), text},
        {8, 1, AttributedText()},
        {4, 0, AttributedText()},
        {4, -3, AttributedText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "+" << c.length);
        EXPECT_EQ(text.mid(c.start, c.length), c.expected);
    }
}

TEST(AttributedTextTest, ReplaceJoinsEqualRunsAtBothSeams)
{
    // Deleting the blue run brings the two red runs together.
    AttributedText text = build({{"ab", red}, {"cd", blue}, {"ef", red}});
    // Removes positions 2 and 3; an empty replacement is the way to delete.
    text.replace(2, 2, AttributedText());
    EXPECT_EQ(text, AttributedText("abef", red));
    EXPECT_EQ(text.runs().size(), 1u);

    // A replacement whose ends match the neighbours merges into them.
    text.replace(1, 2, build({{"X", red}, {"Y", blue}, {"Z", red}}));
    // Replacing "be" in "abef" leaves "a" and "f" around the new piece. "a" joins "X" and "Z"
    // joins "f", hence the lengths 2, 1, 2.
    EXPECT_EQ(text.string(), "aXYZf");
    EXPECT_EQ(runsOf(text), (std::vector<std::pair<int, TextAttributes>>{{2, red}, {1, blue}, {2, red}}));

    // Clamped: a start past the end appends, a negative start inserts at the front.
    text.replace(99, 5, AttributedText("!", green));
    // The range from -4 to 0 ends where the text begins, so nothing is removed and "<" is purely
    // inserted.
    text.replace(-4, 4, AttributedText("<", green));
    EXPECT_EQ(text.string(), "<aXYZf!");
    EXPECT_EQ(text.attributesAt(0), green);
    EXPECT_EQ(text.attributesAt(6), green);
}

TEST(AttributedTextTest, SetAttributesSplitsAndMergesRuns)
{
    AttributedText text("abcdef", red);
    text.setAttributes(2, 2, blue);
    EXPECT_EQ(runsOf(text), (std::vector<std::pair<int, TextAttributes>>{{2, red}, {2, blue}, {2, red}}));

    // Putting the old colour back must heal both cuts, because equality with a freshly built text
    // needs a single run of 6.
    text.setAttributes(2, 2, red);
    EXPECT_EQ(text, AttributedText("abcdef", red));

    // The first range is cut to positions 4 and 5, the second, from -5 up to 1, to position 0.
    // That leaves 1 green, 3 red and 2 green.
    text.setAttributes(4, 100, green);
    text.setAttributes(-5, 6, green);
    EXPECT_EQ(runsOf(text), (std::vector<std::pair<int, TextAttributes>>{{1, green}, {3, red}, {2, green}}));

    text.setAttributes(10, 2, blue); // outside: nothing changes
    EXPECT_EQ(runsOf(text), (std::vector<std::pair<int, TextAttributes>>{{1, green}, {3, red}, {2, green}}));
}

TEST(AttributedTextTest, ModifyAttributesChangesEachRunOnItsOwn)
{
    TextAttributes redUnderlined = red;
    redUnderlined.underlineStyle = 1;
    TextAttributes blueUnderlined = blue;
    blueUnderlined.underlineStyle = 1;

    AttributedText text = build({{"abc", red}, {"def", blue}});
    // The range 1 to 4 cuts into both runs, giving lengths 1, 2, 2, 1. Each covered part keeps its
    // own colour, which setAttributes with one fixed set could not do.
    text.modifyAttributes(1, 4, [](TextAttributes &attributes) { attributes.underlineStyle = 1; });
    EXPECT_EQ(runsOf(text), (std::vector<std::pair<int, TextAttributes>>{
                                {1, red}, {2, redUnderlined}, {2, blueUnderlined}, {1, blue}}));

    // Changes that make runs equal leave them merged.
    text.modifyAttributes(0, 6, [](TextAttributes &attributes) { attributes = TextAttributes(); });
    EXPECT_EQ(text, AttributedText("abcdef"));
}

TEST(AttributedTextTest, FromRunsChecksCoverageAndNormalizes)
{
    // Starts with content so that a failed call which still writes to its output is noticed by the
    // comparison with the copy.
    AttributedText out("untouched", green);
    const AttributedText before = out;
    // Rejected in turn are runs covering 2 of 3 characters, runs covering 4, a zero-length run
    // although the sum is right, a negative run although the sum is right, and a zero-length run
    // on empty text. A check of the sum alone would let the last three through.
    EXPECT_FALSE(AttributedText::fromRuns("abc", {{2, red}}, &out));
    EXPECT_FALSE(AttributedText::fromRuns("abc", {{2, red}, {2, blue}}, &out));
    EXPECT_FALSE(AttributedText::fromRuns("abc", {{3, red}, {0, blue}}, &out));
    EXPECT_FALSE(AttributedText::fromRuns("abc", {{4, red}, {-1, blue}}, &out));
    EXPECT_FALSE(AttributedText::fromRuns("", {{0, red}}, &out));
    EXPECT_EQ(out, before);

    // Equal neighbours in the input are allowed and merged, so callers need not normalize first.
    ASSERT_TRUE(AttributedText::fromRuns("abc", {{1, red}, {1, red}, {1, blue}}, &out));
    EXPECT_EQ(out, build({{"ab", red}, {"c", blue}}));
    // Success replaces the previous content of the output, even with an empty text.
    ASSERT_TRUE(AttributedText::fromRuns("", {}, &out));
    EXPECT_EQ(out, AttributedText());
}

// Random edits checked against a model that keeps one attribute set per character:
// any slip in cutting, clamping or merging runs shows up as a difference.
TEST(AttributedTextTest, RandomEditsMatchAPerCharacterModel)
{
    // Few choices make equal neighbours frequent, which is what exercises merging.
    const TextAttributes palette[] = {red, blue, green, TextAttributes()};
    // A constant seed lets a failing step number be reproduced.
    std::mt19937 random(20240611);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    // Gives 0 to 16 characters, so empty replacements turn up as well.
    auto randomText = [&]() {
        AttributedText text;
        const int pieces = pick(0, 4);
        for (int i = 0; i < pieces; ++i)
            text.append(QString(pick(1, 4), QChar(u'a' + pick(0, 25))), palette[pick(0, 3)]);
        return text;
    };
    auto modelOf = [](const AttributedText &text) {
        std::vector<TextAttributes> model;
        for (int i = 0; i < text.length(); ++i)
            model.push_back(text.attributesAt(i));
        return model;
    };
    AttributedText text = randomText();
    std::vector<TextAttributes> model = modelOf(text);
    for (int step = 0; step < 3000; ++step) {
        const int size = text.length();
        // Start and length reach two below zero and two past the size, so negative, oversized and
        // empty ranges all occur.
        const int start = pick(-2, size + 2);
        const int length = pick(-2, size + 2);
        // The model's own clamping, kept separate from the code under test. Start -2 with length 5
        // gives 0 to 3 in a long enough text; a negative length gives last equal to first, an
        // empty range.
        const int first = std::clamp(start, 0, size);
        const int last = std::clamp(start + length, first, size);
        switch (pick(0, 3)) {
        case 0: {
            const AttributedText replacement = randomText();
            text.replace(start, length, replacement);
            const std::vector<TextAttributes> inserted = modelOf(replacement);
            // Erase comes before insert, both at the same index, so the inserted attributes are
            // not part of what is erased.
            model.erase(model.begin() + first, model.begin() + last);
            model.insert(model.begin() + first, inserted.begin(), inserted.end());
            break;
        }
        case 1: {
            const TextAttributes &attributes = palette[pick(0, 3)];
            text.setAttributes(start, length, attributes);
            std::fill(model.begin() + first, model.begin() + last, attributes);
            break;
        }
        case 2: {
            const AttributedText part = text.mid(start, length);
            // The model holds attributes only, so the characters of the cut piece are compared
            // with a plain string cut.
            ASSERT_EQ(part.string(), text.string().mid(first, last - first));
            ASSERT_EQ(modelOf(part),
                      std::vector<TextAttributes>(model.begin() + first, model.begin() + last));
            ASSERT_TRUE(isNormalized(part));
            break;
        }
        case 3: {
            // Flips the value rather than setting it, so a character visited twice or missed shows
            // up as a difference.
            text.modifyAttributes(start, length, [](TextAttributes &attributes) {
                attributes.strikethroughStyle = 1 - attributes.strikethroughStyle;
            });
            for (int i = first; i < last; ++i)
                model[i].strikethroughStyle = 1 - model[i].strikethroughStyle;
            break;
        }
        }
        ASSERT_EQ(modelOf(text), model) << "step " << step;
        // The model cannot see needless splits between equal runs; this check can.
        ASSERT_TRUE(isNormalized(text));
        // Starting afresh keeps the text short, so random ranges keep hitting run boundaries and
        // both ends. The model has to be rebuilt along with it.
        if (text.length() > 60) {
            text = randomText();
            model = modelOf(text);
        }
    }
}
