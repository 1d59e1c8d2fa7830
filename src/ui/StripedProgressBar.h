#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

namespace quillo::ui {

// Clamps a fraction done to 0…1 (anything not above 0, NaN included, is 0).
double clampedProgress(double progress);

// A horizontal capsule track with a gradient fill and rising white stripes. It fills
// the space it is given (callers fix its height) and is hidden from accessibility;
// the screens announce the progress in their own text.
class StripedProgressBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal stripeSpacing = 9;
    static constexpr qreal stripeWidth = 3;

    explicit StripedProgressBar(QWidget *parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);

    // The fill at the leading edge of a track of `size`: empty when the clamped progress
    // is 0, otherwise as wide as the larger of width × progress and the height, so a
    // tiny fraction still shows as a circle.
    static QRectF fillRect(const QSizeF &size, double progress);

    // Where the stripes of a fill W wide and H high start on its bottom edge: −H, −H + 9,
    // … while below W. Each rises at 45° to (x0 + H, 0).
    static QList<qreal> stripeStarts(qreal width, qreal height);

    // Paints the bar for a track of `size` at the painter's origin.
    static void paint(QPainter &painter, const QSizeF &size, double progress, bool dark);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_progress = 0;
};

} // namespace quillo::ui
