/*
 * Sizes and paints a button whose content is a symbol, a label or both, centered as one block on a
 * faint grey rounded shape. sizeHint() and paintContent() each work out the text and symbol widths
 * with the same expressions, so a change to one must be made in the other or the content no longer
 * fits its padding.
 */
#include "ui/BorderedButton.h"

#include "ui/Icons.h"
#include "ui/PanelColors.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace quillo::ui {

using PanelColors::accentColor;
using PanelColors::secondaryColor;

BorderedButton::BorderedButton(const QString &symbol, const QString &label, QWidget *parent)
    : StateButton(parent), m_symbol(symbol), m_label(label)
{
    setFont(ui::Theme::font(ui::TextStyle::body));
    setAccessibleName(label);
}

void BorderedButton::setIconOnly(bool iconOnly)
{
    m_iconOnly = iconOnly;
    // With the label no longer drawn, the tooltip shows it; an empty string clears it when the
    // label returns.
    setToolTip(iconOnly ? accessibleName() : QString());
    updateGeometry();
}

QSize BorderedButton::sizeHint() const
{
    const int textWidth = m_iconOnly ? 0 : fontMetrics().horizontalAdvance(m_label);
    const int symbolWidth = m_symbol.isEmpty() ? 0 : kSymbolSize + (m_iconOnly ? 0 : kGap);
    // For example, icon-only with a symbol gives 15 + 2 * 10 = 35 wide, while a 40 wide label with
    // a symbol gives 40 + 21 + 28 = 89.
    const int padding = m_iconOnly ? 10 : (m_symbol.isEmpty() ? 11 : 14);
    return {textWidth + symbolWidth + 2 * padding, 32};
}

void BorderedButton::paintContent(QPainter &painter)
{
    const QRectF bounds = QRectF(rect());
    const QPainterPath shape = ui::continuousRoundedRect(bounds, 8);
    painter.fillPath(shape, Theme::withAlphaScaled(secondaryColor(this), 0.14));
    const QColor ink = isEnabled() ? accentColor(this) : secondaryColor(this);
    const int textWidth = m_iconOnly ? 0 : fontMetrics().horizontalAdvance(m_label);
    const int symbolWidth = m_symbol.isEmpty() ? 0 : kSymbolSize + (m_iconOnly ? 0 : kGap);
    qreal x = bounds.center().x() - (textWidth + symbolWidth) / 2.0;
    if (!m_symbol.isEmpty()) {
        const QRectF symbolRect(x, bounds.center().y() - kSymbolSize / 2.0, kSymbolSize, kSymbolSize);
        ui::Icons::paint(painter, m_symbol, symbolRect, ink);
        x += symbolWidth;
    }
    if (!m_iconOnly) {
        painter.setPen(ink);
        // One unit wider than the measured text, as slack against clipping at its right edge.
        painter.drawText(QRectF(x, bounds.top(), textWidth + 1, bounds.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, m_label);
    }
    if (showsFocusRing())
        paintFocusRing(painter, ui::continuousRoundedRect(bounds.adjusted(1.25, 1.25, -1.25, -1.25), 7));
}

} // namespace quillo::ui
