#pragma once

namespace quillo::model {

// Where the user left a note: the selection (anchor and caret, as text positions) and the
// line at the top of the view, as the text position that starts it and how far the view
// was scrolled past that line's top, in pixels. Text positions outlast a change of window
// width or font, where a scroll offset alone would point elsewhere in the text.
struct ReadingPlace
{
    int anchor = 0;
    int position = 0;
    int topPosition = 0;
    int topOffset = 0;
    friend bool operator==(const ReadingPlace &, const ReadingPlace &) = default;
};

} // namespace quillo::model
