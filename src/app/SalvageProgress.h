#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>

#include <memory>

class QProgressDialog;

namespace quillo::model {
class NoteStore;
}

namespace quillo::app {

// While the notes of a damaged store are copied into a new one, shows how far the copy has
// come, once it has taken a moment.
class SalvageProgress
{
public:
    SalvageProgress();
    ~SalvageProgress();

    // Reports `done` of `total`; the first report starts the clock.
    void report(qint64 done, qint64 total);
    // Takes the dialog down.
    void close();

private:
    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_clock;
};

// What the user is told when the store could not be read and was set aside for a new one
// with the notes it still gave; empty when the store was read whole.
QString storeSetAsideNotice(const model::NoteStore &store);

} // namespace quillo::app
