#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace quillo::app {

// One running Quillo per data folder. The first process takes a lock file in the data
// folder and listens on a local socket named after the folder's canonical path; a second
// start hands its request ("new todo", "open <title>", "show") to it and exits, so that two
// processes never write one store. A lock left by a process that died is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Claim {
        claimed,       // this process owns the data folder
        heldElsewhere, // a live process owns it: hand the request over
        unavailable,   // no lock can be taken here (a read-only folder); run without one
    };

    explicit SingleInstance(const QString &dataDirectory, QObject *parent = nullptr);
    ~SingleInstance() override;

    Claim claim(QString *error = nullptr);
    // Starts listening for requests; only after a successful claim.
    bool listen(QString *error = nullptr);

    // Sends a request to the process that owns the data folder and waits for its answer.
    static bool handOver(const QString &dataDirectory, const QStringList &request, int timeoutMs,
                         QString *error = nullptr);

    static QString serverName(const QString &dataDirectory);
    static QString lockFilePath(const QString &dataDirectory);

Q_SIGNALS:
    // A request from a second start, already checked to be a list of texts.
    void requestReceived(const QStringList &request);

private:
    void readRequest(QLocalSocket *socket);

    QString m_dataDirectory;
    QLockFile m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace quillo::app
