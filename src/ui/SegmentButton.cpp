/*
 * Paints one checkable segment as a centred symbol, heavier while checked, plus a ring for
 * keyboard focus. It fills no background, so the track and thumb painted by a parent show through.
 */
#include "ui/SegmentButton.h"

#include "ui/Icons.h"
#include "ui/PanelColors.h"
#include "ui/Shapes.h"

#include <QPainter>
#include <QPainterPath>

namespace quillo::ui {

SegmentButton::SegmentButton(const QString &symbol, const QString &name, QWidget *parent)
    : StateButton(parent), m_symbol(symbol)
{
    setCheckable(true);
    setAccessibleName(name);
    setToolTip(name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SegmentButton::paintContent(QPainter &painter)
{
    const QRectF bounds = QRectF(rect());
    const qreal size = 16;
    const QRectF symbolRect(bounds.center().x() - size / 2, bounds.center().y() - size / 2, size, size);
    ui::Icons::paint(painter, m_symbol, symbolRect, PanelColors::primaryColor(this),
                     isChecked() ? ui::Icons::Weight::semibold : ui::Icons::Weight::regular);
    // The inset is half the ring's 2.5 wide pen, so the stroke is not clipped at the widget's
    // edge.
    if (showsFocusRing())
        paintFocusRing(painter, ui::continuousRoundedRect(bounds.adjusted(1.25, 1.25, -1.25, -1.25), 6));
}

} // namespace quillo::ui
