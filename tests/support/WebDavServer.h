#pragma once

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <memory>

namespace quillo::test {

// A WebDAV server of our own on this machine: `rclone serve webdav` on a folder, on a free
// port of 127.0.0.1, with a user and a password. It can be stopped and started again on the
// same port and folder, as a server that goes away and comes back.
class WebDavServer
{
public:
    static inline const QString user = QStringLiteral("quillo");
    static inline const QString password = QStringLiteral("s3cret-pass");

    explicit WebDavServer(QString folder) : m_folder(std::move(folder)) {}
    ~WebDavServer() { stop(); }

    // Empty when the server answers; otherwise why it could not be started.
    QString start()
    {
        const QString rclone = QStandardPaths::findExecutable(QStringLiteral("rclone"));
        if (rclone.isEmpty())
            return QStringLiteral("rclone is not installed; run scripts/setup, which installs it");
        if (m_port == 0) {
            QTcpServer probe;
            if (!probe.listen(QHostAddress::LocalHost, 0))
                return QStringLiteral("no free port on 127.0.0.1: ") + probe.errorString();
            m_port = probe.serverPort();
        }
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->start(rclone, {QStringLiteral("serve"), QStringLiteral("webdav"), m_folder,
                                  QStringLiteral("--addr"), QStringLiteral("127.0.0.1:%1").arg(m_port),
                                  QStringLiteral("--user"), user, QStringLiteral("--pass"), password,
                                  QStringLiteral("--log-level"), QStringLiteral("ERROR")});
        if (!m_process->waitForStarted(10'000))
            return QStringLiteral("rclone did not start: ") + m_process->errorString();
        // It answers once it listens.
        for (int attempt = 0; attempt < 200; ++attempt) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, m_port);
            if (socket.waitForConnected(100))
                return {};
            if (m_process->state() != QProcess::Running)
                return QStringLiteral("rclone stopped at start (exit status %1)").arg(m_process->exitCode());
            QThread::msleep(50);
        }
        return QStringLiteral("rclone does not answer on port %1").arg(m_port);
    }

    void stop()
    {
        if (!m_process)
            return;
        m_process->kill();
        m_process->waitForFinished(10'000);
        m_process.reset();
    }

    quint16 port() const { return m_port; }
    // The address of `collection` (a folder name) on this server, with the user.
    QString url(const QString &collection) const
    {
        return QStringLiteral("http://%1@127.0.0.1:%2/%3/").arg(user).arg(m_port).arg(collection);
    }

private:
    QString m_folder;
    quint16 m_port = 0;
    std::unique_ptr<QProcess> m_process;
};

} // namespace quillo::test
