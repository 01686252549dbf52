#pragma once

// FakeBackend: the backend of the REST tests, an in-process HTTP/1.1 server
// on 127.0.0.1 (a free port). It records every request as received and
// answers from a route table; the real client code runs against it unchanged.
//
//   testsupport::FakeBackend backend;
//   BuildConfig::current().apiBaseUrl = backend.baseUrl();   // restore in cleanup()
//
//   // Routes: method + path pattern ("*" = one segment, "**" = the rest).
//   // The route added last wins; anything unmatched gets 404.
//   backend.on("GET", "/api/v1/admin/orders/*", [](const testsupport::FakeRequest& r) {
//       return testsupport::FakeResponse::json(200, {{"id", r.pathSegments().last().toStdString()}});
//   });
//   backend.on("DELETE", "/api/v1/menu/items/*", testsupport::FakeResponse::status(204));
//   backend.onSequence("GET", "/api/v1/x", {FakeResponse::json(500, ...), FakeResponse::json(200, ...)});
//   // Answers can be delayed (without blocking the event loop), never sent,
//   // or replaced by a closed connection:
//   FakeResponse::json(200, {}).after(300); FakeResponse::hang(); FakeResponse::closeConnection();
//   // Or held until the test lets them go, however slow the machine:
//   FakeGate gate; backend.on("GET", "/x", FakeResponse::json(200, {}).held(gate));
//   ... the request is in flight ...; gate.release();
//
//   // Bearer tokens: routes added with requireToken answer 401 unless the
//   // request carries "Bearer <token>" of a token issued here and not expired.
//   const QString token = backend.issueToken({{"tenantId", "t1"}});
//   backend.on("GET", "/api/v1/**", handler, testsupport::FakeBackend::RequireToken);
//   backend.expireToken(token);
//   backend.installStaffAuth("owner@example.com", "pw");  // login, refresh, logout routes
//
//   backend.requests();                        // everything received, in order
//   backend.requestsTo("POST", "/api/v1/auth/staff/refresh").size();
//   backend.abortedRequests();                 // those the client gave up on before the answer
//
// Why not QAbstractHttpServer: in Qt 6.4 its request object exposes only a
// re-encoded QUrl (not the request target as sent), and its responder keeps
// references to the connection's request and socket, so an answer given later
// (a delayed answer, or after the client has gone) is unsafe. This server is a
// small QTcpServer of its own with the same role.

#include "helpers/json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace testsupport {

using RawHeaders = QList<std::pair<QByteArray, QByteArray>>;

struct FakePart {
    QByteArray name;
    std::optional<QByteArray> fileName; // none when the part has no filename parameter
    QByteArray contentType;             // "" when the part has none
    QByteArray bytes;
};

struct FakeRequest {
    QByteArray method;
    QByteArray target;               // path and query exactly as received
    QByteArray path;                 // target up to "?"
    std::optional<QByteArray> query; // after "?" (may be empty); none without "?"
    RawHeaders headers;              // names spelled as received, in order
    QByteArray body;
    QList<FakePart> parts;           // multipart/form-data bodies only
    quint64 serial = 0;              // 1, 2, ... in the order received
    // How the exchange ended: answered (the whole answer was written),
    // aborted (the client closed the connection before the answer was sent),
    // or cut (the backend closed the connection instead of answering). All
    // false while the answer is still pending.
    bool answered = false;
    bool aborted = false;
    bool cut = false;
    // Its route said never to answer (FakeResponse::hang()).
    bool held = false;

    bool ended() const { return answered || aborted || cut; }

    std::optional<QByteArray> header(const QByteArray& name) const; // case-insensitive
    QList<QByteArray> headerNames() const;
    int headerCount(const QByteArray& name) const; // case-insensitive
    QStringList pathSegments() const;  // percent-decoded
    std::optional<Json> json() const;  // the body as JSON
    QString bearerToken() const;       // "" without "Authorization: Bearer ..."
    const FakePart* part(const QByteArray& name) const;
};

// Holds the answers given with FakeResponse::held() until the test releases
// it; once released, later answers on it go out at once. Copies share one gate.
class FakeGate {
public:
    FakeGate()
        : m_state(std::make_shared<State>())
    {
    }
    void release()
    {
        if (m_state->released)
            return;
        m_state->released = true;
        const std::vector<std::function<void()>> waiting = std::move(m_state->waiting);
        m_state->waiting.clear();
        for (const auto& answer : waiting)
            answer();
    }
    bool isReleased() const { return m_state->released; }
    // Answers held on it now.
    int holding() const { return int(m_state->waiting.size()); }

    // For the backend: runs `answer` at the release (now when released).
    void whenReleased(std::function<void()> answer) const
    {
        if (m_state->released)
            answer();
        else
            m_state->waiting.push_back(std::move(answer));
    }

private:
    struct State {
        bool released = false;
        std::vector<std::function<void()>> waiting;
    };
    std::shared_ptr<State> m_state;
};

struct FakeResponse {
    enum class Action { Respond, CloseConnection, Hang, RespondThenClose };

    int statusCode = 200;
    RawHeaders headers;
    QByteArray body;
    int delayMs = 0;
    Action action = Action::Respond;
    bool omitLength = false;
    std::optional<FakeGate> gate; // held until it is released

    static FakeResponse status(int statusCode);
    static FakeResponse json(int statusCode, const Json& body);
    // `contentType` "" sends no Content-Type header.
    static FakeResponse text(int statusCode, const QByteArray& body,
                             const QByteArray& contentType = "text/plain; charset=utf-8");
    static FakeResponse closeConnection(); // closes without answering
    // Declares `declaredLength` bytes, sends `body` (shorter) and closes: an answer cut off mid-way.
    static FakeResponse truncated(int statusCode, const QByteArray& body, qint64 declaredLength);
    // No Content-Length: the body ends when the connection closes.
    static FakeResponse closeDelimited(int statusCode, const QByteArray& body,
                                       const QByteArray& contentType = "application/json");
    static FakeResponse hang();            // never answers

    FakeResponse after(int ms) &&
    {
        delayMs = ms;
        return std::move(*this);
    }
    // Held until `gate` is released: the request stays in flight as long
    // as the test needs, whatever the machine's speed.
    FakeResponse held(const FakeGate& gate) &&
    {
        this->gate = gate;
        return std::move(*this);
    }
    FakeResponse withHeader(const QByteArray& name, const QByteArray& value) &&
    {
        headers.append(std::pair<QByteArray, QByteArray>(name, value));
        return std::move(*this);
    }
};

using FakeHandler = std::function<FakeResponse(const FakeRequest&)>;

class FakeBackend : public QObject {
    Q_OBJECT
public:
    enum Access { Open, RequireToken };

    explicit FakeBackend(QObject* parent = nullptr);
    ~FakeBackend() override;

    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>"

    void on(const QByteArray& method, const QByteArray& pathPattern, FakeHandler handler, Access access = Open);
    void on(const QByteArray& method, const QByteArray& pathPattern, FakeResponse response, Access access = Open);
    // Successive answers; the last one repeats.
    void onSequence(const QByteArray& method, const QByteArray& pathPattern, QList<FakeResponse> responses,
                    Access access = Open);
    void clearRoutes();
    // An outage: while false, every request's connection is closed without
    // an answer, whatever its route (requests are still recorded).
    void setAnswering(bool answering) { m_answering = answering; }

    const QList<FakeRequest>& requests() const { return m_requests; }
    QList<FakeRequest> requestsTo(const QByteArray& method, const QByteArray& path) const;
    void clearRequests() { m_requests.clear(); }
    // Whether at least one request with `method` whose path starts with
    // `pathPrefix` was received and each such exchange has ended (answered,
    // or given up by the client).
    bool exchangesEnded(const QByteArray& method, const QByteArray& pathPrefix) const
    {
        bool any = false;
        for (const FakeRequest& r : m_requests) {
            if (r.method != method || !r.path.startsWith(pathPrefix))
                continue;
            if (!r.ended())
                return false;
            any = true;
        }
        return any;
    }
    // Whether every exchange received so far has ended, those held on
    // purpose (FakeResponse::hang()) aside: they never end by themselves.
    bool allExchangesEnded() const
    {
        return std::all_of(m_requests.cbegin(), m_requests.cend(), [](const FakeRequest& r) { return r.ended() || r.held; });
    }
    // Held exchanges the client has not given up on: each keeps one request
    // of the client open.
    qsizetype heldOpen() const
    {
        return std::count_if(m_requests.cbegin(), m_requests.cend(), [](const FakeRequest& r) { return r.held && !r.ended(); });
    }
    // Requests the client gave up on (closed the connection before the answer).
    QList<FakeRequest> abortedRequests() const;

    // Bearer tokens: JWT-shaped ("header.payload.signature", the payload
    // holding `claims` and a serial "jti").
    QString issueToken(const Json& claims = Json::object());
    void expireToken(const QString& token);
    void expireAllTokens();
    bool isValidToken(const QString& token) const;
    bool authorized(const FakeRequest& request) const;
    static FakeResponse unauthorized();

    // Routes of staff sign-in: POST login ("identifier"/"secret" must match,
    // else 401 {"message":"Invalid credentials"}), refresh (a refresh token
    // issued here, else 401) and logout (204). Tokens carry `claims`; the
    // answer's "user" is `user` when it is an object, else a tenant owner.
    void installStaffAuth(const QString& identifier, const QString& password,
                          const Json& claims = Json::object(), const Json& user = Json());
    QString issueRefreshToken();

    // Default answers for every admin REST route the console calls (see
    // fake_admin_routes.h); a test overrides one with on() afterwards.
    void installAdminRoutes();

    // A loopback port on which nothing listens.
    static quint16 unusedPort();

private:
    struct Route {
        QByteArray method;
        QList<QByteArray> pattern;
        FakeHandler handler;
        Access access;
    };
    struct Connection {
        QPointer<QTcpSocket> socket;
        QByteArray buffer;
        bool busy = false;
        quint64 pending = 0; // the serial of the request being answered; 0: none
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void processBuffer(QTcpSocket* socket);
    FakeResponse dispatch(const FakeRequest& request);
    void answer(QTcpSocket* socket, const FakeResponse& response, bool keepAlive);
    void badRequest(QTcpSocket* socket);
    FakeRequest* recorded(quint64 serial);

    QTcpServer m_server;
    QList<Route> m_routes;
    QHash<QTcpSocket*, Connection> m_connections;
    QList<FakeRequest> m_requests;
    QSet<QString> m_validTokens;
    QSet<QString> m_validRefreshTokens;
    int m_serial = 0;
    quint64 m_requestSerial = 0;
    bool m_answering = true;
};

} // namespace testsupport
