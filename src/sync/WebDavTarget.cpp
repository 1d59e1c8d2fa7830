/*
 * Syncs files with one WebDAV folder: lists them, and fetches, stores or deletes one at a time,
 * with a version tag to notice changes made elsewhere. An address first goes through
 * collectionUrl(), and the resulting form is the base for the key, the file URLs and the matching
 * of hrefs in a listing. Each operation blocks in send(), which gathers status, body and tag into
 * an Answer that failure() can put into words. send() also resets the lost-contact and
 * refused-credentials flags, so they describe the latest request and must be read before another
 * one is sent.
 */
#include "sync/WebDavTarget.h"

#include "sync/RemoteName.h"

#include <QAuthenticator>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkRequest>
#include <QSet>
#include <QTimer>
#include <QXmlStreamReader>

namespace quillo::sync {

namespace {

// A note file larger than this is not one of ours: its download is stopped.
constexpr qint64 kLargestFile = 512LL * 1024 * 1024;

// Elements are matched by this namespace and not by prefix, so a server may write <D:href>,
// <d:href> or a bare <href> with a default namespace.
const QString davNamespace = QStringLiteral("DAV:");

bool isLoopback(const QString &host)
{
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // A host that is not a literal IP address leaves this null, which the next line rejects.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

// The tag of a file on a server that gives no entity tag: its length and modification time.
QString fallbackTag(const QString &length, const QString &lastModified)
{
    // An empty tag tells parseListing() that the file has no version at all. One known value is
    // enough for a tag.
    if (length.isEmpty() && lastModified.isEmpty())
        return {};
    // The text begins with "length", never with a quote or W/, so isEntityTag() can tell it from a
    // real entity tag and it is never sent in an If-Match header.
    return QStringLiteral("length %1, modified %2").arg(length, lastModified);
}

bool isEntityTag(const QString &tag)
{
    return tag.startsWith(QLatin1Char('"')) || tag.startsWith(QStringLiteral("W/"));
}

// Status 0 is what send() stores when no HTTP answer arrived.
QString statusText(int status)
{
    return status == 0 ? QStringLiteral("no status") : QStringLiteral("status %1").arg(status);
}

} // namespace

std::optional<QUrl> WebDavTarget::collectionUrl(const QString &address, QString *error)
{
    QUrl url(address.trimmed(), QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
        url.host().isEmpty()) {
        *error = QStringLiteral("a WebDAV address looks like https://user@server/folder/");
        return std::nullopt;
    }
    // The address is kept in the settings; a password there would be kept with it.
    if (!url.password().isEmpty()) {
        *error = QStringLiteral("the address holds a password; leave it out and give the password in "
                                "QUILLO_SYNC_PASSWORD or the desktop's keyring");
        return std::nullopt;
    }
    // File names are appended to the path and the whole URL becomes the key, so nothing may follow
    // the path.
    if (url.hasQuery() || url.hasFragment()) {
        *error = QStringLiteral("a WebDAV folder's address has no '?' or '#' part");
        return std::nullopt;
    }
    if (scheme == QStringLiteral("http") && !isLoopback(url.host())) {
        *error = QStringLiteral("plain http is only used with this machine (localhost); use https for %1")
                     .arg(url.host());
        return std::nullopt;
    }
    url.setScheme(scheme);
    // Resolved hrefs have no "." or ".." segments, so the base they are compared with in
    // nameOfHref() must have none either. Removing the password here also drops the lone colon of
    // an address such as ana:@host.
    url = url.adjusted(QUrl::NormalizePathSegments | QUrl::RemovePassword);
    if ((scheme == QStringLiteral("http") && url.port() == 80) ||
        (scheme == QStringLiteral("https") && url.port() == 443))
        url.setPort(-1);
    // The path is handled in encoded form and set back in strict mode, so its percent escapes are
    // kept as they are and not encoded a second time. The final '/' lets a name be appended
    // directly and keeps /notes from matching /notes2.
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    url.setPath(path, QUrl::StrictMode);
    // Strict mode turns the URL invalid if it cannot take the path, so validity is tested again
    // after the change.
    if (!url.isValid()) {
        *error = QStringLiteral("a WebDAV address looks like https://user@server/folder/");
        return std::nullopt;
    }
    return url;
}

WebDavTarget::WebDavTarget(const QUrl &collection, const QString &password, int timeoutMs)
    : m_collection(collection.adjusted(QUrl::RemovePassword)), m_password(password), m_timeoutMs(timeoutMs)
{
    // A redirect elsewhere would take the password along.
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    // send() still reads the reply after it has finished and then deletes it itself.
    m_network.setAutoDeleteReplies(false);
    QObject::connect(&m_network, &QNetworkAccessManager::authenticationRequired, &m_network,
                     [this](QNetworkReply *reply, QAuthenticator *authenticator) {
                         const QUrl url = reply->url();
                         // Credentials once per request, and only to the collection's server:
                         // asked again, they were refused, and the request ends with 401.
                         if (reply->property("quilloCredentialsGiven").toBool() ||
                             url.scheme() != m_collection.scheme() || url.host() != m_collection.host() ||
                             url.port() != m_collection.port())
                             return;
                         // The mark sits on the reply, so each new request may offer the
                         // credentials once again.
                         reply->setProperty("quilloCredentialsGiven", true);
                         authenticator->setUser(m_collection.userName());
                         authenticator->setPassword(m_password);
                     });
}

// Looks at the prefix only, to choose the kind of target; whether the address can be used is for
// collectionUrl() to decide.
bool isWebAddress(const QString &target)
{
    return target.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           target.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// The user name is part of the key, so two users of the same folder have different keys. The URL
// is written out in full, which is why the collection must already be without a password.
QString WebDavTarget::keyOf(const QUrl &collection)
{
    return QStringLiteral("webdav:") + collection.toString(QUrl::FullyEncoded);
}

QString WebDavTarget::key() const
{
    return keyOf(m_collection);
}

QString WebDavTarget::describe() const
{
    return m_collection.toDisplayString(QUrl::RemovePassword);
}

// Decoded mode takes the name literally: a '%' in it is encoded as %25 and a '?' or '#' stays part
// of the path. Callers check the name with RemoteName::isOurs() first.
QUrl WebDavTarget::fileUrl(const QString &name) const
{
    QUrl url = m_collection;
    url.setPath(m_collection.path(QUrl::FullyDecoded) + name, QUrl::DecodedMode);
    return url;
}

// Sends one request and returns when it finishes or is aborted. Failures are not reported apart:
// the caller has to look at the Answer's status and flags. The local event loop lets timers and
// network events run meanwhile, so other code of this thread can run during the call.
WebDavTarget::Answer WebDavTarget::send(const QByteArray &method, const QUrl &url, const Headers &headers,
                                        const QByteArray &body)
{
    // Counted before sending, so requests that fail are included.
    ++m_requestCounts[QString::fromLatin1(method)];
    QNetworkRequest request(url);
    request.setTransferTimeout(m_timeoutMs);
    // A cached answer could carry an old tag or listing, so the server is asked each time.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
    Answer answer;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, &answer](qint64 received, qint64) {
                         if (received > kLargestFile) {
                             // The flag is set before abort(), because abort() ends the request
                             // with the same cancelled error whatever the cause; the flags are
                             // what tells a large file, a timeout and a stop apart. The same order
                             // holds in the two timers below.
                             answer.tooLarge = true;
                             reply->abort();
                         }
                     });
    // The transfer timeout counts only silence; this bounds the whole request as well, so a
    // server that trickles bytes cannot hold the sync forever, while a large note on a slow
    // line still has the time it needs.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [reply, &answer] {
        answer.timedOut = true;
        reply->abort();
    });
    // With the default of 30,000 ms this allows 600,000 ms, ten minutes, for the whole request.
    deadline.start(m_timeoutMs * 20);
    // A sync being stopped (the window closing) gives up the request instead of waiting.
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, reply, [this, reply, &answer] {
        if (stopRequested()) {
            answer.stopped = true;
            reply->abort();
        }
    });
    // A stop is noticed within about a tenth of a second.
    stopCheck.start(100);
    // If the reply has already finished, no later signal may come to quit the loop, so it is not
    // entered. Excluding user input keeps a click or key press from starting other work in the
    // middle of a request.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    deadline.stop();
    stopCheck.stop();

    // Without an HTTP answer the attribute is empty and toInt() gives 0, the value the other
    // methods take as "no answer".
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.error = reply->error();
    answer.errorText = reply->errorString();
    if (answer.error == QNetworkReply::OperationCanceledError && !answer.tooLarge && !answer.stopped)
        answer.timedOut = true; // the transfer timeout cancels the request
    // An aborted reply is closed and cannot be read; the body then stays empty.
    if (reply->isOpen())
        answer.body = reply->readAll();
    answer.tag = QString::fromUtf8(reply->rawHeader("ETag")).trimmed();
    if (answer.tag.isEmpty())
        answer.tag = fallbackTag(QString::fromLatin1(reply->rawHeader("Content-Length")),
                                 QString::fromLatin1(reply->rawHeader("Last-Modified")));
    reply->deleteLater();
    // Both flags are assigned on every request, so a later success clears an earlier failure.
    m_credentialsRefused = answer.status == 401 || answer.error == QNetworkReply::AuthenticationRequiredError;
    // An ordinary HTTP error such as 404 or 500 shows that the server is reachable and does not
    // count as lost contact. Refused credentials and a stop do count, whatever the status, and a
    // file that was too large does not.
    m_lostContact =
        m_credentialsRefused || answer.stopped ||
        (answer.status == 0 && !answer.tooLarge &&
         (answer.timedOut || answer.error == QNetworkReply::ConnectionRefusedError ||
          answer.error == QNetworkReply::RemoteHostClosedError ||
          answer.error == QNetworkReply::HostNotFoundError || answer.error == QNetworkReply::TimeoutError));
    return answer;
}

// Depth "1" asks for the folder and its direct members, "0" for the named resource alone. The four
// properties are the ones parseListing() reads.
WebDavTarget::Answer WebDavTarget::propfind(const QUrl &url, const QByteArray &depth)
{
    static const QByteArray query = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                    "<d:propfind xmlns:d=\"DAV:\"><d:prop>"
                                    "<d:getetag/><d:getcontentlength/><d:getlastmodified/><d:resourcetype/>"
                                    "</d:prop></d:propfind>";
    return send("PROPFIND", url, {{"Depth", depth}, {"Content-Type", "application/xml; charset=utf-8"}},
                query);
}

// The order matters: the status comes first, then the causes send() recorded itself, then Qt's
// error code. A stopped or timed-out request also carries a cancelled error, which would otherwise
// end in the general "cannot be reached" text.
QString WebDavTarget::connectionFailure(const Answer &answer) const
{
    const QString server = m_collection.host();
    if (answer.status == 401)
        return QStringLiteral("the server %1 refused the user name or password").arg(server);
    if (answer.status == 403)
        return QStringLiteral("the server %1 does not let this user use the folder").arg(server);
    if (answer.stopped)
        return QStringLiteral("the sync with %1 was stopped").arg(server);
    if (answer.timedOut)
        return QStringLiteral("the server %1 did not answer within %2 seconds")
            .arg(server)
            .arg(m_timeoutMs / 1000);
    switch (answer.error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("the server %1 refused the connection (is it running?)").arg(server);
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("the server %1 cannot be found").arg(server);
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the server %1 closed the connection").arg(server);
    case QNetworkReply::TimeoutError:
        return QStringLiteral("the server %1 did not answer in time").arg(server);
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("the secure connection to %1 failed: %2").arg(server, answer.errorText);
    case QNetworkReply::AuthenticationRequiredError:
        return QStringLiteral("the server %1 refused the user name or password").arg(server);
    default:
        break;
    }
    // Qt also reports an error for statuses such as 404. Those have a nonzero status, so the text
    // stays empty and failure() names the status instead.
    if (answer.status == 0 && answer.error != QNetworkReply::NoError)
        return QStringLiteral("the server %1 cannot be reached: %2").arg(server, answer.errorText);
    return {};
}

// Size is tested first, since a download stopped for its size usually has status 200 already and
// would be reported as "answered with status 200".
QString WebDavTarget::failure(const Answer &answer, const QString &what) const
{
    if (answer.tooLarge)
        return QStringLiteral("%1: the file is too large to be a note").arg(what);
    if (const QString text = connectionFailure(answer); !text.isEmpty())
        return QStringLiteral("%1: %2").arg(what, text);
    return QStringLiteral("%1: the server answered with %2").arg(what, statusText(answer.status));
}

// An empty list means a folder without sync files, and nullopt means the listing failed; callers
// must keep the two apart, or a failure would look like a folder whose files are all gone.
std::optional<QList<SyncTarget::Entry>> WebDavTarget::list(QString *error)
{
    const QString what = QStringLiteral("the folder %1 cannot be listed").arg(describe());
    Answer answer = propfind(m_collection, "1");
    if (answer.status == 404) {
        // The first sync with a new folder makes it; the folders above it must exist.
        answer = send("MKCOL", m_collection, {}, {});
        // A folder just made holds nothing, so no second PROPFIND is needed.
        if (isSuccess(answer.status))
            return QList<Entry>();
        if (answer.status == 409) {
            *error = QStringLiteral(
                         "the folder %1 cannot be made: the folder above it does not exist on the server")
                         .arg(describe());
            return std::nullopt;
        }
        *error = failure(answer, QStringLiteral("the folder %1 cannot be made").arg(describe()));
        return std::nullopt;
    }
    // 207 Multi-Status is the regular answer to PROPFIND; a plain 200 is accepted if its body
    // parses as a listing.
    if (answer.status != 207 && answer.status != 200) {
        *error = failure(answer, what);
        return std::nullopt;
    }
    // A body that was cut short is not well-formed XML, so it fails here and does not pass as a
    // shorter list.
    return parseListing(answer.body, error);
}

// With the collection at /notes/, the href /notes/x gives "x", while /notes/ itself gives an empty
// name and /notes/sub/x is refused for its slash.
QString WebDavTarget::nameOfHref(const QString &href) const
{
    const QUrl reference = QUrl::fromEncoded(href.trimmed().toUtf8(), QUrl::StrictMode);
    if (!reference.isValid())
        return {};
    // Servers may send a full URL, an absolute path or a relative one; resolving brings all three
    // to the same form.
    const QUrl url = m_collection.resolved(reference);
    if (url.scheme() != m_collection.scheme() || url.host() != m_collection.host() ||
        url.port(url.scheme() == QStringLiteral("https") ? 443 : 80) !=
            m_collection.port(m_collection.scheme() == QStringLiteral("https") ? 443 : 80))
        return {};
    // Both paths are compared decoded, so a server may escape characters differently from the
    // stored address. The checks below also see the decoded name: a%2Fb becomes a/b and is
    // refused.
    const QString base = m_collection.path(QUrl::FullyDecoded);
    const QString path = url.path(QUrl::FullyDecoded);
    if (!path.startsWith(base))
        return {};
    const QString name = path.mid(base.size());
    if (name.isEmpty() || name == QStringLiteral("..") || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')) || !RemoteName::isOurs(name))
        return {};
    return name;
}

// Values are gathered in two layers. Those of a propstat wait in the part variables until its end
// tag, when its status is known, and only then move to the response; the end of the response makes
// an entry of them.
std::optional<QList<SyncTarget::Entry>> WebDavTarget::parseListing(const QByteArray &xml,
                                                                   QString *error) const
{
    QList<Entry> entries;
    QSet<QString> seen;
    QXmlStreamReader reader(xml);
    // One response's properties, from the parts of it the server answered with 2xx.
    QString href, etag, length, lastModified;
    bool isCollection = false;
    QString partEtag, partLength, partLastModified, partStatus;
    bool partCollection = false;
    // Looks at the reader's current token, so it must be called before readElementText(), which
    // moves the reader on to the end tag.
    auto isDav = [&reader](const char *name) {
        return reader.namespaceUri() == davNamespace && reader.name() == QLatin1String(name);
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::DTD) {
            // Declarations in the answer could expand to anything; a listing needs none.
            *error = QStringLiteral("the server's listing of %1 has a document type declaration, which "
                                    "Quillo does not read")
                         .arg(describe());
            return std::nullopt;
        }
        if (token == QXmlStreamReader::StartElement) {
            if (isDav("response")) {
                // Cleared for each response, or a file without a tag would take over the one
                // before it.
                href.clear(), etag.clear(), length.clear(), lastModified.clear();
                isCollection = false;
            } else if (isDav("propstat")) {
                partEtag.clear(), partLength.clear(), partLastModified.clear(), partStatus.clear();
                partCollection = false;
            } else if (isDav("href") && reader.namespaceUri() == davNamespace) {
                // The first href that is not empty names the resource; later ones inside the same
                // response are ignored.
                if (href.isEmpty())
                    href = reader.readElementText();
            } else if (isDav("getetag")) {
                partEtag = reader.readElementText().trimmed();
            } else if (isDav("getcontentlength")) {
                partLength = reader.readElementText().trimmed();
            } else if (isDav("getlastmodified")) {
                partLastModified = reader.readElementText().trimmed();
            } else if (isDav("status")) {
                partStatus = reader.readElementText().trimmed();
            } else if (isDav("collection")) {
                partCollection = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (isDav("propstat")) {
                // "HTTP/1.1 200 OK": properties the server does not have come in a 404 part.
                const QString code = partStatus.section(QLatin1Char(' '), 1, 1);
                if (code.startsWith(QLatin1Char('2'))) {
                    // An empty value does not overwrite one from an earlier successful part, so
                    // the properties may be spread over several parts in any order.
                    etag = partEtag.isEmpty() ? etag : partEtag;
                    length = partLength.isEmpty() ? length : partLength;
                    lastModified = partLastModified.isEmpty() ? lastModified : partLastModified;
                    isCollection = isCollection || partCollection;
                }
            } else if (isDav("response")) {
                const QString name = nameOfHref(href);
                // The folder's own entry falls out here with an empty name, as do subfolders and
                // foreign files. If a name comes twice, the first entry with a tag is kept.
                if (name.isEmpty() || isCollection || seen.contains(name))
                    continue;
                const QString tag = etag.isEmpty() ? fallbackTag(length, lastModified) : etag;
                if (tag.isEmpty())
                    continue; // a file without any version cannot be synced safely
                seen.insert(name);
                entries.append(Entry{name, tag});
            }
        }
    }
    // The loop also ends on a syntax error, so this test must come before the entries are
    // returned; those read up to the error are thrown away.
    if (reader.hasError()) {
        *error = QStringLiteral("the server's listing of %1 cannot be read: %2")
                     .arg(describe(), reader.errorString());
        return std::nullopt;
    }
    return entries;
}

// The tag comes from the same answer as the bytes, so the two belong together. `tag` may be null
// when the caller does not need it.
std::optional<QByteArray> WebDavTarget::read(const QString &name, QString *tag, QString *error)
{
    if (!RemoteName::isOurs(name)) {
        *error = QStringLiteral("%1 is not a name of a Quillo sync file").arg(name);
        return std::nullopt;
    }
    const Answer answer = send("GET", fileUrl(name), {}, {});
    if (answer.status != 200 || answer.tooLarge) {
        *error = answer.status == 404 ? QStringLiteral("%1 is no longer on the server").arg(name)
                                      : failure(answer, QStringLiteral("%1 cannot be read").arg(name));
        return std::nullopt;
    }
    if (tag)
        *tag = answer.tag;
    return answer.body;
}

// The expected tag chooses the condition: empty means the file must not exist yet, an entity tag
// means it must be unchanged, and a fallback tag sends no condition.
bool WebDavTarget::write(const QString &name, const QByteArray &bytes, const QString &expectedTag,
                         QString *tag, QString *error)
{
    if (!RemoteName::isOurs(name)) {
        *error = QStringLiteral("%1 is not a name of a Quillo sync file").arg(name);
        return false;
    }
    Headers headers{{"Content-Type", "application/octet-stream"}};
    if (expectedTag.isEmpty())
        headers.append(std::pair<QByteArray, QByteArray>("If-None-Match", "*"));
    else if (isEntityTag(expectedTag))
        headers.append(std::pair<QByteArray, QByteArray>("If-Match", expectedTag.toUtf8()));
    // A server without entity tags cannot be asked to compare: the write goes unconditionally.
    const Answer answer = send("PUT", fileUrl(name), headers, bytes);
    // 412 means the condition did not hold and the server kept its own file. `tag` is left
    // untouched, so the caller must not take it as a new version.
    if (answer.status == 412) {
        *error = QStringLiteral("%1 changed on the server meanwhile; the next sync takes it in").arg(name);
        return false;
    }
    if (!isSuccess(answer.status)) {
        *error = failure(answer, QStringLiteral("%1 cannot be written").arg(name));
        return false;
    }
    if (!tag)
        return true;
    // Only an entity tag is taken from this answer. A fallback tag here would be made from the
    // length and date of the PUT answer itself, not of the stored file.
    if (isEntityTag(answer.tag)) {
        *tag = answer.tag;
        return true;
    }
    // No entity tag with the answer: the file's own properties give its tag.
    const Answer properties = propfind(fileUrl(name), "0");
    // The file is already stored at this point, so a failure to learn its tag is not passed on as
    // an error.
    QString listError;
    const std::optional<QList<Entry>> entries =
        isSuccess(properties.status) ? parseListing(properties.body, &listError) : std::nullopt;
    // This also covers a listing that parsed but had no usable entry, which constFirst() below
    // could not handle.
    if (!entries || entries->isEmpty()) {
        // Written, but with no tag the next sync reads it back and finds it the same.
        tag->clear();
        return true;
    }
    *tag = entries->constFirst().tag;
    return true;
}

// Only an entity tag makes the deletion conditional; with an empty or fallback tag the file is
// deleted whatever its present version.
bool WebDavTarget::remove(const QString &name, const QString &expectedTag, QString *error)
{
    if (!RemoteName::isOurs(name)) {
        *error = QStringLiteral("%1 is not a name of a Quillo sync file").arg(name);
        return false;
    }
    Headers headers;
    if (isEntityTag(expectedTag))
        headers.append(std::pair<QByteArray, QByteArray>("If-Match", expectedTag.toUtf8()));
    const Answer answer = send("DELETE", fileUrl(name), headers, {});
    // A file that is already gone counts as removed, so repeating a deletion whose answer was lost
    // succeeds.
    if (isSuccess(answer.status) || answer.status == 404)
        return true;
    if (answer.status == 412) {
        *error = QStringLiteral("%1 changed on the server meanwhile; the next sync takes it in").arg(name);
        return false;
    }
    *error = failure(answer, QStringLiteral("%1 cannot be removed").arg(name));
    return false;
}

} // namespace quillo::sync
