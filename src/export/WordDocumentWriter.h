#pragma once

#include "model/AttributedText.h"
#include "model/TextAttributes.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringView>

#include <optional>

namespace quillo::exporting {

// Writes a note as a WordprocessingML (.docx) package: four XML parts made by string
// concatenation, stored in a ZIP archive. All formatting is direct formatting on
// paragraphs and runs; there is no styles part.
class WordDocumentWriter
{
public:
    // The .docx bytes of a note. `title` goes into the document properties, escaped as
    // every text is.
    static QByteArray data(const model::AttributedText &text, const QString &title);

    // The package parts, each an XML declaration line followed by one root element.
    static QString contentTypesXML();
    static QString relationshipsXML();
    static QString corePropertiesXML(const QString &title);
    static QString documentXML(const model::AttributedText &text);

    // "<w:pPr>…</w:pPr>" with spacing and justification, or nothing without a style.
    static QString paragraphProperties(const std::optional<model::ParagraphStyle> &style);
    // "<w:rPr>…</w:rPr>" for a run's attributes, or nothing when no property applies.
    static QString runProperties(const model::TextAttributes &attributes, QStringView runText);
    // The run's text as w:t elements, with tabs as <w:tab/> and line separators as <w:br/>.
    static QString runContent(QStringView runText);
    // Escapes markup characters and drops the characters XML 1.0 cannot hold: the C0
    // controls other than tab, line feed and return, and U+FFFE and U+FFFF (a paste can
    // bring them). Lone surrogates become U+FFFD.
    static QString xmlEscaped(QStringView text);
    // True when the text has a character of the Myanmar blocks (Myanmar, Extended-A, Extended-B).
    static bool containsMyanmarScript(QStringView text);
    // Six upper-case hexadecimal digits (RRGGBB, alpha ignored), or none for a color
    // that has no sRGB value. Roles resolve to their light values.
    static std::optional<QString> hexColor(const model::TextColor &color);
    static std::optional<QString> hexColor(const QColor &color);
};

} // namespace quillo::exporting
