/*
 * Checks the Word export through readers that share no code with the writer. Each test builds a
 * note, saves the writer's bytes as a .docx in a temporary directory, and has the system Python
 * open it with python-docx and print its findings as JSON, which is compared with what the note
 * should give. One test covers formatting run by run, the other characters that XML cannot hold,
 * where each part of the archive is also parsed with QXmlStreamReader.
 */
#include "export/WordDocumentWriter.h"

#include "ExportTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace quillo::exporting;
using namespace quillo::model;
using quillo::testing_support::runTool;
using quillo::testing_support::systemPython;
using quillo::testing_support::ToolRun;
using namespace Qt::StringLiterals;

namespace {

// One run as a word processor should read it back; empty texts mean "not set".
struct Piece
{
    // The text and attributes are what goes into the note; the fields after them are what the
    // reader should report. The two sides are stated separately, so a new piece needs both.
    QString text{};
    TextAttributes attributes{};
    bool bold = false;
    bool italic = false;
    // Six hex digits as python-docx prints them. It stays empty for black and for label-coloured
    // text, which are expected to carry no colour in the document.
    QString color{};
    // In points; 17 matches the size most pieces are given.
    double size = 17;
    // Empty for the system font, which the document is expected not to name.
    QString font{};
    bool strike = false;
};

struct Paragraph
{
    ParagraphStyle style{};
    std::vector<Piece> pieces{};
    int alignment = -1; // as the reader numbers it: center 1; -1 for none
};

// Leaves the paragraph style unset; the loop that builds the note fills it in from the paragraph.
TextAttributes attributes(TextFont font, TextColor color, int strike = 0)
{
    TextAttributes a;
    a.font = font;
    a.foregroundColor = color;
    a.strikethroughStyle = strike;
    return a;
}

// Sets no size, so the size of 17 expected for these pieces relies on TextFont's default.
TextFont georgia(int weight = 400)
{
    TextFont font;
    font.family = QStringLiteral("Georgia");
    font.weight = weight;
    return font;
}

// The script prints null for whatever the document leaves unset, and in JSON an empty string is
// not equal to null.
QJsonValue orNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

} // namespace

TEST(ExportWordReader, WordProcessorLibraryReadsTheNoteBack)
{
    const TextColor black = TextColor::fixed(Qt::black);
    const TextColor label = TextColor::role(ColorRole::label);
    const ParagraphStyle body = ParagraphStyle::fixedLineHeight(32);
    // Myanmar script is expected under this font whatever font the note gives it: one of the
    // pieces below asks for Georgia and still has to come back with this one.
    const QString myanmar = QStringLiteral("Myanmar Text");
    const std::vector<Paragraph> paragraphs = {
        {.style = ParagraphStyle::fixedLineHeight(64, TextAlignment::center),
         .pieces = {{.text = QStringLiteral("Groceries & <Errands>"),
                     .attributes = attributes(TextFont::system(24, 700), label),
                     .bold = true,
                     .size = 24}},
         .alignment = 1},
        {.style = body,
         .pieces = {{.text = QStringLiteral("Hello "),
                     .attributes = attributes(georgia(), black),
                     .font = u"Georgia"_s},
                    {.text = QStringLiteral("bold"),
                     .attributes = attributes(georgia(700), black),
                     .bold = true,
                     .font = u"Georgia"_s},
                    {.text = QStringLiteral(" and "), .attributes = attributes(TextFont::system(17), label)},
                    {.text = QStringLiteral("italic"),
                     .attributes = attributes(TextFont::system(17, 400, true), label),
                     .italic = true}}},
        {.style = body,
         .pieces = {{.text = QStringLiteral("red"),
                     .attributes = attributes(TextFont::system(17), TextColor::fixed(QColor(255, 0, 0))),
                     .color = u"FF0000"_s},
                    {.text = QStringLiteral(" blue"),
                     .attributes = attributes(TextFont::system(17), TextColor::role(ColorRole::blue)),
                     .color = u"007AFF"_s},
                    {.text = QStringLiteral("\ttab"),
                     .attributes = attributes(TextFont::system(12.5), label),
                     .size = 12.5}}},
        {.style = body,
         .pieces = {{.text = QStringLiteral("မြန်မာစာ"),
                     .attributes = attributes(TextFont::system(17), label),
                     .font = myanmar}}},
        {.style = body,
         .pieces = {{.text = QStringLiteral("ကညီကျိာ်"),
                     .attributes = attributes(georgia(), black),
                     .font = myanmar}}},
        {.style = body,
         .pieces = {{.text = QStringLiteral("☐ buy milk"),
                     .attributes = attributes(TextFont::system(17), label)}}},
        {.style = body,
         .pieces = {{.text = QStringLiteral("☑ done"),
                     .attributes = attributes(TextFont::system(17), label, 1),
                     .strike = true}}},
    };

    AttributedText note;
    QJsonArray expected;
    // Builds the note and the expected JSON side by side. Runs are compared in order and number,
    // so the writer may neither merge nor split the pieces of a paragraph.
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        QJsonArray runs;
        for (const Piece &piece : paragraphs[p].pieces) {
            TextAttributes a = piece.attributes;
            a.paragraphStyle = paragraphs[p].style;
            note.append(piece.text, a);
            // The keys have to match those the Python script prints. eastAsia is expected only for
            // runs in the Myanmar font; for the rest the reader should find none.
            runs.append(QJsonObject{{u"text"_s, piece.text},
                                    {u"bold"_s, piece.bold},
                                    {u"italic"_s, piece.italic},
                                    {u"strike"_s, piece.strike},
                                    {u"color"_s, orNull(piece.color)},
                                    {u"size"_s, piece.size},
                                    {u"font"_s, orNull(piece.font)},
                                    {u"eastAsia"_s, orNull(piece.font == myanmar ? myanmar : QString())}});
        }
        // The line break only separates paragraphs, so 7 paragraphs get 6 breaks and no empty one
        // follows. It carries the style of the paragraph it ends, and no run is expected for it.
        if (p + 1 < paragraphs.size()) {
            TextAttributes separator = paragraphs[p].pieces.back().attributes;
            separator.paragraphStyle = paragraphs[p].style;
            note.append(QStringLiteral("\n"), separator);
        }
        // An alignment of -1 becomes null, which is what the script prints for a paragraph without
        // one.
        expected.append(
            QJsonObject{{u"alignment"_s,
                         paragraphs[p].alignment < 0 ? QJsonValue() : QJsonValue(paragraphs[p].alignment)},
                        {u"runs"_s, runs}});
    }
    // Mixes XML's special characters with Myanmar letters to check both escaping and encoding in
    // the document's properties.
    const QString title = QStringLiteral("Tom & Jerry <3 ကညီ");

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("note.docx"));
    {
        // The inner scope closes the file, so everything is on disk before Python opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(WordDocumentWriter::data(note, title));
    }

    // The Python lines start at the left edge because their indentation is passed on as it stands.
    // With -c, sys.argv[1] is the first argument after the script, here the document's path.
    const QString script = QStringLiteral(R"(
import json, sys, zipfile
import docx
from docx.oxml.ns import qn
document = docx.Document(sys.argv[1])
paragraphs = []
for p in document.paragraphs:
    runs = []
    for r in p.runs:
        rpr = r._element.rPr
        fonts = rpr.rFonts if rpr is not None else None
        runs.append({"text": r.text, "bold": bool(r.bold), "italic": bool(r.italic), "strike": bool(r.font.strike),
                     "color": str(r.font.color.rgb) if r.font.color.type is not None else None,
                     "size": r.font.size.pt if r.font.size is not None else None,
                     "font": r.font.name,
                     "eastAsia": fonts.get(qn("w:eastAsia")) if fonts is not None else None})
    alignment = p.paragraph_format.alignment
    paragraphs.append({"alignment": None if alignment is None else int(alignment), "runs": runs})
core = document.core_properties
print(json.dumps({"names": zipfile.ZipFile(sys.argv[1]).namelist(), "title": core.title, "creator": core.author,
                  "paragraphs": paragraphs}))
)");
    ToolRun python;
    ASSERT_TRUE(runTool(systemPython, {QStringLiteral("-c"), script, path}, &python));
    // runTool succeeds even if the script itself fails, so the exit code is checked separately,
    // with Python's traceback as the message.
    ASSERT_EQ(python.exitCode, 0) << python.errors.toStdString();
    const QJsonObject read = QJsonDocument::fromJson(python.output).object();

    // Compares the order as well as the names: the archive has to hold exactly these four parts,
    // content types first.
    EXPECT_EQ(read.value(u"names").toArray(), QJsonArray({u"[Content_Types].xml"_s, u"_rels/.rels"_s,
                                                          u"docProps/core.xml"_s, u"word/document.xml"_s}));
    EXPECT_EQ(read.value(u"title").toString(), title);
    EXPECT_EQ(read.value(u"creator").toString(), u"Quillo");
    const QJsonArray readParagraphs = read.value(u"paragraphs").toArray();
    // A different number of paragraphs would pair the wrong ones in the loop below, so the test
    // stops here and shows the whole output.
    ASSERT_EQ(readParagraphs.size(), expected.size()) << python.output.toStdString();
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(readParagraphs.at(i).toObject(), expected.at(i).toObject())
            << "paragraph " << i << "\nread:     "
            << QJsonDocument(readParagraphs.at(i).toObject()).toJson(QJsonDocument::Compact).toStdString()
            << "\nexpected: "
            << QJsonDocument(expected.at(i).toObject()).toJson(QJsonDocument::Compact).toStdString();
}

// A paste can bring characters XML 1.0 does not allow; a part holding one is not
// well-formed, and word processors refuse the whole document. Every part must parse, and
// the text must come back with only those characters gone.
TEST(ExportWordReader, CharactersXmlCannotHoldAreDroppedFromEveryPart)
{
    // Two noncharacters and two control characters, all outside the range XML 1.0 allows, even as
    // escapes.
    const QString forbidden = u"\uFFFE"_s % QChar(0xFFFF) % QChar(0x0001) % QChar(0x001B);
    const TextAttributes body = [] {
        TextAttributes a = attributes(TextFont::system(17), TextColor::role(ColorRole::label));
        a.paragraphStyle = ParagraphStyle::fixedLineHeight(32);
        return a;
    }();
    AttributedText note;
    // U+FFFD is the last character XML allows before the surrogate-free gap ends at U+FFFE, so it
    // has to survive while its neighbours are dropped.
    note.append(u"Milk"_s % forbidden % u" & eggs\uFFFD", body);
    note.append(u"\n"_s, body);
    // Forbidden characters at the start and in the middle of a paragraph. The letter after the
    // space takes two UTF-16 units, so a filter that judged single units would wrongly drop it;
    // U+FDD0 is a noncharacter too, but XML allows it.
    note.append(u"\uFFFFကညီ\uFFFE 𑛛\uFDD0"_s, body);
    const QString title = u"List\uFFFF \uFFFE<today>"_s % QChar(0x0002);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("note.docx"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Stops on an empty document as well as on a failed write, which returns -1.
        ASSERT_GT(file.write(WordDocumentWriter::data(note, title)), 0);
    }

    // The parts as the archive holds them, and the text a word processor library reads.
    const QString script = QStringLiteral(R"(
import json, sys, zipfile
import docx
parts = {}
with zipfile.ZipFile(sys.argv[1]) as z:
    for name in z.namelist():
        parts[name] = z.read(name).hex()
try:
    document = docx.Document(sys.argv[1])
    read = {"title": document.core_properties.title, "paragraphs": [p.text for p in document.paragraphs]}
except Exception as error:
    read = {"refused": str(error)}
read["parts"] = parts
print(json.dumps(read))
)");
    ToolRun python;
    ASSERT_TRUE(runTool(systemPython, {QStringLiteral("-c"), script, path}, &python));
    ASSERT_EQ(python.exitCode, 0) << python.errors.toStdString();
    const QJsonObject read = QJsonDocument::fromJson(python.output).object();

    const QJsonObject parts = read.value(u"parts").toObject();
    ASSERT_EQ(parts.size(), 4);
    for (auto part = parts.begin(); part != parts.end(); ++part) {
        QXmlStreamReader xml(QByteArray::fromHex(part.value().toString().toLatin1()));
        // atEnd() also becomes true on an error, so the loop ends for malformed XML too, and
        // hasError() then tells the two cases apart.
        while (!xml.atEnd())
            xml.readNext();
        EXPECT_FALSE(xml.hasError()) << part.key().toStdString() << ": " << xml.errorString().toStdString()
                                     << " at line " << xml.lineNumber() << ", column " << xml.columnNumber();
    }
    EXPECT_FALSE(read.contains(u"refused")) << read.value(u"refused").toString().toStdString();
    // Only the three forbidden characters are gone; the space between them and the angle brackets
    // remain.
    EXPECT_EQ(read.value(u"title").toString(), u"List <today>");
    EXPECT_EQ(read.value(u"paragraphs").toArray(),
              QJsonArray({u"Milk & eggs\uFFFD"_s, u"ကညီ 𑛛\uFDD0"_s}));
}
