/*
 * Draws a capsule-shaped bar with the create button at its left and the tab buttons at its right.
 * The shadow is a separate widget in the bar's parent, which the move, resize, show and hide
 * handlers keep in step with the bar. A click on a tab changes the selection first and then emits
 * tabSelected; setSelection called from code emits nothing.
 */
#include "app/QuilloTabBar.h"

#include "app/CreateMenuButton.h"
#include "app/TabBarShadow.h"
#include "app/TabButton.h"
#include "model/Palette.h"
#include "ui/Shapes.h"
#include "ui/Theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace quillo::app {

namespace {

constexpr int kBarPadding = 8;
constexpr int kItemSpacing = 10;

} // namespace

QuilloTabBar::QuilloTabBar(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kBarPadding, kBarPadding, kBarPadding, kBarPadding);
    row->setSpacing(kItemSpacing);
    m_create = new CreateMenuButton(this);
    connect(m_create, &CreateMenuButton::createRequested, this, &QuilloTabBar::createRequested);
    row->addWidget(m_create, 0, Qt::AlignVCenter);
    // Tab buttons are appended after this stretch, which pushes them to the right edge.
    row->addStretch(1);

    // The shadow reaches past the bar's own rectangle, where a child would be clipped, so it is
    // made a sibling; a bar without a parent has none.
    if (parent) {
        m_shadow = new TabBarShadow(parent);
        m_shadow->hide();
    }
}

void QuilloTabBar::placeShadow()
{
    if (!m_shadow)
        return;
    m_shadow->setGeometry(geometry().adjusted(-TabBarShadow::margin, -TabBarShadow::margin,
                                              TabBarShadow::margin, TabBarShadow::margin));
    // A move or resize while the bar is hidden must not bring the shadow up; showEvent places it
    // again.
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
    // Deleting a button also takes it out of the layout. It happens at once, so don't call this
    // from a tabSelected handler, while the clicked button is still handling its click.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    auto *row = static_cast<QHBoxLayout *>(layout());
    for (AppTab tab : tabs) {
        auto *button = new TabButton(tab, this);
        button->setChecked(tab == m_selection);
        connect(button, &QAbstractButton::clicked, this, [this, tab] {
            setSelection(tab);
            Q_EMIT tabSelected(tab);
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
    return QSize(maximumBarWidth, TabButton::buttonSize + 2 * kBarPadding);
}

void QuilloTabBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = ui::Theme::isDark(palette());
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(ui::capsule(bounds), model::Palette::ink().resolved(dark));
    painter.setPen(QPen(QColor(255, 255, 255, 20), 1));
    // Inset 1 px in all, the 1 px line covers 0.5 to 1.5 px from the edge, so its outer side meets
    // the fill's.
    painter.drawPath(ui::capsule(bounds.adjusted(0.5, 0.5, -0.5, -0.5)));
}

} // namespace quillo::app
