#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QLocalServer;
class QLocalSocket;
class QSocketNotifier;

namespace quillo::app {

// Listens on a local socket at a full path and hands over each connection as a
// QLocalSocket. Unlike QLocalServer, which stops listening for good when an accept is
// refused (the open-file limit), a refused accept is reported and tried again shortly,
// and listening goes on.
class LocalListener : public QObject
{
    Q_OBJECT

public:
    explicit LocalListener(QObject *parent = nullptr);
    ~LocalListener() override;

    // Listens at `path`, replacing a socket left there (the caller owns the folder).
    bool listen(const QString &path, QString *error = nullptr);
    void close();
    bool isListening() const;

    // How long to wait before accepting again after a refused accept.
    static constexpr int retryAfterMs = 500;

Q_SIGNALS:
    // A new connection; the socket is a child of the listener.
    void newConnection(QLocalSocket *socket);
    // An accept was refused; said once until accepting works again.
    void acceptFailed(const QString &message);

private:
    void acceptPending();

    QString m_path;
#if defined(Q_OS_LINUX)
    int m_fd = -1;
    quint64 m_inode = 0;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_retry;
    bool m_failing = false;
#else
    QLocalServer *m_server = nullptr;
#endif
};

} // namespace quillo::app
