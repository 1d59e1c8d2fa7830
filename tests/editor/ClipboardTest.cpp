// Copy and paste inside Quillo keep every attribute; text from other programs keeps what a
// note can hold and follows the appearance.
#include "AttributedTextChecks.h"
#include "editor/NoteTextView.h"
#include "text/TextDocumentConversion.h"
#include "model/ContentArchive.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace quillo;
using namespace quillo::editor;
using namespace quillo::text;

namespace {

model::AttributedText richSample()
{
    model::TextAttributes title = model::defaultAttributes();
    title.font = model::TextFont::system(30, 700);
    title.paragraphStyle = model::ParagraphStyle::fixedLineHeight(64, model::TextAlignment::center);
    model::AttributedText text(QStringLiteral("Plan\n"), title);
    text.append(QStringLiteral("\u2610 milk\n\u2611 "), model::defaultAttributes());
    model::TextAttributes done = model::defaultAttributes();
    done.strikethroughStyle = 1;
    done.foregroundColor = model::TextColor::role(model::ColorRole::secondaryLabel);
    text.append(QStringLiteral("eggs"), done);
    text.append(QStringLiteral("\n"), model::defaultAttributes());
    model::TextAttributes red = model::defaultAttributes();
    red.foregroundColor = model::TextColor::role(model::ColorRole::red);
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

TEST(ClipboardTest, CopyAndPasteInsideQuilloKeepEveryAttribute)
{
    NoteTextView source;
    setDocumentContent(*source.document(), richSample());
    source.selectAll();
    source.copy();
    ASSERT_FALSE(model::encodeContentArchive(richSample()).isEmpty());
    ASSERT_EQ(attributedText(*source.document()), richSample());
    ASSERT_FALSE(model::encodeContentArchive(attributedText(*source.document())).isEmpty());
    ASSERT_TRUE(QApplication::clipboard()->mimeData()->hasFormat(NoteTextView::attributedTextMimeType));
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasText());
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->hasHtml());

    NoteTextView target;
    target.paste();
    const model::AttributedText pasted = attributedText(*target.document());
    EXPECT_EQ(pasted, richSample());
    // And after a save and a reload.
    EXPECT_EQ(model::decodeContentArchive(model::encodeContentArchive(pasted)), richSample());

    // A part of a paragraph pasted into the middle of another.
    QTextCursor cursor = source.textCursor();
    cursor.setPosition(richSample().string().indexOf(QStringLiteral("red")));
    cursor.setPosition(cursor.position() + 3, QTextCursor::KeepAnchor);
    source.setTextCursor(cursor);
    source.copy();
    setDocumentContent(*target.document(),
                       model::AttributedText(QStringLiteral("ab"), model::defaultAttributes()));
    QTextCursor middle = target.textCursor();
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
    QApplication::clipboard()->setMimeData(plain);
    target.paste();
    EXPECT_EQ(attributedText(*target.document()), model::AttributedText(QStringLiteral("one\ntwo"), typing));

    // Black or uncoloured rich text becomes the label colour; other colours stay; every
    // paragraph gets the ruled line height.
    setDocumentContent(*target.document(), model::AttributedText());
    auto *rich = new QMimeData;
    rich->setHtml(QStringLiteral("<p>plain <span style=\"color:#000000\">black</span> "
                                 "<span style=\"color:#ff0000\">red</span></p><p>next</p>"));
    QApplication::clipboard()->setMimeData(rich);
    target.paste();
    const model::AttributedText pasted = attributedText(*target.document());
    ASSERT_EQ(pasted.string(), QStringLiteral("plain black red\nnext"));
    for (int position : {0, 6, 16}) {
        const model::TextAttributes at = pasted.attributesAt(position);
        ASSERT_TRUE(at.foregroundColor);
        EXPECT_TRUE(at.foregroundColor->isRole()) << position;
        EXPECT_EQ(at.foregroundColor->colorRole(), model::ColorRole::label) << position;
        ASSERT_TRUE(at.paragraphStyle);
        EXPECT_EQ(at.paragraphStyle->minimumLineHeight, 32) << position;
        EXPECT_EQ(at.paragraphStyle->maximumLineHeight, 32) << position;
    }
    const model::TextAttributes red = pasted.attributesAt(12);
    ASSERT_TRUE(red.foregroundColor);
    EXPECT_FALSE(red.foregroundColor->isRole());
    EXPECT_EQ(QColor::fromRgba(red.foregroundColor->fixedValue()), QColor(255, 0, 0));
}
