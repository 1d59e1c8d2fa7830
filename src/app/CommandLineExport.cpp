#include "app/CommandLineExport.h"

#include "app/LaunchOptions.h"
#include "app/SignalHandler.h"

#include "export/ExportData.h"
#include "export/ExportFileName.h"
#include "export/ExportFiles.h"
#include "model/Note.h"
#include "model/NoteStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillo::app {

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why an export may not go to `path`, or an empty text when it may: a new name, or an
// existing regular file. A symbolic link to a regular file is written through, as a shell's
// redirection would (its target gets the new bytes, the link stays); a pipe, a device node,
// a socket or a folder, directly or behind a link, would be replaced by a regular file (or
// block the export on a pipe), and is refused, as is a link to nothing.
QString unsuitableOutput(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat info = {};
    if (::lstat(name.constData(), &info) != 0)
        return {}; // a new name, or a folder the write itself reports
    if (S_ISLNK(info.st_mode) && ::stat(name.constData(), &info) != 0)
        return errno == ENOENT ? QStringLiteral("it is a symbolic link to nothing") : QString();
    if (!S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? QStringLiteral("it is a folder")
                                     : QStringLiteral("it is not a regular file (a pipe, device or socket)");
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return QStringLiteral("it is not a regular file");
#endif
    return {};
}

// Writes every byte to standard output, or says why it could not.
QString writeToStandardOutput(const QByteArray &bytes, const std::function<bool()> &stopped)
{
    std::fflush(stdout);
#ifdef Q_OS_UNIX
    constexpr qsizetype chunk = 1 << 16;
    for (qsizetype written = 0; written < bytes.size();) {
        if (stopped())
            return QStringLiteral("stopped");
        const ssize_t count = ::write(STDOUT_FILENO, bytes.constData() + written,
                                      size_t(std::min(chunk, bytes.size() - written)));
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return systemError(errno);
        }
        written += count;
    }
    // Redirected into a file, a lack of space may show only when the data is synced; pipes
    // and terminals cannot be synced and say so.
    if (::fsync(STDOUT_FILENO) != 0 && errno != EINVAL && errno != EROFS)
        return systemError(errno);
    return {};
#else
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.flush())
        return out.errorString();
    return {};
#endif
}

} // namespace

int exportFromCommandLine(model::NoteStore &store, exporting::ExportFormat format, const QString &title,
                          const QString &outputPath, const std::function<bool()> &stopRequested)
{
    auto stopped = [&stopRequested] { return stopRequested && stopRequested(); };
    auto reportStop = [] {
        std::fprintf(stderr, "quillo: the export was stopped; nothing was written\n");
        return 1;
    };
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
    const bool toStandardOutput = outputPath == QLatin1String("-");
    const QString path =
        toStandardOutput
            ? QString()
            : QFileInfo(outputPath.isEmpty() ? exporting::exportFileName(found->title(), format) : outputPath)
                  .absoluteFilePath();
    if (!toStandardOutput) {
        if (const QString refused = unsuitableOutput(path); !refused.isEmpty()) {
            std::fprintf(stderr, "quillo: will not write %s: %s; give a new file name or a regular file\n",
                         qPrintable(QDir::toNativeSeparators(path)), qPrintable(refused));
            return 1;
        }
    }

    // The text the editor would show: the stored plain text when the archive holds another.
    QString unreadable;
    const std::optional<model::AttributedText> content = found->currentContent(&unreadable);
    if (!content) {
        std::fprintf(stderr, "quillo: cannot read the text of \"%s\": %s\n", qPrintable(found->title()),
                     qPrintable(unreadable));
        return 1;
    }
    const exporting::ExportPage page{found->paperStyle(), found->background()};
    const QByteArray bytes = exporting::exportData(*content, found->title(), format, page, stopped);
    if (stopped())
        return reportStop();

    if (toStandardOutput) {
        QString error = bytes.isEmpty() && format != exporting::ExportFormat::text
                            ? QStringLiteral("the note could not be drawn in this format")
                            : writeToStandardOutput(bytes, stopped);
        if (stopped())
            return reportStop();
        if (!error.isEmpty()) {
            std::fprintf(stderr, "quillo: cannot write to standard output: %s\n", qPrintable(error));
            return 1;
        }
        return 0;
    }

    const QString error = exporting::writeExportFile(path, bytes, format, {}, stopped);
    if (stopped())
        return reportStop();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "quillo: cannot write %s: %s\n", qPrintable(QDir::toNativeSeparators(path)),
                     qPrintable(error));
        return 1;
    }
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
    return 0;
}

int exportFromCommandLine(const LaunchOptions &options)
{
    QString error;
    const auto store = model::NoteStore::open(options.dataDirectory, &error);
    if (!store) {
        std::fprintf(stderr, "quillo: %s\n", qPrintable(error));
        return 1;
    }
    // A termination signal stops the export: nothing is written and an old file stays.
    return exportFromCommandLine(*store, *options.exportFormat, *options.openTitle, options.outputPath,
                                 [] { return SignalHandler::wasSignalled(); });
}

} // namespace quillo::app
