#pragma once

#include "browse/NewNoteKind.h"

#include <QToolButton>

namespace quillo::app {

// The Create menu's button: a gradient circle with a plus and the word "Create" on a
// white capsule; its menu lists the seven kinds of note, and opens above the bar the
// button sits in, as the bar floats at the bottom of the window.
class CreateMenuButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CreateMenuButton(QWidget *parent = nullptr);
    QSize sizeHint() const override;

Q_SIGNALS:
    // A kind of note was chosen from the menu.
    void createRequested(quillo::browse::NewNoteKind kind);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Moves the shown menu above the bar, inside the screen's usable area.
    void placeMenu();
};

} // namespace quillo::app
