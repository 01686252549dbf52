#pragma once

// The billing settings world of one test: the screen fixture (a signed-in
// session, the fake backend with the admin routes, a shown window), the
// messages a state reported, and readers of the bodies the backend received.

#include "support/fake_admin_routes.h"
#include "support/fake_backend.h"
#include "support/run_task.h"
#include "support/screen_fixture.h"
#include "support/test_metatypes.h"

#include "client/admin_api_exception.h"
#include "services/screen_state.h"

#include <QTest>

#include <functional>

namespace billingtest {

namespace seed = testsupport::admin_seed;
using testsupport::FakeRequest;
using testsupport::FakeGate;
using testsupport::FakeResponse;
using testsupport::runTask;
using testsupport::ScreenFixture;
using testsupport::spin;
using testsupport::spinUntil;

inline const QByteArray kChargesPath = "/api/v1/admin/order-charges";
inline const QByteArray kPaymentPath = "/api/v1/admin/payment-method-settings";

// Collects what a state reports.
struct MessageLog {
    QList<UserMessage> messages;
    void watch(ScreenState* state)
    {
        QObject::connect(state, &ScreenState::message, state, [this](const UserMessage& m) { messages << m; });
    }
    QStringList texts() const
    {
        QStringList out;
        for (const UserMessage& m : messages)
            out << m.text;
        return out;
    }
};

// The requests to `path` (exact) with `method`, in order.
inline QList<FakeRequest> sent(const ScreenFixture& world, const QByteArray& method, const QByteArray& pathPrefix)
{
    QList<FakeRequest> out;
    for (const FakeRequest& r : world.backend.requests()) {
        if (r.method == method && r.path.startsWith(pathPrefix))
            out << r;
    }
    return out;
}

// The body of the last request with `method` under `pathPrefix`, as compact JSON ("" without one).
inline QString lastBody(const ScreenFixture& world, const QByteArray& method, const QByteArray& pathPrefix)
{
    const QList<FakeRequest> list = sent(world, method, pathPrefix);
    if (list.isEmpty())
        return QString();
    return QString::fromUtf8(list.last().body);
}

// Runs `task` and hands back the AdminApiException it raised (fails the test when none).
template <typename T>
AdminApiException raisedBy(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const AdminApiException& e) {
        return e;
    }
    QTest::qFail("no AdminApiException was raised", __FILE__, __LINE__);
    return AdminApiException(QString());
}

// A charge rule as the backend lists it.
inline Json chargeRow(const char* id, const char* name, const char* kind, bool active, const Json& extra = Json::object())
{
    Json row{{"id", id}, {"name", name}, {"chargeKind", kind}, {"deductionType", "PERCENTAGE"},
        {"paymentMethodValues", Json::array({Json{{"paymentMethod", "ALL"}, {"value", 5}}})},
        {"branchIds", Json::array({seed::branchId.toStdString()})}, {"isActive", active}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        row[it.key()] = it.value();
    return row;
}

inline void answerCharges(ScreenFixture& world, const Json& rows)
{
    world.backend.on("GET", kChargesPath, FakeResponse::json(200, {{"rules", rows}}));
}

} // namespace billingtest
