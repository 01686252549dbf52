#pragma once

// The HTTP client of the console's backend calls: one QNetworkAccessManager
// shared by every API request, redirects followed only within the same origin,
// TLS errors never ignored.
//
// A reply that carries an HTTP status is a response, whatever its status; only
// transport failures (name lookup, refused or closed connection, TLS, time-out)
// raise HttpError. Its text names the failure with fixed words that callers may
// match: "Failed host lookup", "Connection refused", "Connection closed",
// "Connection reset", "TLS handshake failed", "timeout".
//
// Every request ends: it has a transfer time limit (no bytes for that long:
// HttpError Timeout), a cap on the answer's size (declared or received: the
// transfer is aborted and HttpResponseTooLargeError raised), and it may run
// under a RequestScope whose end aborts it (HttpError Canceled). An answer cut
// off before its end is a transport failure (Connection closed), never a short
// response. A header whose name or value holds a control character is never
// sent (HttpError InvalidRequest, raised before anything goes out).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QUrl>

#include "platform/request_scope.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <QNetworkReply>

class QNetworkAccessManager;

// Errors that only mirror an HTTP error status: the answer itself arrived whole.
bool isHttpStatusError(QNetworkReply::NetworkError e);

// Request headers in insertion order, names spelled as given.
class HttpHeaders {
public:
    using Entry = std::pair<QString, QString>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Entry> entries);

    // Replaces the entry spelled exactly `name`, else appends one.
    void set(const QString& name, const QString& value);
    // The value under exactly `name`.
    std::optional<QString> value(const QString& name) const;
    // The first entry whose name equals `name` ignoring letter case.
    std::optional<Entry> findIgnoringCase(const QString& name) const;
    bool contains(const QString& name) const { return value(name).has_value(); }

    const QList<Entry>& entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool operator==(const HttpHeaders& other) const = default;

private:
    QList<Entry> m_entries;
};

struct HttpResponse {
    int statusCode = 0;
    QList<std::pair<QByteArray, QByteArray>> headers; // names lower-cased, in arrival order
    QByteArray body;

    // The first header with this name (compared in lower case).
    std::optional<QByteArray> header(const QByteArray& name) const;

    // The body decoded by the Content-Type's charset; application/json without
    // one is UTF-8, anything else without a known charset Latin-1. Raises
    // HttpBodyDecodeError when the bytes are not valid in that charset.
    QString bodyText() const;
    // Whether bodyText() reads the body as UTF-8 (so the bytes can be used as they are).
    bool bodyIsUtf8() const;
};

// A transport failure: no response was received.
class HttpError : public std::runtime_error {
public:
    enum class Kind {
        HostLookup,
        ConnectionRefused,
        ConnectionClosed,
        ConnectionReset,
        Tls,
        Timeout,
        Canceled,       // its RequestScope ended
        InvalidRequest, // refused before sending (a header with control characters)
        Other
    };
    HttpError(Kind kind, const QString& text)
        : std::runtime_error(text.toStdString())
        , m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The answer was larger than the request's cap (declared or received); the
// transfer was aborted. `statusCode` is the answer's status.
class HttpResponseTooLargeError : public std::runtime_error {
public:
    HttpResponseTooLargeError(int statusCode, qint64 capBytes)
        : std::runtime_error("Response too large: more than " + std::to_string(capBytes) + " bytes")
        , m_statusCode(statusCode)
    {
    }
    int statusCode() const { return m_statusCode; }

private:
    int m_statusCode;
};

// The body of a response could not be read in its charset.
class HttpBodyDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What ends a request besides its answer.
struct HttpLimits {
    static constexpr qint64 apiAnswerCapBytes = 8 * 1024 * 1024;

    int transferTimeoutMs = 30000;             // no bytes moving for this long: Timeout
    qint64 maxBodyBytes = apiAnswerCapBytes;   // < 0: no cap
    RequestScope::Ref scope;                   // none: only the limits above end it
};

struct HttpRequest {
    QByteArray method; // "GET", "POST", "PUT", "PATCH", "DELETE"
    QUrl url;
    HttpHeaders headers;
    std::optional<QByteArray> body; // none: no body at all
    HttpLimits limits;
};

struct MultipartPart {
    QString name;
    std::optional<QString> fileName; // none: no filename parameter
    QByteArray contentType;
    QByteArray bytes;
};

// A multipart/form-data request, built anew for every attempt.
struct MultipartRequest {
    QByteArray method;
    QUrl url;
    HttpHeaders headers; // the multipart Content-Type with its boundary is added when sent
    QList<MultipartPart> parts;
    HttpLimits limits;   // its transfer limit applies once the response has started
};

class HttpClient {
public:
    virtual ~HttpClient() = default;

    // The most a reply holds unread: the network stops reading beyond it.
    static constexpr qint64 readBufferBytes = 256 * 1024;

    // Sends `request`; headers go out as given, except that a body sent with a
    // Content-Type that names no charset gets "; charset=utf-8" added.
    virtual QCoro::Task<HttpResponse> send(HttpRequest request);

    // Sends `request` and waits at most `responseStartTimeoutMs` for the status
    // and headers (raises TimeoutError and aborts after that), then reads the
    // whole body under the request's limits.
    virtual QCoro::Task<HttpResponse> sendMultipart(MultipartRequest request, int responseStartTimeoutMs);

    // The client of the backend calls, created on first use.
    static HttpClient& api();

    // Requests sent through send() or sendMultipart() to `origin` (the
    // scheme, host and port of a URL; every origin when empty) whose outcome
    // has not yet been handed back to their caller.
    int openRequests(const QUrl& origin = {}) const;

protected:
    QNetworkAccessManager& manager();

private:
    class OpenRequest;

    QNetworkAccessManager* m_manager = nullptr;
    QHash<QString, int> m_openRequests; // by origin
};
