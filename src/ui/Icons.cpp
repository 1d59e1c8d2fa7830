#include "ui/Icons.h"

#include <QBrush>
#include <QCache>
#include <QIconEngine>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Resource initialisers of a static library must be called from outside any namespace.
static void initSymbolResources()
{
    Q_INIT_RESOURCE(quillo_icons);
}

namespace quillo::ui::Icons {

namespace {

// One SVG of the artwork, placed in the symbol's unit square (its 16 × 16 view box
// maps onto `unitRect`). Most symbols are one layer; a few are composed of two or three.
struct Layer
{
    const char *file;
    QRectF unitRect = QRectF(0, 0, 1, 1);
};

struct Symbol
{
    const char *name;
    std::vector<Layer> layers;
};

// The symbol names used by the screens and the artwork that stands for each.
const std::vector<Symbol> &symbolTable()
{
    static const std::vector<Symbol> table = {
        {"arrow.left", {{"arrow-left"}}},
        {"arrow.right", {{"arrow-right"}}},
        {"arrow.up.arrow.down", {{"arrow-down-up"}}},
        {"arrow.up.right", {{"arrow-up-right"}}},
        {"arrow.uturn.backward", {{"arrow-counterclockwise"}}},
        {"arrow.uturn.forward", {{"arrow-clockwise"}}},
        {"bold", {{"type-bold"}}},
        {"capslock.fill", {{"capslock-fill"}}},
        {"character.bubble", {{"translate"}}},
        {"checklist", {{"list-check"}}},
        {"checkmark", {{"check2"}}},
        {"checkmark.circle.fill", {{"check-circle-fill"}}},
        {"chevron.right", {{"chevron-right"}}},
        {"chevron.up.chevron.down", {{"chevron-expand"}}},
        {"circle", {{"circle"}}},
        // Three rows of three dots: the artwork has no dot grid of its own.
        {"circle.grid.3x3",
         {{"three-dots", QRectF(0, -5.0 / 16, 1, 1)},
          {"three-dots"},
          {"three-dots", QRectF(0, 5.0 / 16, 1, 1)}}},
        {"circle.lefthalf.filled", {{"circle-half"}}},
        {"delete.left", {{"backspace"}}},
        {"doc", {{"file"}}},
        {"doc.richtext", {{"file-richtext"}}},
        {"doc.text", {{"file-text"}}},
        {"globe", {{"globe"}}},
        {"house", {{"house"}}},
        {"info.circle", {{"info-circle"}}},
        {"italic", {{"type-italic"}}},
        {"keyboard", {{"keyboard"}}},
        // The keyboard raised, with a chevron below it pointing down.
        {"keyboard.chevron.compact.down",
         {{"keyboard", QRectF(0, -3.0 / 16, 1, 1)}, {"chevron-compact-down", QRectF(0, 4.5 / 16, 1, 1)}}},
        {"keyboard.fill", {{"keyboard-fill"}}},
        {"line.3.horizontal", {{"list"}}},
        {"list.bullet", {{"list-ul"}}},
        {"magnifyingglass", {{"search"}}},
        {"minus", {{"dash-lg"}}},
        {"moon", {{"moon"}}},
        {"paintbrush", {{"brush"}}},
        {"paintpalette", {{"palette"}}},
        {"pencil", {{"pencil"}}},
        {"photo", {{"image"}}},
        {"plus", {{"plus-lg"}}},
        {"plus.circle.fill", {{"plus-circle-fill"}}},
        {"plus.square.on.square", {{"files"}}},
        {"shift", {{"shift"}}},
        {"shift.fill", {{"shift-fill"}}},
        {"square.and.arrow.up", {{"box-arrow-up"}}},
        {"square.and.pencil", {{"pencil-square"}}},
        {"squareshape.split.3x3", {{"grid-3x3"}}},
        {"strikethrough", {{"type-strikethrough"}}},
        {"sun.max", {{"sun"}}},
        {"text.alignleft", {{"text-left"}}},
        {"text.aligncenter", {{"text-center"}}},
        {"text.alignright", {{"text-right"}}},
        {"text.justify", {{"justify"}}},
        {"trash", {{"trash"}}},
        {"underline", {{"type-underline"}}},
        {"xmark", {{"x-lg"}}},
    };
    return table;
}

const Symbol *findSymbol(const QString &name)
{
    for (const Symbol &symbol : symbolTable()) {
        if (name == QLatin1String(symbol.name))
            return &symbol;
    }
    return nullptr;
}

// Parsed artwork, shared by all symbols; the renderers are only used on the GUI thread.
QSvgRenderer *renderer(const char *file)
{
    static std::once_flag resourcesLoaded;
    std::call_once(resourcesLoaded, initSymbolResources);
    static std::map<QString, std::unique_ptr<QSvgRenderer>> cache;
    const QString key = QString::fromLatin1(file);
    auto found = cache.find(key);
    if (found == cache.end()) {
        auto svg = std::make_unique<QSvgRenderer>(QStringLiteral(":/quillo/symbols/") + key +
                                                  QStringLiteral(".svg"));
        found = cache.emplace(key, std::move(svg)).first;
    }
    return found->second->isValid() ? found->second.get() : nullptr;
}

// The symbol's square, fitted and centred in `rect`.
QRectF squareIn(const QRectF &rect)
{
    const qreal side = qMin(rect.width(), rect.height());
    return QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
}

// Renders the symbol into a transparent image of `pixelSize` (a square), filled with
// `fill`, whose coordinates map onto the image through `fillTransform`.
// How far a weight pushes the artwork's edges outwards, as a fraction of the symbol's side.
qreal emboldening(Weight weight)
{
    switch (weight) {
    case Weight::regular:
        return 0;
    case Weight::semibold:
        return 0.018;
    case Weight::bold:
        return 0.032;
    }
    return 0;
}

QImage renderUncached(const Symbol &symbol, int pixelSize, const QBrush &fill, Weight weight,
                      const QTransform &fillTransform)
{
    QImage image(pixelSize, pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The artwork is drawn inset by the emboldening, so the thickened result still fits.
    const qreal grow = emboldening(weight) * pixelSize;
    const qreal inner = pixelSize - 2 * grow;
    for (const Layer &layer : symbol.layers) {
        if (QSvgRenderer *svg = renderer(layer.file)) {
            const QRectF unit = layer.unitRect;
            svg->render(&painter, QRectF(grow + unit.x() * inner, grow + unit.y() * inner,
                                         unit.width() * inner, unit.height() * inner));
        }
    }
    if (grow > 0) {
        // Thicken by stamping the coverage around a small circle (a dilation).
        const QImage coverage = image.copy();
        constexpr int kStamps = 12;
        for (int i = 0; i < kStamps; ++i) {
            const qreal angle = 2 * M_PI * i / kStamps;
            painter.drawImage(QPointF(grow * qCos(angle), grow * qSin(angle)), coverage);
        }
    }
    // Keep the artwork's coverage, replace its color.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.setTransform(fillTransform);
    painter.fillRect(fillTransform.inverted().mapRect(QRectF(image.rect())), fill);
    return image;
}

// Symbols in one solid color are rendered once per symbol, size, color and weight: the
// same few symbols are painted over and over by every card and row on screen.
QImage renderImage(const Symbol &symbol, int pixelSize, const QBrush &fill, Weight weight,
                   const QTransform &fillTransform = QTransform())
{
    if (fill.style() != Qt::SolidPattern)
        return renderUncached(symbol, pixelSize, fill, weight, fillTransform);
    static QCache<QString, QImage> cache(2048);
    static std::mutex lock;
    const QString key = QLatin1String(symbol.name) + QLatin1Char('/') + QString::number(pixelSize) +
                        QLatin1Char('/') + QString::number(fill.color().rgba64(), 16) + QLatin1Char('/') +
                        QString::number(int(weight));
    {
        const std::lock_guard guard(lock);
        if (const QImage *found = cache.object(key))
            return *found;
    }
    QImage image = renderUncached(symbol, pixelSize, fill, weight, fillTransform);
    const std::lock_guard guard(lock);
    cache.insert(key, new QImage(image), 1);
    return image;
}

class SymbolIconEngine : public QIconEngine
{
public:
    SymbolIconEngine(const QString &name, const QColor &tint, Weight weight)
        : m_name(name), m_tint(tint), m_weight(weight)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        Icons::paint(*painter, m_name, rect, tintFor(mode), m_weight);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        return Icons::pixmap(m_name, size, 1.0, tintFor(mode), m_weight);
    }

    // QIcon asks for the size in device pixels here and sets the ratio on the result.
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        if (scale <= 0)
            scale = 1;
        QPixmap result =
            Icons::pixmap(m_name, (QSizeF(size) / scale).toSize(), scale, tintFor(mode), m_weight);
        result.setDevicePixelRatio(1);
        return result;
    }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const int side = qMin(size.width(), size.height());
        return QSize(side, side);
    }

    QIconEngine *clone() const override { return new SymbolIconEngine(m_name, m_tint, m_weight); }
    QString key() const override { return QStringLiteral("quillo-symbol"); }
    QString iconName() override { return m_name; }
    bool isNull() override { return !has(m_name); }

private:
    QColor tintFor(QIcon::Mode mode) const
    {
        QColor color = m_tint;
        if (mode == QIcon::Disabled)
            color.setAlphaF(color.alphaF() * 0.35f);
        return color;
    }

    QString m_name;
    QColor m_tint;
    Weight m_weight;
};

} // namespace

bool has(const QString &symbolName)
{
    return findSymbol(symbolName) != nullptr;
}

QStringList symbolNames()
{
    QStringList names;
    for (const Symbol &symbol : symbolTable())
        names.append(QString::fromLatin1(symbol.name));
    names.sort();
    return names;
}

QIcon icon(const QString &symbolName, const QColor &tint, Weight weight)
{
    return QIcon(new SymbolIconEngine(symbolName, tint, weight));
}

QPixmap pixmap(const QString &symbolName, QSize logicalSize, qreal devicePixelRatio, const QColor &tint,
               Weight weight)
{
    const Symbol *symbol = findSymbol(symbolName);
    const int side = qMin(logicalSize.width(), logicalSize.height());
    if (!symbol || side <= 0 || devicePixelRatio <= 0)
        return {};
    const int pixels = qMax(1, qRound(side * devicePixelRatio));
    QImage square = renderImage(*symbol, pixels, QBrush(tint), weight);
    // Centre the square in the requested size.
    const QSize pixelSize(qRound(logicalSize.width() * devicePixelRatio),
                          qRound(logicalSize.height() * devicePixelRatio));
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.drawImage(QPoint((pixelSize.width() - pixels) / 2, (pixelSize.height() - pixels) / 2),
                          square);
    }
    QPixmap result = QPixmap::fromImage(std::move(image));
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

void paint(QPainter &painter, const QString &symbolName, const QRectF &rect, const QColor &tint,
           Weight weight)
{
    paintFilled(painter, symbolName, rect, QBrush(tint), weight);
}

void paintFilled(QPainter &painter, const QString &symbolName, const QRectF &rect, const QBrush &fill,
                 Weight weight)
{
    const Symbol *symbol = findSymbol(symbolName);
    const QRectF square = squareIn(rect);
    if (!symbol || square.isEmpty())
        return;
    // Render at the scale the square finally covers on the device, so scaled, rotated
    // and high-density painting all get enough pixels.
    const QTransform &transform = painter.deviceTransform();
    const qreal deviceScale = qSqrt(qAbs(transform.determinant()));
    const int pixels = qMax(1, qCeil(square.width() * deviceScale));
    // The fill is given in the painter's coordinates; the image covers `square`.
    const qreal toPixels = pixels / square.width();
    const QTransform fillTransform =
        QTransform::fromTranslate(-square.left(), -square.top()) * QTransform::fromScale(toPixels, toPixels);
    const QImage image = renderImage(*symbol, pixels, fill, weight, fillTransform);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(square, image);
    painter.restore();
}

} // namespace quillo::ui::Icons
