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
// white capsule; its menu lists the seven kinds of note.
class CreateMenuButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CreateMenuButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

    std::function<void(NewNoteKind)> onCreate;

protected:
    void paintEvent(QPaintEvent *event) override;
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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CreateMenuButton *m_create = nullptr;
    QList<TabButton *> m_buttons;
    AppTab m_selection = AppTab::home;
};

} // namespace quillo::app
