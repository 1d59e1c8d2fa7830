#pragma once

#include "sync/SyncTarget.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>

#include <optional>
#include <utility>

namespace quillo::sync {

// A collection on a WebDAV server, such as https://ana@dav.example.org/notes/, the user in
// the address and the password given apart. The engine calls it synchronously, so each
// request waits in an event loop of its own, with a time limit; one network access manager
// keeps the connection to the server open between requests.
//
// A file's tag is its entity tag (its length and modification time on a server that gives
// none). Writes send the whole file, on condition that it still has the tag agreed on
// (If-Match) or does not exist yet (If-None-Match: *). Only names of the layout directly
// inside the collection are taken from the server's listing; a name never becomes a path.
// Plain HTTP is used only to this machine; HTTPS checks the server's certificate against
// the system's certificates.
// Whether a sync target names a WebDAV server (an http or https address) rather than a folder.
bool isWebAddress(const QString &target);

class WebDavTarget : public SyncTarget
{
public:
    static constexpr int defaultTimeoutMs = 30'000;

    // The collection's address as synced with: a folder path ending in '/', no password, no
    // default port. None, with `error` saying why, for an address that is not http(s), plain
    // http to another machine, or one holding a password (which would then be kept in the
    // settings).
    static std::optional<QUrl> collectionUrl(const QString &address, QString *error);

    // `collection` as given by collectionUrl().
    WebDavTarget(const QUrl &collection, const QString &password, int timeoutMs = defaultTimeoutMs);

    // The key() of the target of `collection`, without making one.
    static QString keyOf(const QUrl &collection);

    QString key() const override;
    QString describe() const override;
    std::optional<QList<Entry>> list(QString *error) override;
    std::optional<QByteArray> read(const QString &name, QString *tag, QString *error) override;
    bool write(const QString &name, const QByteArray &bytes, const QString &expectedTag, QString *tag,
               QString *error) override;
    bool remove(const QString &name, const QString &expectedTag, QString *error) override;
    bool lostContact() const override { return m_lostContact; }
    bool credentialsRefused() const override { return m_credentialsRefused; }

    // Requests sent so far, by method (PROPFIND, GET, PUT, DELETE, MKCOL).
    const QHash<QString, int> &requestCounts() const { return m_requestCounts; }

    // The files of a PROPFIND answer: those of the layout directly inside the collection,
    // each with its tag. None, with `error` set, for an answer that is not well-formed XML
    // or declares a document type.
    std::optional<QList<Entry>> parseListing(const QByteArray &xml, QString *error) const;

private:
    struct Answer
    {
        int status = 0;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        QString errorText;
        bool timedOut = false;
        bool tooLarge = false;
        bool stopped = false;
        QByteArray body;
        QString tag;
    };
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    Answer send(const QByteArray &method, const QUrl &url, const Headers &headers, const QByteArray &body);
    Answer propfind(const QUrl &url, const QByteArray &depth);
    // Why the request failed, in words for the user; empty when it did not fail at the
    // connection or with the credentials.
    QString connectionFailure(const Answer &answer) const;
    QString failure(const Answer &answer, const QString &what) const;
    // The file name an href of the listing names, when it is a file of the layout directly
    // inside the collection; empty otherwise.
    QString nameOfHref(const QString &href) const;
    QUrl fileUrl(const QString &name) const;

    QUrl m_collection;
    QString m_password;
    int m_timeoutMs;
    QNetworkAccessManager m_network;
    QHash<QString, int> m_requestCounts;
    bool m_lostContact = false;
    bool m_credentialsRefused = false;
};

} // namespace quillo::sync
