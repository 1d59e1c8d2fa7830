#include "ui/Accessibility.h"
#include "ui/Popover.h"
#include "ui/PressableButton.h"
#include "ui/ProgressRing.h"
#include "ui/StripedProgressBar.h"
#include "ui/Theme.h"

#include "model/Palette.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <QtMath>

#include <cmath>
#include <limits>

using namespace quillo;
using namespace quillo::ui;

namespace {

const QColor kBackdrop(255, 0, 255); // a color none of the controls use

QImage render(const std::function<void(QPainter &)> &draw, QSize size)
{
    QImage image(size * 2, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    image.fill(kBackdrop);
    QPainter painter(&image);
    draw(painter);
    painter.end();
    return image;
}

// The color at a point given in device-independent coordinates.
QColor colorAt(const QImage &image, QPointF point)
{
    return image.pixelColor(qFloor(point.x() * 2), qFloor(point.y() * 2));
}

bool near(const QColor &a, const QColor &b, int tolerance = 24)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(StripedProgressBar, FillIsAtLeastACircleAndNeverPastTheTrack)
{
    const QSizeF track(200, 12);
    const struct
    {
        double progress;
        qreal width;
    } cases[] = {
        {0, 0},     {-0.5, 0},  {std::numeric_limits<double>::quiet_NaN(), 0},
        {0.01, 12}, {0.06, 12}, {0.5, 100},
        {1, 200},   {1.5, 200},
    };
    for (const auto &c : cases) {
        const QRectF fill = StripedProgressBar::fillRect(track, c.progress);
        EXPECT_EQ(fill.width(), c.width) << c.progress;
        if (c.width > 0) {
            EXPECT_EQ(fill, QRectF(0, 0, c.width, 12)) << c.progress;
        }
    }
    // A track narrower than it is high still keeps the fill inside it.
    EXPECT_EQ(StripedProgressBar::fillRect(QSizeF(8, 12), 0.1).width(), 8);
}

TEST(StripedProgressBar, StripesRunNinePointsApartFromMinusTheHeight)
{
    const QList<qreal> starts = StripedProgressBar::stripeStarts(100, 12);
    ASSERT_EQ(starts.size(), 13);
    EXPECT_EQ(starts.first(), -12);
    EXPECT_EQ(starts.last(), 96);
    for (qsizetype i = 1; i < starts.size(); ++i)
        EXPECT_EQ(starts[i] - starts[i - 1], 9);
    // A start exactly at the width is not drawn.
    EXPECT_EQ(StripedProgressBar::stripeStarts(96, 12).last(), 87);
}

TEST(StripedProgressBar, PaintsTrackFillAndStripes)
{
    const QSize size(200, 12);
    const QColor track = model::Palette::cardBackground().resolved(true);
    auto bar = [&](double progress) {
        return render([&](QPainter &p) { StripedProgressBar::paint(p, size, progress, true); }, size);
    };
    // Nothing but the track when empty: its middle and both ends.
    const QImage empty = bar(0);
    for (qreal x : {6.0, 100.0, 194.0})
        EXPECT_EQ(colorAt(empty, {x, 6}), track) << x;
    EXPECT_EQ(colorAt(empty, {0.2, 0.2}), kBackdrop); // outside the capsule's corner

    // 0.01 shows a 12-point circle at the leading end.
    const QImage dot = bar(0.01);
    EXPECT_NE(colorAt(dot, {6, 6}), track);
    EXPECT_EQ(colorAt(dot, {14, 6}), track);

    // Half full: the fill starts royal blue, the track shows beyond it, and the
    // stripes lighten the fill along their 45° lines.
    const QImage half = bar(0.5);
    EXPECT_EQ(colorAt(half, {150, 6}), track);
    EXPECT_NE(colorAt(half, {99, 6}), track);
    // Stripe through (x0, 12)–(x0 + 12, 0) with x0 = 15: its centre line passes (21, 6);
    // halfway between two stripes (25.5, 6) there is no white.
    const QColor onStripe = colorAt(half, {21, 6});
    const QColor between = colorAt(half, {25.5, 6});
    EXPECT_GT(onStripe.lightness(), between.lightness() + 20);
}

TEST(StripedProgressBar, IsHiddenFromAccessibility)
{
    StripedProgressBar bar;
    EXPECT_TRUE(isHiddenFromAccessibility(&bar));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible);
}

TEST(ProgressRing, ArcStartsAtTheTopAndGrowsClockwise)
{
    const QSize size(100, 100);
    const qreal lineWidth = 10;
    const QColor track = model::Palette::cardBackground().resolved(true);
    auto ring = [&](double progress) {
        return render(
            [&](QPainter &p) { ProgressRing::paint(p, QRectF(0, 0, 100, 100), lineWidth, progress, true); },
            size);
    };
    // A point on the middle of the stroke, `turn` of a full circle clockwise from the top.
    auto onRing = [&](qreal turn) {
        const qreal radius = 50 - lineWidth / 2;
        const qreal angle = turn * 2 * M_PI;
        return QPointF(50 + radius * std::sin(angle), 50 - radius * std::cos(angle));
    };

    const QImage empty = ring(0);
    for (qreal turn : {0.0, 0.25, 0.5, 0.75})
        EXPECT_EQ(colorAt(empty, onRing(turn)), track) << turn;
    EXPECT_EQ(colorAt(empty, {50, 50}), kBackdrop);

    const QImage quarter = ring(0.25);
    EXPECT_NE(colorAt(quarter, onRing(0.1)), track);
    EXPECT_NE(colorAt(quarter, onRing(0.2)), track);
    EXPECT_EQ(colorAt(quarter, onRing(0.4)), track);
    EXPECT_EQ(colorAt(quarter, onRing(0.85)), track); // counter-clockwise of the top stays empty

    // Full: closed all round, sky blue at the top, royal blue a third of the way round
    // and coral at two thirds.
    const QImage full = ring(1);
    for (qreal turn : {0.0, 0.25, 0.5, 0.75, 0.95})
        EXPECT_NE(colorAt(full, onRing(turn)), track) << turn;
    EXPECT_TRUE(near(colorAt(full, onRing(0.0)), model::Palette::skyBlue(), 40));
    EXPECT_TRUE(near(colorAt(full, onRing(1.0 / 3)), model::Palette::royalBlue()));
    EXPECT_TRUE(near(colorAt(full, onRing(2.0 / 3)), model::Palette::coral()));
    EXPECT_EQ(colorAt(full, {50, 50}), kBackdrop);
    // Above 1 draws as 1.
    EXPECT_EQ(ring(3), full);
}

TEST(ProgressRing, SpringsToNewProgressWhileShownAndJumpsWhenHidden)
{
    ProgressRing hidden;
    hidden.setProgress(0.6);
    EXPECT_EQ(hidden.displayedProgress(), 0.6);
    hidden.setProgress(-2);
    EXPECT_EQ(hidden.displayedProgress(), 0);
    EXPECT_EQ(hidden.progress(), -2);

    ProgressRing ring;
    ring.resize(38, 38);
    ring.show();
    ring.setProgress(1);
    EXPECT_LT(ring.displayedProgress(), 1);
    bool sawBetween = false;
    const bool arrived = QTest::qWaitFor(
        [&] {
            sawBetween = sawBetween || (ring.displayedProgress() > 0.05 && ring.displayedProgress() < 0.95);
            return ring.displayedProgress() == 1;
        },
        3000);
    EXPECT_TRUE(arrived);
    EXPECT_TRUE(sawBetween);
}

TEST(ProgressRing, CentresItsLabelAndHidesEverythingFromAccessibility)
{
    ProgressRing ring;
    ring.resize(60, 60);
    ring.setLabelText(QStringLiteral("✓"));
    ASSERT_NE(ring.labelWidget(), nullptr);
    EXPECT_EQ(ring.labelWidget()->geometry().center(), QRect(0, 0, 60, 60).center());
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&ring);
    ASSERT_NE(accessible, nullptr);
    EXPECT_TRUE(accessible->state().invisible);
    EXPECT_EQ(accessible->childCount(), 0);
    EXPECT_TRUE(isHiddenFromAccessibility(ring.labelWidget()));
    // Replacing the label deletes the old one.
    QPointer<QWidget> old = ring.labelWidget();
    ring.setLabelWidget(new QLabel(QStringLiteral("x")));
    EXPECT_TRUE(old.isNull());
}

namespace {

class TestButton : public PressableButton
{
public:
    using PressableButton::PressableButton;
    QTransform paintedWith;

protected:
    void paintContent(QPainter &painter) override { paintedWith = painter.worldTransform(); }
};

void sendMouse(QWidget *widget, QEvent::Type type, QPoint pos, Qt::MouseButtons held)
{
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

bool settlesAt(const TestButton &button, qreal scale)
{
    return QTest::qWaitFor([&] { return qAbs(button.contentScale() - scale) < 1e-9; }, 2000);
}

} // namespace

TEST(PressableButton, ShrinksWhileHeldAndSpringsBackOnReleaseOrDragAway)
{
    TestButton button;
    button.resize(100, 40);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    EXPECT_EQ(button.contentScale(), 1.0);

    sendMouse(&button, QEvent::MouseButtonPress, {50, 20}, Qt::LeftButton);
    ASSERT_TRUE(settlesAt(button, PressableButton::pressedScale));
    button.repaint();
    // Scaled about the centre: the centre stays put, the corner moves in by 1.5 %.
    EXPECT_EQ(button.paintedWith.map(QPointF(50, 20)), QPointF(50, 20));
    EXPECT_NEAR(button.paintedWith.map(QPointF(0, 0)).x(), 1.5, 1e-9);

    // Dragging off the button abandons the press.
    sendMouse(&button, QEvent::MouseMove, {300, 20}, Qt::LeftButton);
    EXPECT_TRUE(settlesAt(button, 1.0));
    // Coming back presses again; releasing springs back.
    sendMouse(&button, QEvent::MouseMove, {50, 20}, Qt::LeftButton);
    EXPECT_TRUE(settlesAt(button, PressableButton::pressedScale));
    sendMouse(&button, QEvent::MouseButtonRelease, {50, 20}, Qt::NoButton);
    EXPECT_TRUE(settlesAt(button, 1.0));
}

TEST(PressableButton, KeyboardPressAndFocusLossAlsoAnimate)
{
    TestButton button;
    button.resize(100, 40);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });

    QTest::keyPress(&button, Qt::Key_Space);
    EXPECT_TRUE(settlesAt(button, PressableButton::pressedScale));
    QTest::keyRelease(&button, Qt::Key_Space);
    EXPECT_TRUE(settlesAt(button, 1.0));
    EXPECT_EQ(clicks, 1);

    // A press interrupted by the button being disabled does not stay shrunk.
    sendMouse(&button, QEvent::MouseButtonPress, {50, 20}, Qt::LeftButton);
    EXPECT_TRUE(settlesAt(button, PressableButton::pressedScale));
    button.setEnabled(false);
    EXPECT_TRUE(settlesAt(button, 1.0));
}

TEST(PopoverTest, PlacedUnderItsAnchorCentredAndKeptOnTheScreen)
{
    const QRect screen(0, 0, 1280, 1024);
    const QSize size(340, 500);
    struct Case
    {
        QRect anchor;
        QPoint expected;
    };
    for (const Case &c : {Case{QRect(900, 10, 80, 30), QPoint(770, 46)},  // centred under it
                          Case{QRect(1200, 10, 80, 30), QPoint(940, 46)}, // moved in from the right edge
                          Case{QRect(0, 10, 40, 30), QPoint(0, 46)},      // and from the left
                          Case{QRect(100, 900, 80, 30), QPoint(0, 394)}}) // above when no room below
        EXPECT_EQ(Popover::placement(c.anchor, size, screen), c.expected)
            << c.anchor.x() << "," << c.anchor.y();
}
