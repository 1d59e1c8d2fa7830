#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace quillo::ui {

// A circular track with a gradient arc for a fraction done, starting at the top and
// growing clockwise, around a centred label. Progress changes animate with a spring
// while the ring is on screen. The ring and its label are hidden from accessibility;
// the screens announce the progress in their own text. Callers give it a fixed size.
class ProgressRing : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressRing(QWidget *parent = nullptr);
    ~ProgressRing() override;

    double progress() const { return m_progress; }
    // Animated while the ring is visible; a hidden ring jumps to the new value.
    void setProgress(double progress);
    // The clamped progress the arc shows at this moment.
    double displayedProgress() const { return m_displayed; }

    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);

    // The centre content: a widget (the ring takes ownership and centres it) or a text.
    void setLabelWidget(QWidget *label);
    QWidget *labelWidget() const { return m_label; }
    void setLabelText(const QString &text);

    // Paints a ring of `lineWidth` inside `bounds` showing `progress` (clamped).
    static void paint(QPainter &painter, const QRectF &bounds, qreal lineWidth, double progress, bool dark);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void placeLabel();

    double m_progress = 0;
    double m_displayed = 0;
    qreal m_lineWidth = 5;
    QPointer<QWidget> m_label;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace quillo::ui
