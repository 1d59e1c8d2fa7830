#include "app/CommandLineExport.h"

#include "export/ExportData.h"
#include "export/ExportFileName.h"
#include "export/ExportFiles.h"
#include "model/Note.h"
#include "model/NoteStore.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace quillo::app {

int exportFromCommandLine(model::NoteStore &store, exporting::ExportFormat format, const QString &title,
                          const QString &outputPath)
{
    model::Note *found = nullptr;
    for (model::Note *note : store.notes()) { // newest modification first
        if (note->title() == title) {
            found = note;
            break;
        }
    }
    if (!found) {
        std::fprintf(stderr, "quillo: no note is titled \"%s\"\n", qPrintable(title));
        return 1;
    }
    model::AttributedText content;
    if (std::optional<model::AttributedText> stored = found->attributedContent())
        content = *std::move(stored);
    else
        content = model::AttributedText(found->plainText());
    const exporting::ExportPage page{found->paperStyle(), found->background()};

    const QString path = QFileInfo(outputPath.isEmpty() ? exporting::exportFileName(found->title(), format)
                                                        : outputPath)
                             .absoluteFilePath();
    const QString error =
        exporting::writeExportFile(path, exporting::exportData(content, found->title(), format, page), format);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "quillo: cannot write %s: %s\n", qPrintable(QDir::toNativeSeparators(path)),
                     qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    return 0;
}

} // namespace quillo::app
