#include "ui/AppStyle.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QTest>

using namespace quillo;
using namespace quillo::ui;

namespace {

// A scroll bar whose style option the tests can read, as the bar itself builds it.
class ProbeBar : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;
    QStyleOptionSlider option() const
    {
        QStyleOptionSlider result;
        initStyleOption(&result);
        return result;
    }
    QRect part(QStyle::SubControl control) const
    {
        const QStyleOptionSlider bar = option();
        return style()->subControlRect(QStyle::CC_ScrollBar, &bar, control, this);
    }
};

// The application style is ours, over Fusion, for each test; the style in use before is
// put back afterwards.
class AppStyleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = QApplication::style()->name();
        QApplication::setStyle(new AppStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    }
    void TearDown() override { QApplication::setStyle(QStyleFactory::create(m_previous)); }

    QString m_previous;
};

int grey(QRgb pixel)
{
    return qGray(pixel);
}

} // namespace

TEST_F(AppStyleTest, ScrollBarPartsTileTheBarWithoutLineButtons)
{
    const struct
    {
        Qt::Orientation orientation;
        Qt::LayoutDirection direction;
    } bars[] = {{Qt::Vertical, Qt::LeftToRight},
                {Qt::Horizontal, Qt::LeftToRight},
                {Qt::Horizontal, Qt::RightToLeft}};
    for (const auto &b : bars) {
        for (int value : {0, 500, 1000}) {
            SCOPED_TRACE(testing::Message() << "orientation " << b.orientation << " direction " << b.direction
                                            << " value " << value);
            ProbeBar bar(b.orientation);
            bar.setLayoutDirection(b.direction);
            bar.setRange(0, 1000);
            bar.setPageStep(100);
            bar.setValue(value);
            bar.resize(b.orientation == Qt::Vertical ? QSize(AppStyle::scrollBarExtent, 200)
                                                     : QSize(200, AppStyle::scrollBarExtent));
            const bool vertical = b.orientation == Qt::Vertical;
            auto along = [&](const QRect &r) { return vertical ? r.height() : r.width(); };

            const QRect groove = bar.part(QStyle::SC_ScrollBarGroove);
            const QRect thumb = bar.part(QStyle::SC_ScrollBarSlider);
            const QRect subPage = bar.part(QStyle::SC_ScrollBarSubPage);
            const QRect addPage = bar.part(QStyle::SC_ScrollBarAddPage);
            EXPECT_EQ(groove, bar.rect());
            EXPECT_TRUE(groove.contains(thumb));
            EXPECT_GE(along(thumb), AppStyle::minimumThumbLength);
            EXPECT_EQ(along(subPage) + along(thumb) + along(addPage), along(groove));
            EXPECT_FALSE(subPage.intersects(thumb) || addPage.intersects(thumb));
            for (QStyle::SubControl none : {QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine,
                                            QStyle::SC_ScrollBarFirst, QStyle::SC_ScrollBarLast})
                EXPECT_TRUE(bar.part(none).isEmpty());

            // The thumb sits at the start of the bar's reading direction at the minimum and
            // at its end at the maximum.
            const bool atFarEnd = (value == 1000) != (b.direction == Qt::RightToLeft && !vertical);
            if (value == 0 || value == 1000) {
                if (vertical)
                    EXPECT_EQ(atFarEnd ? thumb.bottom() : thumb.top(), atFarEnd ? groove.bottom() : 0);
                else
                    EXPECT_EQ(atFarEnd ? thumb.right() : thumb.left(), atFarEnd ? groove.right() : 0);
            }
            const QStyleOptionSlider option = bar.option();
            EXPECT_EQ(bar.style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, thumb.center(), &bar),
                      QStyle::SC_ScrollBarSlider);
        }
    }
}

TEST_F(AppStyleTest, ScrollBarsAreAsThickAsTheExtentSays)
{
    QScrollBar bar(Qt::Vertical);
    EXPECT_EQ(bar.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &bar), AppStyle::scrollBarExtent);
    EXPECT_EQ(bar.sizeHint().width(), AppStyle::scrollBarExtent);

    // A scroll area lays its bars out at that thickness, which is what views that size
    // themselves by the metric count on.
    QScrollArea area;
    auto *content = new QWidget;
    content->setFixedSize(600, 600);
    area.setWidget(content);
    area.resize(200, 200);
    area.show();
    QApplication::processEvents();
    ASSERT_TRUE(area.verticalScrollBar()->isVisible());
    EXPECT_EQ(area.verticalScrollBar()->width(), AppStyle::scrollBarExtent);
    EXPECT_EQ(area.horizontalScrollBar()->height(), AppStyle::scrollBarExtent);
}

TEST_F(AppStyleTest, TrackClicksPageAndTheThumbDrags)
{
    const struct
    {
        Qt::Orientation orientation;
        Qt::LayoutDirection direction;
    } bars[] = {{Qt::Vertical, Qt::LeftToRight},
                {Qt::Horizontal, Qt::LeftToRight},
                {Qt::Horizontal, Qt::RightToLeft}};
    for (const auto &b : bars) {
        SCOPED_TRACE(testing::Message() << "orientation " << b.orientation << " direction " << b.direction);
        const bool vertical = b.orientation == Qt::Vertical;
        ProbeBar bar(b.orientation);
        bar.setLayoutDirection(b.direction);
        bar.setRange(0, 1000);
        bar.setPageStep(100);
        bar.resize(vertical ? QSize(AppStyle::scrollBarExtent, 200) : QSize(200, AppStyle::scrollBarExtent));
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

        // Forward along the bar: down, or towards the end of the reading direction.
        const int forward = b.direction == Qt::RightToLeft && !vertical ? -1 : 1;
        auto moved = [&](QPoint from, int distance) {
            return vertical ? from + QPoint(0, distance) : from + QPoint(forward * distance, 0);
        };
        const QRect thumb = bar.part(QStyle::SC_ScrollBarSlider);
        const QPoint farEnd = moved(thumb.center(), 150);
        ASSERT_TRUE(bar.rect().contains(farEnd));
        QTest::mouseClick(&bar, Qt::LeftButton, {}, farEnd);
        EXPECT_EQ(bar.value(), 100);

        bar.setValue(0);
        const QRect start = bar.part(QStyle::SC_ScrollBarSlider);
        const int travel =
            (vertical ? bar.height() : bar.width()) - (vertical ? start.height() : start.width());
        const QPoint grab = start.center();
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, bar.mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(&bar, &event);
        };
        send(QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, moved(grab, 50), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, moved(grab, 50), Qt::LeftButton, Qt::NoButton);
        EXPECT_NEAR(bar.value(), 50 * 1000 / travel, 10);
    }
}

// The thumb is the palette's text color over the background: lighter than it on dark,
// darker on light, and stronger under the pointer and while dragged.
TEST_F(AppStyleTest, ThumbIsInkOnTheBackgroundAndStrongerUnderThePointer)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // The bar along the right edge of a wider window, so that the pointer can rest
        // beside it first.
        QWidget host;
        host.setPalette(Theme::palette(dark));
        host.setAutoFillBackground(true);
        host.resize(40, 200);
        auto *bar = new ProbeBar(Qt::Vertical, &host);
        bar->setGeometry(40 - AppStyle::scrollBarExtent, 0, AppStyle::scrollBarExtent, 200);
        bar->setRange(0, 1000);
        bar->setPageStep(100);
        // The pointer is beside the bar when it appears and rests there.
        host.move(100, 100);
        QCursor::setPos(105, 150);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        QTest::mouseMove(&host, QPoint(5, 100));
        QApplication::processEvents();

        const QPoint centre = bar->mapTo(&host, bar->part(QStyle::SC_ScrollBarSlider).center());
        const QPoint farTrack(centre.x(), 190);
        const int background = grey(host.grab().toImage().pixel(farTrack));
        EXPECT_EQ(background, grey(Theme::palette(dark).color(QPalette::Window).rgb()));
        // How far the thumb's middle stands out from the background, as drawn now.
        auto contrast = [&] {
            const int thumb = grey(host.grab().toImage().pixel(centre));
            EXPECT_EQ(thumb > background, dark);
            return std::abs(thumb - background);
        };
        const int resting = contrast();
        EXPECT_GT(resting, 40);

        const QPoint onThumb = bar->mapFrom(&host, centre);
        QTest::mouseMove(bar, onThumb);
        QApplication::processEvents();
        const int hovered = contrast();
        EXPECT_GT(hovered, resting);

        QTest::mousePress(bar, Qt::LeftButton, {}, onThumb);
        const int pressed = contrast();
        EXPECT_GT(pressed, hovered);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, onThumb);
        EXPECT_EQ(contrast(), hovered);
    }
}

// Menus drawn by the base style get their surface, border and separators from the palette,
// so that a separator shows on the dark menu as well as on the light one.
TEST_F(AppStyleTest, MenuSeparatorsAndBorderShowOnBothAppearances)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QMenu menu;
        menu.setPalette(Theme::palette(dark));
        menu.addAction(QStringLiteral("Rename"));
        QAction *separator = menu.addSeparator();
        menu.addAction(QStringLiteral("Delete"));
        menu.adjustSize();
        const QImage image = menu.grab().toImage();
        const QRect line = menu.actionGeometry(separator);
        const int y = line.top() + line.height() / 2;
        const int surface = grey(image.pixel(menu.width() - 3, y));
        EXPECT_GE(std::abs(grey(image.pixel(menu.width() / 2, y)) - surface), 12);
        EXPECT_GE(std::abs(grey(image.pixel(0, y)) - surface), 12);
    }
}

// A check box and a text field show their edge against the window in both appearances:
// the strongest step in grey from the window's colour across the widget is a clear one.
TEST_F(AppStyleTest, BoxesAndFieldsShowTheirEdgesOnBothAppearances)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        QWidget host;
        host.setPalette(Theme::palette(dark));
        auto *box = new QCheckBox(QStringLiteral("Sync automatically"), &host);
        auto *field = new QLineEdit(&host);
        box->adjustSize();
        field->setGeometry(0, 40, 200, 28);
        for (QWidget *widget : {static_cast<QWidget *>(box), static_cast<QWidget *>(field)}) {
            const QImage image = widget->grab().toImage();
            const int window = grey(host.palette().color(QPalette::Window).rgb());
            int strongest = 0;
            const int y = image.height() / 2;
            for (int x = 0; x < std::min(image.width(), 24); ++x)
                strongest = std::max(strongest, std::abs(grey(image.pixel(x, y)) - window));
            EXPECT_GE(strongest, 40) << widget->metaObject()->className();
        }
    }
}

TEST(AppStyleInstall, WrapsTheStyleInUseAndKeepsThePalette)
{
    const QString before = QApplication::style()->name();
    const QPalette palette = QApplication::palette();
    installAppStyle(*qApp);
    const auto *style = qobject_cast<AppStyle *>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name(), before);
    EXPECT_EQ(QApplication::palette(), palette);
    QApplication::setStyle(QStyleFactory::create(before));
}
