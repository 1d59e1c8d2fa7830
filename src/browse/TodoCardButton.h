#pragma once

#include <QAbstractButton>
#include <QPainterPath>

class QPainter;

namespace quillo::browse {

// A borderless button of a to-do list card: it paints its own content, dims while held
// and rings itself when it has keyboard focus. The card's header and its "Show all"
// button are made of it.
class TodoCardButton : public QAbstractButton
{
public:
    explicit TodoCardButton(QWidget *parent);

protected:
    virtual void paintContent(QPainter &painter) = 0;
    // The outline of the keyboard focus ring.
    virtual QPainterPath focusShape() const;

    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_keyboardFocus = false;
};

} // namespace quillo::browse
