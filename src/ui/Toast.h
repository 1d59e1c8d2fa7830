#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <functional>

class QLabel;
class QPushButton;

namespace quillo::ui {

// A short message that floats over the bottom of a window and goes away by itself (after
// a few seconds, not while the pointer rests on it), for news that needs no answer, such
// as a file that is ready to paste. It may offer actions; Escape or the close button
// dismiss it at once. One toast per window: a new message replaces the old one. It floats
// above any shown bar of the window marked with keepClear(), never over it.
class Toast : public QFrame
{
    Q_OBJECT

public:
    struct Action
    {
        QString label;
        std::function<void()> run;
    };

    // Shows `message` over the window of `anchor`; returns the toast.
    static Toast *showMessage(QWidget *anchor, const QString &message, const QList<Action> &actions = {},
                              int timeoutMs = 6000);

    // Marks `bar` (a control that floats over the bottom of its window, such as a tab bar)
    // as one that toasts of its window never cover: while it is shown, they float above it.
    static void keepClear(QWidget *bar);

    QString message() const;
    QList<QPushButton *> actionButtons() const { return m_buttons; }
    int timeout() const { return m_timer.interval(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Toast(QWidget *window);
    void place();

    QLabel *m_label = nullptr;
    QList<QPushButton *> m_buttons;
    // The bars of the window to stay clear of, followed as they move, resize, show and hide.
    QList<QPointer<QWidget>> m_keptClear;
    QPushButton *m_close = nullptr;
    QTimer m_timer;
};

} // namespace quillo::ui
