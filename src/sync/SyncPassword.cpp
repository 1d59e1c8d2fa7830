/*
 * Reads and writes sync passwords through the desktop's keyring, turning its asynchronous jobs
 * into calls that block. Reading and storing both build a job on the stack and hand it to one
 * waiting helper, which spins a local event loop until the job finishes or a stop flag is set. The
 * lookup sorts the result into four outcomes, and the command line's variant turns those into a
 * password or an error text.
 */
#include "sync/SyncPassword.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

namespace quillo::sync {

namespace {

const QString keyringService = QStringLiteral("Quillo");

// Runs a keyring job to its end, or until `stop` is set; false when it was given up.
bool waitFor(QKeychain::Job &job, const std::atomic<bool> *stop)
{
    // The job is the caller's local variable, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    // A keyring that cannot be reached is said, never replaced by a plain file.
    job.setInsecureFallback(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // The flag is set from another thread and wakes no loop, so it is polled every 100 ms.
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, &loop, [&] {
        if (stop && stop->load())
            loop.quit();
    });
    if (stop)
        stopCheck.start(100);
    job.start();
    // A job may finish inside start(), where quit() has no effect because the loop is not running
    // yet; entering the loop then would wait for a signal that has already passed.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

} // namespace

PasswordLookup lookUpSyncPassword(const QString &targetKey, const std::atomic<bool> *stop)
{
    PasswordLookup lookup;
    // The variable wins over the keyring as soon as it is set, even to an empty value, and no
    // keyring job is started then.
    if (qEnvironmentVariableIsSet(syncPasswordVariable)) {
        lookup.outcome = PasswordLookup::Outcome::found;
        lookup.password = qEnvironmentVariable(syncPasswordVariable);
        return lookup;
    }
    QKeychain::ReadPasswordJob job(keyringService);
    job.setKey(targetKey);
    if (!waitFor(job, stop)) {
        // The outcome stays at its default, noKeyring, so a lookup given up reads like an absent
        // keyring.
        lookup.detail = QStringLiteral("the keyring did not answer");
        return lookup;
    }
    lookup.detail = job.errorString();
    switch (job.error()) {
    case QKeychain::NoError:
        lookup.outcome = PasswordLookup::Outcome::found;
        lookup.password = job.textData();
        lookup.detail.clear();
        break;
    case QKeychain::EntryNotFound:
        lookup.outcome = PasswordLookup::Outcome::notKept;
        break;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        lookup.outcome = PasswordLookup::Outcome::refused;
        break;
    default:
        lookup.outcome = PasswordLookup::Outcome::noKeyring;
        break;
    }
    return lookup;
}

std::optional<QString> findSyncPassword(const QString &targetKey, QString *error)
{
    const PasswordLookup lookup = lookUpSyncPassword(targetKey);
    const QLatin1String variable(syncPasswordVariable);
    switch (lookup.outcome) {
    case PasswordLookup::Outcome::found:
        return lookup.password;
    case PasswordLookup::Outcome::notKept:
        *error = QStringLiteral("no password for this server is kept in the desktop's keyring; set %1")
                     .arg(variable);
        break;
    // Both texts go into one arg() call, so a "%2" within the keyring's own words is not taken for
    // a placeholder.
    case PasswordLookup::Outcome::refused:
        *error = QStringLiteral("the desktop's keyring refused to give the password (%1); set %2")
                     .arg(lookup.detail, variable);
        break;
    case PasswordLookup::Outcome::noKeyring:
        *error = QStringLiteral("no keyring is available to hold the password (%1); set %2")
                     .arg(lookup.detail, variable);
        break;
    }
    return std::nullopt;
}

bool storeSyncPassword(const QString &targetKey, const QString &password, QString *error,
                       const std::atomic<bool> *stop)
{
    QKeychain::WritePasswordJob job(keyringService);
    job.setKey(targetKey);
    job.setTextData(password);
    if (!waitFor(job, stop)) {
        *error = QStringLiteral("the desktop's keyring did not answer");
        return false;
    }
    if (job.error() == QKeychain::NoError)
        return true;
    // "Unknown error", in whatever case, adds nothing and is dropped; "Locked" would end the
    // message with ": Locked".
    const QString detail = job.errorString().trimmed();
    *error = detail.isEmpty() || detail.compare(QLatin1String("Unknown error"), Qt::CaseInsensitive) == 0
                 ? QStringLiteral("the password cannot be kept in the desktop's keyring")
                 : QStringLiteral("the password cannot be kept in the desktop's keyring: %1").arg(detail);
    return false;
}

} // namespace quillo::sync
