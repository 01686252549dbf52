/*
 * Turns backend paths into request URLs, sends requests through one HttpClient with fixed size and
 * time limits, and builds the headers of authenticated calls. uri joins baseUrl and a path, then
 * appends a query from encodeQuery, which percent-encodes each key and value with
 * encodeFormComponent. Every verb helper goes through request, which checks the method, attaches a
 * body only for the non-GET verbs and awaits the client. authHeaders asks resolveTenantId for a
 * tenant, which tries the override setting, then tenantFromJwt, then the default setting.
 */
#include "client/api_handler.h"

#include "helpers/build_config.h"
#include "helpers/clock.h"
#include "helpers/jwt_helper.h"

#include <limits>

ApiHandler::ApiHandler(HttpClient* client)
    : m_client(client ? client : &HttpClient::api())
{
}

QString ApiHandler::baseUrl() const
{
    const QString configured = BuildConfig::current().apiBaseUrl.trimmed();
    return configured.isEmpty() ? builtInBaseUrl : configured;
}

QByteArray ApiHandler::encodeFormComponent(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    // Each UTF-8 byte becomes at most three characters (%XX), so this reserve covers the worst
    // case.
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        // Working on unsigned bytes keeps bytes of 0x80 and above positive, so b >> 4 always
        // indexes hex within 0..15.
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.'
            || b == '_' || b == '~') {
            out.append(c);
        } else if (b == ' ') {
            out.append('+');
        } else {
            out.append('%');
            // High nibble first, then low nibble: 'é' is UTF-8 C3 A9 and comes out as %C3%A9, and
            // '/' (0x2F) comes out as %2F.
            out.append(hex[b >> 4]);
            out.append(hex[b & 0x0F]);
        }
    }
    return out;
}

QByteArray ApiHandler::encodeQuery(const QueryParams& query)
{
    QByteArray out;
    for (const auto& [key, value] : query) {
        // The '&' goes only between pairs, so an empty list yields an empty array, which uri turns
        // into a bare "?".
        if (!out.isEmpty())
            out.append('&');
        out.append(encodeFormComponent(key));
        out.append('=');
        out.append(encodeFormComponent(value));
    }
    return out;
}

QUrl ApiHandler::uri(const QString& path, const std::optional<QueryParams>& query) const
{
    QString base = baseUrl();
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + path, QUrl::TolerantMode);
    if (query) {
        // Already fully encoded: StrictMode keeps it byte for byte; an empty
        // (not null) text keeps the bare "?".
        const QString encoded = query->isEmpty() ? QStringLiteral("") : QString::fromLatin1(encodeQuery(*query));
        url.setQuery(encoded, QUrl::StrictMode);
    }
    return url;
}

QCoro::Task<HttpResponse> ApiHandler::request(QString method, QUrl url, HttpHeaders headers,
                                              std::optional<QString> body, RequestScope::Ref scope)
{
    HttpRequest request{method.toLatin1(), url, headers, std::nullopt, {}};
    request.limits.transferTimeoutMs = Timings::current().apiTransferTimeoutMs;
    request.limits.maxBodyBytes = HttpLimits::apiAnswerCapBytes;
    request.limits.scope = std::move(scope);
    // A GET goes out without a body even when one is passed.
    if (method == QLatin1String("GET")) {
        // no body
    } else if (method == QLatin1String("POST") || method == QLatin1String("PUT") || method == QLatin1String("PATCH")
               || method == QLatin1String("DELETE")) {
        // A body of std::nullopt leaves request.body unset, so these methods can also go out with
        // no body.
        if (body)
            request.body = body->toUtf8();
    } else {
        throw UnsupportedHttpMethodError(method);
    }
    co_return co_await m_client->send(std::move(request));
}

QCoro::Task<HttpResponse> ApiHandler::get(QUrl url, HttpHeaders headers)
{
    return request(QStringLiteral("GET"), std::move(url), std::move(headers));
}

QCoro::Task<HttpResponse> ApiHandler::post(QUrl url, QString body, HttpHeaders headers)
{
    return request(QStringLiteral("POST"), std::move(url), std::move(headers), std::move(body));
}

QCoro::Task<HttpResponse> ApiHandler::put(QUrl url, QString body, HttpHeaders headers)
{
    return request(QStringLiteral("PUT"), std::move(url), std::move(headers), std::move(body));
}

QCoro::Task<HttpResponse> ApiHandler::patch(QUrl url, QString body, HttpHeaders headers)
{
    return request(QStringLiteral("PATCH"), std::move(url), std::move(headers), std::move(body));
}

QCoro::Task<HttpResponse> ApiHandler::del(QUrl url, HttpHeaders headers)
{
    return request(QStringLiteral("DELETE"), std::move(url), std::move(headers));
}

QCoro::Task<HttpResponse> ApiHandler::sendMultipart(MultipartRequest request)
{
    const int attemptMs = Timings::current().multipartAttemptTimeoutMs;
    // The attempt's limit is the client's precise timer alone. Qt's transfer
    // limit may end a request up to 5% early, so it sits a quarter above the
    // attempt's: it ends only a body that stalls once the response started.
    request.limits.transferTimeoutMs = int(qMin<qint64>(qint64(attemptMs) + attemptMs / 4, std::numeric_limits<int>::max()));
    request.limits.maxBodyBytes = HttpLimits::apiAnswerCapBytes;
    // attemptMs goes to the client separately, as its own timer for the response to start.
    return m_client->sendMultipart(std::move(request), attemptMs);
}

HttpHeaders ApiHandler::authHeaders(const QString& accessToken, bool json) const
{
    HttpHeaders headers;
    headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + accessToken);
    const QString tenant = resolveTenantId(accessToken);
    // When no tenant resolves, the header is left out rather than sent empty.
    if (!tenant.isEmpty())
        headers.set(QStringLiteral("X-TenantID"), tenant);
    if (json)
        headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    return headers;
}

QString ApiHandler::resolveTenantId(const QString& accessToken) const
{
    const QString override = BuildConfig::current().tenantOverride.trimmed();
    // The override wins even over a tenant claim carried in the token.
    if (!override.isEmpty())
        return override;
    const QString fromToken = tenantFromJwt(accessToken);
    if (!fromToken.isEmpty())
        return fromToken;
    return BuildConfig::current().defaultTenantId.trimmed();
}

QString ApiHandler::tenantFromJwt(const QString& accessToken)
{
    const QStringList parts = accessToken.split(QLatin1Char('.'));
    // A token such as "abc" splits into one part and returns "" before any decoding is tried.
    if (parts.size() < 2 || parts[1].trimmed().isEmpty())
        return {};
    const auto body = JwtHelper::payload(accessToken);
    if (!body || !body->is_object())
        return {};
    const Json* claim = json::find(*body, "tenantId");
    // A null "tenantId" counts as missing, so "tenantID" is tried as well.
    if (!claim || claim->is_null())
        claim = json::find(*body, "tenantID");
    return JwtHelper::claimText(claim).trimmed();
}
