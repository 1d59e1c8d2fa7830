#include "export/PdfTextRecorder.h"

// The recorder reads the shaped glyphs of each text item, which Qt keeps in its private
// text engine types, and asks the font engine for the glyphs exactly as the PDF writer does.
#include <private/qfontengine_p.h>
#include <private/qtextengine_p.h>

#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QVarLengthArray>

#include <utility>

namespace quillo::exporting {
namespace {

// True when the font's own character map gives `c` back for `glyph`: the PDF writer maps
// each glyph to the lowest character the font shows with it, so `glyph` must be the glyph
// of `c` and of no character below it. Only characters below U+0100 are looked at, where
// that is quick to check; every other cluster is given its text.
class CharacterMapCheck
{
public:
    bool readsBack(QFontEngine *engine, const QFontEngine::FaceId &face, char32_t c, glyph_t glyph)
    {
        if (c >= 0x100 || engine->glyphIndex(c) != glyph)
            return false;
        const Key key{face, c};
        const auto found = m_known.constFind(key);
        if (found != m_known.cend())
            return *found;
        bool lowest = true;
        for (char32_t below = 0; below < c && lowest; ++below)
            lowest = engine->glyphIndex(below) != glyph;
        m_known.insert(key, lowest);
        return lowest;
    }

private:
    using Key = std::pair<QFontEngine::FaceId, char32_t>;
    QHash<Key, bool> m_known;
};

} // namespace

class PdfTextRecordingEngine : public QPaintEngine
{
public:
    PdfTextRecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) { m_pages.emplace_back(); }

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    Type type() const override { return QPaintEngine::User; }

    // Nothing but text is recorded.
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawRects(const QRectF *, int) override {}
    void drawRects(const QRect *, int) override {}
    void drawLines(const QLineF *, int) override {}
    void drawLines(const QLine *, int) override {}
    void drawEllipse(const QRectF &) override {}
    void drawPoints(const QPointF *, int) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override {}
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}

    void drawTextItem(const QPointF &at, const QTextItem &item) override;

    void newPage() { m_pages.emplace_back(); }

    // The pages so far; the recorder starts again on a first page.
    PdfTextPages takePages() { return std::exchange(m_pages, PdfTextPages(1)); }

private:
    PdfTextPages m_pages;
    QHash<QFontEngine::FaceId, int> m_fonts;
    CharacterMapCheck m_characterMaps;
};

void PdfTextRecordingEngine::drawTextItem(const QPointF &at, const QTextItem &item)
{
    // The PDF writer leaves out text drawn without a pen or entirely clipped away, and draws
    // text of a font with no file as outlines: none of these makes a text object.
    const QPainter *drawing = painter();
    if (!drawing || drawing->pen().style() == Qt::NoPen)
        return;
    if (drawing->hasClipping() && drawing->clipBoundingRect().isEmpty())
        return;
    const auto &ti = static_cast<const QTextItemInt &>(item);
    QFontEngine *engine = ti.fontEngine;
    if (!engine || engine->type() == QFontEngine::Multi)
        return;
    const QFontEngine::FaceId face = engine->faceId();
    if (face.filename.isEmpty())
        return;

    QVarLengthArray<glyph_t> glyphs;
    QVarLengthArray<QFixedPoint> positions;
    engine->getGlyphPositions(ti.glyphs, QTransform::fromTranslate(at.x(), at.y()), ti.flags, glyphs,
                              positions);
    if (glyphs.isEmpty())
        return;

    PdfTextObject object;
    // The writer makes one font of each face, whatever its size.
    auto font = m_fonts.constFind(face);
    if (font == m_fonts.cend())
        font = m_fonts.insert(face, int(m_fonts.size()));
    object.font = *font;
    object.glyphCount = int(glyphs.size());

    const QString text(ti.chars, ti.num_chars);
    // The glyphs the writer shows, as indexes into the item's glyphs.
    QVarLengthArray<int> shown;
    for (int i = 0; i < ti.glyphs.numGlyphs; ++i) {
        if (!ti.glyphs.attributes[i].dontPrint)
            shown.append(i);
    }
    // Without a cluster map to go by (or with glyphs added for justification), the whole
    // object stands for its text.
    auto recordWhole = [&] {
        object.replacements.push_back({0, object.glyphCount, text});
        m_pages.back().push_back(std::move(object));
    };
    const bool rightToLeft = ti.flags & QTextItem::RightToLeft;
    if (rightToLeft || !ti.logClusters || ti.num_chars == 0 || shown.size() != glyphs.size())
        return recordWhole();

    // Clusters in writing order: characters [start, end) shaped into item glyphs
    // [glyphStart, glyphEnd), which the writer shows as its glyphs [shownStart, shownEnd).
    struct Cluster
    {
        int start, end, shownStart, shownEnd;
    };
    std::vector<Cluster> clusters;
    const int base = ti.logClusters[0];
    int shownAt = 0;
    int previousGlyphEnd = 0;
    for (int start = 0; start < ti.num_chars;) {
        int end = start + 1;
        while (end < ti.num_chars && ti.logClusters[end] == ti.logClusters[start])
            ++end;
        const int glyphStart = ti.logClusters[start] - base;
        const int glyphEnd = end < ti.num_chars ? ti.logClusters[end] - base : ti.glyphs.numGlyphs;
        if (glyphStart != previousGlyphEnd || glyphEnd < glyphStart || glyphEnd > ti.glyphs.numGlyphs)
            break;
        const int shownStart = shownAt;
        while (shownAt < int(shown.size()) && shown[shownAt] < glyphEnd)
            ++shownAt;
        clusters.push_back({start, end, shownStart, shownAt});
        previousGlyphEnd = glyphEnd;
        start = end;
    }
    if (clusters.empty() || clusters.back().end != ti.num_chars || shownAt != int(shown.size()))
        return recordWhole();

    // A cluster with no glyph shown (a joiner, a zero-width space) lends its characters to
    // the cluster before it, or to the first one with glyphs when it leads.
    std::vector<Cluster> merged;
    for (const Cluster &cluster : clusters) {
        if (cluster.shownStart == cluster.shownEnd && !merged.empty()) {
            merged.back().end = cluster.end;
        } else if (!merged.empty() && merged.back().shownStart == merged.back().shownEnd) {
            merged.back().end = cluster.end;
            merged.back().shownStart = cluster.shownStart;
            merged.back().shownEnd = cluster.shownEnd;
        } else {
            merged.push_back(cluster);
        }
    }

    for (const Cluster &cluster : merged) {
        const QString characters = text.mid(cluster.start, cluster.end - cluster.start);
        const int count = cluster.shownEnd - cluster.shownStart;
        const QList<uint> codePoints = characters.toUcs4();
        if (count == 1 && codePoints.size() == 1 &&
            m_characterMaps.readsBack(engine, face, codePoints.constFirst(), glyphs[cluster.shownStart]))
            continue;
        object.replacements.push_back({cluster.shownStart, count, characters});
    }
    m_pages.back().push_back(std::move(object));
}

PdfTextRecorder::PdfTextRecorder(const QPaintDevice &writer)
    : m_writer(writer), m_engine(std::make_unique<PdfTextRecordingEngine>())
{
}

PdfTextRecorder::~PdfTextRecorder() = default;

void PdfTextRecorder::newPage()
{
    m_engine->newPage();
}

PdfTextPages PdfTextRecorder::takePages()
{
    return m_engine->takePages();
}

QPaintEngine *PdfTextRecorder::paintEngine() const
{
    return m_engine.get();
}

int PdfTextRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_writer.width();
    case PdmHeight:
        return m_writer.height();
    case PdmWidthMM:
        return m_writer.widthMM();
    case PdmHeightMM:
        return m_writer.heightMM();
    case PdmNumColors:
        return m_writer.colorCount();
    case PdmDepth:
        return m_writer.depth();
    case PdmDpiX:
        return m_writer.logicalDpiX();
    case PdmDpiY:
        return m_writer.logicalDpiY();
    case PdmPhysicalDpiX:
        return m_writer.physicalDpiX();
    case PdmPhysicalDpiY:
        return m_writer.physicalDpiY();
    case PdmDevicePixelRatio:
        return int(m_writer.devicePixelRatio());
    case PdmDevicePixelRatioScaled:
        return int(m_writer.devicePixelRatio() * devicePixelRatioFScale());
    }
    return QPaintDevice::metric(metric);
}

} // namespace quillo::exporting
