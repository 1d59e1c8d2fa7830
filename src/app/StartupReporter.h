#pragma once

#include <QObject>

namespace quillo::app {

// For the start-up benchmark: installed on the application, prints "first-frame" once the
// window has painted, then "idle" once the event loop has also handled everything start-up
// left queued for it (posted events and zero-time timers queued before the frame are run
// first), and quits.
class StartupReporter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_reported = false;
};

} // namespace quillo::app
