#pragma once

namespace quillo::app {

struct LaunchOptions;

// `quillo [--data-dir DIR] --sync [--sync-target PATH|URL]`: one sync of the store with the
// sync folder or WebDAV folder, without a window. A target given with --sync-target is kept
// in the preferences (an address without any password) and used by later syncs that name
// none. A server's password comes from QUILLO_SYNC_PASSWORD, else from the keyring. Prints what was sent,
// taken, kept as conflicts and deleted, and returns 0; a target that cannot be used, a store that cannot be
// opened, a running Quillo that holds the data folder, or a file that could not be synced prints the reason
// on standard error and returns 1. No target given or stored returns 2 with the usage.
int syncFromCommandLine(const LaunchOptions &options);

} // namespace quillo::app
