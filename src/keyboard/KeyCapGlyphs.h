#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QPainter;
class QTextLayout;

namespace quillo::keyboard {

// The glyph view of a key cap.
//
// Draws a key cap's text: a large title and, on character keys, a small hint of the other
// shift state in the upper part. Sizes follow the cap's height, and each line is shrunk
// to fit its region and kept inside it by its tight glyph bounds, so stacked marks of
// the Myanmar script never leave the cap. The cap draws it (`drawGlyphs`) into its own
// picture, so the view itself stays hidden and clicks go to the cap.
class KeyCapGlyphs : public QWidget
{
public:
    explicit KeyCapGlyphs(QWidget *parent = nullptr);
    ~KeyCapGlyphs() override;

    const std::optional<QString> &title() const { return m_title; }
    void setTitle(const std::optional<QString> &title);
    const std::optional<QString> &hint() const { return m_hint; }
    void setHint(const std::optional<QString> &hint);
    bool isCharacterKey() const { return m_isCharacterKey; }
    void setCharacterKey(bool characterKey);
    qreal requestedFontSize() const { return m_requestedFontSize; }
    void setRequestedFontSize(qreal size);
    QColor titleColor() const { return m_titleColor; }
    QColor hintColor() const { return m_hintColor; }
    void setColors(const QColor &title, const QColor &hint);

    // Where a line is drawn: its font's pixel size, the origin of its baseline and the
    // tight bounds of its glyphs there (y downward). Nothing is drawn for an empty text.
    struct Placement
    {
        int pixelSize = 0;
        QPointF origin;
        QRectF glyphBounds;
    };
    // The placement of the hint and of the title at the view's current size.
    std::optional<Placement> hintPlacement() const;
    std::optional<Placement> titlePlacement() const;

    // Draws the title and the hint with the view's top-left at the painter's origin.
    void drawGlyphs(QPainter &painter) const;

    // The font of cap text at a pixel size: the interface font. Myanmar-script characters
    // are drawn in the Myanmar family over it.
    static QFont capFont(int pixelSize);

private:
    struct Line;
    void invalidate();
    void ensurePlaced() const;

    std::optional<QString> m_title;
    std::optional<QString> m_hint;
    bool m_isCharacterKey = true;
    qreal m_requestedFontSize = 20;
    QColor m_titleColor;
    QColor m_hintColor;
    // The shaped lines, made again only when the text, the kind or the size changes.
    mutable std::unique_ptr<Line> m_titleLine;
    mutable std::unique_ptr<Line> m_hintLine;
    mutable bool m_placed = false;
    mutable QSize m_placedSize;
};

} // namespace quillo::keyboard
