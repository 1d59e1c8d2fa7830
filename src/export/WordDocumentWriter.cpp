#include "export/WordDocumentWriter.h"

#include "export/ZipPackageWriter.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

namespace quillo::exporting {

using model::AttributedText;
using model::ParagraphStyle;
using model::TextAttributes;

namespace {

constexpr std::string_view xmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

constexpr std::string_view contentTypesBody =
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/word/document.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
    R"(<Override PartName="/docProps/core.xml" )"
    R"(ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)"
    R"(</Types>)";

constexpr std::string_view relationshipsBody =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="word/document.xml"/>)"
    R"(<Relationship Id="rId2" )"
    R"(Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" )"
    R"(Target="docProps/core.xml"/>)"
    R"(</Relationships>)";

constexpr std::string_view coreHead =
    R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:title>)";
constexpr std::string_view coreTail = "</dc:title><dc:creator>Quillo</dc:creator></cp:coreProperties>";

constexpr std::string_view documentHead =
    R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)";
// An A4 page (in twentieths of a point) with 2 cm margins on every side.
constexpr std::string_view documentTail =
    R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>)"
    R"(<w:pgMar w:top="1134" w:right="1134" w:bottom="1134" w:left="1134" )"
    R"(w:header="708" w:footer="708" w:gutter="0"/></w:sectPr></w:body></w:document>)";

// The font word processors ship for the Myanmar blocks, which all of the note's script
// languages use; any other font would show boxes or unshaped text there.
constexpr std::string_view myanmarFonts = R"(<w:rFonts w:ascii="Myanmar Text" w:hAnsi="Myanmar Text" )"
                                          R"(w:eastAsia="Myanmar Text" w:cs="Myanmar Text"/>)";

// Rounds halves away from zero; non-finite or absurd values (never produced by the
// editor) are clamped so the conversion to an integer stays defined.
qint64 rounded(double value)
{
    if (!std::isfinite(value))
        return 0;
    return qint64(std::round(std::clamp(value, -1e15, 1e15)));
}

// ASCII characters that XML text takes as they are.
constexpr std::array<bool, 128> plainAscii = [] {
    std::array<bool, 128> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[size_t(c)] = c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
    plain['\t'] = plain['\n'] = plain['\r'] = true;
    return plain;
}();

// Whether the text is all printable ASCII without markup characters. Branch-free with
// no early exit, so the compiler tests many units per instruction.
bool isPlainAscii(QStringView text)
{
    const char16_t *units = text.utf16();
    unsigned special = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = units[i];
        special |= unsigned(char16_t(c - 0x20) > 0x5E) | unsigned(c == u'&') | unsigned(c == u'<') |
                   unsigned(c == u'>') | unsigned(c == u'"') | unsigned(c == u'\'');
    }
    return special == 0;
}

// The growing output of one part, written directly as UTF-8: one pass over the text
// and no intermediate UTF-16 copy of the markup.
class Utf8Buffer
{
public:
    explicit Utf8Buffer(qsizetype capacity) { m_bytes.resize(std::max<qsizetype>(capacity, 64)); }

    qsizetype size() const { return m_size; }
    void truncate(qsizetype size) { m_size = size; }

    void append(std::string_view markup)
    {
        char *out = room(qsizetype(markup.size()));
        memcpy(out, markup.data(), markup.size());
        m_size += qsizetype(markup.size());
    }

    void appendDecimal(qint64 value)
    {
        char digits[24];
        const auto [end, error] = std::to_chars(std::begin(digits), std::end(digits), value);
        Q_UNUSED(error); // 24 characters hold every 64-bit value
        append(std::string_view(digits, size_t(end - digits)));
    }

    void appendHexByte(int value)
    {
        constexpr char hexDigits[] = "0123456789ABCDEF";
        char *out = room(2);
        out[0] = hexDigits[(value >> 4) & 0xF];
        out[1] = hexDigits[value & 0xF];
        m_size += 2;
    }

    // The text with markup characters escaped and the characters XML 1.0 cannot hold (C0
    // controls other than tab, line feed and return; U+FFFE and U+FFFF) dropped, encoded
    // as UTF-8.
    void appendEscaped(QStringView text)
    {
        // "&quot;" (6 bytes for one unit) is the longest any UTF-16 unit becomes.
        char *const begin = room(text.size() * 6);
        char *out = begin;
        const char16_t *units = text.utf16();
        const qsizetype count = text.size();
        // Runs of plain English, the bulk of most notes, need no escaping or encoding.
        if (isPlainAscii(text)) {
            for (qsizetype i = 0; i < count; ++i)
                out[i] = char(units[i]);
            m_size += count;
            return;
        }
        for (qsizetype i = 0; i < count; ++i) {
            char32_t c = units[i];
            if (c < 0x80) {
                if (plainAscii[c]) {
                    *out++ = char(c);
                    continue;
                }
                std::string_view entity;
                switch (c) {
                case '&':
                    entity = "&amp;";
                    break;
                case '<':
                    entity = "&lt;";
                    break;
                case '>':
                    entity = "&gt;";
                    break;
                case '"':
                    entity = "&quot;";
                    break;
                case '\'':
                    entity = "&apos;";
                    break;
                default:
                    continue; // other C0 controls: dropped
                }
                memcpy(out, entity.data(), entity.size());
                out += entity.size();
                continue;
            }
            if (c < 0x800) {
                *out++ = char(0xC0 | (c >> 6));
                *out++ = char(0x80 | (c & 0x3F));
                continue;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < count && QChar::isLowSurrogate(units[i + 1])) {
                c = QChar::surrogateToUcs4(char16_t(c), units[++i]);
                *out++ = char(0xF0 | (c >> 18));
                *out++ = char(0x80 | ((c >> 12) & 0x3F));
                *out++ = char(0x80 | ((c >> 6) & 0x3F));
                *out++ = char(0x80 | (c & 0x3F));
                continue;
            }
            if (QChar::isSurrogate(c))
                c = QChar::ReplacementCharacter; // a lone surrogate has no UTF-8 form
            else if (c >= 0xFFFE)
                continue; // U+FFFE and U+FFFF are not XML 1.0 characters: dropped
            *out++ = char(0xE0 | (c >> 12));
            *out++ = char(0x80 | ((c >> 6) & 0x3F));
            *out++ = char(0x80 | (c & 0x3F));
        }
        m_size += out - begin;
    }

    QByteArray take()
    {
        m_bytes.truncate(m_size);
        return std::move(m_bytes);
    }

private:
    // Makes room for `extra` more bytes and returns where they go.
    char *room(qsizetype extra)
    {
        if (m_size + extra > m_bytes.size())
            m_bytes.resize(std::max(m_bytes.size() * 2, m_size + extra));
        return m_bytes.data() + m_size;
    }

    QByteArray m_bytes;
    qsizetype m_size = 0;
};

// The red, green and blue bytes of a color, or none when it has no RGB value.
std::optional<std::array<int, 3>> rgbBytes(const QColor &color)
{
    if (!color.isValid())
        return std::nullopt;
    // As extended RGB every color model keeps its components, which may lie outside 0…1
    // and are clamped below.
    const QColor rgb = color.toExtendedRgb();
    const auto byte = [](float component) {
        return component <= 0 ? 0 : int(rounded(double(std::min(component, 1.0f)) * 255.0));
    };
    return std::array<int, 3>{byte(rgb.redF()), byte(rgb.greenF()), byte(rgb.blueF())};
}

QColor exportedColor(const model::TextColor &color)
{
    // Documents have no appearance of their own; roles take their light values.
    return color.resolved(false);
}

void appendParagraphProperties(Utf8Buffer &out, const ParagraphStyle *style)
{
    if (!style)
        return;
    out.append(R"(<w:pPr><w:spacing w:after=")");
    out.appendDecimal(rounded(style->paragraphSpacing * 20));
    out.append(R"(" w:line=")");
    if (style->minimumLineHeight > 0) {
        out.appendDecimal(rounded(style->minimumLineHeight * 20));
        out.append(R"(" w:lineRule="exact"/>)");
    } else {
        out.appendDecimal(style->lineHeightMultiple > 0 ? rounded(style->lineHeightMultiple * 240) : 240);
        out.append(R"(" w:lineRule="auto"/>)");
    }
    switch (style->alignment) {
    case model::TextAlignment::justified:
        out.append(R"(<w:jc w:val="both"/>)");
        break;
    case model::TextAlignment::center:
        out.append(R"(<w:jc w:val="center"/>)");
        break;
    case model::TextAlignment::right:
        out.append(R"(<w:jc w:val="right"/>)");
        break;
    case model::TextAlignment::natural:
    case model::TextAlignment::left:
        break;
    }
    out.append("</w:pPr>");
}

bool isContentBreak(char16_t c)
{
    return c == u'\t' || c == u'\u2028';
}

// What a run's text needs besides plain escaping, found in one pass: a character of the
// Myanmar blocks (all in the BMP, so UTF-16 units suffice), a tab or a line separator.
// The loop has no branches or early exit, so the compiler turns it into vector instructions.
struct RunTextTraits
{
    bool myanmarScript = false;
    bool contentBreaks = false;

    explicit RunTextTraits(QStringView text)
    {
        const char16_t *units = text.utf16();
        unsigned myanmar = 0;
        unsigned breaks = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = units[i];
            myanmar |= unsigned(char16_t(c - 0x1000) <= 0x9F) | unsigned(char16_t(c - 0xA9E0) <= 0x1F) |
                       unsigned(char16_t(c - 0xAA60) <= 0x1F);
            breaks |= unsigned(c == u'\t') | unsigned(c == u'\u2028');
        }
        myanmarScript = myanmar != 0;
        contentBreaks = breaks != 0;
    }
};

void appendRunProperties(Utf8Buffer &out, const TextAttributes &attributes, bool myanmarScript)
{
    const qsizetype start = out.size();
    out.append("<w:rPr>");
    const qsizetype contentStart = out.size();

    const std::optional<model::TextFont> &font = attributes.font;
    if (myanmarScript) {
        out.append(myanmarFonts);
    } else if (font && !font->isSystemFont() && !font->family.startsWith(u'.')) {
        // The system font has no name a word processor could find, so it is left to the reader.
        out.append(R"(<w:rFonts w:ascii=")");
        out.appendEscaped(font->family);
        out.append(R"(" w:hAnsi=")");
        out.appendEscaped(font->family);
        out.append(R"(" w:cs=")");
        out.appendEscaped(font->family);
        out.append(R"("/>)");
    }
    if (font && font->isBold())
        out.append("<w:b/><w:bCs/>");
    if (font && font->italic)
        out.append("<w:i/><w:iCs/>");
    if (attributes.strikethroughStyle != 0)
        out.append("<w:strike/>");
    if (attributes.foregroundColor) {
        const std::optional<std::array<int, 3>> rgb = rgbBytes(exportedColor(*attributes.foregroundColor));
        // Black is every reader's default, so it needs no element.
        if (rgb && (*rgb)[0] + (*rgb)[1] + (*rgb)[2] != 0) {
            out.append(R"(<w:color w:val=")");
            for (const int component : *rgb)
                out.appendHexByte(component);
            out.append(R"("/>)");
        }
    }
    if (font) {
        const qint64 halfPoints = rounded(font->pointSize * 2);
        out.append(R"(<w:sz w:val=")");
        out.appendDecimal(halfPoints);
        out.append(R"("/><w:szCs w:val=")");
        out.appendDecimal(halfPoints);
        out.append(R"("/>)");
    }
    // Every underline style is written as the single line the editor draws.
    if (attributes.underlineStyle != 0)
        out.append(R"(<w:u w:val="single"/>)");

    if (out.size() == contentStart)
        out.truncate(start);
    else
        out.append("</w:rPr>");
}

void appendTextElement(Utf8Buffer &out, QStringView text)
{
    if (text.isEmpty())
        return;
    out.append(R"(<w:t xml:space="preserve">)");
    out.appendEscaped(text);
    out.append("</w:t>");
}

void appendRunContent(Utf8Buffer &out, QStringView runText, bool contentBreaks)
{
    // Tab and line separator are control characters, which always form grapheme clusters
    // of their own; a run without them is one piece of text.
    if (!contentBreaks) {
        appendTextElement(out, runText);
        return;
    }
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, runText);
    qsizetype pendingStart = 0;
    qsizetype clusterStart = 0;
    for (qsizetype clusterEnd = clusters.toNextBoundary(); clusterEnd != -1;
         clusterEnd = clusters.toNextBoundary()) {
        if (clusterEnd - clusterStart == 1 && isContentBreak(runText[clusterStart].unicode())) {
            appendTextElement(out, runText.sliced(pendingStart, clusterStart - pendingStart));
            out.append(runText[clusterStart] == u'\t' ? "<w:tab/>" : "<w:br/>");
            pendingStart = clusterEnd;
        }
        clusterStart = clusterEnd;
    }
    appendTextElement(out, runText.sliced(pendingStart));
}

unsigned isParagraphSeparator(char16_t c)
{
    return unsigned(c == u'\n') | unsigned(c == u'\r') | unsigned(c == u'\u2029');
}

// The position of the first paragraph separator at or after `from`, or the text's end.
qsizetype paragraphEnd(QStringView text, qsizetype from)
{
    const char16_t *units = text.utf16();
    const qsizetype size = text.size();
    // Separators are rare against the text between them: blocks of units are tested
    // without branches first (vector instructions), then the block with a hit unit by unit.
    constexpr qsizetype block = 64;
    qsizetype position = from;
    for (; position + block <= size; position += block) {
        unsigned found = 0;
        for (qsizetype k = 0; k < block; ++k)
            found |= isParagraphSeparator(units[position + k]);
        if (found)
            break;
    }
    while (position < size && !isParagraphSeparator(units[position]))
        ++position;
    return position;
}

// Walks the attribute runs forward; paragraphs are visited in text order, so each
// lookup continues where the previous one stopped.
class RunCursor
{
public:
    explicit RunCursor(const std::vector<AttributedText::Run> &runs) : m_runs(runs) {}

    // Moves to the run containing `position` (never backwards).
    void seek(qsizetype position)
    {
        while (m_index < m_runs.size() && m_start + m_runs[m_index].length <= position) {
            m_start += m_runs[m_index].length;
            ++m_index;
        }
    }

    // The attributes of the current run; empty ones past the last run.
    const TextAttributes &attributes() const
    {
        return m_index < m_runs.size() ? m_runs[m_index].attributes : m_none;
    }

    qsizetype runEnd(qsizetype textLength) const
    {
        return m_index < m_runs.size() ? m_start + m_runs[m_index].length : textLength;
    }

private:
    const std::vector<AttributedText::Run> &m_runs;
    const TextAttributes m_none;
    size_t m_index = 0;
    qsizetype m_start = 0;
};

void appendParagraph(Utf8Buffer &out, QStringView text, RunCursor &cursor, qsizetype start, qsizetype end)
{
    // An empty paragraph takes the style of the character at its position (its separator).
    cursor.seek(std::min(start, text.size() - 1));
    const std::optional<ParagraphStyle> &style = cursor.attributes().paragraphStyle;
    out.append("<w:p>");
    appendParagraphProperties(out, style ? &*style : nullptr);
    for (qsizetype position = start; position < end;) {
        cursor.seek(position);
        const qsizetype runEnd = std::min(end, cursor.runEnd(text.size()));
        const QStringView runText = text.sliced(position, runEnd - position);
        const RunTextTraits traits(runText);
        out.append("<w:r>");
        appendRunProperties(out, cursor.attributes(), traits.myanmarScript);
        appendRunContent(out, runText, traits.contentBreaks);
        out.append("</w:r>");
        position = runEnd;
    }
    out.append("</w:p>");
}

void appendParagraphs(Utf8Buffer &out, const AttributedText &attributed)
{
    const QStringView text = attributed.string();
    if (text.isEmpty()) {
        out.append("<w:p></w:p>");
        return;
    }
    RunCursor cursor(attributed.runs());
    qsizetype start = 0;
    // A separator at the very end opens no further paragraph.
    while (start < text.size()) {
        const qsizetype end = paragraphEnd(text, start);
        appendParagraph(out, text, cursor, start, end);
        if (end == text.size())
            break;
        start = end + 1;
        if (text[end] == u'\r' && start < text.size() && text[start] == u'\n')
            ++start;
    }
}

QByteArray fixedPart(std::string_view body)
{
    Utf8Buffer out(qsizetype(xmlDeclaration.size() + body.size()));
    out.append(xmlDeclaration);
    out.append(body);
    return out.take();
}

QByteArray corePropertiesPart(const QString &title)
{
    Utf8Buffer out(qsizetype(xmlDeclaration.size() + coreHead.size() + coreTail.size()) + title.size() * 3);
    out.append(xmlDeclaration);
    out.append(coreHead);
    out.appendEscaped(title);
    out.append(coreTail);
    return out.take();
}

QByteArray documentPart(const AttributedText &text)
{
    // Room for the text and typical markup per run; the buffer doubles if a note needs more.
    Utf8Buffer out(qsizetype(xmlDeclaration.size() + documentHead.size() + documentTail.size()) +
                   text.length() * 3 / 2 + qsizetype(text.runs().size()) * 200 + 64);
    out.append(xmlDeclaration);
    out.append(documentHead);
    appendParagraphs(out, text);
    out.append(documentTail);
    return out.take();
}

} // namespace

QByteArray WordDocumentWriter::data(const AttributedText &text, const QString &title)
{
    std::vector<ZipEntry> entries;
    entries.reserve(4);
    entries.push_back({QStringLiteral("[Content_Types].xml"), fixedPart(contentTypesBody)});
    entries.push_back({QStringLiteral("_rels/.rels"), fixedPart(relationshipsBody)});
    entries.push_back({QStringLiteral("docProps/core.xml"), corePropertiesPart(title)});
    entries.push_back({QStringLiteral("word/document.xml"), documentPart(text)});
    // Four parts reach the archive's 4 GiB limits only for a text no editor holds;
    // then no bytes are better than a file that cannot be opened.
    return ZipPackageWriter::archive(entries).value_or(QByteArray());
}

QString WordDocumentWriter::contentTypesXML()
{
    return QString::fromUtf8(fixedPart(contentTypesBody));
}

QString WordDocumentWriter::relationshipsXML()
{
    return QString::fromUtf8(fixedPart(relationshipsBody));
}

QString WordDocumentWriter::corePropertiesXML(const QString &title)
{
    return QString::fromUtf8(corePropertiesPart(title));
}

QString WordDocumentWriter::documentXML(const AttributedText &text)
{
    return QString::fromUtf8(documentPart(text));
}

QString WordDocumentWriter::paragraphProperties(const std::optional<ParagraphStyle> &style)
{
    Utf8Buffer out(0);
    appendParagraphProperties(out, style ? &*style : nullptr);
    return QString::fromUtf8(out.take());
}

QString WordDocumentWriter::runProperties(const TextAttributes &attributes, QStringView runText)
{
    Utf8Buffer out(0);
    appendRunProperties(out, attributes, RunTextTraits(runText).myanmarScript);
    return QString::fromUtf8(out.take());
}

QString WordDocumentWriter::runContent(QStringView runText)
{
    Utf8Buffer out(runText.size());
    appendRunContent(out, runText, RunTextTraits(runText).contentBreaks);
    return QString::fromUtf8(out.take());
}

QString WordDocumentWriter::xmlEscaped(QStringView text)
{
    Utf8Buffer out(text.size());
    out.appendEscaped(text);
    return QString::fromUtf8(out.take());
}

bool WordDocumentWriter::containsMyanmarScript(QStringView text)
{
    return RunTextTraits(text).myanmarScript;
}

std::optional<QString> WordDocumentWriter::hexColor(const model::TextColor &color)
{
    return hexColor(exportedColor(color));
}

std::optional<QString> WordDocumentWriter::hexColor(const QColor &color)
{
    const std::optional<std::array<int, 3>> rgb = rgbBytes(color);
    if (!rgb)
        return std::nullopt;
    Utf8Buffer out(6);
    for (const int component : *rgb)
        out.appendHexByte(component);
    return QString::fromUtf8(out.take());
}

} // namespace quillo::exporting
