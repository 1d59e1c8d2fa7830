/*
 * Shows a timed message over the bottom of a window, as a child widget that deletes itself once
 * closed. showMessage() closes earlier toasts, fills and places the new one, then starts the
 * single-shot timer; the timer, an action, the close button and Escape all end in close(). Event
 * filters on the window and on the marked bars call place() again when the window resizes or a bar
 * changes. A caller that keeps the returned pointer must expect the toast to be deleted after it
 * closes.
 */
#include "ui/Toast.h"

#include "ui/Theme.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace quillo::ui {
namespace {

constexpr int kBottomMargin = 24;
// The room between a toast and a bar it stays clear of.
constexpr int kBarGap = 12;
// The dynamic property that marks a bar toasts stay clear of.
constexpr char kKeepClearProperty[] = "quilloToastKeepsClear";
constexpr qreal kRadius = 12;

} // namespace

Toast::Toast(QWidget *window) : QFrame(window)
{
    setObjectName(QStringLiteral("toast"));
    setAccessibleName(QStringLiteral("Message"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(18, 10, 10, 10);
    layout->setSpacing(8);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setFont(Theme::font(TextStyle::body));
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_label, 1);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_close->setFlat(true);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(m_close);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::close);
    window->installEventFilter(this);
    // Finds only bars already marked by keepClear(); one marked later counts from the next toast
    // on.
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->property(kKeepClearProperty).toBool()) {
            m_keptClear.append(widget);
            widget->installEventFilter(this);
        }
    }
}

void Toast::keepClear(QWidget *bar)
{
    bar->setProperty(kKeepClearProperty, true);
}

Toast *Toast::showMessage(QWidget *anchor, const QString &message, const QList<Action> &actions,
                          int timeoutMs)
{
    QWidget *window = anchor ? anchor->window() : nullptr;
    if (!window)
        return nullptr;
    // Closing hides the old toast at once, but its deletion is deferred, so it can still be among
    // the window's children for a while.
    for (Toast *old : window->findChildren<Toast *>(QString(), Qt::FindDirectChildrenOnly))
        old->close();
    auto *toast = new Toast(window);
    toast->m_label->setText(message);
    toast->setAccessibleDescription(message);
    auto *layout = static_cast<QHBoxLayout *>(toast->layout());
    // The label is item 0 and Close the last, so inserting from 1 keeps the actions between them
    // in list order.
    int at = 1;
    for (const Action &action : actions) {
        auto *button = new QPushButton(action.label, toast);
        button->setAccessibleName(action.label);
        connect(button, &QPushButton::clicked, toast, [toast, run = action.run] {
            // An action without a function just closes the toast.
            if (run)
                run();
            toast->close();
        });
        layout->insertWidget(at++, button);
        toast->m_buttons.append(button);
    }
    toast->m_timer.setInterval(timeoutMs);
    toast->place();
    toast->show();
    toast->raise();
    toast->m_timer.start();
    // The toast takes no focus, so assistive technology needs this alert to announce it.
    QAccessibleEvent event(toast, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
    return toast;
}

QString Toast::message() const
{
    return m_label->text();
}

void Toast::place()
{
    QWidget *window = parentWidget();
    // An 800-wide window gives width 560 and left 120; a 400-wide one gives 368 and 16. The
    // wrapped label makes the height depend on this width, so the width comes first.
    const int width = std::min(560, window->width() - 32);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    const int left = (window->width() - width) / 2;
    // Over the bottom edge, or above the highest shown bar in the toast's way.
    int bottom = window->height() - kBottomMargin;
    for (const QPointer<QWidget> &bar : std::as_const(m_keptClear)) {
        // A deleted bar leaves a null pointer here. isVisibleTo() doesn't require the window
        // itself to be shown, so bars count before that too.
        if (!bar || !bar->isVisibleTo(window))
            continue;
        const QRect area(bar->mapTo(window, QPoint(0, 0)), bar->size());
        // QRect::right() is the last column inside, hence >= here and < on the other side. In a
        // 600-high window bottom starts at 576; a bar whose top is at 528 moves it up to 516.
        if (area.right() >= left && area.left() < left + width)
            bottom = std::min(bottom, area.top() - kBarGap);
    }
    setGeometry(left, bottom - height, width, height);
}

bool Toast::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            place();
    } else {
        // A bar kept clear of moved, changed size, or was shown or hidden.
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void Toast::enterEvent(QEnterEvent *event)
{
    m_timer.stop();
    QFrame::enterEvent(event);
}

void Toast::leaveEvent(QEvent *event)
{
    // Starts the whole interval again, not what was left of it: with 6000 ms, the toast stays six
    // more seconds after the pointer leaves.
    m_timer.start();
    QFrame::leaveEvent(event);
}

void Toast::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void Toast::paintEvent(QPaintEvent *)
{
    // Glass: a nearly opaque window-colored card with a hairline border and a soft shadow.
    const bool dark = Theme::isDark(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The margins leave room for the shadow: its widest layer, at i = 3, reaches 0.5 from the
    // sides, 1 from the top and exactly the bottom edge.
    const QRectF card = QRectF(rect()).adjusted(3.5, 1.5, -3.5, -4.5);
    // The translucent layers overlap, so the shadow is darkest next to the card, where all three
    // add up.
    for (int i = 3; i >= 1; --i) {
        QPainterPath shadow;
        shadow.addRoundedRect(card.translated(0, 1.5).adjusted(-i, -i + 1, i, i), kRadius + i, kRadius + i);
        painter.fillPath(shadow, QColor(0, 0, 0, dark ? 28 : 12));
    }
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.97f);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 36), 1));
    painter.drawPath(shape);
}

} // namespace quillo::ui
