#pragma once

#include "app/AppTab.h"
#include "browse/NewNoteKind.h"

#include <QAbstractButton>
#include <QList>
#include <QToolButton>
#include <QWidget>

#include <functional>

namespace quillo::app {

using browse::NewNoteKind;

// The Create menu's button: a gradient circle with a plus and the word "Create" on a
// white capsule; its menu lists the seven kinds of note, and opens above the bar the
// button sits in, as the bar floats at the bottom of the window.
class CreateMenuButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CreateMenuButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

    std::function<void(NewNoteKind)> onCreate;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Moves the shown menu above the bar, inside the screen's usable area.
    void placeMenu();
};

// One tab of the bar: symbol and title on a capsule, blue gradient when selected.
class TabButton : public QAbstractButton
{
    Q_OBJECT

public:
    TabButton(AppTab tab, QWidget *parent = nullptr);
    AppTab tab() const { return m_tab; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppTab m_tab;
};

// The floating tab bar: the Create menu, then one button per tab, on an ink capsule.
class QuilloTabBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maximumBarWidth = 640;

    explicit QuilloTabBar(QWidget *parent = nullptr);

    void setTabs(const QList<AppTab> &tabs);
    void setSelection(AppTab tab);
    AppTab selection() const { return m_selection; }
    CreateMenuButton *createButton() const { return m_create; }
    QList<TabButton *> tabButtons() const { return m_buttons; }
    QSize sizeHint() const override;

    std::function<void(NewNoteKind)> onCreate;
    std::function<void(AppTab)> onSelect;

    // The bar's soft shadow, painted beneath it by a sibling from a prepared image, so
    // nothing that scrolls under the bar is rendered again for it.
    QWidget *shadow() const { return m_shadow; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void placeShadow();

    QWidget *m_shadow = nullptr;
    CreateMenuButton *m_create = nullptr;
    QList<TabButton *> m_buttons;
    AppTab m_selection = AppTab::home;
};

} // namespace quillo::app
