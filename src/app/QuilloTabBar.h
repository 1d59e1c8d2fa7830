#pragma once

#include "app/AppTab.h"
#include "browse/NewNoteKind.h"

#include <QList>
#include <QWidget>

namespace quillo::app {

class CreateMenuButton;
class TabButton;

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

    // The bar's soft shadow, painted beneath it by a sibling from a prepared image, so
    // nothing that scrolls under the bar is rendered again for it.
    QWidget *shadow() const { return m_shadow; }

Q_SIGNALS:
    // A kind of note was chosen from the Create menu.
    void createRequested(quillo::browse::NewNoteKind kind);
    // A tab was clicked; the bar has selected it already.
    void tabSelected(quillo::app::AppTab tab);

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
