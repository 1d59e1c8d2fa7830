/*
 * Runs an EditorController against a real NoteTextView and compares the resulting document with an
 * AttributedText built by hand, so text, fonts, colours and paragraph styles are checked in one
 * comparison. The usual path is load(), select(), a controller command, then content(),
 * selection() and the view's undo names. select() also refreshes the controller, whose getters
 * describe the current cursor. The plain tests at the end of the namespace need no fixture: they
 * cover font detection, font substitution and a controller whose view has been destroyed.
 */
#include "editor/EditorController.h"
#include "editor/TextColorChoice.h"
#include "text/TextDocumentConversion.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include <memory>

using namespace quillo;
using namespace quillo::editor;
using namespace quillo::text;
using model::AttributedText;
using model::TextAttributes;

namespace {

TextAttributes body()
{
    return model::defaultAttributes();
}

TextAttributes boldBody()
{
    // Only the weight differs from body(), so a mismatch between the two points at bold alone. The
    // font is dereferenced without a check, which relies on the default attributes carrying one.
    TextAttributes attributes = body();
    attributes.font->weight = 700;
    return attributes;
}

// Replaces the font as a whole but keeps the default paragraph style, so an expectation with
// another line height or alignment has to set that separately.
TextAttributes withFont(model::TextFont font)
{
    TextAttributes attributes = body();
    attributes.font = font;
    return attributes;
}

// Works on a copy and touches only the alignment, leaving the line height alone. The attributes
// passed in must already hold a paragraph style; a bare TextAttributes{} would not do.
TextAttributes withAlignment(TextAttributes attributes, model::TextAlignment alignment)
{
    attributes.paragraphStyle->alignment = alignment;
    return attributes;
}

TextAttributes withColor(model::ColorRole role)
{
    TextAttributes attributes = body();
    attributes.foregroundColor = model::TextColor::role(role);
    return attributes;
}

// GoogleTest builds a new fixture for each test, so undo history, selection and typing attributes
// never pass from one test to the next. Within a looped test, load() does the resetting.
class EditorControllerTest : public ::testing::Test
{
protected:
    EditorControllerTest()
    {
        m_view.resize(900, 600);
        m_controller.setTextView(&m_view);
    }

    QTextDocument &document() { return *m_view.document(); }
    // Converts the live document again on each call, so an expectation sees what the Qt document
    // holds at that moment.
    AttributedText content() { return attributedText(document()); }
    // Counts the document's undo commands, several to a step: only 0 means "nothing to undo".
    int undoSteps() { return document().availableUndoSteps(); }

    // Looped tests call this per case and then expect their own command to be the only thing to
    // undo, so loading must leave an empty undo history. The typing attributes are set back to
    // body() because the commands under test change them.
    void load(const AttributedText &text)
    {
        setDocumentContent(document(), text);
        m_view.setTypingAttributes(body());
    }

    // The anchor is placed first and the position second, so an anchor larger than the position
    // gives a backwards selection and two equal values give a bare caret. Both must lie within the
    // document.
    void select(int anchor, int position)
    {
        QTextCursor cursor(&document());
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        m_view.setTextCursor(cursor);
        // Brings the getters in line with the new cursor before the test reads them or passes a
        // negated one to a setter.
        m_controller.refresh();
    }

    // Start and end are ordered, so the direction is lost here: a selection from 10 back to 6
    // gives (6, 10). A test that cares about direction reads anchor() and position() from the
    // cursor.
    std::pair<int, int> selection() const
    {
        const QTextCursor cursor = m_view.textCursor();
        return {cursor.selectionStart(), cursor.selectionEnd()};
    }

    // Declared before the controller so that it is destroyed after it; the controller holds a
    // pointer to this view.
    NoteTextView m_view;
    EditorController m_controller;
};

TEST_F(EditorControllerTest, BoldFollowsTheFirstSelectedCharacter)
{
    // Two paragraphs of different alignment: the replacement must keep each one's style.
    const TextAttributes rightBody = withAlignment(body(), model::TextAlignment::right);
    const TextAttributes rightBold = withAlignment(boldBody(), model::TextAlignment::right);
    // "plain" takes positions 0 to 4, the line break 5 and "BOLD" 6 to 9, so the selection from 0
    // to 10 spans both weights and both alignments.
    AttributedText text(QStringLiteral("plain\n"), body());
    text.append(QStringLiteral("BOLD"), rightBold);
    load(text);

    AttributedText allBold(QStringLiteral("plain\n"), boldBody());
    allBold.append(QStringLiteral("BOLD"), rightBold);
    AttributedText allPlain(QStringLiteral("plain\n"), body());
    allPlain.append(QStringLiteral("BOLD"), rightBody);

    // Starting in plain text, the toggle makes everything bold ...
    select(0, 10);
    // The setters take the wanted state, not a toggle, so the first call below passes true only if
    // this holds.
    ASSERT_FALSE(m_controller.isBold());
    m_controller.setBold(!m_controller.isBold());
    EXPECT_EQ(content(), allBold);
    EXPECT_TRUE(m_controller.isBold());
    EXPECT_EQ(selection(), std::make_pair(0, 10));
    EXPECT_EQ(m_view.undoActionName(), QStringLiteral("Format"));

    // ... and starting in bold text it makes everything plain.
    m_controller.setBold(!m_controller.isBold());
    EXPECT_EQ(content(), allPlain);
    EXPECT_FALSE(m_controller.isBold());

    // One step each.
    m_view.undo();
    EXPECT_EQ(content(), allBold);
    m_view.undo();
    EXPECT_EQ(content(), text);
    // Two undos empty the history, although one format step may consist of several undo commands
    // of the document.
    EXPECT_FALSE(document().isUndoAvailable());
}

TEST_F(EditorControllerTest, EmptySelectionChangesOnlyTheTypingAttributes)
{
    load(AttributedText(QStringLiteral("abc"), body()));
    select(3, 3);
    // Loading left no history, so a 0 after the two commands below proves that they added none.
    ASSERT_EQ(undoSteps(), 0);

    m_controller.setBold(true);
    m_controller.setUnderline(true);
    EXPECT_EQ(undoSteps(), 0);
    EXPECT_EQ(content(), AttributedText(QStringLiteral("abc"), body()));
    EXPECT_TRUE(m_controller.isBold());
    EXPECT_TRUE(m_controller.isUnderlined());

    // Sends real key events, so the characters pass through the view's own input path and pick up
    // the typing attributes. Both flags must be on them: the second setter may not drop what the
    // first one set.
    QTest::keyClicks(&m_view, QStringLiteral("de"));
    TextAttributes typed = boldBody();
    typed.underlineStyle = 1;
    AttributedText expected(QStringLiteral("abc"), body());
    expected.append(QStringLiteral("de"), typed);
    EXPECT_EQ(content(), expected);
}

TEST_F(EditorControllerTest, FontSizeStepsStayWithinEightAndNinetySix)
{
    struct Case
    {
        qreal size;
        bool increase;
        qreal expected;
    };
    // The limits cut a step short instead of refusing it: 8.5 - 1 would be 7.5 and ends at 8, 95.5
    // + 1 would be 96.5 and ends at 96. At 8 and 96 themselves the step has no effect.
    for (const Case &c : {Case{17, true, 18}, Case{17, false, 16}, Case{96, true, 96}, Case{8, false, 8},
                          Case{8.5, false, 8}, Case{95.5, true, 96}}) {
        SCOPED_TRACE(testing::Message() << c.size << (c.increase ? " + 1" : " - 1"));
        load(AttributedText(QStringLiteral("size"), withFont(model::TextFont::system(c.size))));
        select(0, 4);
        c.increase ? m_controller.increaseFontSize() : m_controller.decreaseFontSize();
        // The run in the document and the controller's getter are checked separately, since the
        // command has to update both. Exact comparison works because the expected sizes are whole
        // numbers.
        EXPECT_EQ(content().attributesAt(0).font->pointSize, c.expected);
        EXPECT_EQ(m_controller.fontSize(), c.expected);
        // A step that changes nothing leaves nothing to undo.
        EXPECT_EQ(document().isUndoAvailable(), c.expected != c.size);
    }
}

TEST_F(EditorControllerTest, RunsWithoutAFontCountAsTheSystemFontAtSeventeen)
{
    // No attributes are given for the run. Ending at 18 after a single step shows that 17 was the
    // base, and the comparison covers the whole font, so the step writes a complete font and not
    // just a size.
    load(AttributedText(QStringLiteral("bare")));
    select(0, 4);
    m_controller.increaseFontSize();
    EXPECT_EQ(content().attributesAt(0).font, model::TextFont::system(18));
}

TEST_F(EditorControllerTest, TitleOnACentredItalicLine)
{
    const TextAttributes centredItalic =
        withAlignment(withFont(model::TextFont::system(17, 400, true)), model::TextAlignment::center);
    AttributedText text(QStringLiteral("Intro\n"), centredItalic);
    text.append(QStringLiteral("rest"), body());
    load(text);
    // A bare caret inside "Intro" is enough: a paragraph style applies to the entire paragraph the
    // caret is in, and "rest" behind the line break must stay as it was.
    select(2, 2);

    m_controller.applyParagraphStyle(ParagraphStyleKind::title);

    // The title preset supplies size 30, weight 700 and line height 64, while italic and centring
    // come from the line itself.
    TextAttributes title = withFont(model::TextFont::system(30, 700, true));
    title.paragraphStyle = model::ParagraphStyle::fixedLineHeight(64, model::TextAlignment::center);
    AttributedText expected(QStringLiteral("Intro\n"), title);
    expected.append(QStringLiteral("rest"), body());
    EXPECT_EQ(content(), expected);
    // The typing attributes have to follow the new style, or the next character typed at this
    // caret would still be 17 points and regular.
    EXPECT_EQ(m_view.typingAttributes(), title);
    EXPECT_EQ(selection(), std::make_pair(2, 2));
    EXPECT_EQ(m_view.undoActionName(), QStringLiteral("Format"));
    EXPECT_TRUE(m_controller.isBold());
    EXPECT_TRUE(m_controller.isItalic());
    EXPECT_EQ(m_controller.fontSize(), 30);
    EXPECT_EQ(m_controller.alignment(), TextAlignmentChoice::center);

    // Body takes the preset back; the selection touching both paragraphs changes both.
    select(3, 8);
    // "Intro" and its line break fill 0 to 5, so the range from 3 to 8 begins in the first
    // paragraph and ends inside "rest". Neither paragraph is selected completely, yet both are
    // restyled in full.
    m_controller.applyParagraphStyle(ParagraphStyleKind::body);
    // Equal to centredItalic above: the body preset resets size, weight and line height but leaves
    // italic and alignment alone.
    TextAttributes italicBody =
        withAlignment(withFont(model::TextFont::system(17, 400, true)), model::TextAlignment::center);
    AttributedText back(QStringLiteral("Intro\n"), italicBody);
    back.append(QStringLiteral("rest"), body());
    EXPECT_EQ(content(), back);
    EXPECT_EQ(selection(), std::make_pair(3, 8));
}

TEST_F(EditorControllerTest, ParagraphStyleOnAnEmptyLastLineIsAFormatStep)
{
    TextAttributes heading = withFont(model::TextFont::system(24, 700));
    heading.paragraphStyle = model::ParagraphStyle::fixedLineHeight(64);

    // Fresh text: the empty line takes the style, and what is typed there gets it.
    load(AttributedText());
    // No select() is needed first, because an empty document has 0 as its only cursor position.
    m_controller.applyParagraphStyle(ParagraphStyleKind::heading);
    EXPECT_EQ(m_view.typingAttributes(), heading);
    QTest::keyClicks(&m_view, QStringLiteral("Hi"));
    EXPECT_EQ(content(), AttributedText(QStringLiteral("Hi"), heading));

    // With history: the style is a step of its own, named like every format step, and
    // undo takes back only it; the names of the older steps stay in line.
    const AttributedText plain(QStringLiteral("ab\n"), body());
    load(plain);
    select(0, 1);
    // Puts an unrelated format step below the one under test, so that a single undo which took
    // back too much would be noticed.
    m_controller.setItalic(true);
    // Position 3 is the empty paragraph behind "ab" and its line break. It holds no character that
    // could carry a font, so the style has to show in the block format and the typing attributes.
    select(3, 3);
    m_controller.applyParagraphStyle(ParagraphStyleKind::heading);
    EXPECT_EQ(m_view.typingAttributes(), heading);
    EXPECT_EQ(m_view.undoActionName(), QStringLiteral("Format"));
    m_view.undo();
    // Read from the block itself, as the empty last line has no character whose attributes
    // content() could report.
    EXPECT_EQ(paragraphStyle(document().lastBlock().blockFormat()), body().paragraphStyle);
    EXPECT_NE(content(), plain); // the italic step is still there
    EXPECT_EQ(m_view.undoActionName(), QStringLiteral("Format"));
    m_view.undo();
    EXPECT_EQ(content(), plain);
    EXPECT_FALSE(document().isUndoAvailable());
}

TEST_F(EditorControllerTest, AlignmentLeftWritesNatural)
{
    AttributedText text(QStringLiteral("one\n"), withAlignment(body(), model::TextAlignment::center));
    text.append(QStringLiteral("two"), TextAttributes{}); // a paragraph without any style
    load(text);
    select(1, 1);
    ASSERT_EQ(m_controller.alignment(), TextAlignmentChoice::center);
    // Created after select(), so the count covers only what setAlignment() causes and not the
    // earlier move of the caret.
    QSignalSpy alignmentSpy(&m_controller, &EditorController::alignmentChanged);

    m_controller.setAlignment(TextAlignmentChoice::left);
    // Left is stored as natural and read back as left, so code that inspects the document must not
    // look for a separate left value here.
    EXPECT_EQ(content().attributesAt(0).paragraphStyle->alignment, model::TextAlignment::natural);
    EXPECT_EQ(content().attributesAt(0).paragraphStyle->minimumLineHeight, 32); // the rest of the style stays
    EXPECT_EQ(m_controller.alignment(), TextAlignmentChoice::left);
    EXPECT_EQ(alignmentSpy.count(), 1);

    // Without a paragraph style the default one (line height 32) is the base.
    select(5, 5);
    // "one" and its line break fill 0 to 3, so position 5 is inside "two", the paragraph that was
    // loaded without a style.
    m_controller.setAlignment(TextAlignmentChoice::right);
    EXPECT_EQ(content().attributesAt(5).paragraphStyle,
              model::ParagraphStyle::fixedLineHeight(32, model::TextAlignment::right));
    EXPECT_EQ(m_controller.alignment(), TextAlignmentChoice::right);
}

TEST_F(EditorControllerTest, ToggleListAddsOrRemovesPrefixes)
{
    // Positions count UTF-16 units, and a prefix takes two of them, a symbol and a space. In the
    // second case the text grows from 5 units to 7, and the caret ends at 7. In the first, two
    // prefixes go, 7 becomes 3, and so does the caret.
    struct Case
    {
        const char16_t *text;
        int selectionStart;
        int selectionEnd;
        model::ListPrefix prefix;
        const char16_t *expected;
        int caret;
    };
    const model::ListPrefix box = model::ListPrefix::openBox;
    const model::ListPrefix bullet = model::ListPrefix::bullet;
    const Case cases[] = {
        {u"☑ a\n☐ b", 0, 7, box, u"a\nb", 3},          // all checkboxes: removal
        {u"☑ a\nc", 1, 5, box, u"☑ a\n☐ c", 7},        // a checked line stays checked
        {u"• a", 0, 0, box, u"☐ a", 3},                // another kind is replaced
        {u"• a\n• b", 0, 5, bullet, u"a\nb", 3},       // all bullets: removal
        {u"☐ a\n\nb", 0, 6, box, u"☐ a\n☐ \n☐ b", 10}, // an empty line forces addition
        {u"x\ny\nz", 2, 3, box, u"x\n☐ y\nz", 5},      // the caret ends before the line break
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        load(AttributedText(text, body()));
        select(c.selectionStart, c.selectionEnd);
        // The name is only passed through: the controller receives it with the prefix, and the
        // view must report it as the name of the undo step.
        const QString name = c.prefix == bullet ? QStringLiteral("Bullets") : QStringLiteral("Checklist");
        m_controller.toggleList(c.prefix, name);
        EXPECT_EQ(content(), AttributedText(QString::fromUtf16(c.expected), body()));
        // Whatever was selected, the toggle leaves a bare caret at the end of the last line it
        // touched.
        EXPECT_EQ(selection(), std::make_pair(c.caret, c.caret));
        EXPECT_EQ(m_view.undoActionName(), name);

        m_view.undo();
        EXPECT_EQ(content(), AttributedText(text, body()));
        // One undo is enough even when several lines were changed, so the toggle groups all its
        // edits into a single step.
        EXPECT_FALSE(document().isUndoAvailable());
        EXPECT_EQ(selection(), std::make_pair(c.selectionStart, c.selectionEnd));
    }
}

TEST_F(EditorControllerTest, AddedPrefixTakesTheAttributesOfTheLine)
{
    // The old bullet has the default colour while the text behind it is blue. This tells apart
    // copying from the replaced prefix and copying from the line's text: the expected result is
    // blue throughout.
    AttributedText text(QStringLiteral("• "), body());
    text.append(QStringLiteral("a"), withColor(model::ColorRole::blue));
    load(text);
    select(0, 0);
    m_controller.toggleList(model::ListPrefix::openBox, QStringLiteral("Checklist"));
    EXPECT_EQ(content(), AttributedText(QStringLiteral("☐ a"), withColor(model::ColorRole::blue)));
}

TEST_F(EditorControllerTest, ToggleListOnAnEmptyLineTypesThePrefix)
{
    load(AttributedText(QStringLiteral("a\n"), body()));
    select(2, 2);
    // The line is empty, so there is no text to copy attributes from and the typing attributes
    // decide the colour of the prefix.
    m_view.setTypingAttributes(withColor(model::ColorRole::red));
    m_controller.toggleList(model::ListPrefix::bullet, QStringLiteral("Bullets"));
    AttributedText expected(QStringLiteral("a\n"), body());
    expected.append(QStringLiteral("• "), withColor(model::ColorRole::red));
    EXPECT_EQ(content(), expected);
    // On an empty line the prefix goes in as typed text, so the step has the name of typing and
    // not the one passed to toggleList().
    EXPECT_EQ(m_view.undoActionName(), QStringLiteral("Typing"));
    EXPECT_EQ(selection(), std::make_pair(4, 4));
}

TEST_F(EditorControllerTest, UndoAndRedoOfAFormatStepRestoreAttributesAndSelection)
{
    load(AttributedText(QStringLiteral("hello world"), body()));
    // Positions 6 to 9 hold "worl"; the "d" at 10 stays outside the selection and must keep the
    // default attributes.
    select(10, 6); // selected backwards
    m_controller.setTextColor(textColor(TextColorChoice::red));
    m_controller.setStrikethrough(true);
    AttributedText formatted(QStringLiteral("hello "), body());
    TextAttributes redStruck = withColor(model::ColorRole::red);
    redStruck.strikethroughStyle = 1;
    formatted.append(QStringLiteral("worl"), redStruck);
    formatted.append(QStringLiteral("d"), body());
    ASSERT_EQ(content(), formatted);
    EXPECT_EQ(m_controller.textColor(), model::TextColor::role(model::ColorRole::red));

    // Moves the caret away first. The selection found after the two undos must then come from the
    // steps themselves and cannot be one that was simply never changed.
    select(0, 0);
    m_view.undo();
    m_view.undo();
    EXPECT_EQ(content(), AttributedText(QStringLiteral("hello world"), body()));
    EXPECT_EQ(m_view.textCursor().anchor(), 10); // the selection the user had, direction included
    EXPECT_EQ(m_view.textCursor().position(), 6);

    m_view.redo();
    m_view.redo();
    EXPECT_EQ(content(), formatted);
    EXPECT_EQ(selection(), std::make_pair(6, 10));

    // Switching off removes the attribute instead of writing style 0.
    m_controller.setStrikethrough(false);
    // The colour set in the earlier step stays, since each setter changes its own attribute only.
    EXPECT_EQ(content().attributesAt(6), withColor(model::ColorRole::red));
}

TEST_F(EditorControllerTest, RefreshSignalsOnlyRealChanges)
{
    AttributedText text(QStringLiteral("plain"), body());
    text.append(QStringLiteral("bold"), boldBody());
    load(text);
    select(1, 1);
    // The spies start after the first select(), so they count from a settled state with the caret
    // in plain text.
    QSignalSpy boldSpy(&m_controller, &EditorController::isBoldChanged);
    QSignalSpy sizeSpy(&m_controller, &EditorController::fontSizeChanged);
    QSignalSpy stateSpy(&m_controller, &EditorController::stateChanged);

    m_controller.refresh();
    // The selection moves but stays within "plain" (0 to 4), so no property takes a new value and
    // no signal may be sent.
    select(2, 4);
    EXPECT_EQ(boldSpy.count(), 0);
    EXPECT_EQ(stateSpy.count(), 0);

    select(6, 8);
    // This has to be an ASSERT: takeFirst() on an empty spy would not be valid.
    ASSERT_EQ(boldSpy.count(), 1);
    EXPECT_EQ(boldSpy.takeFirst().at(0).toBool(), true);
    EXPECT_EQ(sizeSpy.count(), 0);
    EXPECT_EQ(stateSpy.count(), 1);
}

TEST_F(EditorControllerTest, FontChoiceKeepsSizeAndTraits)
{
    load(AttributedText(QStringLiteral("word"), withFont(model::TextFont::system(20, 700, true))));
    select(0, 4);

    m_controller.setFontChoice(FontChoice::avenir);
    // Each expected font starts from the same bold italic system font at 20 points and changes one
    // field, so a choice that lost size or traits would fail the comparison.
    model::TextFont avenir = model::TextFont::system(20, 700, true);
    avenir.family = QStringLiteral("Avenir Next");
    EXPECT_EQ(content().attributesAt(0).font, avenir);
    EXPECT_EQ(m_controller.fontChoice(), FontChoice::avenir);
    EXPECT_EQ(m_controller.fontDisplayName(), QStringLiteral("Avenir"));

    m_controller.setFontChoice(FontChoice::mono);
    // The family is empty again here. Mono is the system font with another design, so choosing it
    // has to clear the family that Avenir had set.
    model::TextFont mono = model::TextFont::system(20, 700, true);
    mono.design = model::SystemFontDesign::monospaced;
    EXPECT_EQ(content().attributesAt(0).font, mono);
    EXPECT_EQ(m_controller.fontDisplayName(), QStringLiteral("Mono"));

    m_controller.setFontFamily(QStringLiteral("Helvetica Neue"));
    model::TextFont named = model::TextFont::system(20, 700, true);
    named.family = QStringLiteral("Helvetica Neue");
    EXPECT_EQ(content().attributesAt(0).font, named);
    // A family outside the fixed choices is reported as the system choice. The choice alone
    // therefore can't tell it from the default font; the display name can.
    EXPECT_EQ(m_controller.fontChoice(), FontChoice::system);
    EXPECT_EQ(m_controller.fontDisplayName(), QStringLiteral("Helvetica Neue"));

    m_controller.setFontChoice(FontChoice::system);
    EXPECT_EQ(m_controller.fontDisplayName(), QStringLiteral("Default Font"));
}

TEST(FontChoiceTest, DetectionAndDisplayName)
{
    struct Case
    {
        const char *family;
        model::SystemFontDesign design;
        FontChoice choice;
        const char *name;
    };
    using D = model::SystemFontDesign;
    // With an empty family the design decides. With a family set, part of its name is enough, as
    // in "DejaVu Sans Mono", and a name that matches nothing falls back to the system choice.
    const Case cases[] = {
        {"", D::standard, FontChoice::system, "Default Font"},
        {"", D::rounded, FontChoice::rounded, "Rounded"},
        {"", D::serif, FontChoice::serif, "Serif"},
        {"", D::monospaced, FontChoice::mono, "Mono"},
        {".SF NS", D::standard, FontChoice::system, "Default Font"},
        {"Helvetica Neue", D::standard, FontChoice::system, "Helvetica Neue"},
        {"SF Pro Rounded", D::standard, FontChoice::rounded, "Rounded"},
        {"New York", D::standard, FontChoice::serif, "Serif"},
        {"Noto Serif Mono", D::standard, FontChoice::serif, "Serif"}, // first match wins
        {"DejaVu Sans Mono", D::standard, FontChoice::mono, "Mono"},
        {"Avenir Next Condensed", D::standard, FontChoice::avenir, "Avenir"},
        {"Georgia", D::standard, FontChoice::georgia, "Georgia"},
        {"Noteworthy", D::standard, FontChoice::noteworthy, "Noteworthy"},
        {"georgia", D::standard, FontChoice::system, "georgia"}, // names are case-sensitive
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        model::TextFont font;
        font.family = QString::fromUtf8(c.family);
        font.design = c.design;
        const FontChoice choice = detectFontChoice(font);
        EXPECT_EQ(choice, c.choice);
        // The name needs both arguments: for the system choice "Helvetica Neue" is shown as it is,
        // but ".SF NS" and an empty family become "Default Font".
        EXPECT_EQ(fontDisplayName(choice, font), QString::fromUtf8(c.name));
    }
    // Every choice's own font is detected as that choice.
    for (const FontChoice choice : allFontChoices())
        EXPECT_EQ(detectFontChoice(makeFont(choice, false, false, 17)), choice)
            << rawValue(choice).toStdString();
}

TEST(FontChoiceTest, NamedFamiliesDrawWithAnInstalledLookAlike)
{
    // Has to run before the fonts are resolved below, because the look-alikes are found through
    // the substitutions it registers.
    registerFontSubstitutions();
    struct Case
    {
        FontChoice choice;
        const char *substitute;
    };
    for (const Case &c : {Case{FontChoice::avenir, "URW Gothic"}, Case{FontChoice::georgia, "C059"},
                          Case{FontChoice::noteworthy, "Comic Neue"}}) {
        const model::TextFont font = makeFont(c.choice, true, false, 17);
        SCOPED_TRACE(font.family.toStdString());
        // scripts/setup installs these; a missing one would silently draw the default font.
        ASSERT_TRUE(QFontDatabase::hasFamily(QString::fromUtf8(c.substitute)));
        // Two names are compared from here on: the family the format asks for, which must stay the
        // original one, and the family QFontInfo reports as really matched.
        const QTextCharFormat format = charFormat(withFont(font));
        EXPECT_EQ(format.fontFamilies().toStringList().value(0), font.family); // the note keeps the intent
        // Qt adds the foundry, "URW Gothic [UKWN]", when a family comes from more than one.
        EXPECT_TRUE(QFontInfo(format.font()).family().startsWith(QString::fromUtf8(c.substitute)))
            << QFontInfo(format.font()).family().toStdString();
    }
    // The rounded design needs a rounded family installed too, or it looks like the system font.
    EXPECT_NE(resolvedFontFamily(makeFont(FontChoice::rounded, false, false, 17)),
              resolvedFontFamily(makeFont(FontChoice::system, false, false, 17)));
}

TEST(EditorControllerWithoutViewTest, CommandsDoNothing)
{
    EditorController controller;
    // Held by a unique_ptr so that the view can be destroyed while the controller is still alive.
    auto view = std::make_unique<NoteTextView>();
    // Bold on purpose: the final isBold() must be false, so it may come neither from this text nor
    // from the setBold(true) call.
    setDocumentContent(*view->document(), AttributedText(QStringLiteral("text"), boldBody()));
    controller.setTextView(view.get());
    view.reset(); // the controller holds the view weakly
    EXPECT_EQ(controller.textView(), nullptr);

    QSignalSpy stateSpy(&controller, &EditorController::stateChanged);
    controller.setBold(true);
    controller.applyParagraphStyle(ParagraphStyleKind::title);
    controller.toggleList(model::ListPrefix::bullet, QStringLiteral("Bullets"));
    controller.refresh();
    EXPECT_EQ(stateSpy.count(), 0);
    EXPECT_FALSE(controller.isBold());
    EXPECT_EQ(controller.fontDisplayName(), QStringLiteral("Default Font"));
}

} // namespace

// A style over a whole long note is one small step: the text is not rewritten, one undo
// takes it back, and the step's name survives an undo taken by the document itself.
TEST_F(EditorControllerTest, HeadingOverALongNoteIsOneStepOfFormatsOnly)
{
    QString text;
    while (text.size() < 1'000'000)
        text += QStringLiteral("line of a long note \u1006\u103A\u1010\u102C\n");
    // Each line is 25 characters long, so the loop stops at 40,000 lines and exactly 1,000,000
    // characters. Dropping the last line break leaves no empty paragraph at the end.
    text.chop(1);
    const AttributedText original(text, body());
    load(original);
    QTextCursor end(&document());
    end.movePosition(QTextCursor::End);
    m_view.setTextCursor(end);
    // Puts a typing step below the format step, which lets the later checks see the undo name
    // change from "Format" to "Typing".
    QTest::keyClicks(&m_view, QStringLiteral("x"));
    const AttributedText typed = content();
    // The extra 1 takes in the typed "x", so the selection reaches the end of the document.
    select(0, int(text.size()) + 1);
    // Started after the typing so that it records only the style change. The signal carries
    // position, characters removed and characters added, which are the arguments 1 and 2 compared
    // below.
    QSignalSpy changes(&document(), &QTextDocument::contentsChange);
    m_controller.applyParagraphStyle(ParagraphStyleKind::heading);
    // Formats change in place: no characters were removed or added.
    for (const QList<QVariant> &change : changes)
        EXPECT_EQ(change.at(1).toInt(), change.at(2).toInt());
    const AttributedText heading = content();
    // Needed beside the loop above, which would also pass if the command had done nothing and no
    // signal had been sent.
    ASSERT_NE(heading, typed);
    EXPECT_EQ(heading.string(), typed.string());
    EXPECT_EQ(m_view.undoActionName(), QStringLiteral("Format"));

    m_view.undo();
    EXPECT_EQ(content(), typed);
    EXPECT_EQ(m_view.undoActionName(), QStringLiteral("Typing"));
    EXPECT_EQ(m_view.redoActionName(), QStringLiteral("Format"));
    m_view.redo();
    EXPECT_EQ(content(), heading);

    // Undone by the document directly (as a platform shortcut might): names still follow.
    document().undo();
    // The view's undo() was not called this time, so the names can't depend on the view counting
    // its own calls.
    EXPECT_EQ(m_view.undoActionName(), QStringLiteral("Typing"));
    EXPECT_EQ(m_view.redoActionName(), QStringLiteral("Format"));
}
