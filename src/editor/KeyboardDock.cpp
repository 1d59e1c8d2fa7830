/*
 * Slides a script keyboard in and out below the note by changing the height of a strip.
 * updateKeyboard() picks a target of 1 or 0, and the animation feeds each step to setProgress(),
 * which derives height, visibility and opacity from that one number. A change without animation
 * ends in the same function, so both ways leave the same state. The keyboard view is created with
 * the first layout and then kept, so later updates only hand it a layout.
 */
#include "editor/KeyboardDock.h"

#include "editor/EditorController.h"
#include "editor/NoteTextView.h"
#include "keyboard/ScriptKeyboardView.h"
#include "ui/Spring.h"
#include "ui/Theme.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>

#include <cmath>

namespace quillo::editor {

namespace {

// The response and damping of the keyboard's slide.
constexpr ui::Spring keyboardSpring{0.5, 0.85};

} // namespace

KeyboardDock::KeyboardDock(QWidget *parent) : QWidget(parent)
{
    // A click on the bar leaves the focus in the note's text.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(0);
    hide();
    m_animation.setEasingCurve(ui::springEasing(keyboardSpring));
    m_animation.setDuration(ui::springDurationMs(keyboardSpring));
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setProgress(value.toReal()); });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        // Lands exactly on the target, then drops the opacity effect, which would otherwise send
        // every repaint of the keyboard through an off-screen pixmap.
        setProgress(m_target);
        if (m_keyboard)
            m_keyboard->setGraphicsEffect(nullptr);
    });
}

KeyboardDock::~KeyboardDock() = default;

QSize KeyboardDock::sizeHint() const
{
    return QSize(0, height());
}

void KeyboardDock::updateKeyboard(const input::KeyboardLayout *layout, EditorController *controller,
                                  bool animated)
{
    const qreal target = layout ? 1 : 0;
    if (layout) {
        QWidget *textView = controller ? controller->textView() : nullptr;
        if (!m_keyboard) {
            m_keyboard = new keyboard::ScriptKeyboardView(*layout, this);
            m_keyboard->setForcedAppearance(m_forcedDark);
            connect(m_keyboard, &keyboard::ScriptKeyboardView::nextLanguageRequested, this,
                    &KeyboardDock::nextLanguageRequested);
            connect(m_keyboard, &keyboard::ScriptKeyboardView::dismissRequested, this,
                    &KeyboardDock::dismissRequested);
            placeKeyboard();
        }
        m_keyboard->applyLayout(*layout, textView);
    }
    // A repeated call for the same target leaves a running slide alone; the layout was already
    // applied above.
    if (target == m_target && (m_animation.state() == QAbstractAnimation::Running || m_progress == target))
        return;
    m_target = target;
    m_animation.stop();
    if (!animated) {
        if (m_keyboard)
            m_keyboard->setGraphicsEffect(nullptr);
        setProgress(target);
        return;
    }
    if (m_keyboard && !m_keyboard->graphicsEffect())
        m_keyboard->setGraphicsEffect(new QGraphicsOpacityEffect(m_keyboard));
    // Starts from where the strip stands: hiding at progress 0.4 goes back from 0.4 instead of
    // jumping to 1 first.
    m_animation.setStartValue(m_progress);
    m_animation.setEndValue(target);
    m_animation.start();
}

void KeyboardDock::setProgress(qreal progress)
{
    m_progress = progress;
    // The spring may overshoot a little; the strip never grows past its height.
    const qreal shown = std::clamp(progress, 0.0, 1.0);
    // The extra point is the divider: progress 1 gives 249, and 0.5 gives 124.5, rounded to 125.
    const int height = int(std::lround(shown * (keyboardHeight + 1)));
    setFixedHeight(height);
    setVisible(height > 0);
    if (m_keyboard) {
        if (auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_keyboard->graphicsEffect()))
            effect->setOpacity(shown);
    }
}

void KeyboardDock::placeKeyboard()
{
    // The keyboard hangs from the strip's top edge, below the divider, so it slides in
    // from the bottom as the strip grows.
    if (m_keyboard)
        m_keyboard->setGeometry(0, 1, width(), keyboardHeight);
}

void KeyboardDock::resizeEvent(QResizeEvent *event)
{
    placeKeyboard();
    QWidget::resizeEvent(event);
}

void KeyboardDock::setForcedAppearance(std::optional<bool> dark)
{
    m_forcedDark = dark;
    if (m_keyboard)
        m_keyboard->setForcedAppearance(dark);
    QWidget::update();
}

bool KeyboardDock::isDark() const
{
    return m_forcedDark ? *m_forcedDark : ui::Theme::isDark(this);
}

void KeyboardDock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool dark = isDark();
    // A bar a shade off the page, like a toolbar's material, with the caps standing on it.
    painter.fillRect(rect(), dark ? QColor(38, 38, 41) : QColor(211, 214, 220));
    painter.fillRect(QRectF(0, 0, width(), 1), dark ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 38));
}

} // namespace quillo::editor
