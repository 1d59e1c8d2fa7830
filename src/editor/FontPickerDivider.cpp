#include "editor/FontPickerDivider.h"

#include "ui/Theme.h"

#include <QPainter>

namespace quillo::editor {

namespace {

// A hairline in the separator colour of the appearance.
QColor separatorColor(const QWidget *widget)
{
    return ui::Theme::isDark(widget) ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30);
}

} // namespace

FontPickerDivider::FontPickerDivider(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
}

void FontPickerDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), separatorColor(this));
}

} // namespace quillo::editor
