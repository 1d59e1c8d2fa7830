#pragma once

#include "ui/GlassButton.h"

#include <QPointF>

#include <deque>

namespace quillo::keyboard {

// The round button of the floating language button, with the language's short label. A
// press that moves far enough becomes a drag: it no longer clicks, and reports the drag's
// translation and, on release, the pointer's velocity.
class LanguageMainButton : public ui::GlassButton
{
    Q_OBJECT

public:
    // How far the pointer moves before a press becomes a drag.
    static constexpr qreal dragThreshold = 8;

    explicit LanguageMainButton(QWidget *parent);
    ~LanguageMainButton() override;

    void setDiameter(qreal diameter);
    QSizeF naturalSize() const override { return {m_diameter, m_diameter}; }

Q_SIGNALS:
    // The press moved past the threshold.
    void dragBegan();
    // `translation` is measured from where the press began.
    void dragMoved(QPointF translation);
    // `velocity` is in points per second, zero when the pointer rested before release.
    void dragEnded(QPointF translation, QPointF velocity);

protected:
    QColor tint() const override;
    void paintLabel(QPainter &painter, const QRectF &area, bool dark) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Sample
    {
        quint64 time;
        QPointF position;
    };

    void record(const QMouseEvent *event);
    QPointF releaseVelocity() const;

    qreal m_diameter = 58;
    bool m_tracking = false;
    bool m_dragging = false;
    QPointF m_pressPosition;
    std::deque<Sample> m_samples;
};

} // namespace quillo::keyboard
