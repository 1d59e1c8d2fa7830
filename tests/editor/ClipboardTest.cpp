// Copy and paste inside Quillo keep every attribute; text from other programs keeps what a
// note can hold and follows the appearance.
#include "AttributedTextChecks.h"
#include "editor/NoteTextView.h"
#include "model/ContentArchive.h"
#include "text/TextDocumentConversion.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

using namespace quillo;
using namespace quillo::editor;
using namespace quillo::text;

namespace {

// Mixes color roles with a fixed color, system fonts with a named one, and adds strikethrough,
// underline and a paragraph style, so that losing one kind of attribute makes a whole-text
// comparison fail.
model::AttributedText richSample()
{
    model::TextAttributes title = model::defaultAttributes();
    title.font = model::TextFont::system(30, 700);
    // The height of 64 differs from the 32 that pasted HTML paragraphs get further down, so a
    // paste that forced that height on the title would be noticed.
    title.paragraphStyle = model::ParagraphStyle::fixedLineHeight(64, model::TextAlignment::center);
    model::AttributedText text(QStringLiteral("Plan\n"), title);
    // The boxes and the line break keep the default attributes; strikethrough starts only at the
    // first letter of "eggs", which puts a run border inside a paragraph.
    text.append(QStringLiteral("\u2610 milk\n\u2611 "), model::defaultAttributes());
    model::TextAttributes done = model::defaultAttributes();
    done.strikethroughStyle = 1;
    done.foregroundColor = model::TextColor::role(model::ColorRole::secondaryLabel);
    text.append(QStringLiteral("eggs"), done);
    text.append(QStringLiteral("\n"), model::defaultAttributes());
    model::TextAttributes red = model::defaultAttributes();
    red.foregroundColor = model::TextColor::role(model::ColorRole::red);
    // U+1006 and U+103A are a letter and its combining sign: one shape on screen but two positions
    // in the string. Offsets count UTF-16 units, so "red" starts at 22 in the whole sample, not at
    // 21.
    text.append(QStringLiteral("\u1006\u103A red "), red);
    model::TextAttributes picked = model::defaultAttributes();
    picked.foregroundColor = model::TextColor::fixed(QColor(0x12, 0x34, 0x56));
    picked.font =
        model::TextFont{QStringLiteral("DejaVu Serif"), model::SystemFontDesign::standard, 21, 400, true};
    picked.underlineStyle = 1;
    text.append(QStringLiteral("picked"), picked);
    return text;
}

} // namespace

// Goes from one view over the clipboard into a second one, first with the whole note, then with a
// single word put between two letters.
TEST(ClipboardTest, CopyAndPasteInsideQuilloKeepEveryAttribute)
{
    NoteTextView source;
    setDocumentContent(*source.document(), richSample());
    source.selectAll();
    source.copy();
    // These three checks stop the test early if the sample cannot be encoded or does not survive
    // being set in a document and read back. A mismatch further down then points at the copy or
    // the paste.
    ASSERT_FALSE(model::encodeContentArchive(richSample()).isEmpty());
    ASSERT_EQ(attributedText(*source.document()), richSample());
    ASSERT_FALSE(model::encodeContentArchive(attributedText(*source.document())).isEmpty());
    // The copy has to offer the editor's own type, which carries the attributes, next to plain
    // text and HTML for programs that do not know it.
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(NoteTextView::attributedTextMimeType));
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasText());
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasHtml());

    // A second view is used, so whatever it shows can only have come over the clipboard.
    NoteTextView target;
    target.paste();
    const model::AttributedText pasted = attributedText(*target.document());
    EXPECT_EQ(pasted, richSample());
    // And after a save and a reload.
    EXPECT_EQ(model::decodeContentArchive(model::encodeContentArchive(pasted)), richSample());

    // A part of a paragraph pasted into the middle of another.
    QTextCursor cursor = source.textCursor();
    // Selects positions 22 to 25. The first setPosition moves both ends, the second leaves the
    // anchor behind, and the view follows only once the cursor is set back, because textCursor()
    // returns a copy.
    cursor.setPosition(richSample().string().indexOf(QStringLiteral("red")));
    cursor.setPosition(cursor.position() + 3, QTextCursor::KeepAnchor);
    source.setTextCursor(cursor);
    source.copy();
    setDocumentContent(*target.document(),
                       model::AttributedText(QStringLiteral("ab"), model::defaultAttributes()));
    QTextCursor middle = target.textCursor();
    // Position 1 lies between "a" and "b". The result must be three runs: the red must not spread
    // to either neighbour, and the neighbours must not recolor the word.
    middle.setPosition(1);
    target.setTextCursor(middle);
    target.paste();
    model::AttributedText expected(QStringLiteral("a"), model::defaultAttributes());
    model::TextAttributes red = model::defaultAttributes();
    red.foregroundColor = model::TextColor::role(model::ColorRole::red);
    expected.append(QStringLiteral("red"), red);
    expected.append(QStringLiteral("b"), model::defaultAttributes());
    EXPECT_EQ(attributedText(*target.document()), expected);
}

TEST(ClipboardTest, TextFromOtherProgramsFollowsTheNote)
{
    NoteTextView target;
    model::TextAttributes typing = model::defaultAttributes();
    typing.font = model::TextFont::system(24, 700);
    target.setTypingAttributes(typing);

    auto *plain = new QMimeData;
    plain->setText(QStringLiteral("one\ntwo"));
    // The clipboard takes ownership of the mime data, so nothing here deletes it.
    QApplication::clipboard()->setMimeData(plain);
    target.paste();
    // Both paragraphs and the break between them carry the typing attributes, since plain text
    // brings none of its own.
    EXPECT_EQ(attributedText(*target.document()), model::AttributedText(QStringLiteral("one\ntwo"), typing));

    // Black or uncolored rich text becomes the label color; other colors stay; every
    // paragraph gets the ruled line height.
    setDocumentContent(*target.document(), model::AttributedText());
    auto *rich = new QMimeData;
    rich->setHtml(QStringLiteral("<p>plain <span style=\"color:#000000\">black</span> "
                                 "<span style=\"color:#ff0000\">red</span></p><p>next</p>"));
    QApplication::clipboard()->setMimeData(rich);
    target.paste();
    const model::AttributedText pasted = attributedText(*target.document());
    ASSERT_EQ(pasted.string(), QStringLiteral("plain black red\nnext"));
    // In "plain black red\nnext" position 0 is text without a color, 6 is the first letter of the
    // explicitly black word, and 16 is the first letter after the paragraph break.
    for (int position : {0, 6, 16}) {
        const model::TextAttributes at = pasted.attributesAt(position);
        // The attribute is optional, so ASSERT ends the test before an empty value is
        // dereferenced.
        ASSERT_TRUE(at.foregroundColor);
        EXPECT_TRUE(at.foregroundColor->isRole()) << position;
        EXPECT_EQ(at.foregroundColor->colorRole(), model::ColorRole::label) << position;
        ASSERT_TRUE(at.paragraphStyle);
        EXPECT_EQ(at.paragraphStyle->minimumLineHeight, 32) << position;
        EXPECT_EQ(at.paragraphStyle->maximumLineHeight, 32) << position;
    }
    // Position 12 is the first letter of "red". Its color has to arrive as a fixed value, not as a
    // role, which would change with the appearance.
    const model::TextAttributes red = pasted.attributesAt(12);
    ASSERT_TRUE(red.foregroundColor);
    EXPECT_FALSE(red.foregroundColor->isRole());
    EXPECT_EQ(QColor::fromRgba(red.foregroundColor->fixedValue()), QColor(255, 0, 0));
}

// HTML from elsewhere that names local files (a picture, a page background, a style sheet)
// reads none of them: such a file could be a pipe that never answers or an endless device.
TEST(ClipboardTest, PastedHtmlLoadsNoFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString picture = folder.filePath(QStringLiteral("picture.png"));
    QImage(4, 4, QImage::Format_RGB32).save(picture);
    const QString sheet = folder.filePath(QStringLiteral("sheet.css"));
    {
        QFile file(sheet);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("p { color: red }");
    }
    // Every opening of the two files is seen, whoever opens them.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watches are added only after both files are written and closed; otherwise the test's own
    // opening of them would be counted.
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(picture).constData(), IN_OPEN), 0);
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(sheet).constData(), IN_OPEN), 0);

    const QString pictureUrl = QUrl::fromLocalFile(picture).toString();
    const QString sheetUrl = QUrl::fromLocalFile(sheet).toString();
    NoteTextView target;
    auto *rich = new QMimeData;
    // Both addresses go into one arg() call, which fills the places in a single pass. With chained
    // calls, a percent sign and digit inside the first address could be taken for a place to fill.
    rich->setHtml(QStringLiteral("<html><head><link rel=\"stylesheet\" href=\"%2\"></head><body>"
                                 "<div style=\"background-image:url(%1)\">behind</div>"
                                 "<table background=\"%1\"><tr><td>cell</td></tr></table>"
                                 "<p>a <img src=\"%1\" width=\"4\"> picture</p></body></html>")
                      .arg(pictureUrl, sheetUrl));
    QApplication::clipboard()->setMimeData(rich);
    target.paste();

    char events[4096];
    // The descriptor is non-blocking, so with no event queued the read returns -1 at once instead
    // of waiting. A positive count means at least one opening was reported.
    const ssize_t read = ::read(watch, events, sizeof events);
    ::close(watch);
    EXPECT_LE(read, 0) << "a file named by the pasted HTML was opened";
    const QString pasted = attributedText(*target.document()).string();
    // The text has to arrive all the same, or a paste that dropped everything would pass.
    EXPECT_TRUE(pasted.contains(QStringLiteral("behind")) && pasted.contains(QStringLiteral("picture")))
        << pasted.toStdString();
}

// What the format panel cannot set does not come in by paste either: a line a billion
// points high in our own format, a 2000-point font in HTML.
TEST(ClipboardTest, PastedMeasuresStayWithinTheEditorsLimits)
{
    model::TextAttributes absurd = model::defaultAttributes();
    absurd.paragraphStyle = model::ParagraphStyle::fixedLineHeight(1e9);
    absurd.font = model::TextFont::system(1e6);
    auto *ours = new QMimeData;
    // The data is put together without a source view, so no editor command gets to limit the
    // numbers before the paste.
    ours->setData(NoteTextView::attributedTextMimeType,
                  model::encodeContentArchive(model::AttributedText(QStringLiteral("tall"), absurd)));
    QApplication::clipboard()->setMimeData(ours);
    NoteTextView target;
    target.paste();
    // The height of 1e9 has to come down to maximumLineHeight and the size of 1e6 to
    // maximumFontSize, while the text and the other attributes stay as they were.
    model::TextAttributes clamped = model::defaultAttributes();
    clamped.paragraphStyle = model::ParagraphStyle::fixedLineHeight(model::maximumLineHeight);
    clamped.font = model::TextFont::system(model::maximumFontSize);
    EXPECT_EQ(attributedText(*target.document()), model::AttributedText(QStringLiteral("tall"), clamped));

    // Emptied first, so that position 0 below belongs to the HTML paste and not to "tall".
    setDocumentContent(*target.document(), model::AttributedText());
    auto *rich = new QMimeData;
    rich->setHtml(QStringLiteral("<p><span style=\"font-size:2000pt\">big</span></p>"));
    QApplication::clipboard()->setMimeData(rich);
    target.paste();
    const model::TextAttributes big = attributedText(*target.document()).attributesAt(0);
    ASSERT_TRUE(big.font);
    EXPECT_EQ(big.font->pointSize, model::maximumFontSize);
}
