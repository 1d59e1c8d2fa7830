#include "export/PdfReplacementText.h"

// Only the standard smart pointers of qpdf are used, never its old PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFTokenizer.hh>
#include <qpdf/QPDFWriter.hh>

#include <QDebug>

#include <exception>
#include <map>
#include <memory>
#include <string>

namespace quillo::exporting {
namespace {

using Token = QPDFTokenizer::Token;

// The fonts of the whole file, as PDF resource names to the recorded font numbers.
using FontNames = std::map<std::string, int>;

// "/Span <</ActualText <FEFF…>>> BDC": the text as UTF-16BE with its byte order mark.
std::string spanStart(const QString &text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string span = "/Span <</ActualText <FEFF";
    span.reserve(span.size() + 4 * size_t(text.size()) + 12);
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        for (int shift = 12; shift >= 0; shift -= 4)
            span += hex[(unit >> shift) & 0xF];
    }
    span += ">>> BDC\n";
    return span;
}

// Rewrites one page's content stream: each text object (BT … ET) is held back until its
// end, checked against the next record, and written with a span around the glyphs of each
// replacement. Qt writes every glyph of an object as "x y Td <glyph> Tj"; a span starts
// before the Td of its first glyph and ends after the Tj of its last. What Qt writes after
// the glyphs (a second, emboldening pass, in a span of its own) stays outside.
class ReplacementTextFilter : public QPDFObjectHandle::TokenFilter
{
public:
    ReplacementTextFilter(const std::vector<PdfTextObject> *objects, FontNames &fonts,
                          PdfReplacementResult &result)
        : m_objects(objects), m_fonts(fonts), m_result(result)
    {
    }

    void handleToken(const Token &token) override
    {
        if (!m_inObject) {
            if (token.isWord("BT"))
                startObject();
            else
                writeToken(token);
            return;
        }
        const auto type = token.getType();
        if (type == QPDFTokenizer::tt_space || type == QPDFTokenizer::tt_comment) {
            m_object += token.getRawValue();
            return;
        }
        if (m_atInstructionStart) {
            m_instructionStart = m_object.size();
            m_atInstructionStart = false;
        }
        m_object += token.getRawValue();
        if (type == QPDFTokenizer::tt_name) {
            m_lastName = token.getValue();
            return;
        }
        if (type != QPDFTokenizer::tt_word)
            return;
        const std::string &op = token.getValue();
        bool followsTd = false;
        if (op == "ET") {
            endObject();
            return;
        } else if (op == "Tf") {
            m_font = m_lastName;
        } else if (op == "BDC" || op == "BMC" || op == "Tm") {
            m_glyphsEnded = m_glyphsEnded || !m_glyphStart.empty();
        } else if (op == "Tj" && !m_glyphsEnded) {
            m_glyphStart.push_back(m_previousWasTd ? m_previousStart : m_instructionStart);
            m_glyphEnd.push_back(m_object.size());
        } else if (op == "Td") {
            followsTd = true;
        }
        m_previousWasTd = followsTd;
        m_previousStart = m_instructionStart;
        m_atInstructionStart = true;
    }

    void handleEOF() override
    {
        // A text object left open at the end is written as it came.
        if (m_inObject)
            write(m_object);
        m_inObject = false;
    }

private:
    void startObject()
    {
        m_inObject = true;
        m_object = "BT";
        m_glyphStart.clear();
        m_glyphEnd.clear();
        m_font.clear();
        m_lastName.clear();
        m_glyphsEnded = false;
        m_previousWasTd = false;
        m_atInstructionStart = true;
        m_instructionStart = m_previousStart = m_object.size();
    }

    void endObject()
    {
        m_inObject = false;
        const PdfTextObject *record =
            m_objects && m_next < m_objects->size() ? &(*m_objects)[m_next] : nullptr;
        ++m_next;
        bool matches = record && !m_font.empty() && int(m_glyphStart.size()) == record->glyphCount;
        if (matches) {
            const auto [known, added] = m_fonts.emplace(m_font, record->font);
            matches = added || known->second == record->font;
        }
        if (!matches) {
            ++m_result.unmatched;
            write(m_object);
            return;
        }
        ++m_result.matched;
        size_t written = 0;
        for (const PdfTextObject::Replacement &replacement : record->replacements) {
            const int last = replacement.firstGlyph + replacement.glyphCount - 1;
            if (replacement.glyphCount <= 0 || replacement.firstGlyph < 0 || last >= record->glyphCount)
                continue;
            const size_t start = m_glyphStart[size_t(replacement.firstGlyph)];
            const size_t end = m_glyphEnd[size_t(last)];
            if (start < written)
                continue;
            write(m_object.data() + written, start - written);
            write(spanStart(replacement.text));
            write(m_object.data() + start, end - start);
            write("\nEMC", 4);
            written = end;
        }
        write(m_object.data() + written, m_object.size() - written);
    }

    const std::vector<PdfTextObject> *m_objects;
    FontNames &m_fonts;
    PdfReplacementResult &m_result;
    size_t m_next = 0;

    // The text object being read: its bytes, where each glyph's instructions start and
    // end in them, and its font.
    bool m_inObject = false;
    std::string m_object;
    std::vector<size_t> m_glyphStart;
    std::vector<size_t> m_glyphEnd;
    std::string m_font;
    std::string m_lastName;
    bool m_glyphsEnded = false;
    bool m_atInstructionStart = false;
    size_t m_instructionStart = 0;
    size_t m_previousStart = 0;
    bool m_previousWasTd = false;
};

} // namespace

PdfReplacementResult addPdfReplacementText(QByteArray &pdf, const PdfTextPages &pages)
{
    PdfReplacementResult result;
    try {
        QPDF document;
        document.setSuppressWarnings(true);
        document.processMemoryFile("export", pdf.constData(), size_t(pdf.size()));
        std::vector<QPDFPageObjectHelper> pdfPages = QPDFPageDocumentHelper(document).getAllPages();
        FontNames fonts;
        for (size_t i = 0; i < pdfPages.size(); ++i) {
            const std::vector<PdfTextObject> *objects =
                i < pages.size() && pdfPages.size() == pages.size() ? &pages[i] : nullptr;
            pdfPages[i].addContentTokenFilter(
                std::make_shared<ReplacementTextFilter>(objects, fonts, result));
        }
        QPDFWriter writer(document);
        writer.setOutputMemory();
        writer.setDeterministicID(true);
        // Streams that are not rewritten (fonts, pictures) are copied as they are.
        writer.setDecodeLevel(qpdf_dl_none);
        writer.write();
        const std::shared_ptr<Buffer> written = writer.getBufferSharedPointer();
        pdf = QByteArray(reinterpret_cast<const char *>(written->getBuffer()), qsizetype(written->getSize()));
        result.written = true;
    } catch (const std::exception &error) {
        qWarning("The PDF's text could not be added: %s", error.what());
        result = {};
    }
    return result;
}

} // namespace quillo::exporting
