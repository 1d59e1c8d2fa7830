#pragma once

#include <Qt>

namespace quillo::ui {

// Whether focus that arrived for `reason` came from the keyboard (Tab, Shift+Tab or a
// shortcut) rather than a click: controls show their focus ring only then.
constexpr bool isKeyboardFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

} // namespace quillo::ui
