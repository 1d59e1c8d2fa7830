#pragma once

#include "app/AppTab.h"

#include <QAbstractButton>

namespace quillo::app {

// One tab of the bar: symbol and title on a capsule, blue gradient when selected.
class TabButton : public QAbstractButton
{
    Q_OBJECT

public:
    // The height of a tab, and its width at least.
    static constexpr int buttonSize = 52;

    TabButton(AppTab tab, QWidget *parent = nullptr);
    AppTab tab() const { return m_tab; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppTab m_tab;
};

} // namespace quillo::app
