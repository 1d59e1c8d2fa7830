#pragma once

#include <QWidget>

namespace quillo::ui {

// A hairline across a panel, hidden from assistive technology.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quillo::ui
