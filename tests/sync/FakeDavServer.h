/*
 * Speaks just enough HTTP on a local socket for a WebDAV client under test to list, fetch, store
 * and delete files. serve gathers a connection's bytes, cuts whole requests out of them and logs
 * them in requests; answer then works on the files map and builds the response through reply. A
 * test steers the server by setting the public fields between requests, and reads the log and the
 * map directly afterwards.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace quillo::test {

// A WebDAV server in this process, for what rclone does not do: it keeps files in memory,
// gives each write a new entity tag and honours If-Match and If-None-Match, answers a PUT
// with `putStatus` when that is set, and stays silent when `silent` is. Every request is
// kept, with its headers. It answers from the event loop the client's requests wait in.
class FakeDavServer
{
public:
    struct Request
    {
        QByteArray method, path;
        QHash<QByteArray, QByteArray> headers;
    };
    struct File
    {
        QByteArray etag, bytes;
    };

    FakeDavServer()
    {
        // Port 0 lets the system pick a free port, which url() then reports, so several servers
        // can run at once.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString url() const { return QStringLiteral("http://ana@127.0.0.1:%1/dav/").arg(m_server.serverPort()); }

    QList<Request> requests;
    QHash<QByteArray, File> files; // by name
    int putStatus = 0;
    // A file another machine writes just before a DELETE of it arrives.
    QByteArray changedBeforeDelete;
    bool silent = false;

private:
    // readyRead may bring part of a request or several at once. The bytes wait in the socket's
    // buffer until the headers and the whole body are there, and what follows them stays for the
    // next turn of the loop.
    void serve(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        for (;;) {
            const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
            Request request;
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.path = first.value(1);
            // Names are stored in lower case, so lookups must use it too: If-Match is found as
            // if-match. trimmed also drops the carriage return that splitting at the line feed
            // leaves behind.
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                           lines[i].mid(colon + 1).trimmed());
            }
            // No Content-Length counts as no body, as for a GET. With headerEnd at 100 and a
            // length of 20 the request is complete at 124 bytes; the 4 are the two line ends that
            // close the headers.
            const qsizetype length = request.headers.value("content-length", "0").toLongLong();
            if (buffer.size() < headerEnd + 4 + length)
                return;
            const QByteArray body = buffer.mid(headerEnd + 4, length);
            buffer.remove(0, headerEnd + 4 + length);
            // Logged before silent is looked at, so a request that gets no answer can still be
            // checked.
            requests.append(request);
            if (!silent)
                socket->write(answer(request, body));
        }
    }

    static QByteArray reply(int status, const QByteArray &body = {}, const QByteArray &extra = {})
    {
        return "HTTP/1.1 " + QByteArray::number(status) +
               " X\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" + extra + "\r\n" + body;
    }

    QByteArray answer(const Request &request, const QByteArray &body)
    {
        const QByteArray name = request.path.mid(QByteArray("/dav/").size());
        if (request.method == "PROPFIND") {
            QByteArray xml = "<?xml version=\"1.0\"?><d:multistatus xmlns:d=\"DAV:\">";
            for (auto it = files.cbegin(); it != files.cend(); ++it)
                xml += "<d:response><d:href>/dav/" + it.key() + "</d:href><d:propstat><d:prop><d:getetag>" +
                       it->etag +
                       "</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat></d:response>";
            return reply(207, xml + "</d:multistatus>");
        }
        if (request.method == "GET")
            return files.contains(name) ? reply(200, files[name].bytes, "ETag: " + files[name].etag + "\r\n")
                                        : reply(404);
        if (request.method == "PUT") {
            const QByteArray ifMatch = request.headers.value("if-match");
            const bool exists = files.contains(name);
            // A forced status comes before the entity tag checks and leaves the files as they
            // were.
            if (putStatus != 0)
                return reply(putStatus);
            // If-Match fails on a missing file as well as on another tag. A PUT with neither
            // header overwrites.
            if ((request.headers.value("if-none-match") == "*" && exists) ||
                (!ifMatch.isEmpty() && (!exists || files[name].etag != ifMatch)))
                return reply(412);
            // One counter serves all files, so a file stored again after its deletion gets a tag
            // it never had before.
            const QByteArray etag = "\"v" + QByteArray::number(++m_version) + "\"";
            files.insert(name, File{etag, body});
            return reply(201, {}, "ETag: " + etag + "\r\n");
        }
        if (request.method == "DELETE") {
            const QByteArray ifMatch = request.headers.value("if-match");
            // The changed tag makes a DELETE carrying the tag the client last saw end in 412 and
            // keep the file. Without If-Match the file still goes.
            if (name == changedBeforeDelete && files.contains(name))
                files[name].etag = "\"elsewhere\"";
            if (!ifMatch.isEmpty() && files.contains(name) && files[name].etag != ifMatch)
                return reply(412);
            return reply(files.remove(name) ? 204 : 404);
        }
        return reply(405);
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_version = 0;
};

} // namespace quillo::test
