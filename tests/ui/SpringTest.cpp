#include "ui/Spring.h"

#include <gtest/gtest.h>

using namespace quillo::ui;

TEST(Spring, EasingStartsAtRestAndEndsExactlyOnTarget)
{
    for (Spring spring :
         {pressSpring, selectionSpring, Spring{0.3, 1.0}, Spring{0.3, 1.6}, Spring{0.4, 0.3}}) {
        SCOPED_TRACE(testing::Message() << spring.response << "/" << spring.dampingFraction);
        const QEasingCurve curve = springEasing(spring);
        EXPECT_NEAR(curve.valueForProgress(0), 0, 1e-9);
        EXPECT_NEAR(curve.valueForProgress(1), 1, 1e-9);
        // The spline follows the oscillator it was fitted to.
        const qreal duration = springDurationMs(spring) / 1000.0;
        const qreal end = springValue(spring.response, spring.dampingFraction, duration);
        for (qreal progress : {0.05, 0.1, 0.2, 0.35, 0.5, 0.8}) {
            const qreal expected =
                springValue(spring.response, spring.dampingFraction, progress * duration) / end;
            EXPECT_NEAR(curve.valueForProgress(progress), expected, 0.01) << progress;
        }
    }
}

TEST(Spring, DampingDecidesOvershoot)
{
    auto peak = [](Spring spring) {
        const QEasingCurve curve = springEasing(spring);
        qreal highest = 0;
        for (int i = 0; i <= 1000; ++i)
            highest = qMax(highest, curve.valueForProgress(i / 1000.0));
        return highest;
    };
    // 0.85 overshoots by about 0.6 %, a loose spring by far more, a critically or
    // over-damped one not at all.
    EXPECT_GT(peak(selectionSpring), 1.003);
    EXPECT_LT(peak(selectionSpring), 1.02);
    EXPECT_GT(peak(Spring{0.5, 0.3}), 1.3);
    EXPECT_LE(peak(Spring{0.5, 1.0}), 1.0 + 1e-6);
    EXPECT_LE(peak(Spring{0.5, 2.0}), 1.0 + 1e-6);
}

TEST(Spring, SettleTimeGrowsWithResponseAndShrinksWithDamping)
{
    // About a quarter of a second for the press spring and 0.7 s for the selection spring.
    EXPECT_NEAR(springDurationMs(pressSpring), 254, 5);
    EXPECT_NEAR(springDurationMs(selectionSpring), 707, 5);
    EXPECT_GT(springDurationMs(0.5, 0.5), springDurationMs(0.5, 0.85));
    // Heavy over-damping creeps, so it takes longer again.
    EXPECT_GT(springDurationMs(0.5, 3.0), springDurationMs(0.5, 1.0));
    // The motion is within the tolerance once settled.
    for (Spring spring :
         {pressSpring, selectionSpring, Spring{0.5, 0.3}, Spring{0.5, 1.0}, Spring{0.5, 3.0}}) {
        SCOPED_TRACE(testing::Message() << spring.response << "/" << spring.dampingFraction);
        const qreal settled = springDurationMs(spring) / 1000.0;
        for (qreal later = settled; later < settled * 3; later += settled / 50)
            EXPECT_NEAR(springValue(spring.response, spring.dampingFraction, later), 1, 0.0011) << later;
    }
}
