#pragma once

#include "ui/StateButton.h"

#include <QColor>
#include <QString>

#include <functional>

namespace quillo::ui {

// A color circle with a faint edge; background swatches are checkable, text ones never are.
class SwatchButton : public StateButton
{
public:
    SwatchButton(std::function<QColor(bool dark)> color, qreal edgeOpacity, const QString &name,
                 QWidget *parent);

protected:
    void paintContent(QPainter &painter) override;

private:
    std::function<QColor(bool dark)> m_color;
    qreal m_edgeOpacity = 0.4;
};

} // namespace quillo::ui
