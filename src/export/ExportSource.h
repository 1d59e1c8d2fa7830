#pragma once

#include "export/ExportFormat.h"
#include "export/ExportPage.h"
#include "model/AttributedText.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quillo::exporting {

// Where an export takes its text from: a function evaluated only when an export is made,
// so the text is current at that moment, and the page it is drawn on. Shared by the items
// of one export menu; main thread only.
struct ExportSource
{
    // None when the note's text cannot be read (the store has said why).
    std::function<std::optional<model::AttributedText>()> content;
    ExportPage page;
};

// One note in one format, as a file for a share target.
struct NoteExportItem
{
    ExportFormat format = ExportFormat::pdf;
    QString title;
    std::shared_ptr<const ExportSource> source;
};

} // namespace quillo::exporting
