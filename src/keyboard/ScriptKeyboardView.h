#pragma once

#include "keyboard/KeyCapText.h"
#include "keyboard/KeyKind.h"

#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillo::input {
class KeyboardLayout;
}

namespace quillo::keyboard {

class KeyCap;
class TextInputTarget;

// The keyboard drawn under a note: the 47 character keys in their US positions, two
// shifts, backspace, return, space, a next-language key and a hide key. Each cap shows
// what its key types in the current layout, with a hint of the other shift state, and
// follows the physical Shift and Alt keys while they are held (Alt types English).
// Keys type into the text view through TextInputTarget, exactly as typed text, and the
// keyboard never takes the focus from it.
class ScriptKeyboardView : public QWidget
{
    Q_OBJECT

public:
    struct Key
    {
        KeyKind kind;
        qreal units = 1; // width in key units; a row is 14 units wide
        KeyCap *control = nullptr;
    };

    // The timing of the backspace repeat: a first delay, then a steady interval, until
    // stopped. Tests replace it with a clock of their own.
    class RepeatTimer
    {
    public:
        virtual ~RepeatTimer() = default;
        virtual void start(int firstDelayMs, int intervalMs, std::function<void()> tick) = 0;
        virtual void stop() = 0;
        virtual bool isActive() const = 0;
    };

    static constexpr int deleteRepeatDelayMs = 450;
    static constexpr int deleteRepeatIntervalMs = 80;
    static constexpr qint64 capsLockDoubleTapMs = 350;
    static constexpr qreal maximumKeyAreaWidth = 960;

    explicit ScriptKeyboardView(const input::KeyboardLayout &layout, QWidget *parent = nullptr);
    ~ScriptKeyboardView() override;

    // Shows and types `layout` into `textView` (held weakly; it must offer
    // TextInputTarget). A layout of another name turns shift and caps lock off.
    void applyLayout(const input::KeyboardLayout &layout, QWidget *textView);

    const input::KeyboardLayout &keyboardLayout() const { return *m_keyboardLayout; }
    QWidget *textView() const { return m_textView; }
    bool isShifted() const { return m_isShifted; }
    bool isCapsLocked() const { return m_isCapsLocked; }
    bool physicalShiftDown() const { return m_physicalShiftDown; }
    bool physicalOptionDown() const { return m_physicalOptionDown; }
    bool isDeleteRepeating() const;

    const std::vector<std::vector<Key>> &rows() const { return m_rows; }
    // The first key of that kind (the left shift for shift).
    KeyCap *control(const KeyKind &kind) const;

    // Sets every cap up for the current layout, shift and held modifiers.
    void refreshKeyCaps();
    void keyPressDown(const KeyKind &kind);
    void keyPressUpInside(const KeyKind &kind);
    void cancelDeleteRepeat();
    // The state of the physical Shift and Alt keys, as watched application-wide.
    void setPhysicalModifiers(bool shiftDown, bool optionDown);

    // Replaces the monotonic clock (milliseconds) that times shift double taps.
    void setClock(std::function<qint64()> nowMs);
    void setRepeatTimer(std::unique_ptr<RepeatTimer> timer);
    // Dark or light caps regardless of the palette (pictures and tests); none follows it.
    void setForcedAppearance(std::optional<bool> dark);

    // Where the keys go in a view of this size: the key area with 8-point margins, centred,
    // at most 960 wide; the width of one unit; the height of a row; a key's inset.
    struct KeyArea
    {
        QRectF area;
        qreal unit = 0;
        qreal rowHeight = 0;
        qreal inset = 0;
    };
    static KeyArea keyArea(qreal width, qreal height);
    // The height the keyboard wants at a width (a non-positive width counts as 820).
    static int naturalHeight(qreal width);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return naturalHeight(width); }
    QSize sizeHint() const override { return QSize(820, naturalHeight(820)); }

Q_SIGNALS:
    // The next-language key was typed; the host moves on to the next language.
    void nextLanguageRequested();
    // The hide key was typed; the host hides the keyboard.
    void dismissRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildRows();
    void prepareOtherShiftState();
    void layoutKeys();
    void startDeleteRepeat();
    void installModifierMonitor();
    void removeModifierMonitor();
    TextInputTarget *target() const;
    TextInputTarget *focusedTarget() const;
    const input::KeyboardLayout &effectiveLayout() const;
    bool effectiveShift() const { return m_isShifted || m_physicalShiftDown; }

    QPointer<QWidget> m_textView;
    const input::KeyboardLayout *m_keyboardLayout = nullptr;
    std::vector<std::vector<Key>> m_rows;
    bool m_isShifted = false;
    bool m_isCapsLocked = false;
    bool m_physicalShiftDown = false;
    bool m_physicalOptionDown = false;
    std::optional<qint64> m_lastShiftTap; // none: the distant past
    std::unique_ptr<RepeatTimer> m_deleteRepeat;
    bool m_monitorInstalled = false;
    std::function<qint64()> m_clock;
    std::optional<bool> m_forcedDark;
    KeyCapText m_capText;
    // Draws the caps of the other shift state once the keyboard is idle.
    QTimer *m_prepareTimer = nullptr;
};

} // namespace quillo::keyboard
