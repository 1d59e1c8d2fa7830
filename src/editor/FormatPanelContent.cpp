/*
 * Hands an antialiasing painter to the receivers of its paint signal, and creates no painter while
 * nothing is connected to it.
 */
#include "editor/FormatPanelContent.h"

#include <QMetaMethod>
#include <QPainter>

namespace quillo::editor {

void FormatPanelContent::paintEvent(QPaintEvent *)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&FormatPanelContent::paintingUnderChildren)))
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Q_EMIT paintingUnderChildren(painter);
}

} // namespace quillo::editor
