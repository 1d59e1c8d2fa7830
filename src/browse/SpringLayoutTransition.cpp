/*
 * Drives widget geometries from one shared 0-to-1 animation whose easing curve is the spring.
 * Between `begin` and `commit`, `place` either sets a geometry at once or queues a move in
 * `m_pending`; `commit` turns that queue into `m_moves` and restarts the animation. Each tick then
 * reaches `step`, which interpolates every move with the same progress. `m_moves` is emptied when
 * the run ends, so `destination` falls back to the widget's own geometry.
 */
#include "browse/SpringLayoutTransition.h"

#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace quillo::browse {

namespace {

// At progress 1 this is exactly `to`; progress above 1 passes it: from 100 to 200 at 1.1 gives
// 210.
int mix(int from, int to, qreal progress)
{
    return from + qRound((to - from) * progress);
}

} // namespace

SpringLayoutTransition::SpringLayoutTransition(ui::Spring spring, QObject *parent) : QObject(parent)
{
    m_animation = new QVariantAnimation(this);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(ui::springEasing(spring));
    m_animation->setDuration(ui::springDurationMs(spring));
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { step(value.toReal()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] { m_moves.clear(); });
}

SpringLayoutTransition::~SpringLayoutTransition() = default;

void SpringLayoutTransition::begin(bool animated)
{
    m_animated = animated;
    m_pending.clear();
}

void SpringLayoutTransition::place(QWidget *widget, const QRect &target, bool appearing)
{
    // Already on its way there: let it arrive.
    for (const Move &move : std::as_const(m_moves)) {
        // Not queued again, so a batch that repeats the current targets leaves `m_pending` empty
        // and the spring runs on without a restart.
        if (move.widget == widget && move.to == target && isRunning())
            return;
    }
    if (!m_animated || appearing || widget->geometry() == target) {
        // Whatever moved it before, it now stays here.
        for (qsizetype i = 0; i < m_moves.size(); ++i) {
            // Without this, the next `step` would pull the widget back onto its old course.
            if (m_moves[i].widget == widget) {
                m_moves.removeAt(i);
                break;
            }
        }
        widget->setGeometry(target);
        return;
    }
    m_pending.append(Move{widget, widget->geometry(), target});
}

void SpringLayoutTransition::commit()
{
    if (m_pending.isEmpty())
        return;
    // Widgets still moving but not placed in this batch keep their course, from here on.
    for (const Move &move : std::as_const(m_moves)) {
        if (!move.widget)
            continue;
        const bool replaced = std::any_of(m_pending.cbegin(), m_pending.cend(),
                                          [&](const Move &pending) { return pending.widget == move.widget; });
        // The restart takes progress back to 0, so the old `from` would make the widget jump back;
        // its present geometry becomes the new start.
        if (!replaced)
            m_pending.append(Move{move.widget, move.widget->geometry(), move.to});
    }
    m_moves = std::exchange(m_pending, {});
    m_animation->stop();
    m_animation->start();
}

void SpringLayoutTransition::finish()
{
    m_animation->stop();
    for (const Move &move : std::as_const(m_moves)) {
        // The pointer is null once the widget has been destroyed.
        if (move.widget)
            move.widget->setGeometry(move.to);
    }
    m_moves.clear();
    m_pending.clear();
}

bool SpringLayoutTransition::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QRect SpringLayoutTransition::destination(const QWidget *widget) const
{
    for (const Move &move : m_moves) {
        if (move.widget == widget)
            return move.to;
    }
    return widget->geometry();
}

void SpringLayoutTransition::step(qreal progress)
{
    for (const Move &move : std::as_const(m_moves)) {
        if (!move.widget)
            continue;
        move.widget->setGeometry(QRect(
            QPoint(mix(move.from.x(), move.to.x(), progress), mix(move.from.y(), move.to.y(), progress)),
            QSize(mix(move.from.width(), move.to.width(), progress),
                  mix(move.from.height(), move.to.height(), progress))));
    }
}

} // namespace quillo::browse
