/*
 * Implements the backend client's request frame: building a JSON or multipart request, sending it
 * within the caller's request scope, recovering once from a 401, checking the status and decoding
 * the answer into an object, a list or a page. A JSON call runs sendJson → sendLimited → sendOnce
 * → sendWithAuthRetry → transmit, and its response then goes through checkStatus and one of the
 * json*OrThrow readers. The single instance holds the auth callbacks and the in-flight refresh and
 * sign-out tasks, which every concurrent caller shares. Until configureAuthRecovery has run, a 401
 * is returned unchanged. Error-text extraction and the null-stripping and menu-item payload
 * normalising helpers are static and use no state.
 */
#include "client/admin_api_service.h"

#include "helpers/clock.h"
#include "helpers/uuid_helper.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

namespace {

// The objects of a list, taken over rather than copied.
QList<Json> objectsOf(Json&& list)
{
    QList<Json> out;
    // A body member that is not an array yields no rows, and elements that are not objects are
    // skipped: [{"a":1}, 2, null] gives one object.
    if (!list.is_array())
        return out;
    out.reserve(qsizetype(list.size()));
    for (Json& element : list) {
        if (element.is_object())
            out.append(std::move(element));
    }
    return out;
}

// The token after "Bearer " of the authorization header, trimmed.
QString bearerToken(const HttpHeaders& headers)
{
    const auto entry = headers.findIgnoringCase(QStringLiteral("authorization"));
    if (!entry)
        return {};
    QString value = entry->second.trimmed();
    // The prefix match ignores case, so "bearer  abc " becomes "abc" after mid(7) and the trim. No
    // header gives "", which never equals a non-empty current token.
    if (value.startsWith(QLatin1String("Bearer "), Qt::CaseInsensitive))
        value = value.mid(7);
    return value.trimmed();
}

} // namespace

// ---- Instance and callbacks ---------------------------------------------------

AdminApiService& AdminApiService::instance()
{
    // A function-local static, built on the first call and shared by every caller for the rest of
    // the process.
    static AdminApiService service;
    return service;
}

AdminApiService::AdminApiService() = default;

void AdminApiService::configureAuthRecovery(ForcedLogoutCallback forcedLogoutCallback,
                                            RefreshCallback refreshCallback, CurrentTokenCallback currentTokenCallback)
{
    m_forcedLogoutCallback = std::move(forcedLogoutCallback);
    m_refreshCallback = std::move(refreshCallback);
    // An empty current-token callback switches off the stale-token check in sendWithAuthRetry, and
    // every 401 then goes to the refresh.
    m_currentTokenCallback = std::move(currentTokenCallback);
}

QCoro::Task<std::optional<QString>> AdminApiService::sharedRefresh()
{
    // With no refresh callback the result is none, so sendWithAuthRetry goes on to the forced
    // sign-out and returns the first 401.
    if (!m_refreshCallback)
        co_return std::nullopt;
    // A new refresh starts only when none has run yet or the last one has finished. Callers that
    // get a 401 while one runs await that same task, so a burst of 401s sends one refresh.
    if (!m_refreshInFlight.isValid() || m_refreshInFlight.isDone())
        m_refreshInFlight = SharedTask<std::optional<QString>>(m_refreshCallback());
    // The local copy keeps this caller's flight even if the member is later replaced by a new
    // refresh.
    const auto flight = m_refreshInFlight;
    co_return co_await flight.get();
}

QCoro::Task<void> AdminApiService::sharedForcedLogout()
{
    if (!m_forcedLogoutCallback)
        co_return;
    // Same sharing as the refresh: one sign-out serves every caller whose 401 could not be cured.
    if (!m_forcedLogoutInFlight.isValid() || m_forcedLogoutInFlight.isDone())
        m_forcedLogoutInFlight = SharedTask<void>(m_forcedLogoutCallback());
    const auto flight = m_forcedLogoutInFlight;
    co_await flight.get();
}

// ---- Headers and paths ----------------------------------------------------------

QString AdminApiService::pathSegment(const QString& id)
{
    // An empty segment, "." or ".." would change which resource the path names, so the request is
    // refused before anything is sent. Percent-encoding turns "a/b" into "a%2Fb", so an id cannot
    // add segments.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw AdminApiException(QStringLiteral("Invalid id: \"%1\" cannot be used in a request path.").arg(id),
                                AdminApiException::Kind::invalidRequest);
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

std::optional<QString> AdminApiService::headerKey(const HttpHeaders& headers)
{
    const auto entry = headers.findIgnoringCase(QStringLiteral("authorization"));
    if (!entry)
        return std::nullopt;
    // The key keeps its spelling ("authorization" stays lowercase), so withAccessToken overwrites
    // that entry instead of adding a second header.
    return entry->first;
}

HttpHeaders AdminApiService::withAccessToken(const HttpHeaders& headers, const QString& token)
{
    HttpHeaders copy = headers;
    // A token of " abc " is written as "Bearer abc".
    copy.set(headerKey(headers).value_or(QStringLiteral("Authorization")), QStringLiteral("Bearer ") + token.trimmed());
    return copy;
}

// ---- Sending ------------------------------------------------------------------------

QCoro::Task<HttpResponse> AdminApiService::sendWithAuthRetry(HttpHeaders headers, SendFunction send)
{
    HttpResponse first = co_await send(headers);
    // Only a 401 to a request that carried an authorization header is recovered. Any other status,
    // and a 401 to an unsigned call, goes back unchanged for the caller's checkStatus.
    if (first.statusCode != 401 || !isAuthenticatedRequest(headers))
        co_return first;

    if (m_currentTokenCallback) {
        // A late 401 for an earlier session must not refresh or end the newer one.
        const QString sent = bearerToken(headers);
        const std::optional<QString> current = m_currentTokenCallback();
        const QString now = current ? current->trimmed() : QString();
        // Nobody is signed in any more: the call fails without a refresh or a sign-out.
        if (now.isEmpty())
            throw AdminApiException(AdminApiException::sessionExpiredMessage, AdminApiException::Kind::sessionExpired);
        // The session changed while the request ran. It is resent once with the current token, and
        // that answer is returned whatever its status, even another 401.
        if (now != sent) {
            HttpHeaders retryHeaders = withAccessToken(headers, now);
            // The tenant header is rewritten only when the request had one; its value is derived
            // from the new token.
            if (const auto tenant = retryHeaders.findIgnoringCase(QStringLiteral("X-TenantID")))
                retryHeaders.set(tenant->first, m_api.resolveTenantId(now));
            HttpResponse retried = co_await send(retryHeaders);
            co_return retried;
        }
    }

    // A refresh that could not reach the backend raises here, so the call fails without a
    // sign-out.
    const std::optional<QString> refreshed = co_await sharedRefresh();
    const QString token = refreshed ? refreshed->trimmed() : QString();
    if (!token.isEmpty()) {
        const HttpHeaders retryHeaders = withAccessToken(headers, token);
        HttpResponse second = co_await send(retryHeaders);
        // A 401 even with a fresh token means the session is unusable. The second response is
        // still returned, so checkStatus raises with its status.
        if (second.statusCode == 401)
            co_await sharedForcedLogout();
        co_return second;
    }
    // The refresh gave no token: the session ends, and the caller gets the original 401.
    co_await sharedForcedLogout();
    co_return first;
}

QCoro::Task<HttpResponse> AdminApiService::transmit(ApiHandler* api, QString method, QUrl url, HttpHeaders headers,
                                                   std::optional<QString> body, RequestScope::Ref scope)
{
    try {
        // Transport failures and cancellation pass through unchanged; only an over-size answer is
        // turned into an invalid-response error that keeps its status.
        HttpResponse response = co_await api->request(method, url, std::move(headers), body, std::move(scope));
        co_return response;
    } catch (const HttpResponseTooLargeError& e) {
        throw AdminApiException(unexpectedFormatMessage, AdminApiException::Kind::invalidResponse, e.statusCode());
    }
}

QCoro::Task<HttpResponse> AdminApiService::transmitMultipart(ApiHandler* api, MultipartRequest request)
{
    try {
        HttpResponse response = co_await api->sendMultipart(std::move(request));
        co_return response;
    } catch (const HttpResponseTooLargeError& e) {
        throw AdminApiException(unexpectedFormatMessage, AdminApiException::Kind::invalidResponse, e.statusCode());
    }
}

QCoro::Task<HttpResponse> AdminApiService::sendLimited(ApiCall call, int limitMs)
{
    // Read synchronously, before the first suspension: the caller's scope.
    RequestScope callScope(RequestScope::current());
    // The work gets the child scope's reference, so abortAll below ends only this call's requests
    // and leaves other calls of the caller's scope running.
    QCoro::Task<HttpResponse> work = sendOnce(std::move(call), callScope.ref());
    try {
        HttpResponse response = co_await withTimeout(std::move(work), limitMs);
        co_return response;
    } catch (const TimeoutError&) {
        // Nobody waits any more: end the request so that it does not hold a
        // connection. A refresh or sign-out that it started runs on.
        callScope.abortAll();
        // The TimeoutError is rethrown as it is after the abort.
        throw;
    }
}

QCoro::Task<HttpResponse> AdminApiService::sendOnce(ApiCall call, RequestScope::Ref scope)
{
    const QUrl url = m_api.uri(call.path, call.query);
    // Headers given on the call replace authHeaders(accessToken) entirely.
    const HttpHeaders headers = call.headers ? *call.headers : m_api.authHeaders(call.accessToken);
    std::optional<QString> body;
    // The body is serialised once, and the retry after a 401 resends the same text.
    if (call.body)
        body = json::dump(*call.body);
    const QString method = call.method;
    ApiHandler* api = &m_api;
    // Captured by value, so both attempts use the same method, URL, body and scope; only the
    // headers differ between them.
    const SendFunction send = [api, method, url, body, scope](HttpHeaders h) {
        return transmit(api, method, url, std::move(h), body, scope);
    };
    HttpResponse response = co_await sendWithAuthRetry(headers, send);
    co_return response;
}

void AdminApiService::checkStatus(const HttpResponse& response, const QList<int>& successStatuses)
{
    if (!successStatuses.contains(response.statusCode))
        throwResponseError(response);
}

QCoro::Task<HttpResponse> AdminApiService::sendJson(ApiCall call)
{
    // The limit is read when the call starts. It covers both attempts and any wait on the shared
    // refresh, because all of them run inside sendLimited.
    const int limitMs = Timings::current().apiCallTimeoutMs;
    // Copied before `call` is moved away.
    const QList<int> success = call.successStatuses;
    HttpResponse response = co_await sendLimited(std::move(call), limitMs);
    checkStatus(response, success);
    co_return response;
}

QCoro::Task<Json> AdminApiService::fetchObject(ApiCall call)
{
    const HttpResponse response = co_await sendJson(std::move(call));
    co_return jsonOrThrow(response);
}

QCoro::Task<QList<Json>> AdminApiService::fetchList(ApiCall call, const char* key)
{
    ListPage page = co_await fetchPage(std::move(call), key);
    co_return std::move(page.rows);
}

QCoro::Task<ListPage> AdminApiService::fetchPage(ApiCall call, const char* key)
{
    HttpResponse response = co_await sendJson(std::move(call));
    // Reading a large list (hundreds of orders) takes several milliseconds:
    // it runs on a pool thread, so the interface does not pause on every poll.
    if (response.body.size() < backgroundDecodeBytes)
        co_return jsonPageUnderKey(response, key);
    // Held by a shared pointer because the pool task and this coroutine each need the promise, and
    // either may finish first.
    auto promise = std::make_shared<QPromise<ListPage>>();
    QFuture<ListPage> decoded = promise->future();
    promise->start();
    // The response is moved into the task, so the large body is not copied.
    QThreadPool::globalInstance()->start([promise, response = std::move(response), key] {
        try {
            promise->addResult(jsonPageUnderKey(response, key));
        } catch (...) {
            // A decoding failure, such as an AdminApiException for a non-object answer, is stored
            // and raised again at the co_await below.
            promise->setException(std::current_exception());
        }
        // finish is reached on both paths, so the future always completes and the awaiting
        // coroutine resumes.
        promise->finish();
    });
    co_return co_await decoded;
}

QCoro::Task<QList<Json>> AdminApiService::fetchWrapperList(ApiCall call)
{
    const HttpResponse response = co_await sendJson(std::move(call));
    co_return jsonListOrThrow(response);
}

QCoro::Task<void> AdminApiService::sendNoResult(ApiCall call)
{
    // The body is never parsed, so an empty or non-JSON success answer is accepted.
    co_await sendJson(std::move(call));
}

QCoro::Task<HttpResponse> AdminApiService::sendMultipart(MultipartBuilder build, HttpHeaders headers)
{
    ApiHandler* api = &m_api;
    // Read synchronously, before the first suspension: the caller's scope.
    RequestScope callScope(RequestScope::current());
    // This scope has no time limit, unlike sendLimited; ending the caller's scope is what aborts
    // the upload.
    const RequestScope::Ref scope = callScope.ref();
    const SendFunction send = [api, build, scope](HttpHeaders attemptHeaders) {
        // A new request on every attempt: a request is never sent twice.
        MultipartRequest request = build(std::move(attemptHeaders));
        // Each newly built request gets the same scope, the retry included.
        request.limits.scope = scope;
        return transmitMultipart(api, std::move(request));
    };
    HttpResponse response = co_await sendWithAuthRetry(headers, send);
    co_return response;
}

QCoro::Task<Json> AdminApiService::sendMultipartForObject(MultipartCall call)
{
    const QUrl url = m_api.uri(call.path);
    const QByteArray method = call.method.toLatin1();
    const QByteArray data = json::dumpUtf8(call.data);
    const std::optional<QByteArray> image = call.imageBytes;
    // An empty file name becomes none, and the image part is then sent without a file name.
    const std::optional<QString> fileName =
        call.imageFileName.isEmpty() ? std::nullopt : std::optional<QString>(call.imageFileName);
    // Everything is captured by value, so build can run again for the retry with identical parts.
    const MultipartBuilder build = [method, url, data, image, fileName](HttpHeaders headers) {
        MultipartRequest request{method, url, std::move(headers), {}, {}};
        request.parts.append({QStringLiteral("data"), std::nullopt, "application/json; charset=utf-8", data});
        if (image)
            request.parts.append({QStringLiteral("image"), fileName, "application/octet-stream", *image});
        return request;
    };
    const HttpHeaders headers = m_api.authHeaders(call.accessToken, false);
    const HttpResponse response = co_await sendMultipart(build, headers);
    // The check runs on the answer of the last attempt.
    checkStatus(response, call.successStatuses);
    co_return jsonOrThrow(response);
}

// ---- Answers and errors -------------------------------------------------------------

Json AdminApiService::jsonAnyOrThrow(const HttpResponse& response)
{
    // A UTF-8 body that is well-formed JSON is read from its bytes as they
    // are; every other body takes the way through its decoded text.
    if (response.bodyIsUtf8()) {
        // When this fast parse fails, the body goes the text way below and can still raise.
        if (std::optional<Json> parsed = json::parse(response.body))
            return std::move(*parsed);
    }
    QString text;
    try {
        text = response.bodyText();
    } catch (const HttpBodyDecodeError&) {
        // A body that cannot be decoded in its declared charset counts as a malformed answer.
        throw AdminApiException(unexpectedFormatMessage, AdminApiException::Kind::invalidResponse, response.statusCode);
    }
    // A blank body, for example from a 204, reads as {}.
    if (text.trimmed().isEmpty())
        return Json::object();
    auto parsed = json::parse(text);
    if (!parsed)
        throw AdminApiException(unexpectedFormatMessage, AdminApiException::Kind::invalidResponse, response.statusCode);
    return std::move(*parsed);
}

Json AdminApiService::jsonOrThrow(const HttpResponse& response)
{
    Json value = jsonAnyOrThrow(response);
    // A top-level array, string or number is refused here even though it is valid JSON.
    if (!value.is_object())
        throw AdminApiException(unexpectedFormatMessage, AdminApiException::Kind::invalidResponse, response.statusCode);
    return value;
}

QList<Json> AdminApiService::jsonListUnderKey(const HttpResponse& response, const char* key)
{
    return jsonPageUnderKey(response, key).rows;
}

ListPage AdminApiService::jsonPageUnderKey(const HttpResponse& response, const char* key)
{
    Json object = jsonOrThrow(response);
    ListPage page;
    // Only a whole JSON number counts: 12.0 or "12" leaves the total unset.
    if (const auto total = object.find("totalElements"); total != object.end() && total->is_number_integer())
        page.total = total->get<qint64>();
    // A missing key leaves the rows empty while the total can still be set.
    const auto member = object.find(key);
    if (member != object.end())
        page.rows = objectsOf(std::move(*member));
    return page;
}

const QList<const char*>& AdminApiService::wrapperListKeys()
{
    // The order decides which member wins when an answer holds several of these keys.
    static const QList<const char*> keys = {
        "content", "items", "settings", "rules", "data", "paymentMethods", "charges", "riders", "assignments",
        "deliveries", "orders", "workload", "riderWorkload", "performance", "cashCollections", "points", "trail"};
    return keys;
}

QList<Json> AdminApiService::jsonListOrThrow(const HttpResponse& response)
{
    Json value = jsonAnyOrThrow(response);
    if (value.is_array())
        return objectsOf(std::move(value));
    if (value.is_object()) {
        for (const char* key : wrapperListKeys()) {
            const auto member = value.find(key);
            // The first present non-null member ends the search. {"content":null,"items":[…]}
            // reads items, while {"content":{}} gives an empty list.
            if (member != value.end() && !member->is_null())
                return objectsOf(std::move(*member)); // the search stops here, list or not
        }
    }
    return {};
}

void AdminApiService::throwResponseError(const HttpResponse& response)
{
    // With no kind given, a 502 becomes serviceUnavailable and any other status becomes http.
    throw AdminApiException(extractErrorMessage(response), response.statusCode);
}

QString AdminApiService::extractErrorMessage(const HttpResponse& response)
{
    // A gateway's 502 body is never shown.
    if (response.statusCode == 502)
        return serviceUnavailableMessage;

    std::optional<QString> text;
    try {
        text = response.bodyText();
    } catch (const HttpBodyDecodeError&) {
        text.reset();
    }
    if (text) {
        // A body nested too deep is not read at all, not even as plain text.
        if (json::nestsDeeperThan(text->toUtf8(), json::maxNesting))
            return unexpectedFormatMessage;
        const auto parsed = json::parse(*text);
        if (parsed && parsed->is_object()) {
            // "message" wins over "error": {"message":" ","error":"Bad"} gives "Bad".
            const QString message = json::textAt(*parsed, {"message"}).trimmed();
            if (!message.isEmpty())
                return message;
            const QString error = json::textAt(*parsed, {"error"}).trimmed();
            if (!error.isEmpty())
                return error;
        }
        // A JSON body without usable members falls through to here, so {"code":5} is returned as
        // its raw text.
        const QString plain = text->trimmed();
        const QString lower = plain.toLower();
        // HTML error pages are not shown and end in "Request failed.".
        if (!plain.isEmpty() && !lower.contains(QLatin1String("<!doctype html"))
            && !lower.contains(QLatin1String("<html")) && !lower.contains(QLatin1String("<body")))
            return plain;
    }
    return QStringLiteral("Request failed.");
}

Json AdminApiService::stripNullJsonValues(const Json& value)
{
    if (value.is_object()) {
        Json out = Json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            Json stripped = stripNullJsonValues(it.value());
            // Empty objects and arrays are kept; only null is dropped. {"a":null,"b":[1,null]}
            // becomes {"b":[1]}.
            if (!stripped.is_null())
                out[it.key()] = std::move(stripped);
        }
        return out;
    }
    if (value.is_array()) {
        Json out = Json::array();
        for (const Json& element : value) {
            Json stripped = stripNullJsonValues(element);
            if (!stripped.is_null())
                out.push_back(std::move(stripped));
        }
        return out;
    }
    return value;
}

Json AdminApiService::stripNullJsonMap(const Json& map)
{
    Json stripped = stripNullJsonValues(map);
    // A null input or any other non-object becomes {}.
    return stripped.is_object() ? stripped : Json::object();
}

void AdminApiService::validateMenuItemPayload(Json& payload, bool categoryRequired)
{
    if (!payload.is_object()) {
        // A non-object payload passes untouched unless a category is required.
        if (categoryRequired)
            throw AdminApiException(QStringLiteral("categoryId must be a valid UUID before saving menu item."),
                                    AdminApiException::Kind::invalidRequest);
        return;
    }
    const Json* category = json::find(payload, "categoryId");
    const std::optional<QString> categoryUuid = category ? UuidHelper::uuidOrNull(*category) : std::nullopt;
    const bool categoryGiven = !json::textOf(category).trimmed().isEmpty();
    // A non-blank category that is not a UUID is refused even when it is optional. A blank or
    // absent one is refused only when required, and is otherwise removed.
    if ((categoryGiven && !categoryUuid) || (categoryRequired && !categoryUuid))
        throw AdminApiException(QStringLiteral("categoryId must be a valid UUID before saving menu item."),
                                    AdminApiException::Kind::invalidRequest);
    if (categoryUuid)
        payload["categoryId"] = categoryUuid->toStdString();
    else
        payload.erase("categoryId");

    const Json* branch = json::find(payload, "branchId");
    // An absent branchId stays absent rather than becoming null.
    if (!branch)
        return;
    const std::optional<QString> branchUuid = UuidHelper::uuidOrNull(*branch);
    if (!json::textOf(branch).trimmed().isEmpty() && !branchUuid)
        throw AdminApiException(QStringLiteral("branchId must be a valid UUID when provided."),
                                AdminApiException::Kind::invalidRequest);
    // A blank branch is sent as an explicit null, and a valid one in its trimmed UUID form.
    payload["branchId"] = branchUuid ? Json(branchUuid->toStdString()) : Json(nullptr);
}
