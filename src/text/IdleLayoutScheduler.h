#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace quillo::text {

// Lays out what is still waiting in idle time, a step of at most `stepNs` at a time, so
// typing and scrolling stay responsive while a long document is laid out.
class IdleLayoutScheduler : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 stepNs = 4'000'000;

    // `step(budgetNs)` lays out for about that long and says whether work is left.
    explicit IdleLayoutScheduler(std::function<bool(qint64 budgetNs)> step, QObject *parent = nullptr);

    // Runs steps from the next idle moment on while work is left.
    void schedule();
    bool isScheduled() const { return m_timer.isActive(); }

private:
    std::function<bool(qint64)> m_step;
    QTimer m_timer;
};

} // namespace quillo::text
