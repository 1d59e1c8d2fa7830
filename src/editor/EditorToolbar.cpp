/*
 * Switches all tool buttons in the row between labelled and symbol-only together, by comparing the
 * row's width with what it would need with every label shown. Layout, size, font and style events
 * trigger the comparison. It does not depend on the style currently shown, so the layout pass
 * caused by a switch reaches the same answer instead of flipping back.
 */
#include "editor/EditorToolbar.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMenu>
#include <QToolButton>

#include <algorithm>

namespace quillo::editor {

bool EditorToolbar::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest: // a button shown or hidden, or a label changed
    case QEvent::Resize:
    case QEvent::FontChange:
    case QEvent::StyleChange:
        fitLabels();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

int EditorToolbar::labelledWidth(const QToolButton *button)
{
    if (!m_twin) {
        m_twin = new QToolButton(this);
        m_twin->hide();
        m_twin->setFocusPolicy(Qt::NoFocus);
        m_twin->setAutoRaise(true);
        m_twin->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_twinMenu = new QMenu(m_twin);
    }
    m_twin->setIconSize(button->iconSize());
    m_twin->setIcon(button->icon());
    m_twin->setText(button->text());
    m_twin->setPopupMode(button->popupMode());
    m_twin->setMenu(button->menu() ? m_twinMenu : nullptr);
    return m_twin->sizeHint().width();
}

void EditorToolbar::fitLabels()
{
    auto *row = qobject_cast<QBoxLayout *>(layout());
    if (!row)
        return;
    const QMargins margins = row->contentsMargins();
    int needed = margins.left() + margins.right();
    int shown = 0;
    QList<QToolButton *> buttons;
    for (int i = 0; i < row->count(); ++i) {
        // Spacers and nested layouts have no widget. isHidden reports only explicit hiding, so the
        // children also count before the toolbar itself is on screen.
        QWidget *widget = row->itemAt(i)->widget();
        if (!widget || widget->isHidden())
            continue;
        ++shown;
        if (auto *button = qobject_cast<QToolButton *>(widget)) {
            needed += labelledWidth(button);
            buttons.append(button);
        } else {
            needed += std::max(widget->minimumWidth(), widget->minimumSizeHint().width());
        }
    }
    // Spacing lies between neighbours only: three shown widgets at a spacing of 8 add 16.
    needed += row->spacing() * std::max(0, shown - 1);
    const Qt::ToolButtonStyle style =
        width() >= needed ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly;
    for (QToolButton *button : std::as_const(buttons))
        button->setToolButtonStyle(style);
}

} // namespace quillo::editor
