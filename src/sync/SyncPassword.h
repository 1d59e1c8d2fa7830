#pragma once

#include <QString>

#include <atomic>
#include <optional>

namespace quillo::sync {

// The password of a sync target (a WebDAV server) lives outside the settings: in the
// environment variable QUILLO_SYNC_PASSWORD for the command line, else in the desktop's
// keyring under the service "Quillo" and the target's key. Both wait for the keyring in a
// local event loop, so they serve code without a window as well.
inline constexpr const char *syncPasswordVariable = "QUILLO_SYNC_PASSWORD";

// The password for the target of `targetKey`; none, with `error` saying why and what to do
// on the command line, when there is none or the keyring cannot be reached.
std::optional<QString> findSyncPassword(const QString &targetKey, QString *error);

// The same, said for the window: why there is none, without the command line's advice.
struct PasswordLookup
{
    enum class Outcome { found, notKept, refused, noKeyring };
    Outcome outcome = Outcome::noKeyring;
    QString password;
    QString detail; // the keyring's own words when it refused or was not there
};
// Once `stop` is set, a keyring that has not answered is given up.
PasswordLookup lookUpSyncPassword(const QString &targetKey, const std::atomic<bool> *stop = nullptr);

// Keeps a password the user gave on purpose in the keyring; never anywhere else, not even
// when no keyring is available.
bool storeSyncPassword(const QString &targetKey, const QString &password, QString *error,
                       const std::atomic<bool> *stop = nullptr);

} // namespace quillo::sync
