#pragma once

#include "model/NoteBackground.h"
#include "model/PaperStyle.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

class QPainter;
class QPalette;

namespace quillo::model {
class Note;
}

namespace quillo::browse {

// One note as the Notes gallery draws it: a small page (its color, ruling, the start of
// its text, the brand band and a checklist badge) with the title and date under it.
// Drawing is separate from any widget, so the gallery can render each thumbnail once
// into a pixmap and paint only pixmaps while scrolling.
class NoteThumbnail
{
public:
    // What a thumbnail shows, read from a note.
    struct Content
    {
        QString title;
        QString plainText;
        QDateTime modifiedAt;
        model::PaperStyle paperStyle = model::PaperStyle::plain;
        model::NoteBackground background;
        int done = 0;
        int total = 0;
    };
    static Content contentOf(const model::Note &note);

    static constexpr qreal pageAspectRatio = 17.0 / 22.0; // width : height
    static constexpr qreal spacing = 8;                   // between page, title and date
    static constexpr qreal cornerRadius = 14;
    static constexpr qreal patternSpacing = 9;
    static constexpr int previewPixelSize = 8;
    static constexpr qreal bandHeight = 4;

    static qreal pageHeight(qreal width);
    // The whole thumbnail: page, title and date.
    static qreal height(qreal width);
    // How far the page's shadow reaches past the page on each side.
    static QMarginsF shadowMargins();

    // "3/5", the symbol beside it, and what assistive technology reads: "3 of 5 to-dos done".
    static QString badgeText(int done, int total);
    static QString badgeSymbol(int done, int total);
    static QString badgeAccessibilityLabel(int done, int total);

    // The page as the thumbnail shows it: the light value of its color in both appearances.
    static QColor pageColor(const model::NoteBackground &background);
    // The preview text color: black at 80 % opacity, or white at 80 % on the pages the
    // editor shows dark (black and dark custom pages), where black text could not be seen.
    static QColor previewTextColor(const model::NoteBackground &background);
    // The beginning of `text` that can show in a text area of `size`: cut after as many
    // lines as fit and to a length no wider page could show, so that a long note costs no
    // more to lay out than a short one. Line breaks become line separators.
    static QString previewExcerpt(const QString &text, const QSizeF &size);

    // Paints the thumbnail `width` wide with its top-left corner at the origin: the page,
    // then the title and the date in `palette`'s text colors. The shadow is not included.
    // `ruling`, when given, is the page's ruling made by rulingImage, drawn instead of
    // drawing the rules and dots one by one.
    static void paint(QPainter &painter, const Content &content, qreal width, const QPalette &palette,
                      const QImage *ruling = nullptr);
    // The ruling of `style` at the thumbnails' spacing on a transparent page of `pageSize`.
    static QImage rulingImage(model::PaperStyle style, const QSizeF &pageSize, qreal devicePixelRatio);
    // The blurred shadow of a page of `pageSize`, covering the page grown by shadowMargins().
    static QImage shadowImage(const QSizeF &pageSize, qreal devicePixelRatio);
};

} // namespace quillo::browse
