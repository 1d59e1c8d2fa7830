#pragma once

#include <QPointer>
#include <QWidget>

namespace quillo::ui {

// A panel that floats next to the control that opened it: a popup window placed under
// its anchor (above it when there is no room below), kept on the anchor's screen, with a
// hairline frame. A click outside it or Escape closes it, and it is deleted when closed.
class Popover : public QWidget
{
    Q_OBJECT

public:
    // Takes `content` as its own; `anchor` is the control it points at.
    Popover(QWidget *content, QWidget *anchor);

    QWidget *content() const { return m_content; }
    // Shows the popover at its anchor and gives the content the focus.
    void showAtAnchor();

    // Where a popover of `size` goes for an anchor at `anchor` (global coordinates) on a
    // screen whose free area is `screen`: under the anchor and centred on it, moved sideways
    // to fit, or above the anchor when it does not fit below.
    static QPoint placement(const QRect &anchor, const QSize &size, const QRect &screen);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *m_content = nullptr;
    QPointer<QWidget> m_anchor;
};

} // namespace quillo::ui
