#include "export/ExportInBackground.h"

#include "export/ExportData.h"

#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>

namespace quillo::exporting {

namespace {

int &progressDelay()
{
    static int delay = defaultExportProgressDelayMs;
    return delay;
}

} // namespace

int exportProgressDelayMs()
{
    return progressDelay();
}

void setExportProgressDelayMs(int milliseconds)
{
    progressDelay() = std::max(0, milliseconds);
}

DrawnExport drawExport(const model::AttributedText &text, const QString &title, ExportFormat format,
                       const ExportPage &page, QWidget *parent)
{
    if (format != ExportFormat::pdf && format != ExportFormat::image)
        return {exportData(text, title, format, page), false};

    // The worker has copies of everything it reads, and the stop flag and the result live
    // as long as either side needs them.
    auto stop = std::make_shared<std::atomic_bool>(false);
    auto bytes = std::make_shared<QByteArray>();
    std::unique_ptr<QThread> worker(QThread::create([text, title, format, page, stop, bytes] {
        *bytes = exportData(text, title, format, page, [stop] { return stop->load(); });
    }));

    // The progress window belongs to the top-level window, which outlives the screen the
    // export was chosen on (the user may leave that note meanwhile); it is deleted here, or
    // with the window if that goes first.
    QPointer<QProgressDialog> progress = new QProgressDialog(parent ? parent->window() : nullptr);
    progress->setAttribute(Qt::WA_DeleteOnClose, false);
    progress->setWindowModality(Qt::WindowModal);
    progress->setWindowTitle(QStringLiteral("Exporting"));
    progress->setLabelText(QStringLiteral("Drawing “%1” as %2…").arg(title, label(format)));
    progress->setRange(0, 0); // how long it takes is not known ahead
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    // Shown by the timer below only; the dialog's own would show it after four seconds.
    progress->setMinimumDuration(std::numeric_limits<int>::max());
    progress->hide();
    QObject::connect(progress, &QProgressDialog::canceled, progress, [stop] { stop->store(true); });
    QTimer showLater;
    showLater.setSingleShot(true);
    QObject::connect(&showLater, &QTimer::timeout, progress, [progress] { progress->show(); });

    QEventLoop loop;
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    showLater.start(exportProgressDelayMs());
    if (!worker->isFinished())
        loop.exec();
    // The loop also ends when the application quits: the drawing stops, and is waited for.
    if (!worker->isFinished()) {
        stop->store(true);
        worker->wait();
    }
    delete progress.data();
    // Cancelled a moment after the last step still counts: nothing is written.
    if (stop->load())
        return {{}, true};
    return {std::move(*bytes), false};
}

} // namespace quillo::exporting
