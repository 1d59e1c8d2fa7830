#pragma once

#include "ui/GlassButton.h"

namespace quillo::keyboard {

// The last item of the floating language button's list: moves the button to the other
// corner. Its label and arrow name the side it moves to.
class MoveSideButton : public ui::GlassButton
{
    Q_OBJECT

public:
    explicit MoveSideButton(QWidget *parent);
    ~MoveSideButton() override;

    // The side the floating button is on now.
    void setSide(bool onLeft);
    QSizeF naturalSize() const override;

protected:
    void paintLabel(QPainter &painter, const QRectF &area, bool dark) override;

private:
    static qreal iconSize();

    bool m_onLeft = false;
};

} // namespace quillo::keyboard
