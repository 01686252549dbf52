#pragma once

#include "demo_store.h"

#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#include <QRegularExpression>
#include <QTimer>

#include <functional>
#include <vector>

namespace demo {

struct Reply {
    int status = 200;
    Json body;            // written as JSON unless `empty` or `contentType` is set
    bool empty = false;   // no body (204 and the like)
    QByteArray bytes;     // a raw body, sent with `contentType`
    QByteArray contentType;
};
// A refusal: its status and {"message": message}.
inline Reply error(int status, const char* message)
{
    Reply reply;
    reply.status = status;
    reply.body = Json{{"message", message}};
    return reply;
}
// "http://127.0.0.1:<port>" as the client addressed this server.
QString originOf(const QHttpServerRequest& request);
// An order's status in capitals, as the routes compare it.
QString statusOf(const Json& order);

// One part of a multipart/form-data body.
struct Part {
    QByteArray name;
    QByteArray bytes;
};
// The parts of a multipart/form-data body (RFC 7578), read from the raw body.
std::vector<Part> multipartParts(const QHttpServerRequest& request);
const Part* partNamed(const std::vector<Part>& parts, const char* name);

struct RequestContext {
    const QHttpServerRequest& request;
    QRegularExpressionMatch match; // path captures
    QString email;                 // the signed-in staff member (authenticated routes)
    Json body;                     // parsed JSON body, discarded when not JSON
};

// The demo backend: a small REST server on the loopback interface that speaks
// the console's backend interface over seeded, stateful data.
class DemoBackend : public QAbstractHttpServer {
public:
    explicit DemoBackend(const QString& tenantId, const QString& stateFolder = QString(), QObject* parent = nullptr);

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, 0 on failure.
    quint16 start(quint16 port = 0);

    DemoStore& store() { return m_store; }

    // A new waiting order in a random branch every `seconds` (0 stops it);
    // nothing is added while the store's limit of waiting orders is reached.
    void setOrderIntervalSeconds(int seconds);

    // Holds every status-action answer back by `ms` (0: answers at once).
    // The handler blocks the server while it waits, so this is for the
    // standalone process only, never for a server inside a test.
    void setStatusLatencyMs(int ms) { m_statusLatencyMs = qMax(0, ms); }

    // Answers every GET whose path matches `pattern` (a regular expression
    // matched against the whole path) with a server error, to show how the
    // console says that something could not be loaded.
    void failReads(const QString& pattern);

    using Handler = std::function<Reply(RequestContext&)>;
    // Adds a route: method, a path pattern (a regular expression matched
    // against the whole path), whether it needs a valid bearer token.
    void addRoute(QHttpServerRequest::Method method, const QString& pattern, bool authenticated, Handler handler);
    // Every route's method and path pattern, in the order they are tried
    // (for tests that call each one).
    QList<QPair<QHttpServerRequest::Method, QString>> routePatterns() const;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Route {
        QHttpServerRequest::Method method;
        QRegularExpression pattern;
        bool authenticated;
        Handler handler;
    };
    void installRoutes();
    void installOrderRoutes();
    void installTemplateRoutes(); // demo_templates.cpp
    void installMenuRoutes();     // demo_menu.cpp
    void installCategoryRoutes(); // demo_categories.cpp
    void installItemEditorRoutes(); // demo_item_editor.cpp
    void installDeliveryRoutes();
    void installPromotionRoutes();
    void installDashboardRoutes(); // demo_dashboard.cpp
    void installFeedbackRoutes();  // demo_feedback.cpp
    void installBillingRoutes();   // demo_billing.cpp
    void installNotificationRoutes(); // demo_notifications.cpp
    void write(const QHttpServerRequest& request, QTcpSocket* socket, const Reply& reply);

    DemoStore m_store;
    std::vector<Route> m_routes;
    QTimer m_orderTimer;
    int m_statusLatencyMs = 0;
    QList<QRegularExpression> m_failingReads;
};

} // namespace demo
