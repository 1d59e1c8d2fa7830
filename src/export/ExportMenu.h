#pragma once

#include "export/ExportFormat.h"
#include "export/ExportSource.h"

#include <QMenu>

#include <functional>
#include <memory>
#include <optional>

namespace quillo::exporting {

// What an export menu is made of: the note's title, its page and its text on demand.
struct ExportMenuItems
{
    QString title;
    ExportPage page;
    // None when the note's text cannot be read: nothing is exported then.
    std::function<std::optional<model::AttributedText>()> content;
};

// The export menu: "Save as PDF…", "Save as Image…", "Save as Word Document…",
// "Save as Plain Text…", a divider and the "Share" submenu with one item per format.
// It is built anew each time it is shown, from what `items` gives at that moment; all its
// items share one ExportSource.
class ExportMenu : public QMenu
{
    Q_OBJECT

public:
    explicit ExportMenu(std::function<ExportMenuItems()> items, QWidget *parent = nullptr);

    // Builds the items now (as showing the menu does).
    void rebuild();

    // Asks where to save: returns the chosen path, or an empty text when cancelled. The
    // default is a save dialog that accepts only the format and suggests `suggestedName`.
    using SaveLocationChooser =
        std::function<QString(QWidget *parent, const QString &suggestedName, ExportFormat format)>;
    static void setSaveLocationChooser(SaveLocationChooser chooser);

    // Saves the source's current text in `format` where the user chooses; a failure is
    // shown in a message naming the file and the reason. A PDF or a picture is drawn away
    // from the window's thread, with a progress window and Cancel for long notes (drawExport).
    // Returns the written path, or an empty text when cancelled or failed.
    static QString saveWithPanel(const std::shared_ptr<const ExportSource> &source, const QString &title,
                                 ExportFormat format, QWidget *parent);

    // Writes the item's file into the exports folder and puts it on the clipboard as a file,
    // then tells the user it is ready to paste; drawn as saveWithPanel draws. Returns the
    // written path, or an empty text when cancelled or (after telling the user why) failed.
    static QString share(const NoteExportItem &item, QWidget *parent);

private:
    std::function<ExportMenuItems()> m_items;
};

} // namespace quillo::exporting
