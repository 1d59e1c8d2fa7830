#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace quillo::ui {

// Runs a refresh function whenever a widget's palette changes, whether it was set on the
// widget or came down from the application (as the light and dark appearances do).
// Things rendered once in palette colors, such as tinted icons, use it to follow the
// appearance. The watcher is a child of the widget and goes with it. A window that has
// never been shown (a menu, say) learns of a new application palette by a posted event,
// so the refresh comes with the next turn of the event loop, before it can be seen.
class PaletteWatcher : public QObject
{
    Q_OBJECT

public:
    // Calls `refresh` now, and again after every palette change of `widget`.
    static PaletteWatcher *watch(QWidget *widget, std::function<void()> refresh);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PaletteWatcher(QWidget *widget, std::function<void()> refresh);

    std::function<void()> m_refresh;
};

} // namespace quillo::ui
