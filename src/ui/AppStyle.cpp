#include "ui/AppStyle.h"

#include "ui/Icons.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionMenuItem>
#include <QStyleOptionSlider>

#include <algorithm>

namespace quillo::ui {

namespace {

// The thumb keeps this much room to the bar's edges across, and along at its two ends; under
// the pointer it grows across into most of the bar, so it is easier to hit.
constexpr qreal kThumbInset = 2.5;
constexpr qreal kThumbInsetHovered = 1.5;
constexpr qreal kThumbEndInset = 2;
// The opacity of the palette's text color in the thumb: at rest, under the pointer, dragged.
constexpr float kThumbAlpha = 0.3f;
constexpr float kThumbAlphaHovered = 0.45f;
constexpr float kThumbAlphaPressed = 0.6f;
// The track only shows while the pointer is over the bar.
constexpr float kTrackAlphaHovered = 0.06f;

QColor ink(const QPalette &palette, float alpha)
{
    QColor color = palette.color(QPalette::Active, QPalette::WindowText);
    color.setAlphaF(alpha);
    return color;
}

// Menus: a raised surface (the card color on light, the grouped color on dark, where the
// card color is the window's own), a hairline border and hairline separators in the ink
// color, so that both show on either appearance.
constexpr float kMenuBorderAlpha = 0.14f;
constexpr float kMenuBorderAlphaDark = 0.22f;
constexpr float kMenuSeparatorAlpha = 0.1f;
constexpr float kMenuSeparatorAlphaDark = 0.16f;
constexpr int kMenuSeparatorInset = 8;
constexpr int kMenuSectionExtraHeight = 8;

// A checked item that shows a symbol: the base style marks it only with a faint frame
// around the symbol, so it gets a check mark of this size at its trailing end, in the
// accent color (the highlight), in room the item is widened by.
constexpr int kMenuCheckSize = 14;
constexpr int kMenuCheckRoom = kMenuCheckSize + 14;

bool marksCheckAtEnd(const QStyleOptionMenuItem &item)
{
    return item.menuItemType == QStyleOptionMenuItem::Normal &&
           item.checkType != QStyleOptionMenuItem::NotCheckable && !item.icon.isNull();
}

QColor menuBackground(const QPalette &palette)
{
    return palette.color(Theme::isDark(palette) ? QPalette::AlternateBase : QPalette::Base);
}

QColor menuHairline(const QPalette &palette, float lightAlpha, float darkAlpha)
{
    return ink(palette, Theme::isDark(palette) ? darkAlpha : lightAlpha);
}

void drawMenuBorder(const QStyleOption &option, QPainter *painter)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(menuHairline(option.palette, kMenuBorderAlpha, kMenuBorderAlphaDark), 0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void drawMenuSeparator(const QStyleOptionMenuItem &item, QPainter *painter)
{
    painter->save();
    const QRect rect = item.rect;
    if (item.text.isEmpty()) {
        const QRect line(rect.left() + kMenuSeparatorInset, rect.top() + rect.height() / 2,
                         rect.width() - 2 * kMenuSeparatorInset, 1);
        painter->fillRect(line, menuHairline(item.palette, kMenuSeparatorAlpha, kMenuSeparatorAlphaDark));
    } else {
        // A section title: quieter than the items under it.
        painter->setFont(item.font);
        painter->setPen(item.palette.color(QPalette::PlaceholderText));
        const QRect textRect = rect.adjusted(kMenuSeparatorInset, 0, -kMenuSeparatorInset, 0);
        const QString text = item.fontMetrics.elidedText(item.text, Qt::ElideRight, textRect.width());
        painter->drawText(textRect,
                          int(QStyle::visualAlignment(item.direction, Qt::AlignLeft | Qt::AlignVCenter)) |
                              Qt::TextSingleLine,
                          text);
    }
    painter->restore();
}

} // namespace

AppStyle::AppStyle(QStyle *base) : QProxyStyle(base) {}

int AppStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                        QStyleHintReturn *returnData) const
{
    // Alt belongs to the note, where it types English: pressed and released alone it must not
    // move the keyboard into the menu bar, or the next key typed would go there. F10 opens
    // the menus instead.
    if (hint == SH_MenuBar_AltKeyNavigation)
        return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return scrollBarExtent;
    case PM_ScrollBarSliderMin:
        return minimumThumbLength;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                 const QWidget *widget) const
{
    // A scroll bar is as thick as the extent says: layouts and the drawing agree.
    if (type == CT_ScrollBar)
        return size;
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_MenuItem) {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (item && item->menuItemType == QStyleOptionMenuItem::Separator && !item->text.isEmpty())
            result.setHeight(std::max(result.height(), item->fontMetrics.height() + kMenuSectionExtraHeight));
        if (item && marksCheckAtEnd(*item))
            result.rwidth() += kMenuCheckRoom;
    }
    return result;
}

QRect AppStyle::scrollBarRect(const QStyleOptionSlider &bar, SubControl subControl) const
{
    const QRect area = bar.rect;
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int length = horizontal ? area.width() : area.height();
    // No arrow buttons: the groove is the whole bar and the thumb moves along all of it.
    int thumbLength = length;
    if (bar.maximum > bar.minimum) {
        const double range = double(bar.maximum) - double(bar.minimum);
        const double page = std::max(0, bar.pageStep);
        const double proportional = length * page / (range + page);
        thumbLength =
            int(std::clamp(proportional, double(std::min(minimumThumbLength, length)), double(length)));
    }
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                      length - thumbLength, bar.upsideDown);
    auto along = [&](int from, int size) {
        return horizontal ? QRect(from, 0, size, area.height()) : QRect(0, from, area.width(), size);
    };
    QRect rect;
    switch (subControl) {
    case SC_ScrollBarGroove:
        rect = along(0, length);
        break;
    case SC_ScrollBarSlider:
        rect = along(start, thumbLength);
        break;
    case SC_ScrollBarSubPage:
        rect = along(0, start);
        break;
    case SC_ScrollBarAddPage:
        rect = along(start + thumbLength, length - start - thumbLength);
        break;
    default:
        return {}; // the line buttons and the first/last areas have no room
    }
    // Right-to-left layouts mirror a horizontal bar, as QScrollBar expects.
    return visualRect(bar.direction, area, rect.translated(area.topLeft()));
}

QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                               SubControl subControl, const QWidget *widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option))
            return scrollBarRect(*bar, subControl);
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QStyle::SubControl AppStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                                   const QPoint &position, const QWidget *widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            if (bar->maximum <= bar->minimum)
                return SC_None; // nothing to scroll: the bar does nothing
            for (SubControl part : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
                if (scrollBarRect(*bar, part).contains(position))
                    return part;
            }
            return SC_None;
        }
    }
    return QProxyStyle::hitTestComplexControl(control, option, position, widget);
}

void AppStyle::drawScrollBar(const QStyleOptionSlider &bar, QPainter *painter) const
{
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const bool enabled = bar.state & State_Enabled;
    const bool overBar = enabled && (bar.state & State_MouseOver);
    const bool onThumb = bar.activeSubControls & SC_ScrollBarSlider;
    const bool dragged = onThumb && (bar.state & State_Sunken);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    if (overBar || dragged) {
        const QRectF track = scrollBarRect(bar, SC_ScrollBarGroove);
        painter->setBrush(ink(bar.palette, kTrackAlphaHovered));
        const qreal radius = (horizontal ? track.height() : track.width()) / 2;
        painter->drawRoundedRect(track, radius, radius);
    }
    if (bar.maximum > bar.minimum) {
        const qreal inset = overBar || dragged ? kThumbInsetHovered : kThumbInset;
        QRectF thumb = scrollBarRect(bar, SC_ScrollBarSlider);
        thumb = horizontal ? thumb.adjusted(kThumbEndInset, inset, -kThumbEndInset, -inset)
                           : thumb.adjusted(inset, kThumbEndInset, -inset, -kThumbEndInset);
        float alpha = kThumbAlpha;
        if (dragged)
            alpha = kThumbAlphaPressed;
        else if (onThumb && overBar)
            alpha = kThumbAlphaHovered;
        if (!enabled)
            alpha /= 2;
        if (thumb.width() > 0 && thumb.height() > 0) {
            painter->setBrush(ink(bar.palette, alpha));
            const qreal radius = std::min(thumb.width(), thumb.height()) / 2;
            painter->drawRoundedRect(thumb, radius, radius);
        }
    }
    painter->restore();
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                  QPainter *painter, const QWidget *widget) const
{
    if (control == CC_ScrollBar) {
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            drawScrollBar(*bar, painter);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    switch (element) {
    case PE_PanelMenu:
        painter->fillRect(option->rect, menuBackground(option->palette));
        drawMenuBorder(*option, painter);
        return;
    case PE_FrameMenu:
        drawMenuBorder(*option, painter);
        return;
    case PE_PanelScrollAreaCorner:
        return; // where two slim bars meet, the background shows, as along their tracks
    case PE_IndicatorCheckBox:
    case PE_IndicatorRadioButton:
    case PE_PanelLineEdit:
    case PE_FrameLineEdit:
        if (Theme::isDark(option->palette)) {
            drawOutlinedOnDark(element, option, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void AppStyle::drawOutlinedOnDark(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    // The base style outlines boxes and fields in a shade darker than the window, which a
    // dark window swallows: they are drawn over a window light enough that the outline
    // comes out between the window and the ink.
    const QColor window = option->palette.color(QPalette::Window);
    const QColor ink = option->palette.color(QPalette::WindowText);
    const auto mix = [](int from, int to) { return from + (to - from) * 35 / 100; };
    const QColor outline(mix(window.red(), ink.red()), mix(window.green(), ink.green()),
                         mix(window.blue(), ink.blue()));
    const auto draw = [&](auto copy) {
        copy.palette.setColor(QPalette::Window, outline.lighter(140));
        QProxyStyle::drawPrimitive(element, &copy, painter, widget);
    };
    if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option))
        draw(*button);
    else if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option))
        draw(*frame);
    else
        draw(*option);
}

void AppStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                           const QWidget *widget) const
{
    if (element == CE_MenuItem) {
        const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
        if (item && item->menuItemType == QStyleOptionMenuItem::Separator) {
            drawMenuSeparator(*item, painter);
            return;
        }
        if (item && marksCheckAtEnd(*item)) {
            QStyleOptionMenuItem unchecked(*item);
            unchecked.checked = false;
            QProxyStyle::drawControl(element, &unchecked, painter, widget);
            if (item->checked) {
                const bool selected = item->state & State_Selected;
                const QColor mark =
                    item->palette.color(selected ? QPalette::HighlightedText : QPalette::Highlight);
                const QRect rect = item->rect;
                const QRect box(rect.right() + 1 - kMenuCheckRoom + (kMenuCheckRoom - kMenuCheckSize) / 2,
                                rect.center().y() - kMenuCheckSize / 2 + 1, kMenuCheckSize, kMenuCheckSize);
                Icons::paint(*painter, QStringLiteral("checkmark"), visualRect(item->direction, rect, box),
                             mark, Icons::Weight::bold);
            }
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void AppStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // The bar is drawn differently under the pointer, so entering and leaving repaint it.
    if (qobject_cast<QScrollBar *>(widget))
        widget->setAttribute(Qt::WA_Hover);
}

void installAppStyle(QApplication &app)
{
    // A fresh copy of the style in use, so that a style chosen on the command line or by the
    // desktop stays the base.
    app.setStyle(new AppStyle(QStyleFactory::create(QApplication::style()->name())));
}

} // namespace quillo::ui
