/*
 * Exercises the floating language button inside a fixed 800 by 600 area: its labels and accessible
 * names, its list of languages, its docking side, its drag behaviour, its keyboard focus and its
 * painted tint. The fixture builds a fresh area and button for each test and records reported
 * sides. Tests drive the button by setters or simulated input, call settle() where an animation's
 * end state matters, then compare rectangles in area coordinates. The docking arithmetic is also
 * checked on its own through static functions, and a parameterised suite replays timed drags.
 */
#include "keyboard/FloatingLanguageButton.h"

#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextEdit>
#include <QVariantAnimation>

#include <optional>
#include <vector>

using namespace quillo;
using input::KeyboardLanguage;
using keyboard::FloatingLanguageButton;

namespace {

// GoogleTest builds a new fixture object for each test, so the button starts closed, docked right
// and with no recorded sides.
class FloatingLanguageButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected positions are worked out from this size. The area is not shown here; tests
        // that need visibility or focus call show() themselves.
        m_area.resize(800, 600);
        // The area is the button's parent and deletes it, so the fixture has no TearDown.
        m_button = new FloatingLanguageButton(&m_area);
        QObject::connect(m_button, &FloatingLanguageButton::sideChanged,
                         [this](bool onLeft) { m_sides.push_back(onLeft); });
    }

    // Runs every animation to its end, as if the springs had settled.
    void settle()
    {
        // The search is recursive, so animations owned by nested widgets are found too. The list
        // is taken once, so an animation created while the loop runs is not reached.
        for (QVariantAnimation *animation : m_area.findChildren<QVariantAnimation *>()) {
            // Moving a running animation to its total duration applies its end value and finishes
            // it within the call, so no test has to wait in real time.
            if (animation->state() == QAbstractAnimation::Running)
                animation->setCurrentTime(animation->totalDuration());
        }
    }

    // A button's rectangle in the area's coordinates.
    QRect inArea(const QWidget *widget) const
    {
        // mapTo() adds up the offsets of the parents in between, so widgets at different depths
        // can be compared directly.
        return QRect(widget->mapTo(&m_area, QPoint(0, 0)), widget->size());
    }

    QAbstractButton *row(KeyboardLanguage language) const
    {
        // Uses the enumerator's value as the row index, so the enumerators must follow the order
        // of the rows.
        return m_button->languageRows().at(int(language));
    }

    QWidget m_area;
    FloatingLanguageButton *m_button = nullptr;
    // Every side the button reported, in order.
    std::vector<bool> m_sides;
};

QColor colorAt(const QImage &image, QPoint point)
{
    // Points are logical while pixelColor() counts device pixels. At a ratio of 2, point (25, 100)
    // reads pixel (50, 200).
    const qreal scale = image.devicePixelRatio();
    return image.pixelColor(qRound(point.x() * scale), qRound(point.y() * scale));
}

} // namespace

TEST_F(FloatingLanguageButtonTest, MainButtonShowsTheLanguageAndNamesItForAssistiveTechnology)
{
    const struct
    {
        KeyboardLanguage language;
        QString label;
        QString accessibleName;
    } cases[] = {
        {KeyboardLanguage::english, QStringLiteral("EN"), QStringLiteral("Keyboard language, English")},
        {KeyboardLanguage::karen, QString::fromUcs4(U"\u1000\u100A\u102E"),
         QStringLiteral("Keyboard language, Sgaw")},
        {KeyboardLanguage::eastPwo, QStringLiteral("EP"), QStringLiteral("Keyboard language, East Pwo")},
    };
    for (const auto &c : cases) {
        m_button->setLanguage(c.language);
        EXPECT_EQ(m_button->language(), c.language);
        EXPECT_EQ(m_button->mainButton()->text(), c.label);
        // The interface is fetched again for each language, and the assertion stops the test
        // before a null one is used.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(m_button->mainButton());
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), c.accessibleName);
        EXPECT_EQ(accessible->role(), QAccessible::Button);
    }
}

TEST_F(FloatingLanguageButtonTest, ClickAndAccessiblePressToggleTheList)
{
    QTest::mouseClick(m_button->mainButton(), Qt::LeftButton);
    EXPECT_TRUE(m_button->isExpanded());
    QTest::mouseClick(m_button->mainButton(), Qt::LeftButton);
    EXPECT_FALSE(m_button->isExpanded());

    // The clicks above left the list closed, so this press must open it.
    QAccessibleActionInterface *actions =
        QAccessible::queryAccessibleInterface(m_button->mainButton())->actionInterface();
    ASSERT_NE(actions, nullptr);
    actions->doAction(QAccessibleActionInterface::pressAction());
    // The accessible press clicks through the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return m_button->isExpanded(); }, 5000));
}

TEST_F(FloatingLanguageButtonTest, OpenListHasOneCheckedRowPerLanguageInOrder)
{
    m_button->setLanguage(KeyboardLanguage::myanmar);
    // isVisibleTo() tells whether the widget would show if the area did. isVisible() would be
    // false here in any case, because the area is never shown.
    EXPECT_FALSE(m_button->moveButton()->isVisibleTo(&m_area));
    m_button->toggleExpanded();
    ASSERT_TRUE(m_button->isExpanded());

    const QList<QAbstractButton *> rows = m_button->languageRows();
    // Fatal on a mismatch, because the loop below indexes five rows.
    ASSERT_EQ(rows.size(), 5);
    const auto languages = input::allKeyboardLanguages();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(rows[i]->isVisibleTo(&m_area));
        EXPECT_EQ(rows[i]->isChecked(), languages[size_t(i)] == KeyboardLanguage::myanmar);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(rows[i])->text(QAccessible::Name),
                  input::displayName(languages[size_t(i)]));
        // Tab focus without click focus lets the keyboard reach a row while a mouse click leaves
        // the focus where it was.
        EXPECT_EQ(rows[i]->focusPolicy(), Qt::TabFocus);
    }
    EXPECT_TRUE(m_button->moveButton()->isVisibleTo(&m_area));

    // The host switching language moves the check mark along.
    m_button->setLanguage(KeyboardLanguage::westPwo);
    // The list is still open here, so the marks have to change in place, without a reopening.
    EXPECT_FALSE(row(KeyboardLanguage::myanmar)->isChecked());
    EXPECT_TRUE(row(KeyboardLanguage::westPwo)->isChecked());
}

TEST_F(FloatingLanguageButtonTest, ChoosingALanguageReportsItAndCloses)
{
    // Stays empty until the signal arrives, so a missing report fails the comparison instead of
    // matching some default language.
    std::optional<KeyboardLanguage> chosen;
    QObject::connect(m_button, &FloatingLanguageButton::languageChosen,
                     [&](KeyboardLanguage language) { chosen = language; });
    m_button->setLanguage(KeyboardLanguage::myanmar);
    m_button->toggleExpanded();

    // There is no settle() before this click: a row has to accept it as soon as the list is
    // opened.
    QTest::mouseClick(row(KeyboardLanguage::eastPwo), Qt::LeftButton);
    EXPECT_EQ(chosen, KeyboardLanguage::eastPwo);
    EXPECT_FALSE(m_button->isExpanded());
    EXPECT_EQ(m_button->language(), KeyboardLanguage::eastPwo);
    EXPECT_EQ(m_button->mainButton()->text(), QStringLiteral("EP"));

    // Choosing the current language again keeps it checked.
    m_button->toggleExpanded();
    QTest::mouseClick(row(KeyboardLanguage::eastPwo), Qt::LeftButton);
    // A checkable button on its own unchecks on a second click, so this fails if the row merely
    // toggles.
    EXPECT_TRUE(row(KeyboardLanguage::eastPwo)->isChecked());
}

TEST_F(FloatingLanguageButtonTest, StackIsPinnedToItsCornerAndAlignedToItsSide)
{
    for (const bool onLeft : {false, true}) {
        SCOPED_TRACE(onLeft ? "left" : "right");
        m_button->setOnLeft(onLeft);
        // The list stays open from the first pass, so toggling without this check would close it
        // in the second. That pass therefore also changes sides with the list open.
        if (!m_button->isExpanded())
            m_button->toggleExpanded();
        settle();

        const QRect main = inArea(m_button->mainButton());
        // Docked right, the left edge is 800 - 16 - 58 = 726 and the top is 600 - 16 - 58 = 526.
        // Docked left, the left edge is the 16 points of padding.
        EXPECT_EQ(main, QRect(onLeft ? 16 : 800 - 16 - 58, 600 - 16 - 58, 58, 58));
        EXPECT_EQ(m_button->moveButton()->text(), onLeft ? "Move to Right" : "Move to Left");

        // Top to bottom: the rows, the move button, the main button, 10 points apart,
        // all flush with the side's edge.
        QList<QWidget *> stack;
        for (QAbstractButton *button : m_button->languageRows())
            stack << button;
        stack << m_button->moveButton() << m_button->mainButton();
        for (int i = 0; i < stack.size(); ++i) {
            SCOPED_TRACE(i);
            const QRect rect = inArea(stack[i]);
            // Compares just the edge on the docked side, so the items may differ in width.
            EXPECT_EQ(onLeft ? rect.left() : rect.right(), onLeft ? main.left() : main.right());
            if (i > 0) {
                // QRect::bottom() is the last row inside the rectangle, hence the + 1. The main
                // button's top at 526 puts the move button's bottom at 515.
                EXPECT_EQ(rect.top(), inArea(stack[i - 1]).bottom() + 1 + 10);
            }
        }

        // The widget covers the stack, not the area, and lets clicks beside the narrow
        // main button through to what lies below.
        EXPECT_LT(m_button->width(), 400);
        EXPECT_EQ(m_area.childAt(main.center()), m_button->mainButton());
        const QPoint beside(onLeft ? main.right() + 40 : main.left() - 40, main.center().y());
        // The point must lie within the widget's own rectangle; outside it, finding no child would
        // prove nothing about clicks passing through.
        ASSERT_TRUE(m_button->geometry().contains(beside));
        EXPECT_EQ(m_area.childAt(beside), nullptr);
    }
}

TEST_F(FloatingLanguageButtonTest, MoveButtonFlipsTheSideReportsItAndCloses)
{
    for (const bool startOnLeft : {false, true}) {
        SCOPED_TRACE(startOnLeft ? "from left" : "from right");
        m_button->setOnLeft(startOnLeft);
        m_button->toggleExpanded();
        // The first pass leaves its own report behind; without clearing it, the second comparison
        // would see two entries.
        m_sides.clear();
        QTest::mouseClick(m_button->moveButton(), Qt::LeftButton);
        settle();
        EXPECT_EQ(m_button->isOnLeft(), !startOnLeft);
        EXPECT_EQ(m_sides, std::vector<bool>{!startOnLeft});
        EXPECT_FALSE(m_button->isExpanded());
        EXPECT_EQ(inArea(m_button->mainButton()).left(), startOnLeft ? 800 - 16 - 58 : 16);
    }
}

TEST_F(FloatingLanguageButtonTest, SettingTheSideReportsOnlyAChange)
{
    m_button->setOnLeft(false);
    // The button starts on the right, so asking for the right again is no change. Of the three
    // calls that follow, the repeated one adds no entry.
    EXPECT_TRUE(m_sides.empty());
    m_button->setOnLeft(true);
    m_button->setOnLeft(true);
    m_button->setOnLeft(false);
    EXPECT_EQ(m_sides, (std::vector<bool>{true, false}));
}

TEST_F(FloatingLanguageButtonTest, FollowsTheAreaWhenItResizes)
{
    // A hidden widget only hears of its resizes once shown.
    m_area.show();
    m_area.resize(1000, 700);
    // The button must follow within the resize itself, as nothing is settled here. Its corner
    // moves from (726, 526) to (926, 626).
    EXPECT_EQ(inArea(m_button->mainButton()).topLeft(), QPoint(1000 - 16 - 58, 700 - 16 - 58));
    m_button->setButtonSize(40);
    m_button->setEdgePadding(24);
    // Both setters have to reposition the button without a further resize: 1000 - 24 - 40 = 936
    // and 700 - 24 - 40 = 636.
    EXPECT_EQ(inArea(m_button->mainButton()), QRect(1000 - 24 - 40, 700 - 24 - 40, 40, 40));
}

TEST(FloatingLanguageButtonRules, DocksOnTheSideThePredictedEndLiesOn)
{
    // Width 800 from the right corner: the centre starts at 755, the middle is 400.
    EXPECT_TRUE(FloatingLanguageButton::docksLeft(755, -356, 800));
    // 755 - 355 is exactly 400, and a tie with the middle docks right; one point further gives 399
    // and docks left.
    EXPECT_FALSE(FloatingLanguageButton::docksLeft(755, -355, 800));
    EXPECT_FALSE(FloatingLanguageButton::docksLeft(45, 356, 800));
    EXPECT_TRUE(FloatingLanguageButton::docksLeft(45, 354, 800));

    // At rest the flick ends where it was released; a fast one carries on about half a
    // second's worth of its speed, in its own direction.
    EXPECT_DOUBLE_EQ(FloatingLanguageButton::predictedEnd(-120, 0), -120);
    EXPECT_NEAR(FloatingLanguageButton::predictedEnd(-120, -1000), -120 - 499, 1);
    EXPECT_NEAR(FloatingLanguageButton::predictedEnd(50, 2000), 50 + 998, 1);
}

// Drags the main button from the right corner in steps of `step` points, `stepMs` apart,
// releasing `restMs` after the last step.
struct DragCase
{
    // Becomes part of the test's name, so it must be unique and hold just letters, digits and
    // underscores.
    const char *name;
    QPoint step;
    int steps;
    int stepMs;
    int restMs;
    bool listOpen;
    // False when the pointer stays under the drag threshold. The press then counts as a click and
    // flips the list: the jerk case starts closed and must end open.
    bool movesWhileDragging;
    bool docksLeft;
};

class FloatingLanguageButtonDrag : public FloatingLanguageButtonTest,
                                   public ::testing::WithParamInterface<DragCase>
{
};

TEST_P(FloatingLanguageButtonDrag, DocksWhereTheFlickPoints)
{
    const DragCase c = GetParam();
    if (c.listOpen)
        m_button->toggleExpanded();
    QAbstractButton *main = m_button->mainButton();
    // Kept in global coordinates because the button moves under the pointer. Each step is
    // converted back to the button's position at that moment.
    const QPoint start = main->mapToGlobal(main->rect().center());
    const QPoint startTopLeft = inArea(main).topLeft();

    QTest::mousePress(main, Qt::LeftButton, {}, main->rect().center());
    for (int i = 1; i <= c.steps; ++i)
        QTest::mouseMove(main, main->mapFromGlobal(start + c.step * i), c.stepMs);
    const QPoint translation = c.movesWhileDragging ? c.step * c.steps : QPoint();
    // Checked before the release: the button follows the pointer at once and by the full distance,
    // with the threshold not subtracted.
    EXPECT_EQ(inArea(main).topLeft(), startTopLeft + translation);
    QTest::mouseRelease(main, Qt::LeftButton, {}, main->mapFromGlobal(start + c.step * c.steps), c.restMs);
    settle();

    EXPECT_EQ(m_button->isOnLeft(), c.docksLeft);
    // Only a drag that ends on the other side reports one.
    EXPECT_EQ(m_sides, c.docksLeft ? std::vector<bool>{true} : std::vector<bool>{});
    // The vertical part of a drag is dropped on docking: after a move of (-400, -40) the top is
    // 526 again.
    EXPECT_EQ(inArea(main).topLeft(), QPoint(c.docksLeft ? 16 : 800 - 16 - 58, 600 - 16 - 58));
    // A drag never clicks; a press that stayed under 8 points is a click.
    EXPECT_EQ(m_button->isExpanded(), c.listOpen != !c.movesWhileDragging);
}

// The centre starts at 755, so 200 points left gives 555, still right of 400, while 400 points
// gives 355. The jerk covers (-5, -5), about 7.1 points.
INSTANTIATE_TEST_SUITE_P(FloatingLanguageButtonFlicks, FloatingLanguageButtonDrag,
                         ::testing::Values(
                             // 200 points in 40 ms, released at once: its centre is still right of the
                             // middle, but the flick carries it past.
                             DragCase{"fastFlickLeft", {-50, 0}, 4, 10, 1, false, true, true},
                             DragCase{"fastFlickLeftWithListOpen", {-50, 0}, 4, 10, 1, true, true, true},
                             // The same distance slowly, resting before release, stays right.
                             DragCase{"slowDragLeft", {-50, 0}, 4, 200, 300, false, true, false},
                             // Slowly past the middle goes left.
                             DragCase{"slowDragPastTheMiddle", {-100, -10}, 4, 200, 300, false, true, true},
                             // A quick jerk shorter than 8 points never becomes a drag.
                             DragCase{"jerkUnderThreshold", {-1, -1}, 5, 1, 1, false, false, false}),
                         [](const ::testing::TestParamInfo<DragCase> &param) {
                             return std::string(param.param.name);
                         });

TEST_F(FloatingLanguageButtonTest, KeyboardWalksTheListAndEscapeClosesIt)
{
    // Added after the button and covering the whole area, the editor would lie on top of it, hence
    // the raise() below.
    auto *text = new QTextEdit(&m_area);
    text->setGeometry(0, 0, 800, 600);
    m_button->raise();
    m_area.show();
    QApplication::setActiveWindow(&m_area);
    // hasFocus() is true only in the active window, so the focus checks mean nothing until
    // activation has arrived.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m_area));
    text->setFocus();

    // Clicks leave the focus with the text.
    QTest::mouseClick(m_button->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(m_button->isExpanded());
    EXPECT_TRUE(text->hasFocus());

    // Arrows move between the items without choosing a language.
    m_button->setLanguage(KeyboardLanguage::english);
    row(KeyboardLanguage::english)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_TRUE(row(KeyboardLanguage::karen)->hasFocus());
    EXPECT_EQ(m_button->language(), KeyboardLanguage::english);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_TRUE(row(KeyboardLanguage::english)->hasFocus());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(m_button->isExpanded());
    // The focus returns to the main button as soon as Escape is handled, before the closing
    // animation is settled.
    EXPECT_TRUE(m_button->mainButton()->hasFocus());
    settle();
    // The row is hidden once closing has finished, so this check has to follow settle().
    EXPECT_FALSE(row(KeyboardLanguage::english)->isVisible());
}

TEST_F(FloatingLanguageButtonTest, GlassIsTintedForTheCurrentLanguageInBothAppearances)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        m_area.setPalette(ui::Theme::palette(dark));
        m_area.setAutoFillBackground(true);
        m_button->setLanguage(KeyboardLanguage::karen);
        if (!m_button->isExpanded())
            m_button->toggleExpanded();
        // Without this the picture could catch the list partway through opening, with rows not yet
        // at their final place or colour.
        settle();

        // Twice the area's size at a ratio of 2, so the drawing keeps its logical 800 by 600
        // layout on 1600 by 1200 pixels.
        QImage image(m_area.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        m_area.render(&image);

        // Inside each row's leading padding, where no text is drawn.
        const auto padding = [&](KeyboardLanguage language) {
            const QRect rect = inArea(row(language));
            return colorAt(image, QPoint(rect.left() + 9, rect.center().y()));
        };
        const QColor current = padding(KeyboardLanguage::karen);
        const QColor other = padding(KeyboardLanguage::myanmar);
        // Blue minus red measures the tint: near zero is a neutral grey, whether light or dark, so
        // the same limits serve both appearances.
        EXPECT_GT(current.blue() - current.red(), 40) << current.name().toStdString();
        EXPECT_LT(qAbs(other.blue() - other.red()), 16) << other.name().toStdString();
        EXPECT_EQ(other.lightnessF() < 0.5, dark) << other.name().toStdString();

        // Samples halfway across the 58-point button and 8 points above its lower edge. The tint
        // expected here is stronger than the current row's.
        const QColor main = colorAt(image, inArea(m_button->mainButton()).topLeft() + QPoint(29, 50));
        EXPECT_GT(main.blue() - main.red(), 90) << main.name().toStdString();
    }
}
