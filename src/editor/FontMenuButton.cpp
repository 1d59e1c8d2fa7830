/*
 * Measures and paints a capsule holding a text and a chevron. sizeHint() and paintContent() add up
 * the same padding, text width and gap, so a change to the layout has to be made in both.
 */
#include "editor/FontMenuButton.h"

#include "ui/Icons.h"
#include "ui/PanelColors.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quillo::editor {

using ui::PanelColors::primaryColor;
using ui::PanelColors::secondaryColor;

FontMenuButton::FontMenuButton(QWidget *parent) : StateButton(parent)
{
    setFont(ui::Theme::font(ui::TextStyle::body));
    setAccessibleName(QStringLiteral("Font"));
}

QSize FontMenuButton::sizeHint() const
{
    // A text 80 pixels wide gives 16 + 80 + 14 + 11 + 16 = 137.
    return {kPadding + fontMetrics().horizontalAdvance(text()) + kGap + kChevron + kPadding, 36};
}

void FontMenuButton::paintContent(QPainter &painter)
{
    const QRectF bounds = QRectF(rect());
    const QPainterPath shape = ui::capsule(bounds);
    painter.fillPath(shape, ui::Theme::withAlphaScaled(secondaryColor(this), 0.14));
    const int textWidth = fontMetrics().horizontalAdvance(text());
    painter.setPen(primaryColor(this));
    // The rectangle clips, so one spare pixel covers rounding in the text width.
    painter.drawText(QRectF(kPadding, 0, textWidth + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    const QRectF chevron(kPadding + textWidth + kGap, bounds.center().y() - kChevron / 2.0, kChevron,
                         kChevron);
    ui::Icons::paint(painter, QStringLiteral("chevron.up.chevron.down"), chevron, secondaryColor(this),
                     ui::Icons::Weight::semibold);
    // The inset leaves the ring's stroke room inside the widget's edge.
    if (showsFocusRing())
        paintFocusRing(painter, ui::capsule(bounds.adjusted(1.25, 1.25, -1.25, -1.25)));
}

} // namespace quillo::editor
