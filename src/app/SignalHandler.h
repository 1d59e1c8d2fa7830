#pragma once

#include <QObject>

class QSocketNotifier;

namespace quillo::app {

// Turns SIGTERM, SIGINT and SIGHUP into a clean quit of the event loop, so that the open
// note is saved as on any other quit. The signal handler itself only writes to a pipe.
//
// `installEarly` catches the signals from the very start of the process; a signal that
// arrives before the event loop runs (while the store opens, or during a start-up dialog)
// is kept in the pipe and reported as soon as a `SignalHandler` exists and an event loop
// turns, and `wasSignalled` tells it at any time.
class SignalHandler : public QObject
{
    Q_OBJECT

public:
    static void installEarly();
    // Whether a termination signal has arrived since `installEarly`.
    static bool wasSignalled();

    explicit SignalHandler(QObject *parent = nullptr);
    ~SignalHandler() override;

Q_SIGNALS:
    void quitRequested();

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace quillo::app
