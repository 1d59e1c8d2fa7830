#pragma once

#include "model/AttributedText.h"

#include <gtest/gtest.h>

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
    if (total != text.length())
        return ::testing::AssertionFailure() << "runs cover " << total << " of " << text.length();
    return ::testing::AssertionSuccess();
}

} // namespace quillo::testing_support
