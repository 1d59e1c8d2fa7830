/*
 * Draws gallery cells by copying pixmaps, and renders a note's thumbnail only when its cached one
 * no longer matches. Painting a cell first lays down the shadow, then the thumbnail, then a focus
 * ring if the cell has focus. A thumbnail that misses the cache is drawn through NoteThumbnail
 * with a ruling taken from a second, smaller cache. The shadow and the rulings are held for one
 * width and pixel ratio at a time, while each thumbnail entry records the width, ratio, colors and
 * note state it was made from. The caches are mutable because painting is const.
 */
#include "browse/NoteThumbnailDelegate.h"

#include "browse/NoteThumbnail.h"
#include "browse/NotesGalleryModel.h"
#include "model/Note.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QDate>
#include <QPainter>
#include <QPalette>
#include <QtMath>

namespace quillo::browse {

namespace {

// The cache holds about a hundred thumbnails at double density (a screenful is a dozen
// or two); its cost is counted in kilobytes.
constexpr int kCacheKilobytes = 96 * 1024;
constexpr qreal kFocusRingGap = 3;
constexpr qreal kFocusRingWidth = 2.5;

// The cost of a pixmap at four bytes per pixel, from its device pixels: 360 by 560 gives 787 KB.
// The product is taken in 64 bits so it can't overflow an int, and a tiny pixmap still costs 1.
int kilobytes(const QPixmap &pixmap)
{
    return qMax(1, int(qint64(pixmap.width()) * pixmap.height() * 4 / 1024));
}

} // namespace

// A rendered thumbnail with what it was rendered from. The strings share their characters
// with the note's while the note keeps them, so comparing addresses tells whether the
// note still shows the same.
struct NoteThumbnailDelegate::Cached
{
    QPixmap pixmap;
    QString title;
    quint64 revision = 0; // of the note's text
    QString paperStyle;
    QString background;
    qint64 modifiedAt = 0;
    // The date shows its year only outside the current year, so a new year renders anew.
    int currentYear = 0;
    int width = 0;
    qreal devicePixelRatio = 0;
    QRgb textColor = 0;
    QRgb secondaryColor = 0;

    // Equal text in two different buffers counts as different, which costs one more render but
    // never shows old text. The entry's own copy keeps its buffer alive, so that address can't be
    // reused for another string meanwhile.
    static bool same(const QString &a, const QString &b)
    {
        return a.constData() == b.constData() && a.size() == b.size();
    }

    // Compares numbers and addresses only, so a hit costs the same however long the note is; the
    // revision stands in for the text.
    bool matches(const model::Note &note, int w, qreal dpr, const QPalette &palette) const
    {
        return width == w && devicePixelRatio == dpr && modifiedAt == note.modifiedAtMs() &&
               currentYear == QDate::currentDate().year() &&
               textColor == palette.color(QPalette::WindowText).rgba() &&
               secondaryColor == ui::Theme::secondaryText(palette).rgba() && same(title, note.title()) &&
               revision == note.textRevision() && same(paperStyle, note.paperStyleRawValue()) &&
               same(background, note.backgroundRawValue());
    }
};

NoteThumbnailDelegate::NoteThumbnailDelegate(QObject *parent) : QAbstractItemDelegate(parent)
{
    m_thumbnails.setMaxCost(kCacheKilobytes);
}

// Defaulted here, where Cached is a complete type, because destroying the cache deletes its
// entries.
NoteThumbnailDelegate::~NoteThumbnailDelegate() = default;

void NoteThumbnailDelegate::resetCounts()
{
    m_paintCount = 0;
    m_renderCount = 0;
}

void NoteThumbnailDelegate::clearCache()
{
    m_thumbnails.clear();
    m_shadow = QPixmap();
    m_rulings.clear();
}

QPixmap NoteThumbnailDelegate::thumbnail(const model::Note &note, int width, qreal devicePixelRatio,
                                         const QPalette &palette) const
{
    // Entries are keyed by note id alone, so a note has one thumbnail at a time: asking for
    // another width or ratio replaces it.
    if (const Cached *cached = m_thumbnails.object(note.id());
        cached && cached->matches(note, width, devicePixelRatio, palette))
        return cached->pixmap;

    ++m_renderCount;
    auto entry = std::make_unique<Cached>();
    entry->title = note.title();
    entry->revision = note.textRevision();
    entry->paperStyle = note.paperStyleRawValue();
    entry->background = note.backgroundRawValue();
    entry->modifiedAt = note.modifiedAtMs();
    entry->currentYear = QDate::currentDate().year();
    entry->width = width;
    entry->devicePixelRatio = devicePixelRatio;
    entry->textColor = palette.color(QPalette::WindowText).rgba();
    entry->secondaryColor = ui::Theme::secondaryText(palette).rgba();

    const QSize size(width, qCeil(NoteThumbnail::height(width)));
    // Sized in device pixels, rounded up so no edge is cut: 181 wide at a ratio of 1.5 is 271.5,
    // so 272. With the ratio set on the pixmap, the painting below works in logical units.
    QPixmap pixmap(QSize(qCeil(size.width() * devicePixelRatio), qCeil(size.height() * devicePixelRatio)));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished before the pixmap is copied
        // into the entry.
        QPainter painter(&pixmap);
        const NoteThumbnail::Content content = NoteThumbnail::contentOf(note);
        NoteThumbnail::paint(painter, content, width, palette,
                             ruling(model::rawValue(content.paperStyle), width, devicePixelRatio));
    }
    entry->pixmap = pixmap;
    // The cache takes ownership and may delete the entry at once if it costs more than the whole
    // limit, so the entry must not be touched after this; the local pixmap is returned instead.
    m_thumbnails.insert(note.id(), entry.release(), kilobytes(pixmap));
    return pixmap;
}

const QImage *NoteThumbnailDelegate::ruling(const QString &paperStyleRawValue, int width,
                                            qreal devicePixelRatio) const
{
    // The key holds only the paper style, so rulings made for another width or ratio have to go
    // first.
    if (m_rulingWidth != width || m_rulingRatio != devicePixelRatio) {
        m_rulings.clear();
        m_rulingWidth = width;
        m_rulingRatio = devicePixelRatio;
    }
    auto found = m_rulings.find(paperStyleRawValue);
    if (found == m_rulings.end()) {
        const model::PaperStyle style =
            model::paperStyleFromRawValue(paperStyleRawValue).value_or(model::PaperStyle::plain);
        found =
            m_rulings.insert(paperStyleRawValue,
                             NoteThumbnail::rulingImage(
                                 style, QSizeF(width, NoteThumbnail::pageHeight(width)), devicePixelRatio));
    }
    // Points into the hash, so it holds only until the next insertion or clear; thumbnail() uses
    // it within a single paint call.
    return &found.value();
}

QPixmap NoteThumbnailDelegate::shadow(int width, qreal devicePixelRatio) const
{
    // Every page of a layout has the same size, so one shadow serves them all.
    if (m_shadow.isNull() || m_shadowWidth != width || m_shadow.devicePixelRatio() != devicePixelRatio) {
        m_shadow = QPixmap::fromImage(
            NoteThumbnail::shadowImage(QSizeF(width, NoteThumbnail::pageHeight(width)), devicePixelRatio));
        m_shadowWidth = width;
    }
    return m_shadow;
}

void NoteThumbnailDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const auto *note =
        qobject_cast<const model::Note *>(index.data(NotesGalleryModel::NoteRole).value<QObject *>());
    if (!note)
        return;
    ++m_paintCount;
    const int width = option.rect.width();
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPointF origin = option.rect.topLeft();
    const QMarginsF margins = NoteThumbnail::shadowMargins();
    // The shadow image covers the page grown by the margins, so it starts that far up and left of
    // the page, and is drawn first to lie beneath it.
    painter->drawPixmap(origin - QPointF(margins.left(), margins.top()), shadow(width, dpr));
    painter->drawPixmap(origin, thumbnail(*note, width, dpr, option.palette));

    if (option.state & QStyle::State_HasFocus) {
        const QRectF page(origin, QSizeF(width, NoteThumbnail::pageHeight(width)));
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), kFocusRingWidth));
        // The path runs 3 outside the page with a corner radius of 14 + 3 = 17, which keeps the
        // gap even around the corners. The 2.5 wide pen is centred on it and covers 1.75 to 4.25
        // from the page's edge.
        painter->drawPath(ui::continuousRoundedRect(
            page.adjusted(-kFocusRingGap, -kFocusRingGap, kFocusRingGap, kFocusRingGap),
            NoteThumbnail::cornerRadius + kFocusRingGap));
        painter->restore();
    }
}

QSize NoteThumbnailDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const int width = option.rect.width() > 0 ? option.rect.width() : 180;
    return QSize(width, qCeil(NoteThumbnail::height(width)));
}

} // namespace quillo::browse
