/*
 * Generates a styled sample note whose size is set by the paragraph count and whose content is the
 * same on each call. Paragraph styles follow a cycle of ten, so a short note lacks some of them:
 * three paragraphs give a title and two mixed lines, but no checklist.
 */
#pragma once

#include "model/AttributedText.h"

#include <QString>

namespace quillo::bench {

// A note of `paragraphs` paragraphs (about 100 UTF-16 units each, so 10,000 make
// about a megabyte) mixing Latin and Myanmar text with the attributes the editor
// writes: body lines, 64-point titles, bold and italic runs, colored words and
// checklist lines, done ones struck through.
inline model::AttributedText sampleNote(int paragraphs)
{
    using namespace model;
    const TextAttributes body = defaultAttributes();
    TextAttributes title = body;
    title.font = TextFont::system(30, 700);
    title.paragraphStyle = ParagraphStyle::fixedLineHeight(64, TextAlignment::center);
    TextAttributes bold = body;
    bold.font = TextFont::system(17, 700);
    TextAttributes italicSerif = body;
    italicSerif.font = TextFont{QString(), SystemFontDesign::serif, 17, 400, true};
    TextAttributes red = body;
    red.foregroundColor = TextColor::role(ColorRole::red);
    TextAttributes picked = body;
    picked.foregroundColor = TextColor::fixed(QColor(0x12, 0x80, 0x40));
    picked.underlineStyle = 1;
    TextAttributes done = body;
    done.strikethroughStyle = 1;
    done.foregroundColor = TextColor::role(ColorRole::secondaryLabel);

    const QString latin = QStringLiteral("The quick brown fox jumps over the lazy dog while ");
    const QString myanmar = QStringLiteral("\u1000\u103B\u103D\u1014\u103A\u1010\u1031\u102C\u103A "
                                           "\u1019\u103C\u1014\u103A\u1019\u102C\u1005\u102C ");
    AttributedText text;
    for (int i = 0; i < paragraphs; ++i) {
        // The line break joins the paragraph's last piece and takes its attributes. The last
        // paragraph gets none, so n paragraphs hold n - 1 breaks, and a count of 0 gives an empty
        // text.
        const QString end = i + 1 < paragraphs ? QStringLiteral("\n") : QString();
        switch (i % 10) {
        case 0:
            text.append(QStringLiteral("Chapter %1 ").arg(i) + myanmar + end, title);
            break;
        case 3:
            // The box stays in body attributes; the strike-through starts after it.
            text.append(QStringLiteral("\u2611 "), body);
            text.append(latin + myanmar + latin + end, done);
            break;
        case 4:
            text.append(QStringLiteral("\u2610 ") + latin + myanmar + latin + end, body);
            break;
        default:
            // Five pieces with a style change between each pair, 131 UTF-16 units with the line
            // break: 50 + 11 + 19 + 11 + 39 + 1. Odd paragraphs get the red words, even ones the
            // fixed color with an underline.
            text.append(latin, body);
            text.append(QStringLiteral("bold words "), bold);
            text.append(myanmar, (i % 2) ? red : picked);
            text.append(QStringLiteral("in italics "), italicSerif);
            text.append(myanmar + latin.left(20) + end, body);
            break;
        }
    }
    return text;
}

} // namespace quillo::bench
