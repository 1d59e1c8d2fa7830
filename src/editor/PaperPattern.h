#pragma once

#include "editor/PaperDrawing.h"

#include <QWidget>

namespace quillo::editor {

// The ruling alone, at any spacing, over whatever lies behind it: the note cards
// draw it over the page colour at 9-point spacing. It takes no pointer events.
class PaperPattern : public QWidget
{
    Q_OBJECT

public:
    explicit PaperPattern(QWidget *parent = nullptr);

    model::PaperStyle style() const { return m_style; }
    void setStyle(model::PaperStyle style);
    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

    // The rules (0.5 thick) and dots (1.2 across) of a pattern of the given size.
    static PaperRuling shapes(model::PaperStyle style, qreal spacing, const QSizeF &size);
    static void paint(QPainter &painter, model::PaperStyle style, qreal spacing, const QSizeF &size);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    model::PaperStyle m_style = model::PaperStyle::plain;
    qreal m_spacing = 9;
};

} // namespace quillo::editor
