#include "sync/SyncPassword.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace quillo::sync {

namespace {

const QString keyringService = QStringLiteral("Quillo");

// Runs a keyring job to its end.
void waitFor(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    // A keyring that cannot be reached is said, never replaced by a plain file.
    job.setInsecureFallback(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

std::optional<QString> findSyncPassword(const QString &targetKey, QString *error)
{
    if (qEnvironmentVariableIsSet(syncPasswordVariable))
        return qEnvironmentVariable(syncPasswordVariable);
    QKeychain::ReadPasswordJob job(keyringService);
    job.setKey(targetKey);
    waitFor(job);
    switch (job.error()) {
    case QKeychain::NoError:
        return job.textData();
    case QKeychain::EntryNotFound:
        *error = QStringLiteral("no password for this server is kept in the desktop's keyring; set %1")
                     .arg(QLatin1String(syncPasswordVariable));
        return std::nullopt;
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        *error = QStringLiteral("the desktop's keyring refused to give the password (%1); set %2")
                     .arg(job.errorString(), QLatin1String(syncPasswordVariable));
        return std::nullopt;
    default:
        *error = QStringLiteral("no keyring is available to hold the password (%1); set %2")
                     .arg(job.errorString(), QLatin1String(syncPasswordVariable));
        return std::nullopt;
    }
}

bool storeSyncPassword(const QString &targetKey, const QString &password, QString *error)
{
    QKeychain::WritePasswordJob job(keyringService);
    job.setKey(targetKey);
    job.setTextData(password);
    waitFor(job);
    if (job.error() == QKeychain::NoError)
        return true;
    *error =
        QStringLiteral("the password cannot be kept in the desktop's keyring: %1").arg(job.errorString());
    return false;
}

} // namespace quillo::sync
