#pragma once

#include "model/TextAttributes.h"

#include <QString>

#include <functional>
#include <vector>

namespace quillo::model {

// A string with runs of attributes. Positions and lengths count UTF-16 units,
// so they equal the positions of the text view and of checklist locations.
// Runs always cover the whole string, are non-empty and adjacent runs differ
// (equal neighbours are merged), so two texts with the same characters and
// the same attributes at every position compare equal.
class AttributedText
{
public:
    struct Run
    {
        int length = 0;
        TextAttributes attributes;
        friend bool operator==(const Run &, const Run &) = default;
    };

    AttributedText() = default;
    explicit AttributedText(const QString &text, const TextAttributes &attributes = {});

    const QString &string() const { return m_text; }
    int length() const { return int(m_text.size()); }
    bool isEmpty() const { return m_text.isEmpty(); }
    const std::vector<Run> &runs() const { return m_runs; }

    // Attributes at a position (0 <= position < length()); empty attributes (TextAttributes{})
    // when out of range.
    TextAttributes attributesAt(int position) const;

    void append(const QString &text, const TextAttributes &attributes);
    void append(const AttributedText &other);

    // The part [start, start + length), clamped to the text.
    AttributedText mid(int start, int length) const;

    // Replaces [start, start + length) (clamped) by `replacement`.
    void replace(int start, int length, const AttributedText &replacement);

    // Sets the attributes of [start, start + length) (clamped).
    void setAttributes(int start, int length, const TextAttributes &attributes);

    // Changes every run in [start, start + length) (clamped) through `change`.
    void modifyAttributes(int start, int length, const std::function<void(TextAttributes &)> &change);

    // Builds a text from raw runs; returns false (leaving *out untouched) when the
    // runs do not cover the text exactly or contain an empty run.
    static bool fromRuns(const QString &text, std::vector<Run> runs, AttributedText *out);

    friend bool operator==(const AttributedText &, const AttributedText &) = default;

private:
    void normalize();

    QString m_text;
    std::vector<Run> m_runs;
};

} // namespace quillo::model
