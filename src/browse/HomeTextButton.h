#pragma once

#include "ui/PressableButton.h"

#include <QString>

namespace quillo::browse {

// A text button of the Home screen in the accent color, such as "See All". It lightens
// under the mouse.
class HomeTextButton : public ui::PressableButton
{
public:
    HomeTextButton(const QString &text, QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &painter) override;
};

} // namespace quillo::browse
