#pragma once

#include "model/NoteBackground.h"
#include "model/PaperStyle.h"

namespace quillo::exporting {

// The page an export is drawn on: the note's paper style and page color.
struct ExportPage
{
    model::PaperStyle paperStyle = model::PaperStyle::lines;
    model::NoteBackground background;
};

} // namespace quillo::exporting
