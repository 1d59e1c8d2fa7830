#pragma once

namespace quillo::exporting {

// Pages [first, last] of a note's pages, counted from 1; a last of 0 or beyond the end
// means the last page.
struct PageRange
{
    int first = 1;
    int last = 0;
};

} // namespace quillo::exporting
