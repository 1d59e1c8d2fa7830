#pragma once

#include <QWidget>

class QPainter;

namespace quillo::editor {

// The format panel's content; under its children it paints what must reach past a
// child's edges, through `paintingUnderChildren`.
class FormatPanelContent : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

Q_SIGNALS:
    // Emitted on every paint with an antialiasing painter on the content; a receiver
    // paints into it.
    void paintingUnderChildren(QPainter &painter);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillo::editor
