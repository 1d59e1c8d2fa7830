#pragma once

namespace quillo::app {

// Whether a display can be reached: without one Qt would abort with a long message, so the
// program says in one line what is missing instead.
bool hasDisplay();

// Started from a shell without a session (su, ssh, cron), XDG_RUNTIME_DIR may be unset; Qt
// then falls back to a private folder of its own but warns about it on every start. Gives
// it that same folder, silently.
void provideRuntimeDirectory();

} // namespace quillo::app
