#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

namespace quillo::ui {

// `font` made smaller, down to `minimumScale` of its size, until `text` fits `width`
// on one line.
QFont shrunkToFit(const QFont &font, const QString &text, qreal width, qreal minimumScale);

// Draws `text` on one line in `rect` with `alignment`, cut off with an ellipsis when it
// is still too long.
void drawOneLine(QPainter &painter, const QRectF &rect, const QString &text, Qt::Alignment alignment);

// The height of one line of `font`.
qreal lineHeight(const QFont &font);

} // namespace quillo::ui
