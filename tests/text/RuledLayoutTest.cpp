#include "text/BlockGeometryIndex.h"
#include "text/RuledDocumentLayout.h"
#include "text/RuledLineLayout.h"
#include "text/RunStartRule.h"
#include "text/ScriptFonts.h"
#include "text/TextDocumentConversion.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRawFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

using namespace quillo;
using namespace quillo::text;

namespace {

model::TextAttributes titleAttributes()
{
    model::TextAttributes title = model::defaultAttributes();
    title.font = model::TextFont::system(30, 700);
    title.paragraphStyle = model::ParagraphStyle::fixedLineHeight(64);
    return title;
}

// The baseline of a line in document coordinates.
qreal baselineOf(const RuledDocumentLayout &layout, const QTextBlock &block, int lineNumber)
{
    const QTextLine line = block.layout()->lineAt(lineNumber);
    return layout.blockBoundingRect(block).top() + line.y() + line.ascent();
}

// The note's body text in `family`, with the Myanmar fallback, as a note lays it out.
QFont noteFont(const QString &family)
{
    QFont font = text::ScriptFonts::withScriptFallback(QFont(family));
    font.setPointSizeF(17);
    return font;
}

// A document on a ruled layout whose page is `width` wide, in the note's body font.
struct RuledDocument
{
    explicit RuledDocument(qreal width = 1000)
    {
        document.setDocumentLayout(layout);
        document.setPageSize(QSizeF(width, -1));
        document.setDefaultFont(noteFont(resolvedFontFamily(model::TextFont::system(17))));
    }
    QTextDocument document;
    RuledDocumentLayout *layout = new RuledDocumentLayout(&document);
};

} // namespace

TEST(RuledLineLayoutTest, BaselineSevenAboveTheFragmentBottom)
{
    EXPECT_EQ(RuledLineLayout::baselineOffset(32), 25);
    EXPECT_EQ(RuledLineLayout::baselineOffset(64), 57);
    EXPECT_EQ(RuledLineLayout::baselineOffset(31.5), 24.5);
    EXPECT_FALSE(RuledLineLayout::baselineOffset(31.4));
    EXPECT_EQ(RuledLineLayout::baselineOffset(40), 33);
}

TEST(RuledDocumentLayoutTest, BodyAndTitleLinesRestOnTheRules)
{
    RuledDocument doc;
    model::AttributedText text(QStringLiteral("A body line\n"), model::defaultAttributes());
    text.append(QStringLiteral("Title"), titleAttributes());
    text.append(QStringLiteral("\nAnother body line"), model::defaultAttributes());
    setDocumentContent(doc.document, text);

    const QTextBlock body = doc.document.firstBlock();
    const QTextBlock title = body.next();
    const QTextBlock after = title.next();
    // Rules end at multiples of 32; the first line starts at 32 and rests on the rule at 64.
    EXPECT_DOUBLE_EQ(baselineOf(*doc.layout, body, 0), 64 - 7);
    EXPECT_DOUBLE_EQ(baselineOf(*doc.layout, title, 0), 128 - 7); // two bands, on the second rule
    EXPECT_DOUBLE_EQ(baselineOf(*doc.layout, after, 0), 160 - 7);
    EXPECT_EQ(doc.layout->blockBoundingRect(title), QRectF(120, 64, 760, 64));
    EXPECT_EQ(doc.layout->documentSize().height(), 32 + 32 + 64 + 32 + 80);
    EXPECT_EQ(doc.layout->lineFragmentRect(title.position() + 2), QRectF(120, 64, 760, 64));
}

TEST(RuledDocumentLayoutTest, LongWordsAndUnspacedMyanmarWrapInsideTheColumn)
{
    RuledDocument doc(300); // a 260-point column
    const QString myanmar =
        QString(QStringLiteral("\u1000\u103B\u103D\u1014\u103A\u1010\u1031\u102C\u103A")).repeated(20);
    const QString latin = QString(80, QLatin1Char('x'));
    setDocumentContent(doc.document, model::AttributedText(myanmar + QStringLiteral("\n") + latin,
                                                           model::defaultAttributes()));
    for (QTextBlock block = doc.document.firstBlock(); block.isValid(); block = block.next()) {
        doc.layout->blockBoundingRect(block);
        ASSERT_GT(block.layout()->lineCount(), 1) << block.blockNumber();
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            EXPECT_LE(block.layout()->lineAt(i).naturalTextWidth(), 260.5);
        // Every wrapped line keeps the 32-point rhythm.
        EXPECT_EQ(doc.layout->blockBoundingRect(block).height(), 32 * block.layout()->lineCount());
    }
}

TEST(RuledDocumentLayoutTest, EditsRelayoutTheTouchedBlockAndShiftTheRest)
{
    RuledDocument doc;
    model::AttributedText text;
    for (int i = 0; i < 200; ++i)
        text.append(QStringLiteral("Paragraph %1\n").arg(i), model::defaultAttributes());
    setDocumentContent(doc.document, text);
    doc.layout->finishLayout();
    const QTextBlock last = doc.document.lastBlock();
    const qreal lastTop = doc.layout->blockBoundingRect(last).top();

    // A title paragraph in the middle takes two bands: everything after moves down by 32.
    QTextCursor cursor(doc.document.findBlockByNumber(100));
    cursor.setBlockFormat(blockFormat(model::ParagraphStyle::fixedLineHeight(64)));
    EXPECT_EQ(doc.layout->blockBoundingRect(doc.document.lastBlock()).top(), lastTop + 32);

    // A new paragraph in the middle moves them by one more band; typing without a break does not.
    cursor.movePosition(QTextCursor::EndOfBlock);
    cursor.insertText(QStringLiteral("x"));
    EXPECT_EQ(doc.layout->blockBoundingRect(doc.document.lastBlock()).top(), lastTop + 32);
    cursor.insertBlock();
    EXPECT_EQ(doc.layout->blockBoundingRect(doc.document.lastBlock()).top(), lastTop + 32 + 64);
    EXPECT_TRUE(doc.layout->isLayoutComplete());

    // Hit testing finds the text under a point.
    const QTextBlock target = doc.document.findBlockByNumber(150);
    const QRectF rect = doc.layout->blockBoundingRect(target);
    EXPECT_EQ(doc.layout->hitTest(QPointF(rect.left() + 0.1, rect.center().y()), Qt::FuzzyHit),
              target.position());
    EXPECT_EQ(doc.layout->hitTest(QPointF(rect.left() - 50, rect.center().y()), Qt::ExactHit), -1);
}

TEST(RuledDocumentLayoutTest, LongDocumentsAreLaidOutLazilyButQueriesAreExact)
{
    RuledDocument doc;
    model::AttributedText text;
    for (int i = 0; i < 5000; ++i)
        text.append(QStringLiteral("Line %1 of a long note\n").arg(i), model::defaultAttributes());
    setDocumentContent(doc.document, text);
    EXPECT_FALSE(doc.layout->isLayoutComplete());
    // Asking about the last block lays out everything before it.
    const QRectF last = doc.layout->blockBoundingRect(doc.document.lastBlock());
    EXPECT_EQ(last.top(), 32 + 5000 * 32);
    EXPECT_TRUE(doc.layout->isLayoutComplete());
}

TEST(RuledDocumentLayoutTest, PagedModeNeverSplitsALine)
{
    RuledDocument doc;
    doc.layout->setTopInset(0);
    doc.layout->setBottomInset(0);
    doc.layout->setPageHeight(100); // three 32-point lines per page
    model::AttributedText text;
    for (int i = 0; i < 7; ++i)
        text.append(QStringLiteral("Line %1\n").arg(i), model::defaultAttributes());
    setDocumentContent(doc.document, text);
    EXPECT_EQ(doc.layout->pageCount(), 3);
    EXPECT_EQ(doc.layout->lineFragmentRect(doc.document.findBlockByNumber(2).position()).top(), 64);
    EXPECT_EQ(doc.layout->lineFragmentRect(doc.document.findBlockByNumber(3).position()).top(), 100);
    EXPECT_EQ(doc.layout->lineFragmentRect(doc.document.findBlockByNumber(6).position()).top(), 200);
}

TEST(RuledDocumentLayoutTest, DarkAppearanceDrawsEveryRoleRunWithItsDarkValue)
{
    RuledDocument doc(400);
    model::TextAttributes grey = model::defaultAttributes();
    grey.foregroundColor = model::TextColor::role(model::ColorRole::secondaryLabel);
    grey.strikethroughStyle = 1;
    model::TextAttributes red = model::defaultAttributes();
    red.foregroundColor = model::TextColor::role(model::ColorRole::red);
    // Runs of different roles touch each other.
    model::AttributedText text(QStringLiteral("\u2611 "), model::defaultAttributes());
    text.append(QStringLiteral("MMMM"), grey);
    text.append(QStringLiteral("MMMM"), red);
    setDocumentContent(doc.document, text);
    // Drawn from the paragraph's own layout, and from runs of lines, whose formats carry the
    // dark values.
    for (const int longParagraph : {RuledDocumentLayout::defaultLongParagraphLength, 4}) {
        SCOPED_TRACE(longParagraph);
        doc.layout->setLongParagraphLength(longParagraph);
        // Laid out in the light first, then switched.
        doc.layout->setDarkAppearance(false);
        doc.layout->finishLayout();
        ASSERT_EQ(doc.layout->isLaidOutInRuns(doc.document.firstBlock()), longParagraph == 4);
        doc.layout->setDarkAppearance(true);

        QImage image(400, 120, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::white);
        doc.layout->draw(&painter, context);
        painter.end();

        // The brightest pixel of each run's area shows the color it was drawn with.
        auto brightest = [&](int from, int to) {
            const QRectF area = doc.layout->characterRect(from).united(doc.layout->characterRect(to - 1));
            QColor best(Qt::black);
            for (int y = int(area.top()); y < int(area.bottom()); ++y)
                for (int x = int(area.left()) + 1; x < int(area.right()) - 1; ++x)
                    if (image.pixelColor(x, y).lightness() > best.lightness())
                        best = image.pixelColor(x, y);
            return best;
        };
        EXPECT_GT(brightest(0, 1).lightness(), 200); // the box: label, white in the dark
        EXPECT_GT(brightest(2, 6).lightness(), 120); // secondary label: light grey in the dark
        const QColor redPixel = brightest(6, 10);
        EXPECT_GT(redPixel.red(), 200);
        EXPECT_LT(redPixel.blue(), 120);
    }
}

// Myanmar, Sgaw and Pwo Karen text without spaces in a narrow column: every line starts at
// a syllable, never on a mark, a stacked consonant or one that closes the syllable before.
TEST(RuledDocumentLayoutTest, MyanmarScriptLinesBreakBetweenSyllables)
{
    const QString samples[] = {
        // Myanmar: "mingalaba", "kyun-taw", "naing-ngan", with kinzi and stacked consonants.
        QString::fromUtf16(
            u"\u1019\u1004\u103A\u1039\u1002\u101C\u102C\u1015\u102B\u1000\u103B\u103D\u1014\u103A"
            u"\u1010\u1031\u102C\u103A\u1014\u102D\u102F\u1004\u103A\u1004\u1036\u1000\u1039\u1000"
            u"\u1005\u1039\u1005\u1015\u1039\u1015\u1004\u1037\u103A\u104B"),
        // Sgaw Karen.
        QString::fromUtf16(
            u"\u1000\u100A\u102E\u1000\u103B\u102D\u102C\u103A\u1010\u1062\u103A\u1021\u1031\u1063"
            u"\u1015\u1062\u1010\u1062\u103A\u101C\u102D\u1062\u103A\u1016\u1064\u104A"),
        // Pwo Karen, West and East.
        QString::fromUtf16(
            u"\u1015\u1065\u1067\u1000\u1068\u1010\u1069\u1019\u106A\u101C\u106B\u1014\u106C\u1066"
            u"\u1067\u106D\u1000\u103A\u1015\u1039\u101C\u1040\u1041\u1042\u1043"),
    };
    for (const QString &sample : samples) {
        QString text;
        for (int i = 0; i < 12; ++i)
            text += sample;
        for (const qreal width : {90.0, 133.0, 171.0}) {
            SCOPED_TRACE(width);
            RuledDocument doc(width + 2 * RuledDocumentLayout::minimumSideMargin);
            QTextCursor(&doc.document).insertText(text);
            doc.layout->finishLayout();
            const QTextLayout *layout = doc.document.firstBlock().layout();
            ASSERT_GT(layout->lineCount(), 3);
            int digitsSplit = 0;
            for (int i = 1; i < layout->lineCount(); ++i) {
                const int start = layout->lineAt(i).textStart();
                const char16_t first = text[start].unicode();
                const int category = QChar::category(char32_t(first));
                EXPECT_NE(category, QChar::Mark_NonSpacing) << "line " << i << " at " << start;
                EXPECT_NE(category, QChar::Mark_SpacingCombining) << "line " << i << " at " << start;
                EXPECT_NE(text[start - 1].unicode(), u'\u1039') << "line " << i << " at " << start;
                int next = start + 1;
                if (next < text.size() && text[next] == QChar(0x1037))
                    ++next;
                if (next < text.size()) {
                    EXPECT_TRUE(text[next] != QChar(0x103A) && text[next] != QChar(0x1039))
                        << "line " << i << " at " << start;
                }
                if (QChar(first).isDigit() && text[start - 1].isDigit())
                    ++digitsSplit;
            }
            EXPECT_EQ(digitsSplit, 0);
        }
    }
}

// A character's rectangle runs to the next cursor position: a character outside the basic
// plane or a Myanmar cluster is never cut in half.
TEST(RuledDocumentLayoutTest, CharacterRectCoversWholeClusters)
{
    struct Case
    {
        const char *name;
        QString text;
        int position;
    };
    const Case cases[] = {
        {"outside the basic plane", QStringLiteral("a\U000116DBb"), 1},
        {"Myanmar cluster", QString::fromUtf16(u"\u1014\u103A\u1000\u103B\u103D"), 2},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        RuledDocument doc;
        QTextCursor(&doc.document).insertText(testCase.text);
        const QTextBlock block = doc.document.firstBlock();
        const int next = block.layout()->nextCursorPosition(testCase.position);
        ASSERT_GT(next, testCase.position);
        const QTextLine line = block.layout()->lineAt(0);
        const qreal expected = line.cursorToX(next) - line.cursorToX(testCase.position);
        ASSERT_GT(expected, 1);
        const QRectF rect = doc.layout->characterRect(testCase.position);
        EXPECT_NEAR(rect.width(), expected, 0.01);
        EXPECT_NEAR(rect.left(),
                    doc.layout->blockBoundingRect(block).left() + line.cursorToX(testCase.position), 0.01);
    }
}

namespace {

// Every paragraph and line as the layout reports them, with the caret at each line's start.
QStringList describeLayout(QTextDocument &document, RuledDocumentLayout &layout)
{
    QStringList lines;
    lines.append(QStringLiteral("size %1 x %2")
                     .arg(layout.documentSize().width())
                     .arg(layout.documentSize().height()));
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF rect = layout.blockBoundingRect(block);
        lines.append(QStringLiteral("block %1 at %2 height %3")
                         .arg(block.blockNumber())
                         .arg(rect.top())
                         .arg(rect.height()));
        for (int i = 0; i < layout.lineCount(block); ++i) {
            const RuledDocumentLayout::LineInfo line = layout.lineInfo(block, i);
            const QRectF caret = layout.caretRect(block.position() + line.start);
            // The caret's height is the line's natural one, which Qt may measure from text
            // outside the line (a variation selector anywhere in the paragraph deepens every
            // line in some fonts): only its place along the line is compared.
            lines.append(QStringLiteral("  line %1+%2 at %3,%4 caret x %5")
                             .arg(line.start)
                             .arg(line.length)
                             .arg(line.textLeft)
                             .arg(line.fragment.top())
                             .arg(caret.left()));
        }
    }
    return lines;
}

// The first line where two descriptions differ, under the block it belongs to; empty when
// they are equal.
std::string firstDifference(const QStringList &actual, const QStringList &expected)
{
    QString block;
    // The size (the first line) last: a block that differs says more.
    for (qsizetype j = 1; j <= std::max(actual.size(), expected.size()); ++j) {
        const qsizetype i = j % std::max(actual.size(), expected.size());
        const QString a = i < actual.size() ? actual[i] : QStringLiteral("(nothing)");
        const QString e = i < expected.size() ? expected[i] : QStringLiteral("(nothing)");
        if (a != e)
            return QStringLiteral("in %1: %2, expected %3").arg(block, a, e).toStdString();
        if (a.startsWith(QStringLiteral("block ")))
            block = a;
    }
    return {};
}

// A fresh layout of an exact copy of `document`, long paragraphs in runs from `threshold` on.
std::pair<std::unique_ptr<QTextDocument>, RuledDocumentLayout *> freshLayout(const QTextDocument &document,
                                                                             qreal width, int threshold)
{
    std::unique_ptr<QTextDocument> copy(document.clone());
    auto *fresh = new RuledDocumentLayout(copy.get());
    copy->setDocumentLayout(fresh);
    copy->setPageSize(QSizeF(width, -1));
    fresh->setLongParagraphLength(threshold);
    fresh->finishLayout();
    return {std::move(copy), fresh};
}

// Random edits, merges, undos, redos and paragraph styles: after each, the incremental layout
// answers exactly as a fresh layout of the same text does. With a low `longParagraphLength`
// most paragraphs are laid out in runs of lines, and must come out as a layout of each
// paragraph whole does. Paragraphs have the note's fixed line heights, some natural ones.
void checkRandomEditsAgainstFreshLayouts(int longParagraphLength, int newlineWeight, const QString &family)
{
    std::vector<QString> pieces = {
        QStringLiteral("word "),
        QStringLiteral("a longer stretch of Latin text that wraps "),
        QString::fromUtf16(
            u"\u1019\u1004\u103A\u1039\u1002\u101C\u102C\u1015\u102B\u1000\u103B\u103D\u1014\u103A"),
        QString::fromUtf16(u"\u1000\u100A\u102E\u1000\u103B\u102D\u102C\u103A\u104A"),
        QStringLiteral("\u2610 item\n"),
        QString::fromUtf16(u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD 12 "),
        QStringLiteral("3.14 + 2,718 = 5.858 (!) "),
        QStringLiteral("\U0001F600\U0001F44D\u2764\uFE0F "),
    };
    for (int i = 0; i < newlineWeight; ++i)
        pieces.push_back(QStringLiteral("\n"));
    const qreal width = 420;
    RuledDocument doc(width);
    doc.document.setDefaultFont(noteFont(family));
    doc.layout->setLongParagraphLength(longParagraphLength);
    QTextCursor cursor(&doc.document);
    cursor.setBlockFormat(blockFormat(model::ParagraphStyle::fixedLineHeight(32)));
    QRandomGenerator random(20261216);
    auto piece = [&] { return pieces[random.bounded(int(pieces.size()))]; };
    // Long paragraphs of digits and symbols only and of emoji only, then random text.
    for (int i = 0; i < 40; ++i)
        cursor.insertText(QStringLiteral("12,345.67 + 89 = %1; (#%2) ").arg(12434.67 + i).arg(i));
    cursor.insertText(QStringLiteral("\n"));
    for (int i = 0; i < 120; ++i)
        cursor.insertText(i % 7 == 6 ? QStringLiteral(" ")
                                     : QStringLiteral("\U0001F600\u2764\uFE0F\U0001F44D"));
    cursor.insertText(QStringLiteral("\n"));
    for (int i = 0; i < 60; ++i)
        cursor.insertText(piece());
    doc.layout->finishLayout();

    bool sawRuns = false;
    bool dark = false;
    for (int step = 0; step < 300; ++step) {
        if (random.bounded(3) == 0) {
            // Long paragraphs laid out again only as far as a random screen: the edit meets
            // them in part.
            dark = !dark;
            doc.layout->setDarkAppearance(dark);
            doc.layout->layOutTo(random.bounded(std::max(1, int(doc.layout->documentSize().height()))));
        }
        const int length = doc.document.characterCount() - 1;
        const int operation = int(random.bounded(13));
        if (operation < 4 || length < 10) {
            cursor.setPosition(int(random.bounded(length + 1)));
            cursor.insertText(piece());
        } else if (operation < 6) {
            // Deleting across paragraphs merges them.
            const int from = int(random.bounded(length));
            cursor.setPosition(from);
            cursor.setPosition(std::min(length, from + 1 + int(random.bounded(40))), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        } else if (operation < 7) {
            // A change of attributes only: larger text makes taller lines where the height is
            // natural, and fewer characters to a line everywhere.
            const int from = int(random.bounded(length));
            cursor.setPosition(from);
            cursor.setPosition(std::min(length, from + 1 + int(random.bounded(60))), QTextCursor::KeepAnchor);
            QTextCharFormat larger;
            larger.setFontPointSize(17 + random.bounded(20));
            cursor.mergeCharFormat(larger);
        } else if (operation < 9) {
            // Typing a few characters one by one, as a user does.
            cursor.setPosition(int(random.bounded(length + 1)));
            for (int k = 0; k < 4; ++k)
                cursor.insertText(QString(QChar(u'a' + k)));
        } else if (operation < 11) {
            doc.document.undo();
        } else if (operation < 12) {
            doc.document.redo();
        } else {
            // A paragraph becomes body text, a title, or text of natural line height.
            cursor.setPosition(int(random.bounded(length + 1)));
            const int kind = int(random.bounded(3));
            cursor.setBlockFormat(kind == 2
                                      ? QTextBlockFormat()
                                      : blockFormat(model::ParagraphStyle::fixedLineHeight(kind ? 64 : 32)));
        }
        doc.layout->finishLayout();
        for (QTextBlock block = doc.document.begin(); block.isValid(); block = block.next())
            sawRuns = sawRuns || doc.layout->isLaidOutInRuns(block);

        // Fresh layouts of an exact copy: in runs as the incremental one, and each paragraph whole.
        const QStringList incremental = describeLayout(doc.document, *doc.layout);
        for (const int threshold : {longParagraphLength, std::numeric_limits<int>::max()}) {
            auto [copy, fresh] = freshLayout(doc.document, width, threshold);
            const std::string difference = firstDifference(incremental, describeLayout(*copy, *fresh));
            ASSERT_EQ(difference, "") << "step " << step << " threshold " << threshold;
        }
    }
    EXPECT_EQ(sawRuns, longParagraphLength < 1000);
}

// Body fonts of the setup's set whose different widths put the line breaks, and so the
// starts of runs, in different places.
const char *const bodyFamilies[] = {"DejaVu Sans", "Nimbus Sans", "Comic Neue"};

} // namespace

TEST(RuledDocumentLayoutTest, IncrementalLayoutEqualsAFreshOne)
{
    checkRandomEditsAgainstFreshLayouts(RuledDocumentLayout::defaultLongParagraphLength, 1, bodyFamilies[0]);
}

TEST(RuledDocumentLayoutTest, LongParagraphsInRunsEqualAWholeLayout)
{
    for (const char *family : bodyFamilies) {
        SCOPED_TRACE(family);
        ASSERT_TRUE(
            QFontInfo(QFont(QString::fromLatin1(family))).family().startsWith(QString::fromLatin1(family)));
        checkRandomEditsAgainstFreshLayouts(150, 0, QString::fromLatin1(family));
    }
}

// A line that starts with a box right after Myanmar text belongs to the Myanmar text's
// script item, and takes the ascent and descent of its font: a run of lines never starts
// there, however little text its layout is given.
TEST(RuledDocumentLayoutTest, RunsNeverStartAtANeutralCharacterAfterOtherText)
{
    // Lines of Myanmar text ending in "။" that grow a letter at a time: on some, the box after
    // them no longer fits and starts the next line.
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QString(i, QChar(0x1000)) + QChar(0x104B) +
                QStringLiteral("\u2610 buy milk, bread and eggs") + QChar(QChar::LineSeparator);
    RuledDocument doc(420);
    doc.document.setDefaultFont(noteFont(QStringLiteral("DejaVu Sans")));
    // Runs of about 20 characters, each given a few more: nearly every line reaches the end
    // of the text a run is given.
    doc.layout->setLongParagraphLength(40);
    setDocumentContent(doc.document, model::AttributedText(text, model::defaultAttributes()));
    doc.layout->finishLayout();
    ASSERT_TRUE(doc.layout->isLaidOutInRuns(doc.document.firstBlock()));
    auto [whole, wholeLayout] = freshLayout(doc.document, 420, std::numeric_limits<int>::max());
    EXPECT_EQ(
        firstDifference(describeLayout(doc.document, *doc.layout), describeLayout(*whole, *wholeLayout)), "");
    const QTextBlock block = doc.document.firstBlock();
    int boxLines = 0;
    for (int i = 0; i < doc.layout->lineCount(block); ++i) {
        const int start = doc.layout->lineInfo(block, i).start;
        boxLines += text[start] == QChar(0x2610);
        EXPECT_EQ(doc.layout->caretRect(start), wholeLayout->caretRect(start)) << "line " << i;
    }
    ASSERT_GT(boxLines, 0); // the case the text is made for
}

TEST(RunStartRuleTest, StartsOnlyWhereTheTextBeforeCannotMatter)
{
    struct Case
    {
        const char *name;
        QString text;
        Qt::LayoutDirection direction;
        QList<int> allowed; // positions 0 … size - 1
    };
    const Case cases[] = {
        {"letters of a script of their own", QStringLiteral("ab \u1000\u103B"), Qt::LeftToRight, {0, 1, 3}},
        {"neutrals after a letter", QStringLiteral("a \u2610 1 a"), Qt::LeftToRight, {0, 6}},
        {"digits and symbols only", QStringLiteral("1 \u2610"), Qt::LeftToRight, {0, 1, 2}},
        {"digits and symbols only, right to left", QStringLiteral("1 \u2610"), Qt::RightToLeft, {0}},
        {"a neutral beginning", QStringLiteral("12 \u2610 a b"), Qt::LeftToRight, {0, 5, 7}},
        {"emoji only", QStringLiteral("\U0001F600\U0001F44D"), Qt::LeftToRight, {0, 2}},
        {"a combining mark", QStringLiteral("a\u0301b"), Qt::LeftToRight, {0, 2}},
        {"a strong direction without a script", QStringLiteral("1\u2102 2"), Qt::LeftToRight, {0}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const RunStartRule rule(testCase.text, testCase.direction);
        QList<int> allowed;
        for (int i = 0; i < testCase.text.size(); ++i) {
            if (rule.allows(i))
                allowed.append(i);
        }
        EXPECT_EQ(allowed, testCase.allowed);
        EXPECT_FALSE(rule.allows(int(testCase.text.size())));
    }
    EXPECT_TRUE(RunStartRule::suitsRuns(QStringLiteral("abc \u1000\U0001F600")));
    EXPECT_FALSE(RunStartRule::suitsRuns(QStringLiteral("abc \u05D0")));
    EXPECT_FALSE(RunStartRule::suitsRuns(QStringLiteral("abc \u202B\u05D0\u202C")));
    EXPECT_FALSE(RunStartRule::suitsRuns(QStringLiteral("abc \u200F")));        // a right-to-left mark
    EXPECT_FALSE(RunStartRule::suitsRuns(QStringLiteral("abc \uFE8D\uFEDF")));  // Arabic presentation forms
    EXPECT_FALSE(RunStartRule::suitsRuns(QStringLiteral("abc \u2067x\u2069"))); // an isolate
}

// Myanmar-script runs are drawn in the chosen Myanmar family, and giving them that family
// never makes Qt report every paragraph as changed on the next keystroke.
TEST(RuledDocumentLayoutTest, MyanmarRunsGetTheMyanmarFamilyWithoutRelayingOutEverything)
{
    RuledDocument doc(600);
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("Paragraph \u1000\u103B\u1014\u103A\u1010\u1031\u102C\u103A words\n");
    setDocumentContent(doc.document, model::AttributedText(text, model::defaultAttributes()));
    doc.layout->finishLayout();

    // Qt draws the Myanmar run in the Myanmar family, after the Latin of the paragraph's own.
    QTextLayout *laidOut = doc.document.firstBlock().layout();
    QTextLayout sample(doc.document.firstBlock().text(), laidOut->font());
    QList<QTextLayout::FormatRange> formats;
    for (QTextBlock::iterator it = doc.document.firstBlock().begin(); !it.atEnd(); ++it)
        formats.append({it.fragment().position(), it.fragment().length(), it.fragment().charFormat()});
    sample.setFormats(formats);
    sample.beginLayout();
    sample.createLine();
    sample.endLayout();
    QStringList families;
    for (const QGlyphRun &run : sample.glyphRuns())
        families.append(run.rawFont().familyName());
    EXPECT_TRUE(families.contains(text::ScriptFonts::myanmarFamily())) << families.join(u',').toStdString();
    EXPECT_EQ(families.size(), 2) << families.join(u',').toStdString();

    int widest = 0;
    QObject::connect(&doc.document, &QTextDocument::contentsChange,
                     [&](int, int, int added) { widest = std::max(widest, added); });
    QTextCursor cursor(&doc.document);
    const QTextBlock second = doc.document.firstBlock().next();
    for (const QString &typed : {QStringLiteral("x"), QStringLiteral("\u1001"), QStringLiteral("y")}) {
        cursor.setPosition(second.position() + 3);
        cursor.insertText(typed);
        doc.layout->finishLayout();
    }
    EXPECT_LE(widest, second.length());
}

// A long paragraph is laid out only as far as something asks: the first screen of a note
// that is one pasted paragraph needs a few runs of lines, exact ones, and an edit there
// keeps it so. Finishing the layout gives what a layout of the paragraph whole gives.
TEST(RuledDocumentLayoutTest, LongParagraphsAreLaidOutAsFarAsAsked)
{
    QString paragraph;
    while (paragraph.size() < 60000)
        paragraph += QStringLiteral("Words of a long paragraph pasted without a break ") +
                     QString::fromUtf16(u"\u1000\u103B\u1014\u103A\u1010\u1031\u102C\u103A\u104B ");
    auto makeDocument = [&](RuledDocument &doc, int longParagraph) {
        doc.layout->setLongParagraphLength(longParagraph);
        setDocumentContent(doc.document, model::AttributedText(paragraph, model::defaultAttributes()));
    };
    RuledDocument partial(600);
    makeDocument(partial, RuledDocumentLayout::defaultLongParagraphLength);
    RuledDocument whole(600);
    makeDocument(whole, std::numeric_limits<int>::max());
    whole.layout->finishLayout();

    // What the first screen asks for, with an edit on it.
    partial.layout->layOutTo(800);
    EXPECT_FALSE(partial.layout->isLayoutComplete());
    for (RuledDocument *doc : {&partial, &whole}) {
        QTextCursor cursor(&doc->document);
        cursor.setPosition(120);
        cursor.insertText(QStringLiteral("inserted "));
        cursor.setPosition(40);
        cursor.setPosition(70, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    EXPECT_FALSE(partial.layout->isLayoutComplete());
    for (const int position : {0, 57, 300, 1500}) {
        SCOPED_TRACE(position);
        EXPECT_EQ(partial.layout->lineFragmentRect(position), whole.layout->lineFragmentRect(position));
        EXPECT_EQ(partial.layout->caretRect(position), whole.layout->caretRect(position));
        const QPointF point = partial.layout->caretRect(position).center();
        EXPECT_EQ(partial.layout->hitTest(point, Qt::FuzzyHit), whole.layout->hitTest(point, Qt::FuzzyHit));
    }
    EXPECT_FALSE(partial.layout->isLayoutComplete());
    // A question about the far end lays out up to it.
    const int far = paragraph.size() - 100;
    EXPECT_EQ(partial.layout->lineFragmentRect(far), whole.layout->lineFragmentRect(far));

    partial.layout->finishLayout();
    EXPECT_TRUE(partial.layout->isLayoutComplete());
    EXPECT_EQ(describeLayout(partial.document, *partial.layout),
              describeLayout(whole.document, *whole.layout));
}

// Drawing the top of a long paragraph whose caret lies at its far end lays out only what is
// drawn, in the light and after a switch to the dark, which lays runs out again.
TEST(RuledDocumentLayoutTest, DrawingTheTopNeverLaysOutDownToACaretBelow)
{
    QString paragraph;
    while (paragraph.size() < 200000)
        paragraph += QStringLiteral("Words of a long paragraph pasted without a break ") +
                     QString::fromUtf16(u"\u1000\u103B\u1014\u103A\u1010\u1031\u102C\u103A\u104B ");
    RuledDocument doc(600);
    setDocumentContent(doc.document, model::AttributedText(paragraph, model::defaultAttributes()));
    QImage image(600, 400, QImage::Format_RGB32);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, 0, 600, 400);
    context.cursorPosition = int(paragraph.size());
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark);
        doc.layout->setDarkAppearance(dark);
        QPainter painter(&image);
        doc.layout->draw(&painter, context);
        painter.end();
        EXPECT_FALSE(doc.layout->isLayoutComplete());
    }
    // The caret is drawn where it is shown.
    context.cursorPosition = 10;
    image.fill(Qt::white);
    doc.layout->setCaretColor(Qt::red);
    QPainter painter(&image);
    doc.layout->draw(&painter, context);
    painter.end();
    const QRectF caret = doc.layout->caretRect(10);
    EXPECT_EQ(image.pixelColor(int(caret.left()), int(caret.center().y())), QColor(Qt::red));
    EXPECT_FALSE(doc.layout->isLayoutComplete());
}

// Role colors reach a paragraph laid out whole as formats on its own layout, set when it is
// laid out for the appearance; formats others set there (the text control's for text an
// input method is composing) stay.
TEST(RuledDocumentLayoutTest, RoleColorsAreFormatsThatKeepThoseOfOthers)
{
    RuledDocument doc(400);
    model::TextAttributes red = model::defaultAttributes();
    red.foregroundColor = model::TextColor::role(model::ColorRole::red);
    model::AttributedText text(QStringLiteral("plain "), model::defaultAttributes());
    text.append(QStringLiteral("red"), red);
    setDocumentContent(doc.document, text);
    doc.layout->setDarkAppearance(true);
    const QTextBlock block = doc.document.firstBlock();
    QImage image(400, 100, QImage::Format_RGB32);
    auto draw = [&] {
        QPainter painter(&image);
        doc.layout->draw(&painter, {});
    };
    draw();
    auto foregrounds = [&] {
        QList<QColor> colors;
        for (const QTextLayout::FormatRange &range : block.layout()->formats())
            colors.append(range.format.foreground().color());
        return colors;
    };
    const QColor darkRed = model::colorForRole(model::ColorRole::red, true);
    EXPECT_EQ(foregrounds(), QList<QColor>{darkRed});

    // Composing text in the paragraph, as the text control does it.
    QTextLayout::FormatRange composing;
    composing.start = 2;
    composing.length = 3;
    composing.format.setFontUnderline(true);
    block.layout()->setPreeditArea(2, QStringLiteral("abc"));
    block.layout()->setFormats({composing});
    doc.document.markContentsDirty(block.position(), block.length());
    draw();
    const QList<QTextLayout::FormatRange> formats = block.layout()->formats();
    EXPECT_TRUE(std::any_of(formats.begin(), formats.end(), [](const QTextLayout::FormatRange &range) {
        return range.format.fontUnderline();
    }));
    EXPECT_TRUE(foregrounds().contains(darkRed));

    // Back in the light the text carries its own values: none of ours are left.
    doc.layout->setDarkAppearance(false);
    draw();
    EXPECT_FALSE(foregrounds().contains(darkRed));
    EXPECT_EQ(block.layout()->formats().size(), 1);
}

// Tops are sums of the heights before, after any change of a height or of the blocks.
TEST(BlockGeometryIndexTest, TopsFollowHeightsAndSplices)
{
    BlockGeometryIndex index;
    index.reset({32, 64, 32, 96});
    EXPECT_EQ(index.top(3), 128);
    EXPECT_EQ(index.totalHeight(), 224);
    EXPECT_EQ(index.indexAtY(95), 1);
    EXPECT_EQ(index.indexAtY(96), 2);
    EXPECT_EQ(index.indexAtY(-5), 0);
    EXPECT_EQ(index.indexAtY(1e6), 3);

    index.setHeight(0, 64);
    EXPECT_EQ(index.top(2), 128);
    // Blocks 1 and 2 become three blocks; the last keeps its height and moves.
    index.at(3).laidOut = true;
    index.splice(1, 2, 3);
    ASSERT_EQ(index.count(), 5);
    for (int i = 1; i <= 3; ++i)
        index.setHeight(i, 32);
    EXPECT_EQ(index.top(4), 64 + 96);
    EXPECT_TRUE(index.at(4).laidOut);
    EXPECT_FALSE(index.at(2).laidOut);
    EXPECT_EQ(index.totalHeight(), 64 + 96 + 96);

    index.setFirstDirty(5);
    EXPECT_TRUE(index.isComplete());
    index.markDirty(2);
    EXPECT_EQ(index.firstDirty(), 2);
    EXPECT_FALSE(index.isComplete());
}

// A stretch without break opportunities longer than any line (an unbroken word in many
// format runs) breaks where Qt's own word-or-anywhere wrapping breaks it, around ordinary
// words before and after; the layout only skips measuring the stretch to its end each line.
TEST(RuledDocumentLayoutTest, LongUnbrokenStretchesBreakAsQtWrapsThem)
{
    RuledDocument doc(300); // a 260-point column
    model::TextAttributes bold = model::defaultAttributes();
    bold.font = model::TextFont::system(17, 700);
    model::AttributedText text(QStringLiteral("Some words before the stretch "), model::defaultAttributes());
    for (int i = 0; i < 600; ++i)
        text.append(QStringLiteral("ab"), i % 2 ? bold : model::defaultAttributes());
    text.append(QStringLiteral(" and some words after it, over a line or two of the column."),
                model::defaultAttributes());
    setDocumentContent(doc.document, text);
    doc.layout->finishLayout();
    const QTextBlock block = doc.document.firstBlock();

    // The same text and formats in a layout of Qt's own, wrapped at words or else anywhere.
    QTextLayout reference(block.text(), doc.document.defaultFont(), doc.layout->paintDevice());
    QList<QTextLayout::FormatRange> formats;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        formats.append({it.fragment().position() - block.position(), it.fragment().length(),
                        it.fragment().charFormat()});
    reference.setFormats(formats);
    QTextOption option = block.layout()->textOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    reference.setTextOption(option);
    reference.beginLayout();
    for (QTextLine line = reference.createLine(); line.isValid(); line = reference.createLine())
        line.setLineWidth(260);
    reference.endLayout();

    ASSERT_GT(reference.lineCount(), 10);
    ASSERT_EQ(block.layout()->lineCount(), reference.lineCount());
    for (int i = 0; i < reference.lineCount(); ++i) {
        EXPECT_EQ(block.layout()->lineAt(i).textStart(), reference.lineAt(i).textStart()) << i;
        EXPECT_EQ(block.layout()->lineAt(i).textLength(), reference.lineAt(i).textLength()) << i;
    }
}
