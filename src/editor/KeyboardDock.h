#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace quillo::input {
class KeyboardLayout;
}

namespace quillo::keyboard {
class ScriptKeyboardView;
}

namespace quillo::editor {

class EditorController;

// The script keyboard under a note.
//
// The strip under a note that holds the on-screen keyboard: a hairline divider and the
// 248-point keyboard on a bar background. It creates the keyboard the first time it is
// shown, hands it the layout and the note's text view on every update, and slides and
// fades it in from the bottom edge and out again.
class KeyboardDock : public QWidget
{
    Q_OBJECT

public:
    static constexpr int keyboardHeight = 248;

    explicit KeyboardDock(QWidget *parent = nullptr);
    ~KeyboardDock() override;

    // Shows `layout` (typing into the controller's text view), or goes away when there is
    // none. `animated` slides with the keyboard spring; otherwise the change is at once.
    void updateKeyboard(const input::KeyboardLayout *layout, EditorController *controller, bool animated);

    // Whether the keyboard is shown or on its way in.
    bool isShowing() const { return m_target > 0; }
    // The keyboard, once it was first shown.
    keyboard::ScriptKeyboardView *keyboardView() const { return m_keyboard; }
    // How far it is in: 0 gone, 1 fully shown.
    qreal progress() const { return m_progress; }

    void setForcedAppearance(std::optional<bool> dark);

    QSize sizeHint() const override;

Q_SIGNALS:
    // The keyboard's next-language key and hide key, passed on from the keyboard.
    void nextLanguageRequested();
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setProgress(qreal progress);
    void placeKeyboard();
    bool isDark() const;

    keyboard::ScriptKeyboardView *m_keyboard = nullptr;
    QVariantAnimation m_animation;
    qreal m_progress = 0;
    qreal m_target = 0;
    std::optional<bool> m_forcedDark;
};

} // namespace quillo::editor
