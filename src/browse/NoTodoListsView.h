#pragma once

#include <QWidget>

namespace quillo::browse {

// What the To-Dos screen shows over its scroll view while no note is a list: the
// checklist symbol, "No To-Do Lists" and what to do about it, painted centred. Clicks
// pass through it, so that the controls beneath stay usable.
class NoTodoListsView : public QWidget
{
public:
    static constexpr qreal symbolSide = 44;
    static constexpr qreal gap = 10;
    static constexpr qreal descriptionWidth = 320;

    explicit NoTodoListsView(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
};

} // namespace quillo::browse
