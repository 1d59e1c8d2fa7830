#pragma once

#include <QObject>

class QSocketNotifier;

namespace quillo::app {

// Turns SIGTERM and SIGINT into a clean quit of the event loop, so that the open note
// is saved as on any other quit. The signal handler itself only writes to a pipe.
class SignalHandler : public QObject
{
    Q_OBJECT

public:
    explicit SignalHandler(QObject *parent = nullptr);
    ~SignalHandler() override;

Q_SIGNALS:
    void quitRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace quillo::app
