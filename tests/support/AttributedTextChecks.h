/*
 * Gives tests of attributed text a check that its runs are in normal form and a printer for
 * failure messages. isNormalized walks the runs once, stops at the first one that breaks a rule
 * and names its index, then compares the summed lengths with the text's. GoogleTest calls PrintTo
 * when it reports a failed comparison and finds it by argument-dependent lookup, which is why it
 * sits in the namespace of AttributedText and not beside the check.
 */
#pragma once

#include "model/AttributedText.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quillo::testing_support {

// Runs are non-empty, cover the text and adjacent runs differ.
inline ::testing::AssertionResult isNormalized(const model::AttributedText &text)
{
    qsizetype total = 0;
    for (size_t i = 0; i < text.runs().size(); ++i) {
        if (text.runs()[i].length <= 0)
            return ::testing::AssertionFailure() << "empty run " << i;
        if (i > 0 && text.runs()[i - 1].attributes == text.runs()[i].attributes)
            return ::testing::AssertionFailure() << "unmerged runs at " << i;
        total += text.runs()[i].length;
    }
    // Runs of 3 and 4 over a text of length 8 pass both tests in the loop and are caught only
    // here. An empty text without runs passes, as 0 equals 0.
    if (total != text.length())
        return ::testing::AssertionFailure() << "runs cover " << total << " of " << text.length();
    return ::testing::AssertionSuccess();
}

} // namespace quillo::testing_support

namespace quillo::model {

// Readable failure messages: the text and each run's attributes.
inline void PrintTo(const AttributedText &text, std::ostream *out)
{
    *out << '"' << text.string().toStdString() << '"';
    for (const AttributedText::Run &run : text.runs()) {
        const TextAttributes &a = run.attributes;
        *out << " [" << run.length;
        if (a.font)
            *out << " font " << a.font->family.toStdString() << '/' << int(a.font->design) << ' '
                 << a.font->pointSize << ' ' << a.font->weight << (a.font->italic ? " italic" : "");
        if (a.foregroundColor)
            *out << (a.foregroundColor->isRole() ? " role " : " rgba ")
                 << (a.foregroundColor->isRole() ? int(a.foregroundColor->colorRole())
                                                 : int(a.foregroundColor->fixedValue()));
        if (a.underlineStyle)
            *out << " underline";
        if (a.strikethroughStyle)
            *out << " strike";
        if (a.paragraphStyle)
            *out << " para " << int(a.paragraphStyle->alignment) << ' ' << a.paragraphStyle->minimumLineHeight
                 << '/' << a.paragraphStyle->maximumLineHeight << " +" << a.paragraphStyle->paragraphSpacing
                 << " x" << a.paragraphStyle->lineHeightMultiple;
        *out << ']';
    }
}

} // namespace quillo::model
