#pragma once

#include "browse/TodoCardButton.h"

namespace quillo::browse {

// A to-do list card's "Show all N items", in the accent color.
class TodoShowAllButton : public TodoCardButton
{
public:
    // The text is inset by this much on both sides; the card moves the button out by as
    // much so that the text lines up with the rows.
    static constexpr qreal sidePadding = 4;

    explicit TodoShowAllButton(QWidget *parent);

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &painter) override;
};

} // namespace quillo::browse
