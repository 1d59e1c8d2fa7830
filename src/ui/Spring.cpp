#include "ui/Spring.h"

#include <QPointF>
#include <QtMath>

#include <cmath>

namespace quillo::ui {

namespace {

constexpr qreal kSettleTolerance = 0.001;
// Qt's spline easing holds at most ten cubic segments (more overrun its storage), so
// the segments are spaced more densely early on, where the spring moves fastest.
constexpr int kSplineSegments = 10;
constexpr qreal kSegmentSpacingPower = 1.7;

struct Oscillator
{
    qreal omega;   // undamped angular frequency
    qreal damping; // damping fraction, kept positive

    Oscillator(qreal response, qreal dampingFraction)
        : omega(2 * M_PI / qMax(response, 0.001)), damping(qMax(dampingFraction, 0.01))
    {
    }

    qreal value(qreal t) const
    {
        if (t <= 0)
            return 0;
        const qreal decay = damping * omega;
        if (damping < 1) {
            const qreal wd = omega * std::sqrt(1 - damping * damping);
            return 1 - std::exp(-decay * t) * (std::cos(wd * t) + decay / wd * std::sin(wd * t));
        }
        if (damping == 1)
            return 1 - std::exp(-omega * t) * (1 + omega * t);
        const qreal root = omega * std::sqrt(damping * damping - 1);
        const qreal r1 = -decay + root; // slow
        const qreal r2 = -decay - root; // fast
        return 1 - (r2 * std::exp(r1 * t) - r1 * std::exp(r2 * t)) / (r2 - r1);
    }

    // Time derivative of `value`.
    qreal velocity(qreal t) const
    {
        if (t <= 0)
            return 0;
        const qreal decay = damping * omega;
        if (damping < 1) {
            const qreal wd = omega * std::sqrt(1 - damping * damping);
            return std::exp(-decay * t) * (omega * omega / wd) * std::sin(wd * t);
        }
        if (damping == 1)
            return omega * omega * t * std::exp(-omega * t);
        const qreal root = omega * std::sqrt(damping * damping - 1);
        const qreal r1 = -decay + root;
        const qreal r2 = -decay - root;
        return -(r1 * r2 * std::exp(r1 * t) - r1 * r2 * std::exp(r2 * t)) / (r2 - r1);
    }

    // Seconds until the motion stays within the tolerance of the target: the time its
    // envelope (the decaying amplitude of the slowest term) falls below the tolerance.
    qreal settleTime() const
    {
        qreal rate = damping * omega;
        qreal amplitude = 1;
        if (damping < 1) {
            amplitude = 1 / std::sqrt(1 - damping * damping);
        } else if (damping > 1) {
            const qreal root = omega * std::sqrt(damping * damping - 1);
            rate = damping * omega - root;
            amplitude = (damping * omega + root) / (2 * root);
        }
        auto envelope = [&](qreal t) {
            const qreal polynomial = damping == 1 ? 1 + omega * t : 1;
            return amplitude * polynomial * std::exp(-rate * t);
        };
        qreal t = std::log(amplitude / kSettleTolerance) / rate;
        // Only the critically damped envelope has a growing factor left to outrun.
        const qreal step = 0.05 / rate;
        while (envelope(t) > kSettleTolerance)
            t += step;
        return t;
    }
};

} // namespace

qreal springValue(qreal response, qreal dampingFraction, qreal seconds)
{
    return Oscillator(response, dampingFraction).value(seconds);
}

int springDurationMs(qreal response, qreal dampingFraction)
{
    return qMax(1, qRound(Oscillator(response, dampingFraction).settleTime() * 1000));
}

QEasingCurve springEasing(qreal response, qreal dampingFraction)
{
    const Oscillator spring(response, dampingFraction);
    const qreal duration = springDurationMs(response, dampingFraction) / 1000.0;
    const qreal end = spring.value(duration);

    // Hermite segments through samples of the oscillator, written as cubic Béziers in
    // (progress, value) space; progress is time over the duration.
    auto value = [&](qreal progress) { return spring.value(progress * duration) / end; };
    auto slope = [&](qreal progress) { return spring.velocity(progress * duration) * duration / end; };

    QEasingCurve curve(QEasingCurve::BezierSpline);
    auto boundary = [](int i) { return std::pow(qreal(i) / kSplineSegments, kSegmentSpacingPower); };
    for (int i = 0; i < kSplineSegments; ++i) {
        const qreal x0 = boundary(i);
        const qreal x1 = i + 1 == kSplineSegments ? 1.0 : boundary(i + 1);
        const qreal y0 = value(x0);
        const qreal y1 = i + 1 == kSplineSegments ? 1.0 : value(x1);
        const qreal h = x1 - x0;
        curve.addCubicBezierSegment(QPointF(x0 + h / 3, y0 + slope(x0) * h / 3),
                                    QPointF(x1 - h / 3, y1 - slope(x1) * h / 3), QPointF(x1, y1));
    }
    return curve;
}

} // namespace quillo::ui
