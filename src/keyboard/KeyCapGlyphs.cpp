/*
 * Shapes, fits and draws the title and hint of a key cap. Setters for text, kind and font size
 * only mark the layout stale and ask the parent to repaint; the placement getters and drawGlyphs()
 * call ensurePlaced(), which rebuilds the lines if they are stale or the size has changed. A line
 * is first shaped and measured, then placed in its region, perhaps at a smaller size, and only
 * then drawn. Colors stay outside the layout, so changing them reshapes nothing.
 */
#include "keyboard/KeyCapGlyphs.h"

#include "model/TextAttributes.h"
#include "text/ScriptFonts.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quillo::keyboard {

namespace {

// Font pixel sizes are whole numbers in Qt, so each computed size passes through here.
int roundedSize(qreal size)
{
    return int(std::lround(size)); // halves away from zero
}

bool isAscii(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

// One shaped line of cap text and where it goes.
struct KeyCapGlyphs::Line
{
    // Kept so that place() can shape the same text again at a smaller size.
    QString text;
    int pixelSize = 0;
    QTextLayout layout;
    QRectF bounds; // tight glyph bounds relative to the baseline origin, y downward
    // The baseline's left end in view coordinates, valid only after place() has returned true.
    QPointF origin;

    // Replaces all earlier results except the origin, so it can run again on the same line.
    void shape(const QString &lineText, int size)
    {
        text = lineText;
        pixelSize = size;
        layout.clearLayout();
        layout.setText(text);
        layout.setFont(capFont(size));
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        // The ranges index into the text, so they are made anew for each text set.
        layout.setFormats(text::ScriptFonts::myanmarRuns(text));
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setPosition(QPointF(0, 0));
        // The line was given no width, so ending the layout completes it; ascent and glyphs are
        // read after this.
        layout.endLayout();
        bounds = QRectF();
        if (!line.isValid())
            return;
        const qreal ascent = line.ascent();
        // Font fallback can split the text into several runs, and each glyph has to be measured
        // with its own run's font.
        for (const QGlyphRun &run : layout.glyphRuns()) {
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                const QRectF glyph = font.boundingRect(glyphs[i]);
                // Glyphs without ink, such as spaces, do not count towards size or centring.
                if (glyph.isEmpty())
                    continue;
                // Positions count from the top of the line. Taking off the ascent makes them
                // relative to the baseline: with an ascent of 15, a glyph at y 15 moves to 0.
                bounds |= glyph.translated(positions[i] - QPointF(0, ascent));
            }
        }
    }

    // Centres the line in `region`, shrinking it to fit down to `smallest` of its size,
    // and puts its baseline as near `preferredBaseline` as keeps the glyphs inside.
    bool place(const QRectF &region, qreal preferredBaseline, qreal smallest)
    {
        if (bounds.isEmpty())
            return false;
        if (bounds.width() > region.width() || bounds.height() > region.height()) {
            const qreal scale = std::min(region.width() / bounds.width(), region.height() / bounds.height());
            if (scale < 0.999) {
                const int smaller = std::max(1, roundedSize(pixelSize * std::max(scale, smallest)));
                shape(text, smaller);
                if (bounds.isEmpty())
                    return false;
            }
        }
        // Centres the inked bounds, not the advance width.
        const qreal x = region.center().x() - bounds.center().x();
        // Upward from the baseline, the bounds' top is -top and their bottom -bottom.
        const qreal lo = region.top() - bounds.top();
        const qreal hi = region.bottom() - bounds.bottom();
        // Example: in a region from 2.2 to 37, bounds of -14 to 16 allow baselines from 16.2 to
        // 21, so a preferred 22.4 becomes 21. If the line is still too tall, lo exceeds hi and the
        // midpoint spreads the overflow evenly over top and bottom.
        const qreal baseline = lo <= hi ? std::clamp(preferredBaseline, lo, hi) : (lo + hi) / 2;
        origin = QPointF(x, baseline);
        return true;
    }

    Placement placement() const { return {pixelSize, origin, bounds.translated(origin)}; }

    void draw(QPainter &painter, const QColor &color) const
    {
        painter.setPen(color);
        const QTextLine line = layout.lineAt(0);
        // QTextLayout draws from the top of the line, so the ascent is taken off the baseline
        // again.
        layout.draw(&painter, origin - QPointF(0, line.ascent()));
    }
};

KeyCapGlyphs::KeyCapGlyphs(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_titleColor = model::colorForRole(model::ColorRole::label, false);
    m_hintColor = model::colorForRole(model::ColorRole::secondaryLabel, false);
}

KeyCapGlyphs::~KeyCapGlyphs() = default;

QFont KeyCapGlyphs::capFont(int pixelSize)
{
    QFont font = QApplication::font();
    // Qt rejects pixel sizes below 1, which a tiny cap or requested size could round to.
    font.setPixelSize(std::max(1, pixelSize));
    return font;
}

void KeyCapGlyphs::setTitle(const std::optional<QString> &title)
{
    if (title == m_title)
        return;
    m_title = title;
    invalidate();
}

void KeyCapGlyphs::setHint(const std::optional<QString> &hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    invalidate();
}

void KeyCapGlyphs::setCharacterKey(bool characterKey)
{
    if (characterKey == m_isCharacterKey)
        return;
    m_isCharacterKey = characterKey;
    invalidate();
}

void KeyCapGlyphs::setRequestedFontSize(qreal size)
{
    if (size == m_requestedFontSize)
        return;
    m_requestedFontSize = size;
    invalidate();
}

// Leaves m_placed alone, since color does not affect shaping.
void KeyCapGlyphs::setColors(const QColor &title, const QColor &hint)
{
    if (title == m_titleColor && hint == m_hintColor)
        return;
    m_titleColor = title;
    m_hintColor = hint;
    if (parentWidget())
        parentWidget()->update();
}

// Several setters in a row cost one layout, made at the next read. The parent is repainted because
// it draws this hidden view's text.
void KeyCapGlyphs::invalidate()
{
    m_placed = false;
    if (parentWidget())
        parentWidget()->update();
}

void KeyCapGlyphs::ensurePlaced() const
{
    // The view is hidden and gets no resize events, so the size is checked here.
    if (m_placed && m_placedSize == size())
        return;
    // Set before the early return, so a view too small for text is also remembered, as having no
    // lines.
    m_placed = true;
    m_placedSize = size();
    m_titleLine.reset();
    m_hintLine.reset();
    const qreal w = width();
    const qreal h = height();
    if (w <= 4 || h <= 4)
        return;
    // At 40x40 the margins come to 2.2 on top, 3 at the sides and 3 at the bottom.
    const qreal top = std::max(0.055 * h, 2.0);
    const qreal innerWidth = std::max(w - 6, 1.0);
    const qreal bottomPad = std::max(0.075 * h, 2.5);
    const bool hasHint = m_isCharacterKey && m_hint && !m_hint->isEmpty();

    if (hasHint) {
        auto line = std::make_unique<Line>();
        line->shape(*m_hint, std::max(roundedSize(0.23 * h), 9)); // max(round, 8.5) as a whole size
        // At height 40 the hint is 9 pixels, in a region from 2.2 to 14.4 with its baseline near
        // 9.8.
        const QRectF region(3, top, innerWidth, std::max(0.36 * h - top, 1.0));
        if (line->place(region, 0.245 * h, 0.5))
            m_hintLine = std::move(line);
    }

    if (m_title && !m_title->isEmpty()) {
        auto line = std::make_unique<Line>();
        QRectF region(3, top, innerWidth, std::max(h - bottomPad - top, 1.0));
        // Tests the hint's text rather than m_hintLine, so the title takes the lower place even if
        // the hint had nothing to draw.
        if (m_isCharacterKey && hasHint) {
            line->shape(*m_title, std::max(roundedSize((h < 50 ? 0.43 : 0.39) * h), 14));
            // Starts below the hint's region: 15.6 against 14.4 at height 40, where the title is
            // 17 pixels.
            region = QRectF(3, 0.39 * h, innerWidth, std::max(h - bottomPad - 0.39 * h, 1.0));
            if (line->place(region, 0.71 * h, 0.35))
                m_titleLine = std::move(line);
        } else if (m_isCharacterKey) {
            line->shape(*m_title, std::max(roundedSize(0.48 * h), 14));
            if (line->place(region, 0.56 * h, 0.35))
                m_titleLine = std::move(line);
        } else {
            // The requested size is an upper limit: a request of 20 gives 20 at height 40, but 15
            // at height 30.
            const int size = std::min(roundedSize(0.5 * h), roundedSize(m_requestedFontSize));
            line->shape(*m_title, size);
            qreal preferred;
            if (isAscii(*m_title)) {
                // Capitals centred: the baseline half a cap height below the middle.
                preferred = 0.5 * h + QFontMetricsF(capFont(size)).capHeight() / 2;
            } else {
                // The glyphs centred.
                preferred = region.center().y() - (line->bounds.bottom() + line->bounds.top()) / 2;
            }
            if (line->place(region, preferred, 0.35))
                m_titleLine = std::move(line);
        }
    }
}

std::optional<KeyCapGlyphs::Placement> KeyCapGlyphs::hintPlacement() const
{
    ensurePlaced();
    return m_hintLine ? std::optional(m_hintLine->placement()) : std::nullopt;
}

std::optional<KeyCapGlyphs::Placement> KeyCapGlyphs::titlePlacement() const
{
    ensurePlaced();
    return m_titleLine ? std::optional(m_titleLine->placement()) : std::nullopt;
}

void KeyCapGlyphs::drawGlyphs(QPainter &painter) const
{
    ensurePlaced();
    if (m_hintLine)
        m_hintLine->draw(painter, m_hintColor);
    if (m_titleLine)
        m_titleLine->draw(painter, m_titleColor);
}

} // namespace quillo::keyboard
