#pragma once

#include <QImage>
#include <QSize>
#include <QWidget>

namespace quillo::app {

// Paints the tab bar's shadow, a navy capsule 8 points down blurred like the old effect's
// 16-point radius, from an image made once per size, pixel ratio and color. It is a
// sibling beneath the bar, `margin` larger on every side.
class TabBarShadow : public QWidget
{
public:
    // Room around the bar for its shadow: the blur's reach and the shadow's drop.
    static constexpr int margin = 32;

    explicit TabBarShadow(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    QSize m_size;
    qreal m_ratio = 0;
};

} // namespace quillo::app
