/*
 * Overrides Qt's toggle-on-click step with nothing, so a click leaves the checked state alone.
 */
#include "ui/StateButton.h"

namespace quillo::ui {

void StateButton::nextCheckState() {}

} // namespace quillo::ui
