#pragma once

#include <QAbstractItemDelegate>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace quillo::model {
class Note;
}

namespace quillo::browse {

// Paints the gallery's cells: each note's thumbnail from a cache of pixmaps made at the
// screen's pixel density, over one shared shadow. A thumbnail is rendered again only when
// something it shows changes (the note's title, text, dates, page, or the text colors
// and size it was drawn for), so scrolling and repainting only copy pixmaps.
class NoteThumbnailDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit NoteThumbnailDelegate(QObject *parent = nullptr);
    ~NoteThumbnailDelegate() override;

    // Draws the note of `index` with its page at the top of `option.rect`; a cell with
    // keyboard focus (State_HasFocus) gets a focus ring around the page.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The thumbnail of `note`, `width` wide, from the cache or rendered now.
    QPixmap thumbnail(const model::Note &note, int width, qreal devicePixelRatio,
                      const QPalette &palette) const;
    void clearCache();

    // How many cells were painted and how many thumbnails rendered, for tests and
    // measurements of how much work a repaint does.
    int paintCount() const { return m_paintCount; }
    int renderCount() const { return m_renderCount; }
    void resetCounts();

private:
    struct Cached;
    QPixmap shadow(int width, qreal devicePixelRatio) const;
    const QImage *ruling(const QString &paperStyleRawValue, int width, qreal devicePixelRatio) const;

    mutable QCache<qint64, Cached> m_thumbnails;
    // What every page of one size shares: its shadow and its four rulings.
    mutable QPixmap m_shadow;
    mutable int m_shadowWidth = 0;
    mutable QHash<QString, QImage> m_rulings;
    mutable int m_rulingWidth = 0;
    mutable qreal m_rulingRatio = 0;
    mutable int m_paintCount = 0;
    mutable int m_renderCount = 0;
};

} // namespace quillo::browse
