#include "text/TextDocumentConversion.h"

#include "text/ScriptFonts.h"
#include "text/TextFormatProperties.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <initializer_list>
#include <unordered_map>

namespace quillo::text {

using model::TextAttributes;

namespace {

constexpr int lastColorRole = int(model::ColorRole::purple);
constexpr int lastDesign = int(model::SystemFontDesign::monospaced);

// Clamps [start, start + length) to [0, size]; 64-bit so that huge lengths cannot overflow.
std::pair<int, int> clampedRange(int start, int length, int size)
{
    const qint64 first = std::clamp<qint64>(start, 0, size);
    const qint64 last = std::clamp<qint64>(qint64(start) + qint64(length), first, size);
    return {int(first), int(last)};
}

// The characters QTextCursor::insertText turns into block separators.
bool isParagraphBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) ||
           c == QChar(0xFDD1);
}

// The family the font machinery really draws a font with, never a generic alias.
QString concreteFamily(const QFont &font)
{
    return QFontInfo(font).family();
}

QString firstInstalled(std::initializer_list<const char *> candidates)
{
    for (const char *candidate : candidates) {
        const QString family = QString::fromLatin1(candidate);
        if (QFontDatabase::hasFamily(family))
            return family;
    }
    return {};
}

QString standardFamily()
{
    static const QString family = concreteFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    return family;
}

QString monospacedFamily()
{
    static const QString family = concreteFamily(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return family;
}

QString serifFamily()
{
    static const QString family = [] {
        QString found = firstInstalled(
            {"Noto Serif", "DejaVu Serif", "Liberation Serif", "Times New Roman", "Georgia", "Times"});
        if (found.isEmpty()) {
            QFont font;
            font.setStyleHint(QFont::Serif);
            found = concreteFamily(QFont(font.defaultFamily()));
        }
        return found;
    }();
    return family;
}

QString roundedFamily()
{
    static const QString family = [] {
        const QString found = firstInstalled(
            {"M PLUS Rounded 1c", "Arial Rounded MT Bold", "Nunito", "Varela Round", "Comfortaa"});
        return found.isEmpty() ? standardFamily() : found;
    }();
    return family;
}

bool hasFontProperty(const QTextCharFormat &format)
{
    for (int property : {TextProperty::SystemFont, TextProperty::FontDesign, int(QTextFormat::FontFamilies),
                         int(QTextFormat::FontPointSize), int(QTextFormat::FontPixelSize),
                         int(QTextFormat::FontWeight), int(QTextFormat::FontItalic)}) {
        if (format.hasProperty(property))
            return true;
    }
    return false;
}

// A style of 0 or 1 is Qt's own flag; any other value rides along in `extraProperty`.
int lineStyle(const QTextCharFormat &format, bool drawn, int extraProperty)
{
    if (format.hasProperty(extraProperty))
        return format.intProperty(extraProperty);
    return drawn ? 1 : 0;
}

// Everything but the paragraph style.
TextAttributes characterAttributes(const QTextCharFormat &format)
{
    TextAttributes attributes;
    if (hasFontProperty(format)) {
        model::TextFont font;
        if (!format.boolProperty(TextProperty::SystemFont))
            font.family = format.fontFamilies().toStringList().value(0);
        const int design = format.intProperty(TextProperty::FontDesign);
        if (design >= 0 && design <= lastDesign)
            font.design = model::SystemFontDesign(design);
        if (format.hasProperty(QTextFormat::FontPointSize))
            font.pointSize = format.fontPointSize();
        else if (format.hasProperty(QTextFormat::FontPixelSize)) // from pasted HTML; a point is a pixel
            font.pointSize = format.intProperty(QTextFormat::FontPixelSize);
        if (format.hasProperty(QTextFormat::FontWeight))
            font.weight = format.fontWeight();
        font.italic = format.fontItalic();
        attributes.font = font;
    }

    const int role = format.intProperty(TextProperty::ColorRole) - 1;
    if (role >= 0 && role <= lastColorRole)
        attributes.foregroundColor = model::TextColor::role(model::ColorRole(role));
    else if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        attributes.foregroundColor = model::TextColor::fixed(format.foreground().color());

    attributes.underlineStyle = lineStyle(format, format.fontUnderline(), TextProperty::UnderlineStyle);
    attributes.strikethroughStyle =
        lineStyle(format, format.fontStrikeOut(), TextProperty::StrikethroughStyle);
    return attributes;
}

// Converts each distinct pair of character and block format of a document once. The
// attributes stay where they are (std::unordered_map never moves its elements).
class FormatCache
{
public:
    // `holder` is a QTextFragment, or a QTextBlock for the separator before it.
    template <typename T> const TextAttributes &attributes(const T &holder, const QTextBlock &paragraph)
    {
        const quint64 key =
            quint64(quint32(holder.charFormatIndex())) << 32 | quint32(paragraph.blockFormatIndex());
        auto it = m_attributes.find(key);
        if (it == m_attributes.end())
            it =
                m_attributes.emplace(key, textAttributes(holder.charFormat(), paragraph.blockFormat())).first;
        return it->second;
    }

private:
    std::unordered_map<quint64, TextAttributes> m_attributes;
};

// The characters of [first, last) with a "\n" for each block separator.
QString plainText(const QTextDocument &document, int first, int last)
{
    QString text;
    if (qint64(last - first) * 4 >= document.characterCount()) {
        // Copying the whole buffer is a plain copy: 0.5 ms for 1.8 M characters, where a
        // cursor's selection takes 8 ms.
        text = document.toRawText().mid(first, last - first);
    } else {
        // A cursor copies just the range; the document itself is left untouched.
        QTextCursor cursor(const_cast<QTextDocument *>(&document));
        cursor.setPosition(first);
        cursor.setPosition(last, QTextCursor::KeepAnchor);
        text = cursor.selectedText();
    }
    for (QChar &c : text) {
        if (c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1))
            c = u'\n';
    }
    return text;
}

} // namespace

QTextCharFormat charFormat(const TextAttributes &attributes)
{
    QTextCharFormat format;
    if (attributes.font) {
        const model::TextFont &font = *attributes.font;
        if (font.isSystemFont())
            format.setProperty(TextProperty::SystemFont, true);
        // Myanmar-script characters are drawn in our Myanmar family, never in whatever the
        // system would substitute.
        format.setFontFamilies(text::ScriptFonts::familiesWithScriptFallback(resolvedFontFamily(font)));
        format.setFontStyleStrategy(text::ScriptFonts::scriptFallbackStrategy);
        format.setProperty(TextProperty::FontDesign, int(font.design));
        format.setFontPointSize(font.pointSize);
        format.setFontWeight(font.weight);
        format.setFontItalic(font.italic);
    }
    if (attributes.foregroundColor) {
        const model::TextColor &color = *attributes.foregroundColor;
        // A role is drawn with its light value unless the layout resolves it for dark. The
        // label color, the color of most text, has no brush: it is drawn with the pen the
        // layout sets for the appearance, so it needs no drawing of its own in the dark.
        if (!color.isRole() || color.colorRole() != model::ColorRole::label)
            format.setForeground(color.resolved(false));
        if (color.isRole())
            format.setProperty(TextProperty::ColorRole, int(color.colorRole()) + 1);
    }
    if (attributes.underlineStyle != 0) {
        format.setFontUnderline(true);
        if (attributes.underlineStyle != 1)
            format.setProperty(TextProperty::UnderlineStyle, attributes.underlineStyle);
    }
    if (attributes.strikethroughStyle != 0) {
        format.setFontStrikeOut(true);
        if (attributes.strikethroughStyle != 1)
            format.setProperty(TextProperty::StrikethroughStyle, attributes.strikethroughStyle);
    }
    return format;
}

QTextBlockFormat blockFormat(const std::optional<model::ParagraphStyle> &style)
{
    QTextBlockFormat format;
    if (!style)
        return format;
    format.setProperty(TextProperty::HasParagraphStyle, true);
    switch (style->alignment) {
    case model::TextAlignment::natural:
        format.setAlignment(Qt::AlignLeft);
        break;
    case model::TextAlignment::left:
        format.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        break;
    case model::TextAlignment::center:
        format.setAlignment(Qt::AlignHCenter);
        break;
    case model::TextAlignment::right:
        format.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        break;
    case model::TextAlignment::justified:
        format.setAlignment(Qt::AlignJustify);
        break;
    }
    format.setProperty(TextProperty::MinimumLineHeight, style->minimumLineHeight);
    format.setProperty(TextProperty::MaximumLineHeight, style->maximumLineHeight);
    format.setProperty(TextProperty::LineHeightMultiple, style->lineHeightMultiple);
    format.setProperty(TextProperty::ParagraphSpacing, style->paragraphSpacing);
    // Qt's own layout (print preview, plain QTextEdit) then comes close to the real one.
    if (style->minimumLineHeight > 0 && style->minimumLineHeight == style->maximumLineHeight)
        format.setLineHeight(style->minimumLineHeight, QTextBlockFormat::FixedHeight);
    if (style->paragraphSpacing != 0)
        format.setBottomMargin(style->paragraphSpacing);
    return format;
}

std::optional<model::ParagraphStyle> paragraphStyle(const QTextBlockFormat &format)
{
    if (!format.boolProperty(TextProperty::HasParagraphStyle))
        return std::nullopt;
    model::ParagraphStyle style;
    const Qt::Alignment alignment = format.alignment();
    if (alignment & Qt::AlignJustify)
        style.alignment = model::TextAlignment::justified;
    else if (alignment & Qt::AlignHCenter)
        style.alignment = model::TextAlignment::center;
    else if (alignment & Qt::AlignRight)
        style.alignment = model::TextAlignment::right;
    else if (alignment & Qt::AlignAbsolute)
        style.alignment = model::TextAlignment::left;
    else
        style.alignment = model::TextAlignment::natural;
    style.minimumLineHeight = format.doubleProperty(TextProperty::MinimumLineHeight);
    style.maximumLineHeight = format.doubleProperty(TextProperty::MaximumLineHeight);
    style.lineHeightMultiple = format.doubleProperty(TextProperty::LineHeightMultiple);
    style.paragraphSpacing = format.doubleProperty(TextProperty::ParagraphSpacing);
    return style;
}

TextAttributes textAttributes(const QTextCharFormat &character, const QTextBlockFormat &block)
{
    TextAttributes attributes = characterAttributes(character);
    attributes.paragraphStyle = paragraphStyle(block);
    return attributes;
}

QString resolvedFontFamily(const model::TextFont &font)
{
    if (!font.isSystemFont())
        return font.family;
    switch (font.design) {
    case model::SystemFontDesign::standard:
        return standardFamily();
    case model::SystemFontDesign::rounded:
        return roundedFamily();
    case model::SystemFontDesign::serif:
        return serifFamily();
    case model::SystemFontDesign::monospaced:
        return monospacedFamily();
    }
    return standardFamily();
}

void insertAttributedText(QTextCursor &cursor, const model::AttributedText &text)
{
    if (cursor.isNull())
        return;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (text.isEmpty()) {
        cursor.endEditBlock();
        return;
    }

    const QTextBlock block = cursor.block();
    const QTextBlockFormat originalFormat = cursor.blockFormat();
    // Text of the block after the insertion point ends up in the last inserted paragraph.
    const bool blockContinues = cursor.position() < block.position() + block.length() - 1;
    const std::vector<model::AttributedText::Run> &runs = text.runs();
    if (cursor.atBlockStart())
        cursor.setBlockFormat(blockFormat(runs.front().attributes.paragraphStyle));

    const QString &string = text.string();
    int runStart = 0;
    for (size_t r = 0; r < runs.size(); ++r) {
        const model::AttributedText::Run &run = runs[r];
        const int runEnd = runStart + run.length;
        const QTextCharFormat format = charFormat(run.attributes);
        int pieceStart = runStart;
        for (int i = runStart; i < runEnd; ++i) {
            if (!isParagraphBreak(string[i]))
                continue;
            if (i > pieceStart)
                cursor.insertText(string.mid(pieceStart, i - pieceStart), format);
            // The new block holds the paragraph after the break: its style is that of its
            // first character, or the block's own when only the rest of that block follows.
            QTextBlockFormat next;
            if (i + 1 < runEnd)
                next = blockFormat(run.attributes.paragraphStyle);
            else if (r + 1 < runs.size())
                next = blockFormat(runs[r + 1].attributes.paragraphStyle);
            else
                next = blockContinues ? originalFormat : blockFormat(run.attributes.paragraphStyle);
            cursor.insertBlock(next, format);
            pieceStart = i + 1;
        }
        if (runEnd > pieceStart)
            cursor.insertText(string.mid(pieceStart, runEnd - pieceStart), format);
        runStart = runEnd;
    }
    cursor.endEditBlock();
}

void replaceRange(QTextCursor &cursor, int start, int length, const model::AttributedText &replacement)
{
    const QTextDocument *document = cursor.document();
    if (!document)
        return;
    const auto [first, last] = clampedRange(start, length, document->characterCount() - 1);
    cursor.setPosition(first);
    cursor.setPosition(last, QTextCursor::KeepAnchor);
    insertAttributedText(cursor, replacement);
}

model::AttributedText attributedText(const QTextDocument &document, int start, int length)
{
    const int size = document.characterCount() - 1;
    const auto [first, last] = clampedRange(start, length < 0 ? size : length, size);
    model::AttributedText result;
    if (first == last)
        return result;

    // First the stretches of equal formats, with each distinct pair of formats converted
    // once; then the runs in one allocation. Long notes have tens of thousands of stretches.
    FormatCache formats;
    std::vector<std::pair<int, const TextAttributes *>> pieces;
    const auto add = [&pieces](int pieceLength, const TextAttributes *attributes) {
        if (!pieces.empty() && pieces.back().second == attributes)
            pieces.back().first += pieceLength;
        else
            pieces.emplace_back(pieceLength, attributes);
    };
    // Positions are counted along instead of asked for: each position lookup is a tree search.
    QTextBlock block = document.findBlock(first);
    int blockStart = block.position();
    while (block.isValid() && blockStart < last) {
        int fragmentStart = blockStart;
        for (auto it = block.begin(); !it.atEnd() && fragmentStart < last; ++it) {
            const QTextFragment fragment = it.fragment();
            const int fragmentEnd = fragmentStart + fragment.length();
            if (fragmentEnd > first)
                add(std::min(fragmentEnd, last) - std::max(fragmentStart, first),
                    &formats.attributes(fragment, block));
            fragmentStart = fragmentEnd;
        }
        const QTextBlock next = block.next();
        const int separator = blockStart + block.length() - 1;
        // The separator carries the block char format of the block it opens.
        if (next.isValid() && separator >= first && separator < last)
            add(1, &formats.attributes(next, block));
        blockStart = separator + 1;
        block = next;
    }

    std::vector<model::AttributedText::Run> runs;
    runs.reserve(pieces.size());
    for (const auto &[pieceLength, attributes] : pieces)
        runs.push_back({pieceLength, *attributes});
    const QString string = plainText(document, first, last);
    // Should the counts ever disagree, the characters are kept rather than lost.
    if (!model::AttributedText::fromRuns(string, std::move(runs), &result))
        result = model::AttributedText(string);
    return result;
}

std::pair<int, int> paragraphRange(const QTextDocument &document, int start, int length)
{
    const int size = document.characterCount() - 1;
    const auto [first, last] = clampedRange(start, length, size);
    const QTextBlock firstBlock = document.findBlock(first);
    const QTextBlock lastBlock = last > first ? document.findBlock(last - 1) : firstBlock;
    const int rangeStart = firstBlock.position();
    const int rangeEnd = std::min(lastBlock.position() + lastBlock.length(), size);
    return {rangeStart, rangeEnd - rangeStart};
}

void setDocumentContent(QTextDocument &document, const model::AttributedText &text)
{
    // Without undo the load records nothing, which also makes it faster.
    const bool undoEnabled = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // Nothing of the old first paragraph may leak into the new one.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setBlockCharFormat(QTextCharFormat());
    insertAttributedText(cursor, text);
    cursor.endEditBlock();
    document.setUndoRedoEnabled(undoEnabled);
    document.clearUndoRedoStacks();
    document.setModified(false);
}

} // namespace quillo::text
