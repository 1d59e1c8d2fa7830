#pragma once

#include <QAbstractButton>

class QPainterPath;
class QVariantAnimation;

namespace quillo::ui {

// A button whose painted content shrinks to 97 % about its centre while it is held
// down, and springs back when it is released or the press is abandoned (by dragging
// off the button, losing focus or a cancelled key press). It adds no background,
// border, color or opacity of its own: subclasses paint their content in
// `paintContent`, in unscaled widget coordinates.
class PressableButton : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr qreal pressedScale = 0.97;

    explicit PressableButton(QWidget *parent = nullptr);
    ~PressableButton() override;

    // The scale the content is painted at now (1 at rest).
    qreal contentScale() const { return m_scale; }

protected:
    virtual void paintContent(QPainter &painter) = 0;

    // Whether keyboard focus arrived by keyboard, so a focus ring should show.
    bool showsFocusRing() const { return hasFocus() && m_keyboardFocus; }
    // Outlines `shape` (in content coordinates) in the accent color.
    void paintFocusRing(QPainter &painter, const QPainterPath &shape) const;

    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    void followDownState();

    QVariantAnimation *m_animation = nullptr;
    qreal m_scale = 1.0;
    bool m_shownDown = false;
    bool m_keyboardFocus = false;
};

} // namespace quillo::ui
