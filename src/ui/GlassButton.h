#pragma once

#include "ui/PressableButton.h"

#include <QColor>
#include <QSizeF>

class QPainter;
class QRectF;

namespace quillo::ui {

// A button drawn as a piece of glass: a translucent capsule, optionally tinted, with a
// light sheen, a hairline border and a label. Its owner may give it any size between a
// smaller shape and its natural size and fade it, as when a list of them opens from one
// button; the label keeps its proportions and is scaled down to fit.
class GlassButton : public PressableButton
{
    Q_OBJECT

public:
    explicit GlassButton(QWidget *parent);
    ~GlassButton() override;

    // The size the button has when fully shown.
    virtual QSizeF naturalSize() const = 0;
    QSize sizeHint() const override { return naturalSize().toSize(); }

    // How opaque the whole button is drawn (0 draws nothing).
    void setFade(qreal opacity);

protected:
    // The glass tint, or an invalid color for plain glass.
    virtual QColor tint() const { return {}; }
    // Paints the label into `area`, which has the natural size.
    virtual void paintLabel(QPainter &painter, const QRectF &area, bool dark) = 0;

    void paintContent(QPainter &painter) override;

private:
    qreal m_fade = 1;
};

} // namespace quillo::ui
