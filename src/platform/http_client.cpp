/*
 * Sends HTTP requests through one shared QNetworkAccessManager as QCoro tasks and turns each
 * finished QNetworkReply into an HttpResponse or a typed error. send() and sendMultipart() follow
 * the same path: count the request as open for its origin, build a QNetworkRequest with checked
 * headers, and start the reply. They then attach a ReplyWatch that enforces the body cap, register
 * with the caller's RequestScope, await completion and let takeResponse classify the outcome. The
 * watch is shared through shared_ptr with the signal handlers, so its flags survive until
 * takeResponse reads them. HttpResponse decodes bodies by the declared charset, strictly for UTF-8
 * and for named codecs.
 */
#include "platform/http_client.h"

#include "helpers/async.h"

#include <QCoreApplication>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>

#include <QCoro/QCoroNetworkReply>

#include <memory>

HttpHeaders::HttpHeaders(std::initializer_list<Entry> entries)
{
    // A repeated name keeps its first position and takes the later value.
    for (const auto& [name, value] : entries)
        set(name, value);
}

void HttpHeaders::set(const QString& name, const QString& value)
{
    // Names compare case-sensitively here, so "Accept" and "accept" are two entries;
    // findIgnoringCase is the case-insensitive lookup.
    for (auto& entry : m_entries) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    m_entries.append({name, value});
}

std::optional<QString> HttpHeaders::value(const QString& name) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == name)
            return entry.second;
    }
    return std::nullopt;
}

std::optional<HttpHeaders::Entry> HttpHeaders::findIgnoringCase(const QString& name) const
{
    for (const auto& entry : m_entries) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return std::nullopt;
}

std::optional<QByteArray> HttpResponse::header(const QByteArray& name) const
{
    // takeResponse stores names in lower case, so lowering the query makes the lookup
    // case-insensitive; the first match wins when a header repeats.
    const QByteArray lower = name.toLower();
    for (const auto& [key, value] : headers) {
        if (key == lower)
            return value;
    }
    return std::nullopt;
}

bool isHttpStatusError(QNetworkReply::NetworkError e)
{
    // These are Qt's content, protocol-operation and server error ranges, which Qt uses for HTTP
    // error statuses; ProtocolFailure lies outside them and is left to throwTransportError.
    return (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError)
        || (e >= QNetworkReply::ProtocolUnknownError && e <= QNetworkReply::ProtocolInvalidOperationError)
        || (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
}

namespace {

struct MediaType {
    QByteArray mime;                  // lower case, no parameters
    std::optional<QByteArray> charset; // lower case, unquoted
};

MediaType parseMediaType(const QByteArray& value)
{
    MediaType type;
    const QList<QByteArray> pieces = value.split(';');
    // For example, `Application/JSON; Charset="UTF-8"` gives mime "application/json" and charset
    // "utf-8".
    type.mime = pieces.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QByteArray piece = pieces[i].trimmed();
        const qsizetype eq = piece.indexOf('=');
        // A piece with no '=' or a leading '=' is skipped; if charset appears twice, the last one
        // wins.
        if (eq <= 0)
            continue;
        if (piece.left(eq).trimmed().toLower() != "charset")
            continue;
        QByteArray charset = piece.mid(eq + 1).trimmed();
        if (charset.size() >= 2 && charset.startsWith('"') && charset.endsWith('"'))
            charset = charset.mid(1, charset.size() - 2);
        type.charset = charset.toLower();
    }
    return type;
}

QString decodeStrict(QStringDecoder& decoder, const QByteArray& bytes, const QByteArray& charsetName)
{
    QString text = decoder.decode(bytes);
    // The decoder is stateless, so any invalid sequence throws HttpBodyDecodeError instead of
    // producing replacement characters.
    if (decoder.hasError())
        throw HttpBodyDecodeError("Response body is not valid " + charsetName.toStdString());
    return text;
}

QString decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return decodeStrict(decoder, bytes, "UTF-8");
}

bool hasCharset(const QString& contentType)
{
    // Matches "charset" anywhere in the value, even inside another parameter, in which case the
    // value is left unchanged.
    return contentType.contains(QLatin1String("charset"), Qt::CaseInsensitive);
}

bool hasControlCharacter(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // C0 controls (including CR, LF and tab) and DEL are all refused.
        if (u < 0x20 || u == 0x7f)
            return true;
    }
    return false;
}

QNetworkRequest makeRequest(const QUrl& url, const HttpHeaders& headers, bool addCharset, const HttpLimits& limits)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // Zero or a negative value leaves Qt's transfer timeout unset.
    if (limits.transferTimeoutMs > 0)
        request.setTransferTimeout(limits.transferTimeoutMs);
    for (const auto& [name, value] : headers.entries()) {
        // A line break in a value would end the header and start one of the
        // sender's choosing. The value is not named: it may be a token.
        if (hasControlCharacter(name) || hasControlCharacter(value))
            throw HttpError(HttpError::Kind::InvalidRequest,
                            QStringLiteral("Request refused: header \"%1\" holds control characters")
                                .arg(hasControlCharacter(name) ? QStringLiteral("?") : name));
        QString v = value;
        // Applied only to requests with a body: for example, "application/json" is sent as
        // "application/json; charset=utf-8", while a value that already names a charset is kept.
        if (addCharset && name.compare(QLatin1String("content-type"), Qt::CaseInsensitive) == 0 && !hasCharset(v))
            v += QStringLiteral("; charset=utf-8");
        request.setRawHeader(name.toUtf8(), v.toUtf8());
    }
    return request;
}

// What happened to a reply while it ran, besides its own outcome.
struct ReplyWatch {
    // -1 means no cap; the three flags record which of this file's own aborts ended the reply.
    qint64 cap = -1;
    QByteArray body;
    bool tooLarge = false;
    bool canceled = false;
    bool responseStartTimedOut = false;
};

[[noreturn]] void throwTransportError(QNetworkReply* reply)
{
    const QString detail = reply->errorString();
    const QString host = reply->url().host();
    using K = HttpError::Kind;
    switch (reply->error()) {
    case QNetworkReply::HostNotFoundError:
        throw HttpError(K::HostLookup, QStringLiteral("Failed host lookup: '%1' (%2)").arg(host, detail));
    case QNetworkReply::ConnectionRefusedError:
        throw HttpError(K::ConnectionRefused, QStringLiteral("Connection refused (%1)").arg(detail));
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProtocolFailure:
        throw HttpError(K::ConnectionClosed,
                        QStringLiteral("Connection closed before a full response was received (%1)").arg(detail));
    case QNetworkReply::SslHandshakeFailedError:
        throw HttpError(K::Tls, QStringLiteral("TLS handshake failed (%1)").arg(detail));
    case QNetworkReply::TimeoutError:
    // Every abort this file makes sets a watch flag that is checked earlier in takeResponse, so a
    // cancel arriving here is taken for Qt's transfer timeout.
    case QNetworkReply::OperationCanceledError: // the transfer limit (the other aborts are ours and known)
        throw HttpError(K::Timeout, QStringLiteral("Connection timeout: no data within the transfer limit (%1)").arg(detail));
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        throw HttpError(K::ConnectionReset, QStringLiteral("Connection reset (%1)").arg(detail));
    default:
        break;
    }
    throw HttpError(K::Other, QStringLiteral("HTTP request failed: %1").arg(detail));
}

// Turns a finished reply into a response, or raises what ended it.
HttpResponse takeResponse(QNetworkReply* reply, ReplyWatch& watch)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The flags are checked before reply->error(), because each abort leaves
    // OperationCanceledError, which would otherwise read as a timeout.
    if (watch.tooLarge)
        throw HttpResponseTooLargeError(status.toInt(), watch.cap);
    if (watch.canceled)
        throw HttpError(HttpError::Kind::Canceled, QStringLiteral("Request canceled: its owner has gone"));
    if (watch.responseStartTimedOut)
        throw TimeoutError(QStringLiteral("Multipart request timeout: no response within the limit"));
    const QNetworkReply::NetworkError error = reply->error();
    // A reply carrying an HTTP error status such as 404 or 500 is returned as a normal response;
    // the caller reads statusCode.
    if (status.isValid() && (error == QNetworkReply::NoError || isHttpStatusError(error))) {
        HttpResponse response;
        response.statusCode = status.toInt();
        for (const auto& [name, value] : reply->rawHeaderPairs())
            response.headers.append({name.toLower(), value});
        // Bytes already drained by readyRead come first, then whatever is still unread in the
        // reply.
        response.body = std::move(watch.body);
        response.body += reply->readAll();
        // Checked again because the final readAll() bypasses the readyRead check.
        if (watch.cap >= 0 && response.body.size() > watch.cap)
            throw HttpResponseTooLargeError(response.statusCode, watch.cap);
        return response;
    }
    throwTransportError(reply);
}

// Follows a running reply: the size cap (declared or received), the scope.
// The body read so far is kept in `watch`.
void watchReply(QNetworkReply* reply, const std::shared_ptr<ReplyWatch>& watch)
{
    // Qt's network thread stops reading from the socket once this much waits
    // to be read here: however busy the event loop is, a body never holds
    // more than the cap and this buffer.
    reply->setReadBufferSize(HttpClient::readBufferBytes);
    const QPointer<QNetworkReply> guard = reply;
    // Strictly greater than: a body of exactly `cap` bytes is allowed.
    const auto overCap = [watch](qint64 size) { return watch->cap >= 0 && size > watch->cap; };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [guard, watch, overCap] {
        if (!guard || watch->tooLarge)
            return;
        bool ok = false;
        const qint64 declared = guard->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        // A declared Content-Length over the cap aborts before any body is read; for example, cap
        // 1000 with Content-Length 5000.
        if (ok && overCap(declared)) {
            watch->tooLarge = true;
            guard->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [guard, watch, overCap] {
        if (!guard || watch->tooLarge || watch->canceled)
            return;
        // Draining the buffer on each signal keeps Qt reading from the socket.
        watch->body += guard->readAll();
        if (overCap(watch->body.size())) {
            watch->tooLarge = true;
            // The partial body is dropped at once, since takeResponse throws on tooLarge without
            // using it.
            watch->body.clear();
            guard->abort();
        }
    });
}

// Registers the reply with its scope for as long as it runs.
class ScopeRegistration {
public:
    ScopeRegistration(const RequestScope::Ref& scope, QNetworkReply* reply, const std::shared_ptr<ReplyWatch>& watch)
        : m_scope(scope)
    {
        if (!m_scope)
            return;
        // The scope may fire after the reply is gone; the QPointer turns that into a no-op.
        const QPointer<QNetworkReply> guard = reply;
        m_id = m_scope->add([guard, watch] {
            if (!guard || guard->isFinished())
                return;
            watch->canceled = true;
            guard->abort();
        });
    }
    ~ScopeRegistration()
    {
        // Declared after the ReplyPtr in send() and sendMultipart(), so this runs first and the
        // scope stops referring to the reply before it is handed to deleteLater.
        if (m_scope)
            m_scope->remove(m_id);
    }
    ScopeRegistration(const ScopeRegistration&) = delete;
    ScopeRegistration& operator=(const ScopeRegistration&) = delete;

private:
    RequestScope::Ref m_scope;
    quint64 m_id = 0;
};

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const
    {
        if (reply)
            reply->deleteLater();
    }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

QByteArray quotedParameter(const QString& value)
{
    // Form-data parameters are quoted strings: no quote or line break may break out.
    QByteArray bytes = value.toUtf8();
    // For example, a name `a"b` becomes `"a%22b"`, so the value cannot close the quotes or start a
    // new header line.
    bytes.replace('"', "%22");
    bytes.replace('\r', "%0D");
    bytes.replace('\n', "%0A");
    return '"' + bytes + '"';
}

} // namespace

QString HttpResponse::bodyText() const
{
    // With no content-type header, the empty value gives no charset and an empty mime, so the body
    // is read as Latin-1.
    const MediaType type = parseMediaType(header("content-type").value_or(QByteArray()));
    if (type.charset) {
        if (*type.charset == "utf-8" || *type.charset == "utf8")
            return decodeUtf8(body);
        if (*type.charset == "iso-8859-1" || *type.charset == "latin1" || *type.charset == "latin-1")
            return QString::fromLatin1(body);
        QStringDecoder decoder(type.charset->constData(), QStringConverter::Flag::Stateless);
        if (decoder.isValid())
            return decodeStrict(decoder, body, *type.charset);
        // An unknown charset name falls back to Latin-1, which maps every byte and never fails.
        return QString::fromLatin1(body);
    }
    // JSON without a charset is decoded as strict UTF-8.
    if (type.mime == "application/json")
        return decodeUtf8(body);
    return QString::fromLatin1(body);
}

bool HttpResponse::bodyIsUtf8() const
{
    const MediaType type = parseMediaType(header("content-type").value_or(QByteArray()));
    if (type.charset)
        return *type.charset == "utf-8" || *type.charset == "utf8";
    // Follows the same rules as bodyText, answering true exactly when bodyText decodes as UTF-8.
    return type.mime == "application/json";
}

namespace {

QString originOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':')
        + QString::number(url.port(scheme == QLatin1String("https") ? 443 : 80));
}

} // namespace

// Counts one request as open for as long as its send runs.
class HttpClient::OpenRequest {
public:
    OpenRequest(HttpClient& client, const QUrl& url)
        : m_counts(client.m_openRequests)
        , m_origin(originOf(url))
    {
        ++m_counts[m_origin];
    }
    ~OpenRequest()
    {
        // Entries that drop to zero are removed, so the hash holds only origins with requests in
        // flight.
        if (--m_counts[m_origin] <= 0)
            m_counts.remove(m_origin);
    }
    OpenRequest(const OpenRequest&) = delete;
    OpenRequest& operator=(const OpenRequest&) = delete;

private:
    QHash<QString, int>& m_counts;
    QString m_origin;
};

int HttpClient::openRequests(const QUrl& origin) const
{
    // An empty URL sums the counts over all origins.
    if (!origin.isEmpty())
        return m_openRequests.value(originOf(origin));
    int all = 0;
    for (const int n : m_openRequests)
        all += n;
    return all;
}

QNetworkAccessManager& HttpClient::manager()
{
    // Held through a QPointer so that a manager destroyed with its parent is recreated on the next
    // call.
    static QPointer<QNetworkAccessManager> shared;
    if (!shared) {
        shared = new QNetworkAccessManager(QCoreApplication::instance());
        shared->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    }
    return *shared;
}

HttpClient& HttpClient::api()
{
    static HttpClient client;
    return client;
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    // The count lasts until the coroutine ends, including across awaits and thrown errors.
    const OpenRequest open(*this, request.url);
    const bool withBody = request.body.has_value();
    const QNetworkRequest qreq = makeRequest(request.url, request.headers, withBody, request.limits);
    QNetworkAccessManager& nam = manager();
    ReplyPtr reply;
    // GET and DELETE without a body use Qt's dedicated calls; any other method, or any request
    // with a body, goes through sendCustomRequest with the method as given.
    if (request.method == "GET" && !withBody)
        reply.reset(nam.get(qreq));
    else if (request.method == "DELETE" && !withBody)
        reply.reset(nam.deleteResource(qreq));
    else if (withBody)
        reply.reset(nam.sendCustomRequest(qreq, request.method, *request.body));
    else
        reply.reset(nam.sendCustomRequest(qreq, request.method));
    auto watch = std::make_shared<ReplyWatch>();
    watch->cap = request.limits.maxBodyBytes;
    // Handlers are connected right after the reply is created, before the event loop can run, so
    // no signal is missed.
    watchReply(reply.get(), watch);
    const ScopeRegistration registration(request.limits.scope, reply.get(), watch);
    // A reply that has already finished will not signal again, so it is not awaited.
    if (!reply->isFinished())
        co_await reply.get();
    co_return takeResponse(reply.get(), *watch);
}

QCoro::Task<HttpResponse> HttpClient::sendMultipart(MultipartRequest request, int responseStartTimeoutMs)
{
    const OpenRequest open(*this, request.url);
    // Owned here until the reply exists; if makeRequest throws below, it is deleted by hand.
    auto* multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const MultipartPart& part : request.parts) {
        QHttpPart httpPart;
        QByteArray disposition = "form-data; name=" + quotedParameter(part.name);
        if (part.fileName)
            disposition += "; filename=" + quotedParameter(*part.fileName);
        httpPart.setRawHeader("Content-Disposition", disposition);
        httpPart.setRawHeader("Content-Type", part.contentType);
        httpPart.setBody(part.bytes);
        multiPart->append(httpPart);
    }
    QNetworkRequest qreq;
    try {
        qreq = makeRequest(request.url, request.headers, false, request.limits);
    } catch (...) {
        delete multiPart;
        throw;
    }
    ReplyPtr reply(manager().sendCustomRequest(qreq, request.method, multiPart));
    // Parenting to the reply keeps the multipart alive while it uploads and deletes it with the
    // reply.
    multiPart->setParent(reply.get());

    auto watch = std::make_shared<ReplyWatch>();
    watch->cap = request.limits.maxBodyBytes;
    watchReply(reply.get(), watch);
    const ScopeRegistration registration(request.limits.scope, reply.get(), watch);
    QPointer<QNetworkReply> guard = reply.get();
    // A precise timer: a coarse one (Qt's choice from 2 s on) may end the
    // attempt up to 5% before its limit.
    QTimer::singleShot(qMax(0, responseStartTimeoutMs), Qt::PreciseTimer, reply.get(), [guard, watch] {
        if (!guard || guard->isFinished())
            return;
        // Once a status has arrived, only the transfer limit applies.
        if (guard->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            return; // the response has started; its body is read under the transfer limit
        watch->responseStartTimedOut = true;
        guard->abort();
    });
    if (!reply->isFinished())
        co_await reply.get();
    // A response that never started is the attempt's time-out, even when the
    // transfer limit (set above the attempt's) or a late abort ended it.
    const QNetworkReply::NetworkError error = reply->error();
    // For example, if the transfer limit fires before this timer, leaving OperationCanceledError
    // and no status, the outcome is reported as TimeoutError rather than an HttpError of kind
    // Timeout.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && !watch->canceled
        && (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError))
        watch->responseStartTimedOut = true;
    co_return takeResponse(reply.get(), *watch);
}
