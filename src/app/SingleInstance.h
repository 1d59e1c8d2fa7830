#pragma once

#include "app/AppTab.h"
#include "browse/NewNoteKind.h"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalSocket;

namespace quillo::app {

class LocalListener;
struct LaunchOptions;

// One running Quillo per data folder. The first process takes a lock file in the data
// folder and listens on a local socket in this user's private folder, named after the data
// folder; a second start hands its request ("new todo", "open <title>", "show") to it and
// exits, so that two processes never write one store. A lock that names no live Quillo
// (left by a process that died, left empty by a power cut, or something else in its place)
// is taken over.
//
// The hand-over is a short exchange, so that a request is carried out exactly when the
// second start reports success: the second start sends the request as one line, the first
// answers "ok", the second confirms with "go" and reports success, and only then does the
// first act. A second start that gives up before the "ok" simply closes: the first then
// never sees a "go" and drops the request.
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
    // What a successful claim had to set right first (a stale lock taken over, something
    // else moved out of its place), for the user; empty when nothing.
    QString claimNotice() const { return m_claimNotice; }
    // Starts listening for requests; only after a successful claim.
    bool listen(QString *error = nullptr);
    // How long a connection may take to complete its request before it is closed.
    void setConnectionTimeout(int milliseconds) { m_connectionTimeoutMs = milliseconds; }

    // Sends a request to the process that owns the data folder and waits up to `timeoutMs`
    // for it to be taken. True only when it was taken and will be carried out; when false,
    // it will not be.
    static bool handOver(const QString &dataDirectory, const QStringList &request, int timeoutMs,
                         QString *error = nullptr);
    // The request a second start hands over for its command line: "new <kind>" for --new,
    // else "open <title>" for --open, else "show <tab>" for --show, else a bare "show".
    static QStringList requestFor(const LaunchOptions &options);

    // The socket's path in this user's private folder; empty with `error` set when there is
    // no private folder.
    static QString serverPath(const QString &dataDirectory, QString *error = nullptr);
    static QString lockFilePath(const QString &dataDirectory);

Q_SIGNALS:
    // A request from a second start, already checked to be a list of texts; the program
    // brings its window forward on every one. What a known request asks for follows as one
    // of the three signals below; an unknown one gets none of them.
    void requestReceived(const QStringList &request);
    void newNoteRequested(quillo::browse::NewNoteKind kind);
    void openRequested(const QString &title);
    void tabRequested(quillo::app::AppTab tab);
    // Something the user should know about the listening (it goes on all the same).
    void problem(const QString &message);

private:
    enum class LockState { live, cleared, stuck };
    LockState inspectLock(QString *problem);
    void accept(QLocalSocket *socket);
    void readFrom(QLocalSocket *socket);
    void announce(const QStringList &request);

    QString m_dataDirectory;
    QLockFile m_lock;
    LocalListener *m_listener = nullptr;
    QString m_claimNotice;
    int m_connectionTimeoutMs = 5000;
};

} // namespace quillo::app
