#pragma once

#include "model/AttributedText.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <optional>
#include <utility>

class QTextCursor;
class QTextDocument;

namespace quillo::text {

// Conversions between the editor's QTextDocument and model::AttributedText.
//
// A document holds paragraph styles per block, so a paragraph's style is the style of
// its first character (of its "\n" when it is empty). The "\n" between two blocks is the
// block separator: its character attributes are the block char format of the block that
// follows, its paragraph style is that of the paragraph it ends. Texts whose paragraphs
// carry one style each come back from a document exactly as they went in.
//
// Document positions equal offsets into the text. "\r", U+2029 and the frame marks
// U+FDD0/U+FDD1 cannot be held as characters by a document; each becomes one paragraph
// break (read back as "\n"), so positions stay equal.

// The character format of a set of attributes; absent attributes set no property.
QTextCharFormat charFormat(const model::TextAttributes &attributes);

// The block format of a paragraph style; no style gives a plain block format.
QTextBlockFormat blockFormat(const std::optional<model::ParagraphStyle> &style);

// The inverse of charFormat and blockFormat.
model::TextAttributes textAttributes(const QTextCharFormat &character, const QTextBlockFormat &block);
std::optional<model::ParagraphStyle> paragraphStyle(const QTextBlockFormat &block);

// A family that exists on this machine to draw a font with: for the system font the
// family of its design, otherwise the named family itself. Main thread only (cached).
QString resolvedFontFamily(const model::TextFont &font);

// Replaces the cursor's selection by `text` in one edit block. When the insertion starts
// at a block start, that block takes the style of the first inserted paragraph.
void insertAttributedText(QTextCursor &cursor, const model::AttributedText &text);

// Replaces [start, start + length) (clamped) by `replacement`; the cursor ends after it.
void replaceRange(QTextCursor &cursor, int start, int length, const model::AttributedText &replacement);

// The text of [start, start + length) (clamped; a negative length runs to the end).
model::AttributedText attributedText(const QTextDocument &document, int start = 0, int length = -1);

// {start, length} of [start, start + length) (clamped) extended to the whole paragraphs it
// touches, including the "\n" that ends the last of them when there is one. An empty range
// gives the paragraph it lies in.
std::pair<int, int> paragraphRange(const QTextDocument &document, int start, int length);

// Replaces the whole content of `document` by `text` as one change that cannot be undone:
// the undo stack is empty and the document unmodified afterwards.
void setDocumentContent(QTextDocument &document, const model::AttributedText &text);

} // namespace quillo::text
