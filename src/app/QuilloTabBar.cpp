#include "app/QuilloTabBar.h"

#include "ui/SoftShadow.h"
#include "model/Palette.h"
#include "ui/Icons.h"
#include "ui/PaletteWatcher.h"
#include "ui/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>

namespace quillo::app {

namespace {

constexpr int kBarPadding = 8;
constexpr int kItemSpacing = 10;
constexpr int kButtonSize = 52;
// The room between the bar and the Create menu above it.
constexpr int kMenuGap = 6;

QPainterPath capsule(const QRectF &rect)
{
    QPainterPath path;
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

CreateMenuButton::CreateMenuButton(QWidget *parent)
    : QToolButton(parent)
{
    setAccessibleName(QStringLiteral("Create"));
    setToolTip(QStringLiteral("Create a note"));
    setPopupMode(QToolButton::InstantPopup);
    setCursor(Qt::PointingHandCursor);
    auto *menu = new QMenu(this);
    QList<std::pair<QAction *, NewNoteKind>> items;
    for (NewNoteKind kind : browse::allNewNoteKinds()) {
        QAction *action = menu->addAction(title(kind));
        connect(action, &QAction::triggered, this, [this, kind] {
            if (onCreate)
                onCreate(kind);
        });
        items.append({action, kind});
    }
    // The symbols take the menu's text colour, also after the appearance has changed.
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
        at.setX(std::clamp(at.x(), usable.left(), std::max(usable.left(), usable.right() + 1 - size.width())));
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
    painter.fillPath(capsule(bounds), isDown() ? QColor(235, 240, 252) : QColor(Qt::white));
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
        painter.drawPath(capsule(bounds.adjusted(1, 1, -1, -1)));
    }
}

TabButton::TabButton(AppTab tab, QWidget *parent)
    : QAbstractButton(parent)
    , m_tab(tab)
{
    setText(title(tab));
    setAccessibleName(title(tab));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize TabButton::sizeHint() const
{
    const QFontMetrics metrics(ui::Theme::font(ui::TextStyle::subheadline, QFont::DemiBold));
    const int content = 15 + 8 + metrics.horizontalAdvance(text());
    return QSize(std::max(kButtonSize, 14 + content + 14), kButtonSize);
}

void TabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pressed buttons shrink slightly about their centre.
    if (isDown()) {
        painter.translate(rect().center());
        painter.scale(0.97, 0.97);
        painter.translate(-rect().center());
    }
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isChecked())
        painter.fillPath(capsule(bounds), model::Palette::blueGradient().on(bounds));
    else
        painter.fillPath(capsule(bounds), QColor(255, 255, 255, 31));
    const QFont label = ui::Theme::font(ui::TextStyle::subheadline, QFont::DemiBold);
    const QFontMetrics metrics(label);
    const qreal contentWidth = 15 + 8 + metrics.horizontalAdvance(text());
    const qreal left = bounds.center().x() - contentWidth / 2;
    ui::Icons::paint(painter, systemImage(m_tab), QRectF(left, bounds.center().y() - 7.5, 15, 15), Qt::white);
    painter.setPen(Qt::white);
    painter.setFont(label);
    painter.drawText(QRectF(left + 15 + 8, bounds.top(), contentWidth, bounds.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
    if (hasFocus()) {
        painter.setPen(QPen(QColor(255, 255, 255, 160), 1.5));
        painter.drawPath(capsule(bounds.adjusted(2, 2, -2, -2)));
    }
}

namespace {

// Room around the bar for its shadow: the blur's reach and the shadow's drop.
constexpr int kShadowMargin = 32;

// Paints the bar's shadow, a navy capsule 8 points down blurred like the old effect's 16-point
// radius, from an image made once per size, pixel ratio and colour.
class TabBarShadow : public QWidget
{
public:
    explicit TabBarShadow(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal ratio = devicePixelRatioF();
        if (m_image.isNull() || m_size != size() || m_ratio != ratio) {
            m_size = size();
            m_ratio = ratio;
            QColor navy = model::Palette::navy();
            navy.setAlphaF(0.35f);
            const QRectF bar = QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
            m_image = ui::softShadow(capsule(bar.translated(0, 8)), QSizeF(size()), navy, 6, ratio);
        }
        QPainter painter(this);
        painter.drawImage(QRectF(rect()), m_image);
    }

private:
    QImage m_image;
    QSize m_size;
    qreal m_ratio = 0;
};

} // namespace

QuilloTabBar::QuilloTabBar(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kBarPadding, kBarPadding, kBarPadding, kBarPadding);
    row->setSpacing(kItemSpacing);
    m_create = new CreateMenuButton(this);
    m_create->onCreate = [this](NewNoteKind kind) {
        if (onCreate)
            onCreate(kind);
    };
    row->addWidget(m_create, 0, Qt::AlignVCenter);
    row->addStretch(1);

    if (parent) {
        m_shadow = new TabBarShadow(parent);
        m_shadow->hide();
    }
}

void QuilloTabBar::placeShadow()
{
    if (!m_shadow)
        return;
    m_shadow->setGeometry(geometry().adjusted(-kShadowMargin, -kShadowMargin, kShadowMargin, kShadowMargin));
    m_shadow->setVisible(isVisible());
    m_shadow->stackUnder(this);
}

void QuilloTabBar::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placeShadow();
}

void QuilloTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeShadow();
}

void QuilloTabBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeShadow();
}

void QuilloTabBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_shadow)
        m_shadow->hide();
}

void QuilloTabBar::setTabs(const QList<AppTab> &tabs)
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
    auto *row = static_cast<QHBoxLayout *>(layout());
    for (AppTab tab : tabs) {
        auto *button = new TabButton(tab, this);
        button->setChecked(tab == m_selection);
        connect(button, &QAbstractButton::clicked, this, [this, tab] {
            setSelection(tab);
            if (onSelect)
                onSelect(tab);
        });
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.append(button);
    }
}

void QuilloTabBar::setSelection(AppTab tab)
{
    m_selection = tab;
    for (TabButton *button : std::as_const(m_buttons)) {
        button->setChecked(button->tab() == tab);
        // The selected tab says so to assistive technology.
        button->setAccessibleDescription(button->tab() == tab ? QStringLiteral("Selected") : QString());
    }
}

QSize QuilloTabBar::sizeHint() const
{
    return QSize(maximumBarWidth, kButtonSize + 2 * kBarPadding);
}

void QuilloTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(capsule(bounds), model::Palette::ink().resolved(dark));
    painter.setPen(QPen(QColor(255, 255, 255, 20), 1));
    painter.drawPath(capsule(bounds.adjusted(0.5, 0.5, -0.5, -0.5)));
}

} // namespace quillo::app
