/*
 * Wraps a content widget in a popup window that paints its own background and frame. showAtAnchor
 * settles the size, lets placement work out the position, then shows the popover and focuses the
 * content. Closing deletes the popover together with its content, so it must be created with new.
 */
#include "ui/Popover.h"

#include "ui/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace quillo::ui {

namespace {

constexpr int kGap = 6; // between the anchor and the popover
// Also the layout margin, so the content does not cover the hairline.
constexpr int kFrame = 1;

} // namespace

Popover::Popover(QWidget *content, QWidget *anchor)
    : QWidget(anchor ? anchor->window() : nullptr, Qt::Popup), m_content(content), m_anchor(anchor)
{
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kFrame, kFrame, kFrame, kFrame);
    layout->setSpacing(0);
    content->setParent(this);
    layout->addWidget(content);
    setFocusProxy(content);
}

QPoint Popover::placement(const QRect &anchor, const QSize &size, const QRect &screen)
{
    // QRect::right() is left + width - 1, hence the + 1. On a screen spanning 0 to 999, an anchor
    // at x 900 and 40 wide centres a 200 wide popover at 820, and the limit pulls it to 800.
    int x = std::min(anchor.x() + (anchor.width() - size.width()) / 2, screen.right() + 1 - size.width());
    x = std::max(x, screen.left());
    int y = anchor.bottom() + 1 + kGap;
    // Flips above only when the popover fits there whole; otherwise the clamp below slides it up
    // over the anchor, and the screen's top wins if it is too tall.
    if (y + size.height() > screen.bottom() + 1 && anchor.top() - kGap - size.height() >= screen.top())
        y = anchor.top() - kGap - size.height();
    y = std::max(std::min(y, screen.bottom() + 1 - size.height()), screen.top());
    return {x, y};
}

void Popover::showAtAnchor()
{
    // Must come before placement, which reads size().
    adjustSize();
    if (m_anchor) {
        const QRect anchor(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
        QScreen *screen = m_anchor->screen();
        const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(4096, 4096));
        move(placement(anchor, size(), available));
    }
    show();
    raise();
    activateWindow();
    if (m_content)
        m_content->setFocus(Qt::PopupFocusReason);
}

void Popover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // A hairline frame, a shade off the window color in either appearance.
    const bool dark = Theme::isDark(this);
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 46) : QColor(0, 0, 0, 56), 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void Popover::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quillo::ui
