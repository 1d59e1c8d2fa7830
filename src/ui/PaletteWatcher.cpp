#include "ui/PaletteWatcher.h"

#include <QEvent>
#include <QWidget>

namespace quillo::ui {

PaletteWatcher::PaletteWatcher(QWidget *widget, std::function<void()> refresh)
    : QObject(widget), m_refresh(std::move(refresh))
{
    widget->installEventFilter(this);
}

PaletteWatcher *PaletteWatcher::watch(QWidget *widget, std::function<void()> refresh)
{
    auto *watcher = new PaletteWatcher(widget, std::move(refresh));
    watcher->m_refresh();
    return watcher;
}

bool PaletteWatcher::eventFilter(QObject *watched, QEvent *event)
{
    // A new application palette arrives as ApplicationPaletteChange while the widget still
    // has its old palette; the widget then takes the new one and announces it with
    // PaletteChange, which is the moment to read its colors.
    if (event->type() == QEvent::PaletteChange && watched == parent())
        m_refresh();
    return QObject::eventFilter(watched, event);
}

} // namespace quillo::ui
