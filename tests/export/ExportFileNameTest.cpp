/*
 * Checks the text side of exporting: how a title becomes a file name, what each format is called
 * in its several roles, and which bytes a plain text export holds. A title is cleaned, replaced by
 * a fallback when nothing is left, and shortened so that name, dot and extension fit in 255 UTF-8
 * bytes. The tests mostly walk tables of input and expected output and share no state, so they can
 * run in any order.
 */
#include "export/ExportFileName.h"
#include "export/ExportFormat.h"
#include "export/PlainTextExport.h"

#include "ExportTestSupport.h"

#include <gtest/gtest.h>

using namespace quillo::exporting;

TEST(ExportFileName, SanitizedTitles)
{
    // Blanks at the ends are dropped, then each unwanted character becomes one hyphen, without
    // merging: " / " gives "-" and " .. " gives "--". Spaces inside stay, but a line break there
    // becomes a hyphen. Dots are replaced only at the start, so ".plan.v2" keeps its second one.
    // The joiners U+200C and U+200D are kept because Myanmar text and emoji sequences need them.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("a/b:c"), QStringLiteral("a-b-c")},
        {QStringLiteral("/\\?%*|\"<>:"), QStringLiteral("----------")},
        {QStringLiteral("?"), QStringLiteral("-")},
        {QStringLiteral(" \t\n Tom & Jerry's  list \r\n\u2029"), QStringLiteral("Tom & Jerry's  list")},
        {QStringLiteral(" / "), QStringLiteral("-")},
        {QStringLiteral("ကညီ.v2 #1"), QStringLiteral("ကညီ.v2 #1")},
        {QString(), QStringLiteral("Quillo Note")},
        {QStringLiteral(" \n\t\u00A0 "), QStringLiteral("Quillo Note")},
        // Characters a terminal or file manager acts on, and names that would be hidden.
        {QStringLiteral("\x1b[31mred\x07 list\nnext"), QStringLiteral("-[31mred- list-next")},
        {QStringLiteral("\u202Eevil\u202Dtxt.exe"), QStringLiteral("-evil-txt.exe")},
        {QStringLiteral("a\u2067b\u2069\u200F\u061C"), QStringLiteral("a-b---")},
        {QStringLiteral("."), QStringLiteral("-")},
        {QStringLiteral(" .. "), QStringLiteral("--")},
        {QStringLiteral(".plan.v2"), QStringLiteral("-plan.v2")},
        {QStringLiteral("\u1000\u200C\u1001 \U0001F469\u200D\U0001F4BB"),
         QStringLiteral("\u1000\u200C\u1001 \U0001F469\u200D\U0001F4BB")},
    };
    for (const auto &[title, expected] : cases)
        EXPECT_EQ(sanitizedFileName(title), expected) << title.toStdString();
}

TEST(ExportFileName, NamesCarryTheFormatsExtension)
{
    // The extension is appended, not the raw value: word gives "docx".
    EXPECT_EQ(exportFileName(QStringLiteral("a/b:c"), ExportFormat::pdf), u"a-b-c.pdf");
    EXPECT_EQ(exportFileName(QStringLiteral("a/b:c"), ExportFormat::word), u"a-b-c.docx");
    EXPECT_EQ(exportFileName(QStringLiteral("  \n "), ExportFormat::text), u"Quillo Note.txt");
    EXPECT_EQ(exportFileName(QStringLiteral("?"), ExportFormat::image), u"-.png");
}

TEST(ExportFileName, LongNamesAreShortenedToWholeClustersWithinTheByteLimit)
{
    struct Case
    {
        const char *name;
        QString cluster; // repeated to make the title
        int repeats;
        ExportFormat format;
        int keptClusters;
    };
    // The title gets 255 bytes less the dot and extension: 251 for pdf and txt, 250 for docx. As
    // many whole clusters as fit are kept, so 250 / 3 gives 83 and 251 / 15 gives 16.
    const Case cases[] = {
        {"fits exactly", QStringLiteral("a"), 251, ExportFormat::pdf, 251},
        {"one byte over", QStringLiteral("a"), 252, ExportFormat::pdf, 251},
        {"300 letters", QStringLiteral("a"), 300, ExportFormat::word, 250},
        // 3 bytes a cluster: a cut between code points would keep a lone "e".
        {"combining marks", QStringLiteral("e\u0301"), 300, ExportFormat::word, 83},
        // Consonant + asat, 6 bytes: a cut between code points would strand the consonant.
        {"Myanmar clusters", QStringLiteral("န်"), 300, ExportFormat::pdf, 41},
        {"Myanmar consonant + medial", QStringLiteral("မြ"), 300, ExportFormat::text, 41},
        // Sgaw Karen syllable of five code points (15 bytes), and a stacked consonant pair.
        {"Karen cluster", QStringLiteral("ကျိာ်"), 30, ExportFormat::text, 16},
        {"virama stack", QStringLiteral("က္က"), 50, ExportFormat::text, 27},
        // 4 bytes, a surrogate pair in UTF-16.
        {"non-BMP characters", QStringLiteral("\U000116DB"), 300, ExportFormat::pdf, 62},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = exportFileName(c.cluster.repeated(c.repeats), c.format);
        // The limit is in UTF-8 bytes, while QString::size() counts UTF-16 units. The equality
        // after it also catches a name cut shorter than needed.
        EXPECT_LE(name.toUtf8().size(), 255);
        EXPECT_EQ(name, c.cluster.repeated(c.keptClusters) % u'.' % fileExtension(c.format));
    }
}

TEST(ExportFileName, ShorteningLeavesNoBlankAndKeepsPartOfAnOversizedCluster)
{
    // 251 bytes of title fit, so the cut falls just after the space; the blank left at the end is
    // removed too and 250 letters remain.
    const QString title = QString(250, u'a') % u' ' % QString(50, u'b');
    EXPECT_EQ(exportFileName(title, ExportFormat::pdf), QString(250, u'a') % u".pdf");

    // One letter with 300 combining marks is a single cluster beyond the limit: it is cut
    // between code points (1 + 125 × 2 = 251 bytes) rather than dropped.
    QString marks(300, QChar(0x0301));
    EXPECT_EQ(exportFileName(u'e' % marks, ExportFormat::pdf), u'e' % marks.left(125) % u".pdf");
}

TEST(ExportFormat, PropertiesInMenuOrder)
{
    struct Row
    {
        ExportFormat format;
        const char *raw, *label, *symbol, *extension, *mime, *filter;
    };
    const Row rows[] = {
        {ExportFormat::pdf, "pdf", "PDF", "doc.richtext", "pdf", "application/pdf", "PDF (*.pdf)"},
        {ExportFormat::image, "image", "Image", "photo", "png", "image/png", "Image (*.png)"},
        {ExportFormat::word, "word", "Word Document", "doc.text", "docx",
         "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "Word Document (*.docx)"},
        {ExportFormat::text, "text", "Plain Text", "text.alignleft", "txt", "text/plain",
         "Plain Text (*.txt)"},
    };
    // Collected from the rows, so their order is the expected menu order; the final comparison
    // also fails for a format that has no row here.
    QList<ExportFormat> order;
    for (const Row &row : rows) {
        order.append(row.format);
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(rawValue(row.format), QLatin1StringView(row.raw));
        EXPECT_EQ(exportFormatFromRawValue(QLatin1StringView(row.raw).toString()), row.format);
        EXPECT_EQ(label(row.format), QLatin1StringView(row.label));
        EXPECT_EQ(symbolName(row.format), QLatin1StringView(row.symbol));
        EXPECT_EQ(fileExtension(row.format), QLatin1StringView(row.extension));
        EXPECT_EQ(mimeType(row.format), QLatin1StringView(row.mime));
        EXPECT_EQ(nameFilter(row.format), QLatin1StringView(row.filter));
    }
    EXPECT_EQ(allExportFormats(), order);
}

TEST(ExportFormat, OnlyTheFourRawValuesNameAFormat)
{
    // Matching is exact: a label, another case, an extension, an empty string or a surrounding
    // blank gives no format.
    for (const char *raw : {"PDF", "Word", "png", "docx", "", " text", "text "})
        EXPECT_EQ(exportFormatFromRawValue(QString::fromLatin1(raw)), std::nullopt) << raw;
}

TEST(ExportPlainText, CharactersAsUtf8WithoutByteOrderMark)
{
    quillo::model::AttributedText note(QStringLiteral("☐ buy milk\n\tကညီ 𑛛\r\n"),
                                       quillo::model::defaultAttributes());
    // Appended without attributes, unlike the first part, since only the characters reach the
    // output. Line ends pass through unchanged, "\n" and "\r\n" alike.
    note.append(QStringLiteral("☑ done"), {});
    EXPECT_EQ(plainTextData(note), QByteArray("\xE2\x98\x90 buy milk\n\t\xE1\x80\x80\xE1\x80\x8A\xE1\x80\xAE "
                                              "\xF0\x91\x9B\x9B\r\n\xE2\x98\x91 done"));
}
