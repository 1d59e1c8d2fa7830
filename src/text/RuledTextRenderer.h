#pragma once

#include <QAbstractTextDocumentLayout>
#include <QColor>
#include <QTextBlock>

#include <vector>

class QPainter;

namespace quillo::text {

class LinePlacer;
class ParagraphRuns;

// Draws the paragraphs a RuledDocumentLayout has laid out: selections over whole line
// fragments, the text, the caret. It reads lines and never lays anything out; role colors
// are in the layouts' formats already, and text in the label color takes the pen.
class RuledTextRenderer
{
public:
    // One paragraph to draw, laid out at least down to the clip.
    struct Paragraph
    {
        QTextBlock block;
        QPointF origin;                      // the document point of the paragraph's top left
        const ParagraphRuns *runs = nullptr; // its runs, or null for its own layout
        int firstLine = 0;                   // the lines that meet the clip
        int lastLine = -1;
    };

    explicit RuledTextRenderer(const LinePlacer &placer) : m_placer(placer) {}

    void setCaretColor(const QColor &color) { m_caretColor = color; }
    void setDarkAppearance(bool dark) { m_dark = dark; }

    void draw(QPainter *painter, const std::vector<Paragraph> &paragraphs,
              const QAbstractTextDocumentLayout::PaintContext &context, const QRectF &clip,
              int cursorWidth) const;

private:
    void drawSelections(QPainter *painter, const Paragraph &paragraph,
                        const QVector<QAbstractTextDocumentLayout::Selection> &selections) const;
    void drawRuns(QPainter *painter, const Paragraph &paragraph, const QRectF &clip) const;
    void drawCaret(QPainter *painter, const Paragraph &paragraph, int cursorPosition, int width) const;
    void fillCaret(QPainter *painter, const QRectF &rect) const;

    const LinePlacer &m_placer;
    QColor m_caretColor = Qt::black;
    bool m_dark = false;
};

} // namespace quillo::text
