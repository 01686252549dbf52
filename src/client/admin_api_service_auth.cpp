/*
 * Sends staff sign-in, token refresh and sign-out calls, and turns their JSON answers into
 * AdminAuthResponse values that are checked before they are returned. login makes a first attempt
 * with no tenant header. On a 400, 401 or 403 it makes one more attempt with a tenant hint, taken
 * from the caller or from the build config. loginOnce logs only a masked identifier and turns
 * transport failures into a readable message through loginFailureMessage. It then runs fromJson
 * and requireSafe, so an accepted answer has non-empty printable tokens, UUID-shaped tenant claims
 * and a string role; refresh applies the same parsing and checks.
 */
#include "client/admin_api_service.h"

#include "helpers/app_logger.h"
#include "helpers/build_config.h"
#include "helpers/clock.h"
#include "helpers/jwt_helper.h"
#include "helpers/uuid_helper.h"
#include "platform/stack_trace.h"

#include <cmath>
#include <limits>

// Staff sign-in, token refresh and sign-out, and the reading of their answers.

namespace {

// Turns expiresIn into a qint64 whatever JSON type it arrives as, and gives 0 when it is missing,
// null, out of range or unreadable. For example 3600.9 becomes 3600, and an unsigned value above
// the qint64 maximum becomes 0.
qint64 readExpiresIn(const Json* value)
{
    if (!value || value->is_null())
        return 0;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_unsigned()) {
        const auto v = value->get<quint64>();
        return v > quint64(std::numeric_limits<qint64>::max()) ? 0 : qint64(v);
    }
    if (value->is_number_float()) {
        const double d = std::trunc(value->get<double>());
        // The 9.2e18 bound sits just under the qint64 maximum (about 9.22e18), so the cast below
        // cannot overflow; NaN and infinity also end up as 0.
        if (!std::isfinite(d) || std::abs(d) >= 9.2e18)
            return 0;
        return qint64(d);
    }
    bool ok = false;
    // Any other value, such as the string "3600", is read as base-10 text; text that does not
    // parse, like "abc", leaves ok false and gives 0.
    const qint64 parsed = json::textOf(*value).toLongLong(&ok, 10);
    return ok ? parsed : 0;
}

// Rethrows the stored exception only to name its type for the log. The specific types are caught
// before std::exception, so a more specific match wins over the general one.
QString errorTypeName(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError&) {
        return QStringLiteral("HttpError");
    } catch (const HttpBodyDecodeError&) {
        return QStringLiteral("HttpBodyDecodeError");
    } catch (const UnsupportedHttpMethodError&) {
        return QStringLiteral("UnsupportedHttpMethodError");
    } catch (const std::exception&) {
        return QStringLiteral("std::exception");
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

// Carries only Content-Type; the tenant header is added separately, and only by loginOnce.
HttpHeaders jsonOnlyHeaders()
{
    return HttpHeaders{{QStringLiteral("Content-Type"), QStringLiteral("application/json")}};
}

} // namespace

// ---- AdminAuthResponse --------------------------------------------------------

AdminAuthResponse AdminAuthResponse::fromJson(const Json& reply)
{
    // A missing key gives an empty QString, which the callers treat as an absent token. A key that
    // is present but not a string throws invalidResponse.
    const auto tokenText = [&reply](const char* key) {
        const Json* value = json::present(reply, key);
        if (!value)
            return QString();
        if (!value->is_string())
            throw AdminApiException(AdminApiException::unexpectedFormatMessage,
                                    AdminApiException::Kind::invalidResponse);
        return json::textOf(*value);
    };
    AdminAuthResponse r;
    r.accessToken = tokenText("accessToken");
    r.refreshToken = tokenText("refreshToken");
    r.expiresIn = readExpiresIn(json::find(reply, "expiresIn"));
    const Json* user = json::find(reply, "user");
    // A user that is missing or not an object becomes an empty object, so the role lookup in
    // requireSafe then finds nothing and passes.
    r.user = (user && user->is_object()) ? *user : Json::object();
    // The tenant is read from the access token itself, not from any field of the reply.
    r.tenantId = JwtHelper::tenantIdFromJwt(r.accessToken);
    return r;
}

namespace {

// Each character left after trimming must be printable ASCII from 0x21 to 0x7e. An empty token
// passes because the loop never runs, and spaces at the ends are not checked because trimming
// comes first.
bool isVisibleToken(const QString& token)
{
    for (const QChar c : token.trimmed()) {
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    }
    return true;
}

bool isTenantClaim(const QString& claim)
{
    // Control characters and DEL are refused before the UUID test runs.
    for (const QChar c : claim) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return UuidHelper::isUuid(claim);
}

} // namespace

void AdminAuthResponse::requireSafe() const
{
    const auto refuse = [] {
        throw AdminApiException(AdminApiException::unexpectedFormatMessage, AdminApiException::Kind::invalidResponse);
    };
    // Empty tokens pass this test, so the callers check for emptiness on their own before they
    // call here.
    if (!isVisibleToken(accessToken) || !isVisibleToken(refreshToken))
        refuse();
    // The tenant is derived a second time through ApiHandler, and both results must pass; an empty
    // result from either one is allowed.
    const QString headerTenant = ApiHandler::tenantFromJwt(accessToken);
    if ((!tenantId.isEmpty() && !isTenantClaim(tenantId)) || (!headerTenant.isEmpty() && !isTenantClaim(headerTenant)))
        refuse();
    // The first of userRole or role that is present must be a string; if neither is present, the
    // check passes.
    const Json* role = json::firstPresent(user, {"userRole", "role"});
    if (role && !role->is_string())
        refuse();
}

// ---- Staff authentication -------------------------------------------------------------

QString AdminApiService::loginFailureMessage(std::exception_ptr error)
{
    // Matching runs on the lowercased description, in order. A text holding both "ssl" and
    // "timeout" therefore gets the secure-connection message.
    const QString text = describeException(error).toLower();
    const auto containsAny = [&text](std::initializer_list<const char*> words) {
        for (const char* word : words) {
            if (text.contains(QLatin1String(word)))
                return true;
        }
        return false;
    };
    if (containsAny({"handshake", "certificate", "tls", "ssl"}))
        return QStringLiteral("Secure connection failed. Check this PC date/time, Windows updates, proxy/VPN, "
                              "antivirus HTTPS scanning, and certificate trust.");
    if (containsAny({"failed host lookup", "nodename", "dns"}))
        return QStringLiteral("Could not find the server. Check DNS, internet connection, VPN/proxy, or firewall on "
                              "this PC.");
    if (containsAny({"timed out", "timeout"}))
        return QStringLiteral("Login request timed out. Check internet, firewall, VPN/proxy, or API availability on "
                              "this PC.");
    if (containsAny({"connection refused", "connection reset", "connection closed"}))
        return QStringLiteral("Network connection was blocked or interrupted. Check firewall, antivirus, VPN/proxy, "
                              "and API access on this PC.");
    return QStringLiteral("Login network request failed. Check internet, firewall, VPN/proxy, DNS, and API access "
                          "on this PC.");
}

QString AdminApiService::maskedIdentifier(const QString& identifier)
{
    const QString trimmed = identifier.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("<empty>");
    const qsizetype at = trimmed.indexOf(QLatin1Char('@'));
    if (at >= 2)
        return trimmed.left(1) + QStringLiteral("***@") + trimmed.mid(at + 1);
    if (trimmed.size() < 3)
        return QStringLiteral("***");
    return trimmed.left(1) + QStringLiteral("***") + trimmed.right(1);
}

QString AdminApiService::loginResponsePreview(const HttpResponse& response)
{
    // A 200 body holds tokens, so it is never logged. Error text is flattened to one line and cut
    // to 500 characters followed by "...".
    if (response.statusCode == 200)
        return QStringLiteral("success-body-redacted");
    QString preview = extractErrorMessage(response);
    preview.replace(QLatin1Char('\n'), QLatin1Char(' '));
    preview = preview.trimmed();
    if (preview.size() > 500)
        preview = preview.left(500) + QStringLiteral("...");
    return preview;
}

QCoro::Task<AdminAuthResponse> AdminApiService::login(QString identifier, QString password,
                                                      std::optional<QString> tenantHint)
{
    const QString id = identifier.trimmed();
    // A hint that is absent or only whitespace falls back to the build config's default tenant,
    // which may itself be empty.
    QString hint = tenantHint ? tenantHint->trimmed() : QString();
    if (hint.isEmpty())
        hint = BuildConfig::current().defaultTenantId.trimmed();

    try {
        // The first attempt never sends a tenant header.
        co_return co_await loginOnce(id, password, std::nullopt);
    } catch (const AdminApiException& e) {
        const auto status = e.statusCode();
        // The retry happens only for these statuses and only when there is a hint. Any other
        // error, or a failure on the second attempt, reaches the caller.
        const bool tenantMayHelp = status && (*status == 400 || *status == 401 || *status == 403);
        if (!tenantMayHelp || hint.isEmpty())
            throw;
    }
    co_return co_await loginOnce(id, password, hint);
}

QCoro::Task<AdminAuthResponse> AdminApiService::loginOnce(QString identifier, QString password,
                                                          std::optional<QString> tenant)
{
    const QString path = QStringLiteral("/api/v1/auth/staff/login");
    const QString url = m_api.uri(path).toString();
    const QString masked = maskedIdentifier(identifier);
    // A tenant made only of whitespace counts as none, and the log records only whether a tenant
    // was present, never its value.
    const bool hasTenant = tenant && !tenant->trimmed().isEmpty();
    const QString tenantMark = hasTenant ? QStringLiteral("present") : QStringLiteral("none");

    AppLogger::i(QStringLiteral("Login request started: POST ") + url + QStringLiteral(", identifier=") + masked
                     + QStringLiteral(", tenantHeader=") + tenantMark + QStringLiteral(", apiBase=") + m_api.baseUrl()
                     + QStringLiteral(", logFile=")
                     + LogFileWriter::logFilePath().value_or(QStringLiteral("unavailable")),
                 AppLogger::loginTag);

    HttpHeaders headers = jsonOnlyHeaders();
    if (hasTenant)
        headers.set(QStringLiteral("X-TenantID"), tenant->trimmed());
    Json body = Json::object();
    body["identifier"] = identifier.trimmed().toStdString();
    // The password goes out under "secret" and is never logged.
    body["secret"] = password.toStdString();

    ApiCall call = ApiCall::post(path, QString()).withBody(std::move(body)).withHeaders(headers);
    // This limit applies to each attempt, so a login that retries can take up to twice as long.
    const int limitMs = Timings::current().loginAttemptTimeoutMs;

    HttpResponse response;
    std::exception_ptr failure;
    bool timedOut = false;
    // AdminApiException passes through unchanged. Timeouts and any other failure are logged with a
    // stack trace, then rethrown as an AdminApiException of kind timeout or network.
    try {
        response = co_await sendLimited(std::move(call), limitMs);
    } catch (const TimeoutError&) {
        failure = std::current_exception();
        timedOut = true;
    } catch (const AdminApiException&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString target = QStringLiteral("POST ") + url + QStringLiteral(", identifier=") + masked
            + QStringLiteral(", tenantHeader=") + tenantMark;
        if (timedOut)
            AppLogger::e(QStringLiteral("Login request timed out: ") + target, describeException(failure),
                         captureStackTrace(1));
        else
            AppLogger::e(QStringLiteral("Login request failed before response: ") + target
                             + QStringLiteral(", errorType=") + errorTypeName(failure),
                         describeException(failure), captureStackTrace(1));
        throw AdminApiException(loginFailureMessage(failure),
                                timedOut ? AdminApiException::Kind::timeout : AdminApiException::Kind::network);
    }

    AppLogger::i(QStringLiteral("Login response received: status=%1").arg(response.statusCode)
                     + QStringLiteral(", identifier=") + masked + QStringLiteral(", tenantHeader=") + tenantMark
                     + QStringLiteral(", body=") + AppLogger::outside(loginResponsePreview(response)),
                 AppLogger::loginTag);

    if (response.statusCode != 200)
        throwResponseError(response);

    const Json answer = jsonOrThrow(response);
    const auto logRefused = [&] {
        AppLogger::e(QStringLiteral("Login response refused: unreadable tokens, tenant or role: status=%1")
                         .arg(response.statusCode)
                     + QStringLiteral(", identifier=") + masked);
    };
    AdminAuthResponse result;
    try {
        result = AdminAuthResponse::fromJson(answer);
    } catch (const AdminApiException&) {
        logRefused();
        throw;
    }
    // This check covers the case requireSafe lets through, since an empty token passes
    // isVisibleToken.
    if (result.accessToken.isEmpty() || result.refreshToken.isEmpty()) {
        AppLogger::e(QStringLiteral("Login response did not contain access/refresh tokens: status=%1")
                         .arg(response.statusCode)
                     + QStringLiteral(", identifier=") + masked);
        throw AdminApiException(QStringLiteral("Invalid login response from server."),
                                AdminApiException::Kind::invalidResponse);
    }
    try {
        result.requireSafe();
    } catch (const AdminApiException&) {
        logRefused();
        throw;
    }
    // "Login succeeded" is written by the session once the role has passed its check.
    result.maskedIdentifier = masked;
    co_return result;
}

QCoro::Task<AdminAuthResponse> AdminApiService::refresh(QString refreshToken)
{
    Json body = Json::object();
    body["refreshToken"] = refreshToken.toStdString();
    ApiCall call = ApiCall::post(QStringLiteral("/api/v1/auth/staff/refresh"), QString())
                       .withBody(std::move(body))
                       .withHeaders(jsonOnlyHeaders());
    // Goes through fetchObject instead of sendLimited, so the login time limit and login logging
    // do not apply here.
    const Json reply = co_await fetchObject(std::move(call));
    AdminAuthResponse result = AdminAuthResponse::fromJson(reply);
    if (result.accessToken.isEmpty() || result.refreshToken.isEmpty())
        throw AdminApiException(QStringLiteral("Invalid refresh response from server."),
                                AdminApiException::Kind::invalidResponse);
    // The same parsing and checks as login, so a refreshed pair must meet the same rules.
    result.requireSafe();
    co_return result;
}

QCoro::Task<void> AdminApiService::logout(QString refreshToken)
{
    Json body = Json::object();
    body["refreshToken"] = refreshToken.toStdString();
    ApiCall call = ApiCall::post(QStringLiteral("/api/v1/auth/staff/logout"), QString())
                       .withBody(std::move(body))
                       .accepting(QList<int>{200, 204})
                       .withHeaders(jsonOnlyHeaders());
    // Either 200 or 204 is accepted, and no answer body is read.
    co_await sendNoResult(std::move(call));
}
