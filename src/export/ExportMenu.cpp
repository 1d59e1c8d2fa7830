#include "export/ExportMenu.h"

#include "export/ExportData.h"
#include "export/ExportFileName.h"
#include "export/ExportFiles.h"
#include "export/ExportInBackground.h"
#include "ui/Icons.h"
#include "ui/Toast.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QStandardPaths>
#include <QUrl>

namespace quillo::exporting {
namespace {

ExportMenu::SaveLocationChooser &saveLocationChooser()
{
    static ExportMenu::SaveLocationChooser chooser;
    return chooser;
}

// The folder the last save went to, offered again for the next one.
QString &lastSaveFolder()
{
    static QString folder;
    return folder;
}

QString askForSaveLocation(QWidget *parent, const QString &suggestedName, ExportFormat format)
{
    if (const ExportMenu::SaveLocationChooser &chooser = saveLocationChooser())
        return chooser(parent, suggestedName, format);
    QString folder = lastSaveFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog dialog(parent, QStringLiteral("Save as %1").arg(label(format)),
                       QDir(folder).filePath(suggestedName), nameFilter(format));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(fileExtension(format));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// The widget that messages and dialogs about an export belong to: the window the menu was
// opened from, never a menu or other popup, which is closed (a context menu is deleted) by
// the time they show.
QWidget *hostOf(QWidget *widget)
{
    while (widget && (qobject_cast<QMenu *>(widget) || widget->windowType() == Qt::Popup))
        widget = widget->parentWidget();
    // The top-level window, which outlasts the screen the menu belongs to: a long export
    // goes on while the user leaves the note it was chosen on.
    return widget ? widget->window() : QApplication::activeWindow();
}

QIcon menuIcon(const QString &symbolName, const QWidget *widget)
{
    return ui::Icons::icon(symbolName, widget->palette().color(QPalette::Text));
}

} // namespace

ExportMenu::ExportMenu(std::function<ExportMenuItems()> items, QWidget *parent)
    : QMenu(parent), m_items(std::move(items))
{
    setTitle(QStringLiteral("Export"));
    setIcon(menuIcon(QStringLiteral("square.and.arrow.up"), this));
    connect(this, &QMenu::aboutToShow, this, &ExportMenu::rebuild);
}

void ExportMenu::setSaveLocationChooser(SaveLocationChooser chooser)
{
    saveLocationChooser() = std::move(chooser);
}

void ExportMenu::rebuild()
{
    clear();
    const ExportMenuItems items = m_items ? m_items() : ExportMenuItems{};
    auto source = std::make_shared<const ExportSource>(ExportSource{items.content, items.page});
    const QString title = items.title;
    for (ExportFormat format : allExportFormats()) {
        QAction *action = addAction(menuIcon(symbolName(format), this),
                                    QStringLiteral("Save as ") + label(format) + QChar(0x2026));
        connect(action, &QAction::triggered, this,
                [this, source, title, format] { saveWithPanel(source, title, format, parentWidget()); });
    }
    addSeparator();
    QMenu *shareMenu =
        addMenu(menuIcon(QStringLiteral("square.and.arrow.up"), this), QStringLiteral("Share"));
    for (ExportFormat format : allExportFormats()) {
        QAction *action = shareMenu->addAction(menuIcon(symbolName(format), this), label(format));
        action->setToolTip(title + QLatin1Char('.') + fileExtension(format));
        connect(action, &QAction::triggered, this, [this, source, title, format] {
            share({format, title, source}, parentWidget());
        });
    }
}

namespace {

// The text to export, read when the command is chosen; none, after the user is told, when
// the note's text cannot be read, so that no empty file stands in for it.
std::optional<model::AttributedText> contentToExport(const ExportSource *source, const QString &title,
                                                     const QString &failureTitle, QWidget *parent)
{
    if (!source || !source->content)
        return model::AttributedText();
    std::optional<model::AttributedText> content = source->content();
    if (!content) {
        const QString message =
            QStringLiteral("Quillo couldn't export “%1”: its text can't be read from the note store.")
                .arg(title);
        std::fprintf(stderr, "quillo: %s\n", qPrintable(message));
        QMessageBox::warning(parent, failureTitle, message);
    }
    return content;
}

} // namespace

QString ExportMenu::saveWithPanel(const std::shared_ptr<const ExportSource> &source, const QString &title,
                                  ExportFormat format, QWidget *parent)
{
    parent = hostOf(parent);
    // The text as it is when the command is chosen, whatever happens while the dialog is open.
    const std::optional<model::AttributedText> content =
        contentToExport(source.get(), title, QStringLiteral("Export Failed"), parent);
    if (!content)
        return {};
    const ExportPage page = source ? source->page : ExportPage{};
    const QString path = askForSaveLocation(parent, exportFileName(title, format), format);
    if (path.isEmpty())
        return {};
    lastSaveFolder() = QFileInfo(path).absolutePath();
    // A cancelled export writes nothing, and there is nothing to say about it.
    const DrawnExport drawn = drawExport(*content, title, format, page, parent);
    if (drawn.cancelled)
        return {};
    const QString error = writeExportFile(path, drawn.bytes, format);
    if (!error.isEmpty()) {
        const QString message =
            QStringLiteral("Quillo couldn't save “%1”: %2.").arg(QDir::toNativeSeparators(path), error);
        std::fprintf(stderr, "quillo: %s\n", qPrintable(message));
        QMessageBox::warning(parent, QStringLiteral("Export Failed"), message);
        return {};
    }
    return path;
}

QString ExportMenu::share(const NoteExportItem &item, QWidget *parent)
{
    parent = hostOf(parent);
    const std::optional<model::AttributedText> content =
        contentToExport(item.source.get(), item.title, QStringLiteral("Share Failed"), parent);
    if (!content)
        return {};
    const DrawnExport drawn =
        drawExport(*content, item.title, item.format, item.source ? item.source->page : ExportPage{}, parent);
    if (drawn.cancelled)
        return {};
    const ExportFileResult result = writeSharedExportFile(item, drawn.bytes);
    if (result.path.isEmpty()) {
        const QString message = QStringLiteral("Quillo couldn't prepare “%1” for sharing: %2.")
                                    .arg(exportFileName(item.title, item.format), result.error);
        std::fprintf(stderr, "quillo: %s\n", qPrintable(message));
        QMessageBox::warning(parent, QStringLiteral("Share Failed"), message);
        return {};
    }
    // A file on the clipboard: the URI list for most programs, and the copy format file
    // managers read to paste a copy of the file.
    const QUrl url = QUrl::fromLocalFile(result.path);
    auto *data = new QMimeData;
    data->setUrls({url});
    data->setData(QStringLiteral("x-special/gnome-copied-files"), "copy\n" + url.toEncoded());
    data->setText(QDir::toNativeSeparators(result.path));
    QGuiApplication::clipboard()->setMimeData(data);

    const QString folder = QFileInfo(result.path).absolutePath();
    ui::Toast::showMessage(
        parent,
        QStringLiteral("“%1” is on the clipboard, ready to paste.").arg(QFileInfo(result.path).fileName()),
        {{QStringLiteral("Show in Folder"),
          [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }}});
    return result.path;
}

} // namespace quillo::exporting
