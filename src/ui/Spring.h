#pragma once

#include <QEasingCurve>

namespace quillo::ui {

// A spring given as the screens describe it: `response` is the period of the undamped
// oscillation in seconds, `dampingFraction` the ratio to critical damping (1 settles
// without overshoot, below 1 overshoots slightly).
struct Spring
{
    qreal response = 0.5;
    qreal dampingFraction = 0.85;
};

// The press feedback of buttons and the movement of selections and progress.
constexpr Spring pressSpring{0.18, 0.85};
constexpr Spring selectionSpring{0.5, 0.85};

// Displacement of a spring released at 0 towards 1 after `seconds`: a damped harmonic
// oscillator starting at rest.
qreal springValue(qreal response, qreal dampingFraction, qreal seconds);

// The time after which the spring stays within 0.1 % of its target, in milliseconds.
int springDurationMs(qreal response, qreal dampingFraction);

// An easing curve that follows the spring over `springDurationMs`, scaled to end
// exactly at 1. It is a cubic spline fitted to the oscillator, so it needs no global
// state and any parameters can be used at once.
QEasingCurve springEasing(qreal response, qreal dampingFraction);

inline QEasingCurve springEasing(Spring spring)
{
    return springEasing(spring.response, spring.dampingFraction);
}
inline int springDurationMs(Spring spring)
{
    return springDurationMs(spring.response, spring.dampingFraction);
}

} // namespace quillo::ui
