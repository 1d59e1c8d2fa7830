#pragma once

#include <QTextLine>

class QTextLayout;

namespace quillo::text {

// A line of a paragraph, wherever its layout is (the paragraph's own, or one of its runs):
// `offset` and `shiftY` place the layout's positions and y in the paragraph.
struct PlacedLine
{
    QTextLine line;
    const QTextLayout *layout = nullptr;
    int offset = 0;
    qreal shiftY = 0;
    int number = -1; // in the paragraph; -1 for no line
    bool isValid() const { return number >= 0; }
    int start() const { return offset + line.textStart(); }
    int end() const { return start() + line.textLength(); }
};

} // namespace quillo::text
