/*
 * Drives the on-screen keyboard with mouse clicks on its key caps and key events sent to its text
 * target, then checks what the caps show and what the target receives. The fixture puts a
 * recording target, a clock held in a member and a hand-driven repeat timer around the view, so
 * tap intervals and repeat delays are tested to the millisecond without waiting. Clicks travel
 * from a cap through the view to the target; physical modifier keys travel the other way, from the
 * target to the view. The clock and the repeat timer keep separate times, so moving one leaves the
 * other where it was. Smaller tests check the key geometry and the text rules for caps without
 * clicking.
 */
#include "keyboard/ScriptKeyboardView.h"
#include "input/KeyboardLanguage.h"
#include "input/KeyboardLayout.h"
#include "input/PhysicalKeys.h"
#include "keyboard/KeyCap.h"
#include "keyboard/KeyCapGlyphs.h"
#include "keyboard/KeyCapText.h"
#include "keyboard/TextInputTarget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

#include <cmath>

using namespace quillo;
using namespace quillo::keyboard;
using Type = KeyKind::Type;

namespace {

// Where the keyboard types: records what arrives.
class RecordingTarget : public QWidget, public TextInputTarget
{
public:
    QString text;
    int deletions = 0;
    int newlines = 0;

    QWidget *inputWidget() override { return this; }
    void insertTypedText(const QString &typed) override { text += typed; }
    void deleteBackward() override
    {
        // Counts the call even when the text is already empty, where chop removes nothing. The
        // repeat tests compare this count, so they don't depend on how much text is left.
        ++deletions;
        text.chop(1);
    }
    void insertNewline() override { ++newlines; }
};

// A repeat timer on a clock the test moves.
class ManualRepeatTimer : public ScriptKeyboardView::RepeatTimer
{
public:
    // Both stay at -1 until the view starts the timer, so a test that reads 450 and 80 knows they
    // came from a call to start.
    int firstDelay = -1;
    int interval = -1;

    void start(int firstDelayMs, int intervalMs, std::function<void()> tick) override
    {
        // A new start replaces the earlier tick and counts its first delay from the manual time
        // reached so far, not from zero.
        firstDelay = firstDelayMs;
        interval = intervalMs;
        m_tick = std::move(tick);
        m_next = m_now + firstDelayMs;
        m_active = true;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    void advance(int ms)
    {
        const qint64 end = m_now + ms;
        // The condition is checked again after each tick because the tick may stop the timer. With
        // delays of 450 and 80, advancing 449 runs no tick; advancing another 551 runs ticks at
        // 450, 530 and so on up to 930, seven in all. The interval must be above zero, or this
        // loop would not end.
        while (m_active && m_next <= end) {
            m_now = m_next;
            // The next due time is set before the tick runs, so a tick that starts the timer anew
            // keeps its own schedule.
            m_next += interval;
            m_tick();
        }
        // Time moves on to the end even when the timer is stopped, so a later start counts from
        // the right moment.
        m_now = end;
    }

private:
    qint64 m_now = 0;
    qint64 m_next = 0;
    bool m_active = false;
    std::function<void()> m_tick;
};

class ScriptKeyboardViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        view = std::make_unique<ScriptKeyboardView>(input::KeyboardLayout::sgaw());
        view->resize(1040, 248);
        // The view gets a function that reads the member at each call, so a test moves the view's
        // time just by adding to now.
        view->setClock([this] { return now; });
        auto timer = std::make_unique<ManualRepeatTimer>();
        // The raw pointer has to be taken before the move below, which leaves the local unique_ptr
        // empty.
        repeat = timer.get();
        view->setRepeatTimer(std::move(timer));
        // The constructor took only a layout; this call is what connects the view to the target
        // that records its typing.
        view->applyLayout(input::KeyboardLayout::sgaw(), &target);
        QObject::connect(view.get(), &ScriptKeyboardView::nextLanguageRequested, [this] { ++nextLanguage; });
        QObject::connect(view.get(), &ScriptKeyboardView::dismissRequested, [this] { ++dismissed; });
        view->show();
        // Showing reads the application's modifier state, which earlier key events of other
        // tests may have left behind.
        view->setPhysicalModifiers(false, false);
    }

    // Keys are found by their character on the Latin layer, not by what the cap shows: "q" finds
    // the cap whose title is U+1006 in this layout.
    KeyCap *key(const QString &character) const { return view->control(KeyKind::characterKey(character)); }
    KeyCap *special(Type type) const { return view->control(KeyKind::of(type)); }
    // A cap without a title and one with an empty title both read as an empty string here, and the
    // same goes for the hint.
    static QString title(KeyCap *cap) { return cap->glyphs()->title().value_or(QString()); }
    static QString hint(KeyCap *cap) { return cap->glyphs()->hint().value_or(QString()); }
    void click(KeyCap *cap, Qt::KeyboardModifiers modifiers = {})
    {
        // Presses and releases at the cap's centre, so the click takes the cap's own mouse
        // handling rather than a direct call into the view.
        QTest::mouseClick(cap, Qt::LeftButton, modifiers, cap->rect().center());
    }
    // A key from the keyboard itself (spontaneous, as the window system delivers it).
    void sendModifierKey(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // The event goes to the text target, not to the keyboard: the view has to learn of held
        // modifiers from what its target receives.
        if (type == QEvent::KeyPress)
            QTest::keyPress(&target, key, modifiers);
        else
            QTest::keyRelease(&target, key, modifiers);
    }

    // Declared before the view, so it is destroyed after it and the view does not outlive its
    // target at the end of a test.
    RecordingTarget target;
    std::unique_ptr<ScriptKeyboardView> view;
    // Not owned here: the timer was handed to the view, so this pointer is good only while the
    // view keeps that timer.
    ManualRepeatTimer *repeat = nullptr;
    // Milliseconds. Tests compare tap distances, so what matters is how much they add, not the
    // starting value.
    qint64 now = 10'000;
    int nextLanguage = 0;
    int dismissed = 0;
};

TEST_F(ScriptKeyboardViewTest, OneShotShiftShowsAndTypesTheShiftedLayerOnce)
{
    KeyCap *q = key(QStringLiteral("q"));
    KeyCap *shift = special(Type::shift);
    // The title is what a tap types now and the hint is what the other shift state would type, so
    // the two trade places when shift goes on.
    EXPECT_EQ(title(q), QStringLiteral("\u1006"));
    EXPECT_EQ(hint(q), QStringLiteral("\u1061"));
    EXPECT_EQ(shift->symbolName(), QStringLiteral("shift"));
    EXPECT_FALSE(shift->isProminent());

    click(q);
    EXPECT_EQ(target.text, QStringLiteral("\u1006"));

    click(shift);
    EXPECT_TRUE(view->isShifted());
    EXPECT_EQ(title(q), QStringLiteral("\u1061"));
    EXPECT_EQ(hint(q), QStringLiteral("\u1006"));
    EXPECT_EQ(shift->symbolName(), QStringLiteral("shift.fill"));
    EXPECT_TRUE(shift->isProminent());

    // A full second between shift and the letter shows that one-shot shift waits for the next
    // character and does not run out with time.
    now += 1000;
    click(q);
    EXPECT_EQ(target.text, QStringLiteral("\u1006\u1061"));
    EXPECT_FALSE(view->isShifted());
    EXPECT_EQ(shift->symbolName(), QStringLiteral("shift"));
    EXPECT_EQ(title(q), QStringLiteral("\u1006"));
}

// Caps of the other shift state are drawn ahead while the keyboard is idle; what shows
// after a shift click must be what a cap drawn afresh shows.
TEST_F(ScriptKeyboardViewTest, CapsDrawnAheadMatchCapsDrawnAfresh)
{
    KeyCap *q = key(QStringLiteral("q"));
    // Draws the cap once, then lets pending events run, which gives the view its idle moment to
    // draw the other shift state.
    q->grab();
    QApplication::processEvents();
    // Presses one second apart are separate taps, so shift goes on, off and on again and both
    // states get compared.
    for (int click = 0; click < 3; ++click) {
        now += 1000;
        view->keyPressUpInside(KeyKind::of(Type::shift));
        const QImage shown = q->grab().toImage();
        // This cap belongs to no view and knows nothing of the layout, so size, title and hint
        // have to be copied before the two pictures can be equal.
        KeyCap fresh(KeyKind::characterKey(QStringLiteral("q")));
        fresh.resize(q->size());
        fresh.glyphs()->setTitle(q->glyphs()->title());
        fresh.glyphs()->setHint(q->glyphs()->hint());
        EXPECT_EQ(shown, fresh.grab().toImage()) << click;
        QApplication::processEvents();
    }
}

TEST_F(ScriptKeyboardViewTest, DoubleTapLocksCapsAndAThirdTapTurnsEverythingOff)
{
    KeyCap *shift = special(Type::shift);
    click(shift);
    // One millisecond inside the double-tap limit of 350. The matching case at exactly 350,
    // further down, must count as two separate taps.
    now += 349;
    click(shift);
    EXPECT_TRUE(view->isCapsLocked());
    EXPECT_TRUE(view->isShifted());
    EXPECT_EQ(shift->symbolName(), QStringLiteral("capslock.fill"));

    now += 1000;
    click(key(QStringLiteral("q")));
    // The second letter is the point here: one-shot shift would have ended after the first, while
    // caps lock types the shifted character twice.
    click(key(QStringLiteral("q")));
    EXPECT_EQ(target.text, QStringLiteral("\u1061\u1061"));
    EXPECT_TRUE(view->isCapsLocked());

    now += 100; // even a quick third tap turns caps lock off
    click(shift);
    EXPECT_FALSE(view->isCapsLocked());
    EXPECT_FALSE(view->isShifted());
    EXPECT_EQ(shift->symbolName(), QStringLiteral("shift"));

    // Taps 0.35 s apart are two separate taps: on, then off.
    now += 1000;
    click(shift);
    now += 350;
    click(shift);
    EXPECT_FALSE(view->isCapsLocked());
    EXPECT_FALSE(view->isShifted());
}

TEST_F(ScriptKeyboardViewTest, HeldAltShowsAndTypesEnglishAndHeldShiftShowsTheShiftedLayer)
{
    KeyCap *q = key(QStringLiteral("q"));
    KeyCap *space = special(Type::space);
    EXPECT_EQ(title(space), QStringLiteral("Sgaw"));

    // The press event itself reports no modifier, yet Alt must count as down afterwards, so the
    // view has to go by the key and not only by the modifiers in the event.
    sendModifierKey(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_TRUE(view->physicalOptionDown());
    EXPECT_EQ(title(q), QStringLiteral("q"));
    EXPECT_EQ(hint(q), QStringLiteral("Q"));
    // The key is called what the keyboard in front of the user calls it.
#if defined(Q_OS_MACOS)
    EXPECT_EQ(title(space), QStringLiteral("English (Option)"));
#else
    EXPECT_EQ(title(space), QStringLiteral("English (Alt)"));
#endif
    // Takes the platform as an argument, so the Mac name is checked wherever the test runs.
    EXPECT_STREQ(quillo::input::alternateKeyName(quillo::input::KeyPlatform::mac), "Option");
    click(q, Qt::AltModifier);
    EXPECT_EQ(target.text, QStringLiteral("q"));
    sendModifierKey(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_FALSE(view->physicalOptionDown());
    EXPECT_EQ(title(q), QStringLiteral("\u1006"));
    EXPECT_EQ(title(space), QStringLiteral("Sgaw"));

    // Keys the text view sends itself for the on-screen backspace carry no modifiers and
    // must not be taken for a release of Alt.
    sendModifierKey(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    // sendEvent delivers this as an event made by the program, not a spontaneous one, which sets
    // it apart from the modifier keys sent through the fixture helper.
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    QApplication::sendEvent(&target, &backspace);
    EXPECT_TRUE(view->physicalOptionDown());
    sendModifierKey(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);

    sendModifierKey(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(title(q), QStringLiteral("\u1061"));
    EXPECT_TRUE(special(Type::shift)->isProminent());
    // Physical and on-screen shift are separate states: the held key changes the caps and
    // highlights the shift key, but releasing it must not leave a one-shot shift behind.
    EXPECT_FALSE(view->isShifted()); // the on-screen shift is untouched
    sendModifierKey(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(title(q), QStringLiteral("\u1006"));
    EXPECT_FALSE(special(Type::shift)->isProminent());
}

TEST_F(ScriptKeyboardViewTest, MarksGetADottedCircleAndUndrawableDigitsShowAsAscii)
{
    KeyCapText text;
    KeyCap *f = key(QStringLiteral("f"));
    // U+103A is a combining mark with nothing to sit on, so the cap puts the dotted circle U+25CC
    // in front of it. The accessible name does not get the circle.
    EXPECT_EQ(title(f), QStringLiteral("\u25CC\u103A"));
    EXPECT_EQ(f->accessibleName(), QStringLiteral("\u103A")); // the Myanmar family draws it
    EXPECT_EQ(text.accessibilityLabel(QString::fromUcs4(U"\U000116DA")),
              QStringLiteral("Myanmar Eastern Pwo Karen Digit Zero"));

    // No font that the setup installs draws the Eastern Pwo Karen digits.
    view->applyLayout(input::KeyboardLayout::eastPwo(), &target);
    const QString one = QString::fromUcs4(U"\U000116DB");
    // The fallback to ASCII digits happens only when no font draws the script digit, so a machine
    // that has such a font stops here instead of failing on the titles below.
    ASSERT_FALSE(text.canRender(one));
    EXPECT_EQ(title(key(QStringLiteral("1"))), QStringLiteral("1"));
    EXPECT_EQ(title(key(QStringLiteral("0"))), QStringLiteral("0"));
    EXPECT_EQ(key(QStringLiteral("1"))->accessibleName(),
              QStringLiteral("Myanmar Eastern Pwo Karen Digit One"));
    // What the key types is the script digit, whatever the cap shows.
    click(key(QStringLiteral("1")));
    // The digit lies outside the basic plane and takes two UTF-16 units; both must arrive.
    EXPECT_EQ(target.text, one);
}

TEST(KeyCapTextTest, NamesDigitsAndDisplayRules)
{
    EXPECT_EQ(KeyCapText::unicodeName(0x103A), QStringLiteral("MYANMAR SIGN ASAT"));
    EXPECT_EQ(KeyCapText::unicodeName(0x116E3), QStringLiteral("MYANMAR EASTERN PWO KAREN DIGIT NINE"));
    // A character the table has no name for falls back to its code point in hexadecimal.
    EXPECT_EQ(KeyCapText::unicodeName(0x2603), QStringLiteral("U+2603"));
    // The value is the distance from the script's own zero: U+1045 is 5 because the Myanmar digits
    // start at U+1040. Anything that is not a digit gives -1, since 0 is a real value.
    EXPECT_EQ(KeyCapText::digitValue(0x116DA), 0);
    EXPECT_EQ(KeyCapText::digitValue(0x1045), 5);
    EXPECT_EQ(KeyCapText::digitValue(u'a'), -1);
    KeyCapText text;
    // Empty text counts as drawable and, below, displays as empty, without a dotted circle.
    EXPECT_TRUE(text.canRender(QString()));
    EXPECT_TRUE(text.canRender(QStringLiteral("\u1000"))); // the Myanmar family is installed
    EXPECT_EQ(text.displayText(QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_EQ(text.displayText(QStringLiteral("\u1036")), QStringLiteral("\u25CC\u1036"));
    EXPECT_EQ(text.displayText(QString()), QString());
}

TEST_F(ScriptKeyboardViewTest, KeysAreLaidOutInACentredAreaAtMost960Wide)
{
    view->resize(1200, 248);
    const auto area = ScriptKeyboardView::keyArea(1200, 248);
    // At 1200 wide the keys take 960, leaving (1200 - 960) / 2 = 120 on each side. One unit is a
    // fourteenth of the area, 960 / 14 = 68.57.
    EXPECT_DOUBLE_EQ(area.area.width(), 960);
    EXPECT_DOUBLE_EQ(area.area.left(), 120);
    EXPECT_NEAR(area.unit, 68.57, 0.005);
    EXPECT_DOUBLE_EQ(area.inset, 3.5);
    // The five rows share what is left after 16 pixels of vertical margin: (248 - 16) / 5 = 46.4.
    // The first row starts 8 pixels down, as the grave key's top shows.
    EXPECT_DOUBLE_EQ(area.rowHeight, (248 - 16) / 5.0);
    EXPECT_DOUBLE_EQ(ScriptKeyboardView::keyArea(400, 248).inset, 2.5);

    // The grave key starts the first row at the area's left edge, inset; the 13-unit second
    // row is centred, so q starts half a unit further in.
    const QRect grave = key(QStringLiteral("`"))->geometry();
    // Widget geometry is in whole pixels while the layout is computed in fractions, hence the
    // tolerances here and below.
    EXPECT_NEAR(grave.left(), 120 + 3.5, 0.5);
    EXPECT_NEAR(grave.top(), 8 + 3.5, 0.5);
    EXPECT_NEAR(grave.width(), 68.57 - 7, 1);
    EXPECT_NEAR(key(QStringLiteral("q"))->geometry().left(), 120 + 68.57 / 2 + 3.5, 0.5);
    // A key loses the inset on both sides, so the 11-unit space bar is 11 * 68.57 - 7, about 747
    // pixels wide.
    EXPECT_NEAR(special(Type::space)->geometry().width(), 11 * 68.57 - 7, 1);
    EXPECT_EQ(view->rows().size(), 5u);
    std::size_t characterKeys = 0;
    for (const auto &row : view->rows()) {
        for (const auto &k : row)
            characterKeys += k.kind.type == Type::character;
    }
    EXPECT_EQ(characterKeys, 47u);

    struct Case
    {
        qreal width;
        int height;
    };
    // A width of zero must still give a usable height, the same 244 as a width of 820.
    for (const Case c : {Case{0, 244}, Case{820, 244}, Case{1200, 283}, Case{500, 226}})
        EXPECT_EQ(ScriptKeyboardView::naturalHeight(c.width), c.height) << c.width;
}

TEST_F(ScriptKeyboardViewTest, ALanguageChangeClearsCapsLockTheSameLayoutKeepsIt)
{
    view->keyPressUpInside(KeyKind::of(Type::shift));
    now += 100;
    view->keyPressUpInside(KeyKind::of(Type::shift));
    // Stops the test if the two presses, 100 ms apart, did not lock caps; the checks below would
    // mean nothing without it.
    ASSERT_TRUE(view->isCapsLocked());
    view->applyLayout(input::KeyboardLayout::sgaw(), &target);
    EXPECT_TRUE(view->isCapsLocked());
    view->applyLayout(input::KeyboardLayout::myanmar(), &target);
    EXPECT_FALSE(view->isCapsLocked());
    EXPECT_FALSE(view->isShifted());
    EXPECT_EQ(title(special(Type::space)), input::KeyboardLayout::myanmar().name());
}

TEST_F(ScriptKeyboardViewTest, BackspaceDeletesAtOnceThenRepeatsAfterADelayUntilReleased)
{
    target.text = QStringLiteral("abcdefghijklmnop");
    KeyCap *backspace = special(Type::backspace);
    // Only the press is sent, so the key stays held, and the first deletion must happen now rather
    // than on release.
    QTest::mousePress(backspace, Qt::LeftButton, {}, backspace->rect().center());
    EXPECT_EQ(target.deletions, 1);
    EXPECT_EQ(repeat->firstDelay, 450);
    EXPECT_EQ(repeat->interval, 80);
    repeat->advance(449);
    EXPECT_EQ(target.deletions, 1);
    repeat->advance(1000 - 449); // one second held: 450, 530, ..., 930
    // One deletion from the press and seven from the repeat ticks.
    EXPECT_EQ(target.deletions, 8);
    QTest::mouseRelease(backspace, Qt::LeftButton, {}, backspace->rect().center());
    EXPECT_FALSE(view->isDeleteRepeating());
    repeat->advance(1000);
    EXPECT_EQ(target.deletions, 8);

    // Dragging out of the key stops the repeat too.
    QTest::mousePress(backspace, Qt::LeftButton, {}, backspace->rect().center());
    // 500 pixels to the right is far outside the key while the button is still down.
    QTest::mouseMove(backspace, backspace->rect().center() + QPoint(500, 0));
    EXPECT_FALSE(view->isDeleteRepeating());
    repeat->advance(1000);
    // The second press adds its own deletion to the earlier eight; the repeat adds none.
    EXPECT_EQ(target.deletions, 9);
    QTest::mouseRelease(backspace, Qt::LeftButton, {}, backspace->rect().center() + QPoint(500, 0));
}

TEST_F(ScriptKeyboardViewTest, SpecialKeysTypeThroughTheTargetAndCallBack)
{
    click(special(Type::space));
    click(special(Type::newline));
    click(special(Type::nextLanguage));
    click(special(Type::dismiss));
    // Return must go through insertNewline and not arrive as typed text, so the text holds just
    // the space.
    EXPECT_EQ(target.text, QStringLiteral(" "));
    EXPECT_EQ(target.newlines, 1);
    EXPECT_EQ(nextLanguage, 1);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(special(Type::newline)->accessibleName(), QStringLiteral("Return"));
    EXPECT_EQ(special(Type::dismiss)->symbolName(), QStringLiteral("keyboard.chevron.compact.down"));
}

TEST_F(ScriptKeyboardViewTest, WithoutATextViewKeysDoNothing)
{
    auto gone = std::make_unique<RecordingTarget>();
    view->applyLayout(input::KeyboardLayout::sgaw(), gone.get());
    // The target dies while the view still refers to it. The view must notice this by itself,
    // since nobody tells it, and the clicks below would otherwise reach a destroyed object.
    gone.reset();
    click(key(QStringLiteral("q")));
    KeyCap *backspace = special(Type::backspace);
    QTest::mousePress(backspace, Qt::LeftButton, {}, backspace->rect().center());
    repeat->advance(2000); // the repeat idles without a text view
    // Losing the target does not end the repeat; only letting go of the key does, so the press and
    // release stay paired.
    EXPECT_TRUE(view->isDeleteRepeating());
    QTest::mouseRelease(backspace, Qt::LeftButton, {}, backspace->rect().center());
    EXPECT_FALSE(view->isDeleteRepeating());
    EXPECT_EQ(view->textView(), nullptr);
}

} // namespace
