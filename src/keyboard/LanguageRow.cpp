/*
 * Measures and paints one row of a language list: the native name, the display name and, when the
 * row is checked, a check mark. Measuring and painting step through the same paddings, fonts and
 * spacings, so a change to one needs the same change in the other. The checked state is the base
 * button's and decides the width, the tint and the mark. The height is worked out from the native
 * names of all languages, not from the row's own.
 */
#include "keyboard/LanguageRow.h"

#include "keyboard/LanguageListStyle.h"
#include "model/Palette.h"
#include "ui/Icons.h"
#include "ui/TextLine.h"
#include "ui/Theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

namespace quillo::keyboard {

using input::KeyboardLanguage;
using languageList::labelColor;
using languageList::rowPaddingH;
using languageList::rowPaddingV;

namespace {

constexpr qreal kRowItemSpacing = 8;
constexpr qreal kListTintOpacity = 0.45;

// The height of one line of `text`, counting the fallback fonts its script needs.
qreal lineHeightOf(const QFont &font, const QString &text)
{
    // The height is read after endLayout, and is never less than the font's own line height, which
    // also stands in when no valid line comes back.
    QTextLayout layout(text, font);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    return line.isValid() ? qMax(line.height(), ui::lineHeight(font)) : ui::lineHeight(font);
}

} // namespace

LanguageRow::LanguageRow(KeyboardLanguage language, QWidget *parent)
    : ui::GlassButton(parent), m_language(language)
{
    setCheckable(true);
    // Exclusive among buttons with the same parent, so the rows must share one. Clicking the
    // checked row leaves it checked.
    setAutoExclusive(true);
    // paintLabel takes both names from the language, so this text is not what it draws.
    setText(input::displayName(language));
    setAccessibleName(input::displayName(language));
    setAccessibleDescription(input::nativeName(language));
}

LanguageRow::~LanguageRow() = default;

QSizeF LanguageRow::naturalSize() const
{
    // With names 60 and 50 wide the row needs 32 + 60 + 8 + 50 = 150; a check mark of 12 makes it
    // 170. The width therefore changes with the checked state and has to be asked for again after
    // it.
    qreal width =
        rowPaddingH * 2 + QFontMetricsF(nativeFont()).horizontalAdvance(input::nativeName(m_language)) +
        kRowItemSpacing + QFontMetricsF(nameFont()).horizontalAdvance(input::displayName(m_language));
    if (isChecked())
        width += kRowItemSpacing + checkSize();
    return QSizeF(qCeil(width), rowHeight());
}

QColor LanguageRow::tint() const
{
    // An unchecked row returns an invalid color, which isValid() tells apart from a real one.
    return isChecked() ? ui::Theme::withAlpha(model::Palette::skyBlue(), kListTintOpacity) : QColor();
}

void LanguageRow::paintLabel(QPainter &painter, const QRectF &area, bool dark)
{
    qreal x = area.left() + rowPaddingH;
    const QString native = input::nativeName(m_language), name = input::displayName(m_language);
    painter.setFont(nativeFont());
    painter.setPen(labelColor(dark));
    const qreal nativeWidth = QFontMetricsF(nativeFont()).horizontalAdvance(native);
    // The extra point is slack for the text only; x moves on by the measured width, as naturalSize
    // counts it.
    painter.drawText(QRectF(x, area.top(), nativeWidth + 1, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     native);
    x += nativeWidth + kRowItemSpacing;
    painter.setFont(nameFont());
    painter.setPen(ui::Theme::secondaryText(palette()));
    const qreal nameWidth = QFontMetricsF(nameFont()).horizontalAdvance(name);
    painter.drawText(QRectF(x, area.top(), nameWidth + 1, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     name);
    x += nameWidth + kRowItemSpacing;
    if (isChecked()) {
        // The mark is a square centered on the row's height, in the last stretch that naturalSize
        // adds for checked rows.
        const qreal side = checkSize();
        ui::Icons::paint(painter, QStringLiteral("checkmark"),
                         QRectF(x, area.center().y() - side / 2, side, side), labelColor(dark),
                         ui::Icons::Weight::semibold);
    }
}

QFont LanguageRow::nativeFont()
{
    return ui::Theme::font(ui::TextStyle::headline);
}

QFont LanguageRow::nameFont()
{
    return ui::Theme::font(ui::TextStyle::subheadline);
}

qreal LanguageRow::checkSize()
{
    return ui::Theme::pixelSize(ui::TextStyle::subheadline);
}

// Every row has the height of the tallest, so the list reads as one column.
qreal LanguageRow::rowHeight()
{
    qreal line = ui::lineHeight(nameFont());
    // Each call lays out every native name. A tallest line of 23.4 gives 23.4 + 20 = 43.4, rounded
    // up to 44.
    for (KeyboardLanguage language : input::allKeyboardLanguages())
        line = qMax(line, lineHeightOf(nativeFont(), input::nativeName(language)));
    return qCeil(line + rowPaddingV * 2);
}

} // namespace quillo::keyboard
