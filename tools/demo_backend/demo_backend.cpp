/*
 * Runs a small REST server on the loopback interface that tries each request against its routes in
 * the order they were added, checks bearer tokens and branch access for authenticated routes, runs
 * the matching handler and writes its Reply as JSON, raw bytes or an empty body. The constructor
 * installs every group of routes and a timer that adds incoming orders. All handlers read and
 * change the one DemoStore the server owns. Paths configured by failReads are answered with 500
 * before any route is tried. Helpers read multipart bodies into named parts.
 */
#include "demo_backend.h"

#include <QThread>

#include <algorithm>

#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QTextStream>
#include <QUrlQuery>

namespace demo {

namespace {

// Gives the token after "Bearer " with surrounding whitespace trimmed; a missing header or one
// with another scheme gives an empty string, which the authenticated check still passes to the
// store's token lookup.
QString bearerToken(const QHttpServerRequest& request)
{
    const QByteArray auth = request.value("Authorization");
    if (!auth.startsWith("Bearer "))
        return {};
    // mid(7) skips the seven bytes of "Bearer " (six letters and the space).
    return QString::fromLatin1(auth.mid(7)).trimmed();
}

// A missing key or a value that is not a string (a number, null, an object) gives an empty QString
// instead of throwing, so handlers treat absent and wrong-typed fields alike; on a body that is
// not an object, find returns end(), so the result is empty too.
QString text(const Json& v, const char* key)
{
    auto it = v.find(key);
    if (it == v.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

// The branches a request names: the "branchId" of its query, a branch in its
// path (".../branches/<id>/..."), and the "branchId" and "branchIds" of its body.
QStringList namedBranches(const QHttpServerRequest& request, const Json& body)
{
    // Ids are trimmed, empty ones dropped and duplicates kept once, in the order query, path,
    // body.
    QStringList ids;
    const auto add = [&](const QString& id) {
        const QString t = id.trimmed();
        if (!t.isEmpty() && !ids.contains(t))
            ids.append(t);
    };
    add(QUrlQuery(request.url()).queryItemValue(QStringLiteral("branchId"), QUrl::FullyDecoded));
    // Not anchored, so it finds the first "/branches/<segment>" anywhere in the path.
    static const QRegularExpression inPath(QStringLiteral("/branches/([^/]+)"));
    const QRegularExpressionMatch m = inPath.match(request.url().path());
    // "me" is the caller's own branch list, not a branch id, so it is not checked for access.
    if (m.hasMatch() && m.captured(1) != QLatin1String("me"))
        add(QUrl::fromPercentEncoding(m.captured(1).toUtf8()));
    // Only an object body is searched, and only the string entries of "branchIds" count; other
    // entries are skipped.
    if (body.is_object()) {
        add(text(body, "branchId"));
        const auto list = body.find("branchIds");
        if (list != body.end() && list->is_array())
            for (const Json& id : *list)
                if (id.is_string())
                    add(QString::fromStdString(id.get<std::string>()));
    }
    return ids;
}

} // namespace

// "http://127.0.0.1:<port>" as the client addressed this server.
QString originOf(const QHttpServerRequest& request)
{
    // port(80) gives 80 when the request URL carries no port.
    const QUrl url = request.url();
    return QStringLiteral("http://%1:%2").arg(url.host()).arg(url.port(80));
}

DemoBackend::DemoBackend(const QString& tenantId, const QString& stateFolder, QObject* parent)
    : QAbstractHttpServer(parent)
    , m_store(tenantId, stateFolder)
{
    // handleRequest takes the first route whose pattern and method both match, so the order in
    // which these groups add their routes decides which handler answers overlapping paths.
    installRoutes();
    installOrderRoutes();
    installTemplateRoutes();
    installItemEditorRoutes();
    installMenuRoutes();
    installCategoryRoutes();
    installDeliveryRoutes();
    installPromotionRoutes();
    installDashboardRoutes();
    installFeedbackRoutes();
    installBillingRoutes();
    installNotificationRoutes();
    // An order is printed only when the store actually added one; value() falls back to an empty
    // string for a missing number or branch name.
    connect(&m_orderTimer, &QTimer::timeout, this, [this] {
        if (const auto order = m_store.addIncomingOrder()) {
            QTextStream(stdout) << "New order #" << QString::fromStdString(order->value("orderNumber", ""))
                                << " at " << QString::fromStdString(order->value("branchName", "")) << "\n";
        }
    });
}

void DemoBackend::setOrderIntervalSeconds(int seconds)
{
    // Stopping first means a second call replaces the period instead of running two schedules;
    // zero or a negative value leaves the timer stopped. For example, 5 starts a 5000 ms period.
    m_orderTimer.stop();
    if (seconds > 0)
        m_orderTimer.start(seconds * 1000);
}

void DemoBackend::installOrderRoutes()
{
    using M = QHttpServerRequest::Method;
    // Captures one path segment, so an id never contains a slash.
    const QString id = QStringLiteral("([^/]+)");
    // A missing query item gives an empty string.
    auto queryValue = [](const RequestContext& c, const char* key) {
        return c.request.query().queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };

    // The payment screenshot that online orders point at (served by the demo
    // itself, without a token, as a storage host would).
    addRoute(M::Get, QStringLiteral("/demo/payment-screenshot.png"), false, [](RequestContext&) {
        Reply reply;
        reply.bytes = DemoStore::paymentScreenshotPng();
        reply.contentType = "image/png";
        return reply;
    });

    // The branch is required (400) and must exist (404) before the page is built.
    addRoute(M::Get, QStringLiteral("/api/v1/admin/orders"), true, [this, queryValue](RequestContext& c) {
        const QString branchId = queryValue(c, "branchId").trimmed();
        if (branchId.isEmpty())
            return error(400, "branchId is required");
        if (!m_store.branch(branchId))
            return error(404, "Branch not found");
        // A page or size that is absent or not a number falls back to 0 and 20; for example
        // "?page=abc&size=5" asks for page 0 with 5 orders.
        bool pageOk = false;
        bool sizeOk = false;
        const int page = queryValue(c, "page").toInt(&pageOk);
        const int size = queryValue(c, "size").toInt(&sizeOk);
        Json pageBody = m_store.orderPage(branchId, queryValue(c, "bucket"), queryValue(c, "time"),
                                          pageOk ? page : 0, sizeOk ? size : 20);
        // Each order on the page is rewritten against the origin the client used.
        for (auto& o : pageBody["content"])
            o = DemoStore::withOrigin(o, originOf(c.request));
        return Reply{200, pageBody};
    });
    addRoute(M::Get, QStringLiteral("/api/v1/admin/orders/") + id, true, [this](RequestContext& c) {
        const Json* order = m_store.order(c.match.captured(1));
        if (!order)
            return error(404, "Order not found");
        return Reply{200, DemoStore::withOrigin(*order, originOf(c.request))};
    });
    addRoute(M::Put, QStringLiteral("/api/v1/admin/orders/") + id + QStringLiteral("/status"), true,
             [this](RequestContext& c) {
                 // A body that is missing or not JSON parses as discarded, not as an object, so it
                 // is refused here.
                 if (!c.body.is_object())
                     return error(400, "A JSON body with an action is required");
                 std::optional<QString> reason;
                 // A cancel reason counts only when it is a string; any other type leaves the
                 // reason unset.
                 if (const Json given = c.body.value("cancelReason", Json()); given.is_string())
                     reason = QString::fromStdString(given.get<std::string>());
                 const QString orderId = c.match.captured(1);
                 // The sleep blocks the server's thread, so no other request is answered until it
                 // ends.
                 if (m_statusLatencyMs > 0)
                     QThread::msleep(ulong(m_statusLatencyMs));
                 // The store returns a refusal with its own status and message; no refusal means
                 // the action was applied.
                 if (const auto refused = m_store.applyOrderAction(orderId, text(c.body, "action"), reason))
                     return Reply{refused->status, Json{{"message", refused->message.toStdString()}}};
                 // The order is read again after the action, so the reply shows its new status.
                 return Reply{200, DemoStore::withOrigin(*m_store.order(orderId), originOf(c.request))};
             });
}

// Binds to LocalHost only, so other machines cannot reach it.
quint16 DemoBackend::start(quint16 port) { return listen(QHostAddress::LocalHost, port); }

void DemoBackend::addRoute(QHttpServerRequest::Method method, const QString& pattern, bool authenticated,
                           Handler handler)
{
    // The pattern is wrapped in ^ and $ so it must match the whole path; ".../orders/([^/]+)" does
    // not match ".../orders/7/status".
    m_routes.push_back({method, QRegularExpression(QStringLiteral("^") + pattern + QStringLiteral("$")),
                        authenticated, std::move(handler)});
}

QList<QPair<QHttpServerRequest::Method, QString>> DemoBackend::routePatterns() const
{
    QList<QPair<QHttpServerRequest::Method, QString>> out;
    for (const Route& route : m_routes) {
        QString pattern = route.pattern.pattern();
        // mid(1, size - 2) drops the "^" and "$" that addRoute added; "^/a$" becomes "/a".
        out.append({route.method, pattern.mid(1, pattern.size() - 2)}); // without the anchors
    }
    return out;
}

void DemoBackend::failReads(const QString& pattern)
{
    // anchoredPattern makes the expression match only the whole path, as route patterns do.
    m_failingReads.append(QRegularExpression(QRegularExpression::anchoredPattern(pattern)));
}

// Always returns true, so every request is answered here and none falls through to missingHandler.
bool DemoBackend::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const QString path = request.url().path();
    // Forced failures apply to GET only and come before the token check, so they answer even
    // without a valid token.
    if (request.method() == QHttpServerRequest::Method::Get) {
        for (const QRegularExpression& failing : std::as_const(m_failingReads)) {
            if (failing.match(path).hasMatch()) {
                write(request, socket, error(500, "The demo backend fails this read on purpose (--fail-reads)."));
                return true;
            }
        }
    }
    bool pathKnown = false;
    for (auto& route : m_routes) {
        QRegularExpressionMatch match = route.pattern.match(path);
        if (!match.hasMatch())
            continue;
        // Records that some route knows this path, so a method mismatch ends in 405 rather than
        // 404.
        pathKnown = true;
        if (route.method != request.method())
            continue;
        const QByteArray raw = request.body();
        // With exceptions off, an empty or malformed body becomes a discarded value instead of
        // throwing; handlers test is_object() before reading it.
        RequestContext ctx{request, match, {}, Json::parse(raw.constBegin(), raw.constEnd(), nullptr, false)};
        // The token is checked only after path and method match, so an unknown path gives 404 or
        // 405 even without a token.
        if (route.authenticated) {
            const auto email = m_store.emailForAccessToken(bearerToken(request).toLatin1());
            if (!email) {
                write(request, socket, error(401, "Unauthorized"));
                return true;
            }
            ctx.email = *email;
            // A real backend refuses a member the data of a branch outside
            // their access; so does the demo, so that the console meets it.
            const Json mine = m_store.branchesFor(ctx.email);
            // The branches a PUT on an existing charge rule or payment setting already covers;
            // they pass even when the member lacks them.
            const QStringList kept = m_store.branchesKeptBy(request.method() == QHttpServerRequest::Method::Put, path);
            for (const QString& branchId : namedBranches(request, ctx.body)) {
                // Unknown branches are left to the route's own 404 or 400.
                if (!m_store.branch(branchId) || kept.contains(branchId))
                    continue; // unknown branches are the route's to answer; kept ones were there
                // A branch of the member without an "id" compares as null and never matches.
                const bool allowed = std::any_of(mine.begin(), mine.end(),
                    [&](const Json& b) { return b.value("id", Json()) == Json(branchId.toStdString()); });
                if (!allowed) {
                    write(request, socket, error(403, "You do not have access to this branch."));
                    return true;
                }
            }
        }
        Reply reply;
        try {
            // A std::exception from a handler becomes 400; for example a "fixedFeeMinor" sent as a
            // string makes value() throw a type error in the delivery-settings route.
            reply = route.handler(ctx);
        } catch (const std::exception& e) {
            reply = error(400, "Bad request");
        }
        write(request, socket, reply);
        return true;
    }
    // No route matched both; a known path with the wrong method gives 405, an unknown path 404.
    write(request, socket, pathKnown ? error(405, "Method not allowed") : error(404, "Not found"));
    return true;
}

void DemoBackend::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    write(request, socket, error(404, "Not found"));
}

void DemoBackend::write(const QHttpServerRequest& request, QTcpSocket* socket, const Reply& reply)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    const auto status = static_cast<QHttpServerResponder::StatusCode>(reply.status);
    // An empty reply sends only the status; a reply with a content type sends its raw bytes; any
    // other reply sends its body as JSON.
    if (reply.empty) {
        responder.write(status);
        return;
    }
    if (!reply.contentType.isEmpty()) {
        responder.write(reply.bytes, reply.contentType, status);
        return;
    }
    responder.write(QByteArray::fromStdString(reply.body.dump()), "application/json", status);
}

void DemoBackend::installRoutes()
{
    using M = QHttpServerRequest::Method;
    const QString id = QStringLiteral("([^/]+)");

    // Staff authentication.
    addRoute(M::Post, QStringLiteral("/api/v1/auth/staff/login"), false, [this](RequestContext& c) {
        // The identifier is trimmed but the secret is compared exactly.
        const QString identifier = text(c.body, "identifier").trimmed();
        const QString secret = text(c.body, "secret");
        const Account* acc = m_store.account(identifier);
        // An unknown account and a wrong password give the same 401.
        if (!acc || acc->password != secret)
            return error(401, "Invalid email or password.");
        return Reply{200, m_store.issueTokens(acc->email)};
    });
    addRoute(M::Post, QStringLiteral("/api/v1/auth/staff/refresh"), false, [this](RequestContext& c) {
        const QString refresh = text(c.body, "refreshToken");
        const auto email = m_store.emailForRefreshToken(refresh);
        if (!email)
            return error(401, "Refresh token is invalid or expired.");
        // The old refresh token is revoked before a new pair is issued, so each refresh token
        // works only once.
        m_store.revokeRefreshToken(refresh);
        return Reply{200, m_store.issueTokens(*email)};
    });
    addRoute(M::Post, QStringLiteral("/api/v1/auth/staff/logout"), false, [this](RequestContext& c) {
        // Answers 204 whether or not the token was known.
        m_store.revokeRefreshToken(text(c.body, "refreshToken"));
        return Reply{204, {}, true};
    });

    // App version record (no token).
    addRoute(M::Get, QStringLiteral("/api/v1/app-versions/admin"), false,
             [this](RequestContext&) { return Reply{200, m_store.appVersion}; });

    // Update manifest: the running version is the latest, so no update is offered.
    addRoute(M::Get, QStringLiteral("/admin/windows/update.json"), false,
             [this](RequestContext&) { return Reply{200, m_store.appVersion}; });

    // Branches.
    addRoute(M::Get, QStringLiteral("/api/v1/menu/branches"), true,
             [this](RequestContext&) { return Reply{200, Json{{"content", m_store.branches}}}; });
    addRoute(M::Get, QStringLiteral("/api/v1/menu/branches/me"), true, [this](RequestContext& c) {
        return Reply{200, Json{{"branches", m_store.branchesFor(c.email)}}};
    });
    addRoute(M::Put, QStringLiteral("/api/v1/menu/branches/") + id, true, [this](RequestContext& c) {
        Json* b = m_store.branch(c.match.captured(1));
        if (!b)
            return error(404, "Branch not found");
        // Only a boolean "isActive" changes the branch, stored as "active"; every other field of
        // the body is ignored.
        if (const Json active = c.body.is_object() ? c.body.value("isActive", Json()) : Json(); active.is_boolean())
            (*b)["active"] = active;
        m_store.saveBranchState();
        return Reply{200, *b};
    });
    addRoute(M::Get, QStringLiteral("/api/v1/admin/branches/") + id + QStringLiteral("/delivery-settings"), true,
             [this](RequestContext& c) {
                 const QString branchId = c.match.captured(1);
                 // A branch without delivery settings answers 404.
                 if (!m_store.deliverySettings.contains(branchId))
                     return error(404, "Branch not found");
                 return Reply{200, m_store.deliverySettings.value(branchId)};
             });
    addRoute(M::Put, QStringLiteral("/api/v1/admin/branches/") + id + QStringLiteral("/delivery-settings"), true,
             [this](RequestContext& c) {
                 const QString branchId = c.match.captured(1);
                 if (!m_store.deliverySettings.contains(branchId) || !c.body.is_object())
                     return error(400, "Invalid delivery settings");
                 // Missing fields take defaults and the whole record is replaced; a body of
                 // {"fixedFeeMinor": 15000} saves radius 8.0, fixedFeeUptoKm 3.0, extra fee 0 and
                 // active true.
                 Json saved{{"activeRadiusKm", c.body.value("activeRadiusKm", 8.0)},
                            // Minor units are read as 64-bit: an int would wrap large fees.
                            {"fixedFeeMinor", c.body.value("fixedFeeMinor", qint64(0))},
                            {"fixedFeeUptoKm", c.body.value("fixedFeeUptoKm", 3.0)},
                            {"extraFeePerKmMinor", c.body.value("extraFeePerKmMinor", qint64(0))},
                            {"active", c.body.value("isActive", true)}};
                 m_store.deliverySettings.insert(branchId, saved);
                 m_store.saveBranchState();
                 return Reply{200, saved};
             });
    addRoute(M::Get, QStringLiteral("/api/v1/admin/branches/") + id + QStringLiteral("/opening-slots"), true,
             [this](RequestContext& c) {
                 const QString branchId = c.match.captured(1);
                 if (!m_store.branch(branchId))
                     return error(404, "Branch not found");
                 // A known branch with no saved slots answers an empty list.
                 return Reply{200, Json{{"branchId", branchId.toStdString()},
                                        {"slots", m_store.openingSlots.value(branchId, Json::array())}}};
             });
    addRoute(M::Put, QStringLiteral("/api/v1/admin/branches/") + id + QStringLiteral("/opening-slots"), true,
             [this](RequestContext& c) {
                 const QString branchId = c.match.captured(1);
                 const Json openingSlotList = c.body.is_object() ? c.body.value("slots", Json()) : Json();
                 // Both an unknown branch and slots that are not an array give 400; the whole list
                 // is replaced.
                 if (!m_store.branch(branchId) || !openingSlotList.is_array())
                     return error(400, "Invalid opening slots");
                 m_store.openingSlots.insert(branchId, openingSlotList);
                 m_store.saveBranchState();
                 return Reply{200, Json{{"branchId", branchId.toStdString()}, {"slots", openingSlotList}}};
             });
}

// For "multipart/form-data; boundary=\"abc\"; x=y" the value after "boundary=" is trimmed, cut at
// ';' and unquoted to abc, so parts are split on "--abc"; a header with no boundary gives no
// parts.
std::vector<Part> multipartParts(const QHttpServerRequest& request)
{
    std::vector<Part> parts;
    const QByteArray type = request.value("Content-Type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return parts;
    // +9 skips the nine bytes of "boundary=".
    QByteArray boundary = type.mid(at + 9).trimmed();
    if (const qsizetype semi = boundary.indexOf(';'); semi >= 0)
        boundary.truncate(semi);
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray body = request.body();
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // "--" right after a delimiter closes the body.
        if (body.mid(pos, 2) == "--")
            break;
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", pos);
        if (headersEnd < 0)
            break;
        const QByteArray headers = body.mid(pos, headersEnd - pos);
        // A part's bytes end before the CRLF that precedes the next delimiter; a part with no
        // following delimiter ends the loop and is dropped.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd + 4);
        if (next < 0)
            break;
        Part part;
        const qsizetype nameAt = headers.indexOf("name=\"");
        if (nameAt >= 0) {
            const qsizetype nameEnd = headers.indexOf('"', nameAt + 6);
            // +6 skips the six bytes of name=" ; a part without a name keeps an empty name.
            part.name = headers.mid(nameAt + 6, nameEnd - nameAt - 6);
        }
        part.bytes = body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.push_back(std::move(part));
        // +2 skips the CRLF, so pos rests on the next delimiter, which the loop head then steps
        // over.
        pos = next + 2;
    }
    return parts;
}

// The first part with exactly this name, or nullptr; the pointer stays valid only while the vector
// is not changed.
const Part* partNamed(const std::vector<Part>& parts, const char* name)
{
    for (const Part& p : parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

} // namespace demo
