/*
 * Watches events for the first paint, then prints two markers from nested zero-time timers and
 * quits.
 */
#include "app/StartupReporter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cstdio>

namespace quillo::app {

bool StartupReporter::eventFilter(QObject *watched, QEvent *event)
{
    // Paint events go on arriving; the flag keeps the markers to one set.
    if (!m_reported && event->type() == QEvent::Paint) {
        m_reported = true;
        QTimer::singleShot(0, qApp, [] {
            std::fputs("first-frame\n", stdout);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] {
                std::fputs("idle\n", stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        });
    }
    // The event is passed on, so painting goes ahead.
    return QObject::eventFilter(watched, event);
}

} // namespace quillo::app
