#pragma once

// The request layer under AdminApiService: the one place where backend
// requests leave the console. It builds request URLs from the base URL, sends
// JSON requests by method name and prepared multipart requests, and builds the
// headers of authenticated calls (bearer token and tenant). It keeps no
// session state; the caller hands it the access token of every call. The 401
// retry, decoding and error texts live in AdminApiService.

#include "platform/http_client.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>
#include <utility>

// Query parameters in insertion order. std::nullopt (no query) and an empty
// list (a bare "?") are different URLs.
using QueryParams = QList<std::pair<QString, QString>>;

// `request` was given a method other than GET, POST, PUT, PATCH and DELETE.
class UnsupportedHttpMethodError : public std::invalid_argument {
public:
    explicit UnsupportedHttpMethodError(const QString& method)
        : std::invalid_argument(("Unsupported HTTP method: " + method).toStdString())
    {
    }
};

class ApiHandler {
public:
    static inline const QString builtInBaseUrl = QStringLiteral("https://api.ovenlark.example");

    explicit ApiHandler(HttpClient* client = nullptr); // nullptr: HttpClient::api()

    // The backend origin: the base URL build setting, trimmed; the built-in
    // address when that is blank. Read from BuildConfig::current() on every
    // call (the settings are fixed for a process; tests point them at a fake).
    QString baseUrl() const;

    // baseUrl (one trailing "/" dropped) + path as it stands (ids must already
    // be encoded by the caller), then "?" + the encoded query when one is given.
    QUrl uri(const QString& path, const std::optional<QueryParams>& query = std::nullopt) const;

    // Sends by method name ("GET", "POST", "PUT", "PATCH", "DELETE", exact
    // case); any other name raises UnsupportedHttpMethodError before sending.
    // The response comes back whatever its status; transport errors pass through.
    // Every request has the transfer limit Timings::apiTransferTimeoutMs and
    // the answer cap HttpLimits::apiAnswerCapBytes; `scope` ends it early.
    QCoro::Task<HttpResponse> request(QString method, QUrl url, HttpHeaders headers,
                                      std::optional<QString> body = std::nullopt, RequestScope::Ref scope = {});
    QCoro::Task<HttpResponse> get(QUrl url, HttpHeaders headers);
    QCoro::Task<HttpResponse> post(QUrl url, QString body, HttpHeaders headers);
    QCoro::Task<HttpResponse> put(QUrl url, QString body, HttpHeaders headers);
    QCoro::Task<HttpResponse> patch(QUrl url, QString body, HttpHeaders headers);
    QCoro::Task<HttpResponse> del(QUrl url, HttpHeaders headers); // never a body

    // Sends a prepared multipart request, waiting at most
    // Timings::multipartAttemptTimeoutMs for the response to start
    // (TimeoutError after that; not retried here), then reads the whole body
    // (a quarter more than that limit between bytes, the API answer cap;
    // request.limits.scope kept).
    QCoro::Task<HttpResponse> sendMultipart(MultipartRequest request);

    // "Authorization": "Bearer " + token (as given); "X-TenantID" when a tenant
    // resolves; "Content-Type": "application/json" when `json`.
    HttpHeaders authHeaders(const QString& accessToken, bool json = true) const;

    // First non-empty of: the tenant override setting (trimmed), the token's
    // tenant claim, the default tenant id setting (trimmed).
    QString resolveTenantId(const QString& accessToken) const;

    // The token's "tenantId" claim, else its "tenantID" claim, as trimmed text;
    // "" for a blank payload part or any decoding failure.
    static QString tenantFromJwt(const QString& accessToken);

    // "k=v&k2=v2" in the given order; every byte outside A-Z a-z 0-9 - . _ ~
    // percent-encoded (upper-case hex), a space written as "+".
    static QByteArray encodeQuery(const QueryParams& query);
    static QByteArray encodeFormComponent(const QString& text);

private:
    HttpClient* m_client;
};
