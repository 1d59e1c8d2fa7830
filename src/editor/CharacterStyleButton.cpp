/*
 * Draws a checkable button whose checked state picks both the fill and the symbol colour; the
 * constructor ties each toggle to a repaint, and painting reads the state and theme colours
 * afresh.
 */
#include "editor/CharacterStyleButton.h"

#include "ui/Icons.h"
#include "ui/PanelColors.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quillo::editor {

using ui::PanelColors::accentColor;
using ui::PanelColors::primaryColor;
using ui::PanelColors::secondaryColor;

CharacterStyleButton::CharacterStyleButton(const QString &symbol, const QString &label, QWidget *parent)
    : StateButton(parent), m_symbol(symbol)
{
    setCheckable(true);
    setAccessibleName(label);
    setToolTip(label);
    setMinimumHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // paintContent looks at isChecked only while drawing, so a toggle has to schedule a repaint;
    // qOverload<> picks the update that takes no arguments.
    connect(this, &QAbstractButton::toggled, this, qOverload<>(&QWidget::update));
}

void CharacterStyleButton::paintContent(QPainter &painter)
{
    const QRectF bounds = QRectF(rect());
    const QPainterPath shape = ui::continuousRoundedRect(bounds, 8);
    const bool on = isChecked();
    painter.fillPath(shape, on ? ui::Theme::withAlphaScaled(accentColor(this), 0.20)
                               : ui::Theme::withAlphaScaled(secondaryColor(this), 0.12));
    const qreal size = ui::Theme::pixelSize(ui::TextStyle::title3) + 2;
    // A square around the centre, whatever the theme's text size: in a 56 by 40 button it is
    // centred on (28, 20).
    const QRectF symbolRect(bounds.center().x() - size / 2, bounds.center().y() - size / 2, size, size);
    ui::Icons::paint(painter, m_symbol, symbolRect, on ? accentColor(this) : primaryColor(this),
                     ui::Icons::Weight::semibold);
    // The ring's radius of 7 goes with its inset of 1.25, so its corners follow the button's own
    // radius of 8.
    if (showsFocusRing())
        paintFocusRing(painter, ui::continuousRoundedRect(bounds.adjusted(1.25, 1.25, -1.25, -1.25), 7));
}

} // namespace quillo::editor
