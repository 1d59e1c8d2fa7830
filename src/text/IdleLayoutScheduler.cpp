/*
 * Runs the given step from a zero-interval timer that restarts only while the step returns true,
 * so the event loop gets a turn between steps.
 */
#include "text/IdleLayoutScheduler.h"

namespace quillo::text {

IdleLayoutScheduler::IdleLayoutScheduler(std::function<bool(qint64)> step, QObject *parent)
    : QObject(parent), m_step(std::move(step))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_step(stepNs))
            m_timer.start();
    });
}

void IdleLayoutScheduler::schedule()
{
    if (!m_timer.isActive())
        m_timer.start();
}

} // namespace quillo::text
