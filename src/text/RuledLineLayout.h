#pragma once

#include <QtGlobal>

#include <optional>

namespace quillo::text {

// Puts text on the ruling: a line fragment at least 31.5 points high gets its
// baseline 7 points above its bottom edge, so 32- and 64-point lines rest on a rule.
class RuledLineLayout
{
public:
    static constexpr qreal threshold = 31.5;
    static constexpr qreal baselineDistance = 7;

    // The baseline offset from the fragment's top, or none to keep the natural baseline.
    static std::optional<qreal> baselineOffset(qreal fragmentHeight)
    {
        if (fragmentHeight >= threshold)
            return fragmentHeight - baselineDistance;
        return std::nullopt;
    }
};

} // namespace quillo::text
