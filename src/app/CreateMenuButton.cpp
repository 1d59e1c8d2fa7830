/*
 * Builds the button's menu from the list of note kinds, sends a chosen kind out as
 * createRequested, and draws the button by hand. The button owns the menu and filters its events:
 * when the menu is shown, eventFilter calls placeMenu, which replaces the position Qt chose.
 * sizeHint and paintEvent use the same measurements without sharing constants, so a change to one
 * needs the same change in the other.
 */
#include "app/CreateMenuButton.h"

#include "model/Palette.h"
#include "ui/Icons.h"
#include "ui/PaletteWatcher.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace quillo::app {

using browse::NewNoteKind;

namespace {

// The room between the bar and the Create menu above it.
constexpr int kMenuGap = 6;

} // namespace

CreateMenuButton::CreateMenuButton(QWidget *parent) : QToolButton(parent)
{
    setAccessibleName(QStringLiteral("Create"));
    setToolTip(QStringLiteral("Create a note"));
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    auto *menu = new QMenu(this);
    QList<std::pair<QAction *, NewNoteKind>> items;
    for (NewNoteKind kind : browse::allNewNoteKinds()) {
        QAction *action = menu->addAction(title(kind));
        // The kind is captured by value, as the loop variable is gone by the time an action is
        // triggered.
        connect(action, &QAction::triggered, this, [this, kind] { Q_EMIT createRequested(kind); });
        items.append({action, kind});
    }
    // The symbols take the menu's text color, also after the appearance has changed.
    ui::PaletteWatcher::watch(menu, [menu, items] {
        const QColor ink = menu->palette().color(QPalette::Text);
        for (const auto &[action, kind] : items)
            action->setIcon(ui::Icons::icon(systemImage(kind), ink));
    });
    setMenu(menu);
    menu->installEventFilter(this);
}

bool CreateMenuButton::eventFilter(QObject *watched, QEvent *event)
{
    // The menu has its place below the button by then, and is not on screen yet.
    if (watched == menu() && event->type() == QEvent::Show)
        placeMenu();
    return QToolButton::eventFilter(watched, event);
}

// With the bar's top at 700 and a menu 300 high, the menu goes to 700 - 6 - 300 = 394. With the
// bar's top at 100 that would be -206, above a screen that starts at 0, so it goes below the bar.
void CreateMenuButton::placeMenu()
{
    QMenu *popup = menu();
    const QWidget *bar = parentWidget() ? parentWidget() : this;
    const QRect barArea(bar->mapToGlobal(QPoint(0, 0)), bar->size());
    const QPoint button = mapToGlobal(QPoint(0, 0));
    const QSize size = popup->size().isEmpty() ? popup->sizeHint() : popup->size();
    QPoint at(button.x(), barArea.top() - kMenuGap - size.height());
    if (const QScreen *shown = screen()) {
        const QRect usable = shown->availableGeometry();
        // Below the bar only when the screen has no room above it.
        if (at.y() < usable.top())
            at.setY(std::min(barArea.bottom() + 1 + kMenuGap, usable.bottom() + 1 - size.height()));
        // QRect::right() is one less than left plus width, hence the + 1. The inner max matters
        // for a menu wider than the screen: std::clamp needs an upper limit that is not below the
        // lower one.
        at.setX(
            std::clamp(at.x(), usable.left(), std::max(usable.left(), usable.right() + 1 - size.width())));
        at.setY(std::max(at.y(), usable.top()));
    }
    popup->move(at);
}

QSize CreateMenuButton::sizeHint() const
{
    const QFontMetrics metrics(ui::Theme::font(ui::TextStyle::headline));
    // Circle 44, 10 apart from the text, padded 4 around and 16 more at the trailing end.
    return QSize(4 + 44 + 10 + metrics.horizontalAdvance(QStringLiteral("Create")) + 4 + 16, 4 + 44 + 4);
}

void CreateMenuButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(ui::capsule(bounds), isDown() ? QColor(235, 240, 252) : QColor(Qt::white));
    // At the hinted height of 52 the circle's corner lands on 4, 4, and the text starts at 4 + 44
    // + 10 = 58, as sizeHint reckons.
    const QRectF circle(bounds.left() + 3.5, bounds.center().y() - 22, 44, 44);
    QPainterPath round;
    round.addEllipse(circle);
    painter.fillPath(round, model::Palette::tabGradient().on(circle));
    ui::Icons::paint(painter, QStringLiteral("plus"), circle.adjusted(13, 13, -13, -13), Qt::white,
                     ui::Icons::Weight::bold);
    painter.setPen(model::Palette::navy());
    painter.setFont(ui::Theme::font(ui::TextStyle::headline));
    painter.drawText(QRectF(circle.right() + 10, bounds.top(), bounds.width(), bounds.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Create"));
    if (hasFocus()) {
        painter.setPen(QPen(model::Palette::skyBlue(), 2));
        painter.drawPath(ui::capsule(bounds.adjusted(1, 1, -1, -1)));
    }
}

} // namespace quillo::app
