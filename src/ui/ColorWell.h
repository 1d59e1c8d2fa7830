#pragma once

#include "ui/StateButton.h"

#include <QColor>
#include <QString>

#include <functional>

namespace quillo::ui {

// A color well: the current color inside a ring of hues; its owner opens a color picker
// on a click.
class ColorWell : public StateButton
{
public:
    ColorWell(std::function<QColor()> color, const QString &name, QWidget *parent);

protected:
    void paintContent(QPainter &painter) override;

private:
    std::function<QColor()> m_color;
};

} // namespace quillo::ui
