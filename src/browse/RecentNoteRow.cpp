/*
 * Shows one note as a clickable row and builds the preview line under its title. Setting a note
 * runs refresh, which copies the title, preview, date and checklist counts into members; the
 * accessible name and the painting use only these copies, so refresh must run again after the note
 * changes. Clicks and the Delete action only emit signals that carry the note, and whoever
 * receives them does the opening or deleting.
 */
#include "browse/RecentNoteRow.h"

#include "browse/ListDate.h"
#include "model/LineBreak.h"

#include "model/Note.h"
#include "model/Palette.h"
#include "ui/Accessibility.h"
#include "ui/Icons.h"
#include "ui/Shapes.h"
#include "ui/TextLine.h"
#include "ui/Theme.h"

#include <algorithm>

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>

namespace quillo::browse {

namespace {

constexpr qreal kPadding = 14;
constexpr qreal kSpacing = 14;
constexpr qreal kIconTile = 46;
constexpr qreal kIconTileRadius = 14;
constexpr qreal kCornerRadius = 22;
constexpr qreal kLineSpacing = 3;
constexpr qreal kTrailingSpacing = 6;
constexpr qreal kMinimumGap = 8;
constexpr qreal kBadgePaddingX = 8;
constexpr qreal kBadgePaddingY = 3;

QFont titleFont()
{
    return ui::Theme::font(ui::TextStyle::headline);
}
QFont previewFont()
{
    return ui::Theme::font(ui::TextStyle::subheadline);
}
QFont dateFont()
{
    return ui::Theme::font(ui::TextStyle::caption);
}
QFont badgeFont()
{
    return ui::Theme::font(ui::TextStyle::caption, QFont::Bold);
}

QString badgeText(int done, int total)
{
    return QString::number(done) + QLatin1Char('/') + QString::number(total);
}

} // namespace

// Scans line by line and stops at the first piece that still has text after trimming, so the cost
// depends on where that line is, not on the length of the whole note.
QString recentNotePreview(const QString &plainText)
{
    // The first line with text, cut to what one row can show: a note of millions of
    // characters without a line break would otherwise be measured whole to elide it.
    constexpr qsizetype kLongestPreview = 400;
    QString first;
    qsizetype start = 0;
    // The index runs one step past the last character, so a final line without a break after it is
    // handled like the others. The size test comes first and keeps at() within range.
    for (qsizetype i = 0; i <= plainText.size(); ++i) {
        if (i < plainText.size() && !model::isLineBreak(plainText.at(i)) && i - start < kLongestPreview * 4)
            continue;
        // At most 1600 characters (four times 400) are copied before trimming, so white space at
        // the start of a line does not use up the 400 that can be shown.
        QString piece = plainText.mid(start, std::min(i - start, kLongestPreview * 4)).trimmed();
        // Move past the rest of a long line before looking at the next one.
        while (i < plainText.size() && !model::isLineBreak(plainText.at(i)))
            ++i;
        // Here i is on the line break or at the end, and the loop's own increment brings it level
        // with start. For two line breaks followed by "Milk", the pieces at 0 and 1 are empty and
        // the one ending at 6 is "Milk".
        start = i + 1;
        if (!piece.isEmpty()) {
            qsizetype end = std::min(piece.size(), kLongestPreview);
            // If index 400 holds the second half of a surrogate pair, the cut moves to 399 and the
            // first half goes too.
            if (end < piece.size() && piece.at(end).isLowSurrogate())
                --end; // never split a character in two
            piece.truncate(end);
            first = piece;
            break;
        }
    }
    // Only one prefix is removed, because the loop stops at the first match: "☐ • Milk" becomes "•
    // Milk". The space is part of the prefix, so a bullet typed directly against a word stays.
    for (const QString &prefix : {QStringLiteral("• "), QStringLiteral("☐ "), QStringLiteral("☑ ")}) {
        if (first.startsWith(prefix)) {
            first.remove(0, prefix.size());
            break;
        }
    }
    return first.isEmpty() ? QStringLiteral("No additional text") : first;
}

RecentNoteRow::RecentNoteRow(model::Note *note, QWidget *parent) : PressableButton(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_deleteAction = new QAction(ui::Icons::icon(QStringLiteral("trash"), QColor(0xFF, 0x3B, 0x30)),
                                 QStringLiteral("Delete"), this);
    // The note is held by a QPointer, which turns null when the note is destroyed; the test keeps
    // a row that outlives its note from emitting a null pointer.
    connect(m_deleteAction, &QAction::triggered, this, [this] {
        if (m_note)
            Q_EMIT deleteRequested(m_note);
    });
    addAction(m_deleteAction);
    ui::exposeActionsToAccessibility(this);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_note)
            Q_EMIT openRequested(m_note);
    });
    setNote(note);
}

void RecentNoteRow::setNote(model::Note *note)
{
    m_note = note;
    refresh();
}

// Without a note the texts are emptied and the counts set to 0, so nothing of an earlier note
// stays on the row and no badge is drawn.
void RecentNoteRow::refresh()
{
    if (m_note) {
        m_title = m_note->title();
        m_preview = recentNotePreview(m_note->preview());
        m_date = listDateText(m_note->modifiedAt().toLocalTime().date());
        std::tie(m_done, m_total) = m_note->checklistProgress();
    } else {
        m_title.clear();
        m_preview.clear();
        m_date.clear();
        m_done = m_total = 0;
    }
    // Joins the visible parts into one spoken name, such as "Groceries, Milk, " followed by the
    // date and "2/5". The date and the badge are left out when the row does not show them.
    QString name = m_title + QStringLiteral(", ") + m_preview;
    if (!m_date.isEmpty())
        name += QStringLiteral(", ") + m_date;
    if (m_total > 0)
        name += QStringLiteral(", ") + badgeText(m_done, m_total);
    setAccessibleName(name);
    updateGeometry();
    update();
}

QSize RecentNoteRow::sizeHint() const
{
    // The height follows the fonts but never falls below the icon tile: 46 plus two paddings of 14
    // gives at least 74.
    const qreal texts = ui::lineHeight(titleFont()) + kLineSpacing + ui::lineHeight(previewFont());
    const qreal height = qMax(kIconTile, texts) + 2 * kPadding;
    return QSize(320, qCeil(height));
}

QSize RecentNoteRow::minimumSizeHint() const
{
    // Room for the paddings, the icon tile, one gap and 40 of text: 28 + 46 + 14 + 40 = 128.
    return QSize(qCeil(2 * kPadding + kIconTile + kSpacing + 40), sizeHint().height());
}

void RecentNoteRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        update();
    PressableButton::changeEvent(event);
}

void RecentNoteRow::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    // The action belongs to the row, so destroying this local menu leaves it in place for the next
    // menu and for accessibility.
    menu.addAction(m_deleteAction);
    menu.exec(event->globalPos());
}

// Works from both ends inwards: the icon tile on the left and the date column on the right are
// placed first, and the title and preview get the width left between them.
void RecentNoteRow::paintContent(QPainter &painter)
{
    const QRectF row(rect());
    const bool dark = ui::Theme::isDark(this);
    painter.fillPath(ui::continuousRoundedRect(row, kCornerRadius),
                     model::Palette::groupedBackground().resolved(dark));
    const QRectF content = row.adjusted(kPadding, kPadding, -kPadding, -kPadding);

    // Icon tile: the checklist symbol on coral for notes with a checklist.
    const bool hasChecklist = m_total > 0;
    const QColor symbolColor =
        hasChecklist ? model::Palette::coral() : model::Palette::accent().resolved(dark);
    QColor wash = hasChecklist ? model::Palette::coral() : model::Palette::skyBlue();
    wash.setAlphaF(0.14f);
    const QRectF iconTile(content.left(), content.center().y() - kIconTile / 2, kIconTile, kIconTile);
    painter.fillPath(ui::continuousRoundedRect(iconTile, kIconTileRadius), wash);
    // The symbol grows with the text style while its tile keeps a fixed size.
    const qreal symbol = ui::Theme::pixelSize(ui::TextStyle::title3) + 5;
    ui::Icons::paint(painter, hasChecklist ? QStringLiteral("checklist") : QStringLiteral("doc.text"),
                     QRectF(iconTile.center() - QPointF(symbol / 2, symbol / 2), QSizeF(symbol, symbol)),
                     symbolColor, ui::Icons::Weight::semibold);

    // Trailing column: date, and under it the badge.
    const QFontMetricsF dateMetrics(dateFont());
    const QFontMetricsF badgeMetrics(badgeFont());
    const QString badge = badgeText(m_done, m_total);
    const qreal badgeWidth = badgeMetrics.horizontalAdvance(badge) + 2 * kBadgePaddingX;
    const qreal badgeHeight = badgeMetrics.height() + 2 * kBadgePaddingY;
    qreal trailingWidth = dateMetrics.horizontalAdvance(m_date);
    qreal trailingHeight = dateMetrics.height();
    // The column is as wide as the wider of date and badge, and its full height is centered, so a
    // date without a badge sits in the middle of the row.
    if (hasChecklist) {
        trailingWidth = qMax(trailingWidth, badgeWidth);
        trailingHeight += kTrailingSpacing + badgeHeight;
    }
    const qreal trailingLeft = content.right() - trailingWidth;
    qreal y = content.center().y() - trailingHeight / 2;
    const QColor secondary = ui::Theme::secondaryText(palette());
    painter.setFont(dateFont());
    painter.setPen(secondary);
    painter.drawText(QRectF(trailingLeft, y, trailingWidth, dateMetrics.height()),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_date);
    if (hasChecklist) {
        y += dateMetrics.height() + kTrailingSpacing;
        const QRectF capsuleRect(content.right() - badgeWidth, y, badgeWidth, badgeHeight);
        // A finished checklist, such as 5/5, gets a different badge color from one with open
        // items.
        painter.fillPath(ui::capsule(capsuleRect),
                         m_done == m_total ? model::Palette::skyBlue() : model::Palette::royalBlue());
        painter.setFont(badgeFont());
        painter.setPen(Qt::white);
        painter.drawText(capsuleRect, Qt::AlignCenter | Qt::TextSingleLine, badge);
    }

    // Title and preview between the icon and the trailing column.
    const qreal textLeft = iconTile.right() + kSpacing;
    // In a row 320 wide with a date column of 60, the text starts at 74 and the column at 246,
    // leaving 246 - 8 - 74 = 164. The lower limit of 0 avoids a negative width in a very narrow
    // row.
    const qreal textWidth = qMax<qreal>(0, trailingLeft - kMinimumGap - textLeft);
    const qreal titleHeight = ui::lineHeight(titleFont());
    const qreal previewHeight = ui::lineHeight(previewFont());
    qreal textTop = content.center().y() - (titleHeight + kLineSpacing + previewHeight) / 2;
    painter.setFont(titleFont());
    painter.setPen(palette().color(QPalette::WindowText));
    ui::drawOneLine(painter, QRectF(textLeft, textTop, textWidth, titleHeight), m_title,
                    Qt::AlignLeading | Qt::AlignVCenter);
    textTop += titleHeight + kLineSpacing;
    painter.setFont(previewFont());
    painter.setPen(secondary);
    ui::drawOneLine(painter, QRectF(textLeft, textTop, textWidth, previewHeight), m_preview,
                    Qt::AlignLeading | Qt::AlignVCenter);

    if (showsFocusRing())
        paintFocusRing(painter,
                       ui::continuousRoundedRect(row.adjusted(1.5, 1.5, -1.5, -1.5), kCornerRadius - 1.5));
}

} // namespace quillo::browse
