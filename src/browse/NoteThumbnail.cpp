/*
 * Draws a note as a small page with its title and date beneath, and measures the room this takes.
 * contentOf gathers what the drawing needs from the note, and paint works from that content alone.
 * paint does not draw the page's shadow: shadowImage makes it as a separate image, placed with
 * shadowMargins. The ruling can likewise be made beforehand by rulingImage and handed to paint.
 * Measuring and painting share the same font helpers and constants, so a change to one must be
 * matched in the other.
 */
#include "browse/NoteThumbnail.h"

#include "browse/ListDate.h"
#include "model/LineBreak.h"
#include "ui/SoftShadow.h"

#include "model/Note.h"
#include "model/Palette.h"
#include "text/PaperDrawing.h"
#include "text/ScriptFonts.h"
#include "ui/Icons.h"
#include "ui/Shapes.h"
#include "ui/TextLine.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>
#include <QtMath>

namespace quillo::browse {

namespace {

// The text preview's insets: 10 on every side and 4 more at the top.
constexpr qreal kPreviewInset = 10;
constexpr qreal kPreviewExtraTop = 4;
constexpr qreal kBadgeInset = 8;
constexpr qreal kBadgePaddingX = 8;
constexpr qreal kBadgePaddingY = 4;
constexpr qreal kBadgeIconSpacing = 3;
// The shadow: navy at 14 %, blurred with a radius of 10 (a Gaussian of half that spread),
// 4 points down.
constexpr qreal kShadowOpacity = 0.14;
constexpr qreal kShadowSigma = 5;
constexpr qreal kShadowOffsetY = 4;
// No glyph is narrower than this, so a line of a page's width holds at most width / this
// characters; combining marks take no width but are few beside their letters.
constexpr qreal kNarrowestCharacter = 1.0;
// Longer titles are cut before they are elided to the thumbnail's width.
constexpr qsizetype kTitleLimit = 300;

QFont previewFont()
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(NoteThumbnail::previewPixelSize);
    font.setWeight(QFont::Normal);
    return text::ScriptFonts::withScriptFallback(font);
}

QFont titleFont()
{
    return text::ScriptFonts::withScriptFallback(
        ui::Theme::font(ui::TextStyle::subheadline, QFont::DemiBold));
}

QFont dateFont()
{
    return ui::Theme::font(ui::TextStyle::caption);
}

QFont badgeFont()
{
    return ui::Theme::font(ui::TextStyle::caption2, QFont::Bold);
}

// Replaces each line break by one space, so the length stays the same and a carriage return with a
// line feed leaves two spaces. Cutting first bounds the work for a very long title.
QString oneLine(const QString &text)
{
    QString line = text.left(kTitleLimit);
    for (QChar &c : line) {
        if (model::isLineBreak(c))
            c = QLatin1Char(' ');
    }
    return line;
}

// With insets of 10 and 4 more at the top, a page 150 wide leaves 130 for text, starting 14 below
// its top edge. On a tiny page the result has a negative size, which paintPreview checks for.
QRectF previewArea(const QRectF &page)
{
    return page.adjusted(kPreviewInset, kPreviewInset + kPreviewExtraTop, -kPreviewInset, -kPreviewInset);
}

void paintPreview(QPainter &painter, const QString &plainText, const QRectF &page,
                  const model::NoteBackground &background)
{
    const QRectF area = previewArea(page);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    // An empty note is laid out as a single space, so the layout has text to make a line from.
    const QString text =
        NoteThumbnail::previewExcerpt(plainText.isEmpty() ? QStringLiteral(" ") : plainText, area.size());
    QTextLayout layout(text, previewFont());
    QTextOption option(Qt::AlignLeading);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Leading alignment follows the application's direction, not the note's: in a right-to-left
    // interface the lines start at the right edge.
    option.setTextDirection(QGuiApplication::layoutDirection());
    layout.setTextOption(option);
    // Only the lines that fit are positioned and drawn; the rest of the text is cut off.
    int fitting = 0;
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the height is read, since setting it is what fills the line
        // with text.
        line.setLineWidth(area.width());
        // A line is kept only if it fits whole. With an area 100 high and lines of 18, five lines
        // end at 90; the sixth would reach 108, so it is left out of the count and never drawn.
        if (y + line.height() > area.height())
            break;
        line.setPosition(QPointF(0, y));
        y += line.height();
        ++fitting;
    }
    layout.endLayout();
    painter.setPen(NoteThumbnail::previewTextColor(background));
    for (int i = 0; i < fitting; ++i)
        layout.lineAt(i).draw(&painter, area.topLeft());
}

void paintBadge(QPainter &painter, int done, int total, const QRectF &page)
{
    // A note without to-dos gets no badge; without this test 0 of 0 would count as complete,
    // because done equals total.
    if (total < 1)
        return;
    const QFont font = badgeFont();
    const QFontMetricsF metrics(font);
    const QString text = NoteThumbnail::badgeText(done, total);
    // This needs a font sized in pixels: QFont::pixelSize() returns -1 for one sized in points.
    const qreal iconSide = font.pixelSize() + 1;
    const qreal textWidth = metrics.horizontalAdvance(text);
    const qreal contentHeight = qMax(iconSide, metrics.height());
    const QSizeF size(kBadgePaddingX + iconSide + kBadgeIconSpacing + textWidth + kBadgePaddingX,
                      kBadgePaddingY + contentHeight + kBadgePaddingY);
    // The capsule is anchored at the page's bottom right corner and grows leftwards with its text.
    // On a page 150 wide its right edge is at 142; a capsule 50 wide starts at 92.
    const QRectF capsule(page.right() - kBadgeInset - size.width(),
                         page.bottom() - kBadgeInset - size.height(), size.width(), size.height());
    painter.fillPath(ui::capsule(capsule),
                     done == total ? model::Palette::skyBlue() : model::Palette::royalBlue());
    const qreal middle = capsule.center().y();
    ui::Icons::paint(painter, NoteThumbnail::badgeSymbol(done, total),
                     QRectF(capsule.left() + kBadgePaddingX, middle - iconSide / 2, iconSide, iconSide),
                     Qt::white,
                     // Thickening would close the check mark cut out of the filled circle.
                     done == total ? ui::Icons::Weight::regular : ui::Icons::Weight::semibold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // drawText clips to its rectangle by default, so the extra point leaves room for rounding in
    // the measured width.
    painter.drawText(QRectF(capsule.left() + kBadgePaddingX + iconSide + kBadgeIconSpacing,
                            middle - metrics.height() / 2, textWidth + 1, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

} // namespace

NoteThumbnail::Content NoteThumbnail::contentOf(const model::Note &note)
{
    Content content;
    content.title = note.title();
    content.plainText = note.preview();
    content.modifiedAt = note.modifiedAt();
    content.paperStyle = note.paperStyle();
    content.background = note.background();
    // The pair's order matters: done comes first, then total, as the badge functions take them.
    std::tie(content.done, content.total) = note.checklistProgress();
    return content;
}

qreal NoteThumbnail::pageHeight(qreal width)
{
    return width / pageAspectRatio;
}

// This sum mirrors the steps of y in paint: page, gap, title line, gap, date line. A row added or
// resized there must change here too, or the cell gets the wrong height.
qreal NoteThumbnail::height(qreal width)
{
    return pageHeight(width) + spacing + ui::lineHeight(titleFont()) + spacing + ui::lineHeight(dateFont());
}

// The blur is taken to reach three sigmas, 15 points, on each side. Moving the shadow down by 4
// turns that into 11 above the page and 19 below, while the total height added stays 30.
QMarginsF NoteThumbnail::shadowMargins()
{
    const qreal reach = 3 * kShadowSigma;
    return QMarginsF(reach, reach - kShadowOffsetY, reach, reach + kShadowOffsetY);
}

QString NoteThumbnail::badgeText(int done, int total)
{
    return QString::number(done) + QLatin1Char('/') + QString::number(total);
}

QString NoteThumbnail::badgeSymbol(int done, int total)
{
    return done == total ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("checklist");
}

QString NoteThumbnail::badgeAccessibilityLabel(int done, int total)
{
    return QStringLiteral("%1 of %2 to-dos done").arg(done).arg(total);
}

// The page keeps the background's light colour whatever the palette; only the title and date below
// it follow the palette.
QColor NoteThumbnail::pageColor(const model::NoteBackground &background)
{
    return QColor::fromRgb(QRgb(0xFF000000u | background.lightRGB()));
}

QColor NoteThumbnail::previewTextColor(const model::NoteBackground &background)
{
    QColor color = background.editorAppearanceIsDark() ? QColor(Qt::white) : QColor(Qt::black);
    color.setAlphaF(0.8f);
    return color;
}

// Bounds the text given to the layout, so a long note costs no more than a page of it. An area 200
// wide and 100 high with lines of 20 gives 5 lines of at most 200 characters, so at most 1000
// characters are read.
QString NoteThumbnail::previewExcerpt(const QString &text, const QSizeF &size)
{
    const qreal lineHeight = QFontMetricsF(previewFont()).height();
    const qsizetype lines = qMax<qsizetype>(1, qFloor(size.height() / qMax<qreal>(1, lineHeight)));
    const qsizetype perLine = qMax<qsizetype>(1, qCeil(size.width() / kNarrowestCharacter));
    const qsizetype limit = qMin(text.size(), lines * perLine);
    // Cut after the last line that can show: each line break starts at least one line.
    // QTextLayout breaks lines only at line separators, so the breaks become those.
    QString excerpt;
    excerpt.reserve(limit);
    qsizetype breaks = 0;
    for (qsizetype i = 0; i < limit; ++i) {
        const QChar c = text.at(i);
        if (!model::isLineBreak(c)) {
            excerpt.append(c);
            continue;
        }
        // The look-ahead tests the whole text, not the limit, so a pair split by the limit is
        // still recognised and its carriage return adds no break.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            continue; // one break, written as the line feed that follows
        // With room for 5 lines, the fifth break ends the excerpt unwritten: four separators
        // already make five lines.
        if (++breaks >= lines)
            break;
        excerpt.append(QChar::LineSeparator);
    }
    return excerpt;
}

void NoteThumbnail::paint(QPainter &painter, const Content &content, qreal width, const QPalette &palette,
                          const QImage *ruling)
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    const QRectF page(0, 0, width, pageHeight(width));
    const QPainterPath pageShape = ui::continuousRoundedRect(page, cornerRadius);

    // The inner save confines the rounded clip to the page; without its restore the title and
    // date, which lie below the page, would be clipped away. Inside it the order is back to front:
    // colour, ruling, text, band, badge.
    painter.save();
    painter.setClipPath(pageShape);
    painter.fillRect(page, pageColor(content.background));
    // A given ruling is drawn unscaled from the page's corner, so it must have been made for this
    // paper style and page size.
    if (ruling)
        painter.drawImage(page.topLeft(), *ruling);
    else
        text::drawPaperPattern(painter, content.paperStyle, patternSpacing, page.size());
    paintPreview(painter, content.plainText, page, content.background);
    painter.fillRect(QRectF(page.left(), page.top(), page.width(), bandHeight),
                     model::Palette::brandGradient().on(page));
    paintBadge(painter, content.done, content.total, page);
    painter.restore();

    qreal y = page.bottom() + spacing;
    const QFont title = titleFont();
    const qreal titleHeight = ui::lineHeight(title);
    painter.setFont(title);
    painter.setPen(palette.color(QPalette::WindowText));
    ui::drawOneLine(painter, QRectF(0, y, width, titleHeight), oneLine(content.title),
                    Qt::AlignLeading | Qt::AlignVCenter);
    y += titleHeight + spacing;
    const QFont date = dateFont();
    painter.setFont(date);
    painter.setPen(ui::Theme::secondaryText(palette));
    ui::drawOneLine(painter, QRectF(0, y, width, ui::lineHeight(date)),
                    listDateText(content.modifiedAt.toLocalTime().date()),
                    Qt::AlignLeading | Qt::AlignVCenter);
    painter.restore();
}

// The image is transparent outside the pattern, so one image serves every background colour with
// the same style, page size and pixel ratio. A null image is returned as it is, since a painter
// cannot draw on it.
QImage NoteThumbnail::rulingImage(model::PaperStyle style, const QSizeF &pageSize, qreal devicePixelRatio)
{
    QImage image = ui::transparentImage(pageSize, devicePixelRatio);
    if (image.isNull())
        return image;
    QPainter painter(&image);
    text::drawPaperPattern(painter, style, patternSpacing, pageSize);
    return image;
}

QImage NoteThumbnail::shadowImage(const QSizeF &pageSize, qreal devicePixelRatio)
{
    const QMarginsF margins = shadowMargins();
    QColor color = model::Palette::navy();
    color.setAlphaF(float(kShadowOpacity));
    // The page's shape sits at 11 + 4 = 15 from the image's top, centred in the 30 points added.
    // Drawn with its corner 15 left of and 11 above the page's, the image puts the shadow 4 points
    // below the page.
    const QRectF page(QPointF(margins.left(), margins.top() + kShadowOffsetY), pageSize);
    return ui::softShadow(ui::continuousRoundedRect(page, cornerRadius), pageSize.grownBy(margins), color,
                          kShadowSigma, devicePixelRatio);
}

} // namespace quillo::browse
