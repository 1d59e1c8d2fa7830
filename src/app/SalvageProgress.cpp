/*
 * Shows how far a long copy has come and words the notice given afterwards. The clock and the
 * dialog are kept between calls to report, so one object serves one copy; the notice is built from
 * what the store says of itself.
 */
#include "app/SalvageProgress.h"

#include "model/NoteStore.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace quillo::app {

SalvageProgress::SalvageProgress() = default;

// Defined here, where QProgressDialog is a complete type, because the unique_ptr has to delete it.
SalvageProgress::~SalvageProgress() = default;

void SalvageProgress::report(qint64 done, qint64 total)
{
    constexpr qint64 kShowAfterMs = 400;
    if (!m_clock.isValid())
        m_clock.start();
    if (!m_dialog) {
        // No timer opens the dialog: the first report at 400 ms or later does, so a shorter copy
        // shows nothing.
        if (m_clock.elapsed() < kShowAfterMs)
            return;
        m_dialog = std::make_unique<QProgressDialog>(
            QStringLiteral("The note store can't be read whole. Quillo is copying every note it can still "
                           "read into a new store, and keeps the damaged file."),
            QString(), 0, 100);
        m_dialog->setWindowTitle(QStringLiteral("Quillo"));
        m_dialog->setCancelButton(nullptr);
        m_dialog->setMinimumDuration(0);
        m_dialog->show();
    }
    // 50 of 200 gives 25; a total of zero gives 0 instead of a division by zero.
    m_dialog->setValue(total > 0 ? int(done * 100 / total) : 0);
    // Lets the dialog paint although the caller holds this thread between reports.
    QCoreApplication::processEvents();
}

void SalvageProgress::close()
{
    m_dialog.reset();
}

QString storeSetAsideNotice(const model::NoteStore &store)
{
    if (store.movedAsidePath().isEmpty())
        return {};
    const int copied = store.salvagedNoteCount();
    const QString outcome = copied == 0   ? QStringLiteral("no notes could be copied from it")
                            : copied == 1 ? QStringLiteral("1 note was copied from it")
                                          : QStringLiteral("%1 notes were copied from it").arg(copied);
    const QString problem = store.salvageProblem().isEmpty()
                                ? QString()
                                : QStringLiteral(" (copying stopped short: %1)").arg(store.salvageProblem());
    return QStringLiteral("Quillo couldn't read its note store. The old file is kept "
                          "as %1; %2%3.")
        .arg(store.movedAsidePath(), outcome, problem);
}

} // namespace quillo::app
