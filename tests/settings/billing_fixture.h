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
#include <set>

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

// The fixture's options for the owner (who sees every branch) or a branch manager.
inline testsupport::ScreenFixtureOptions memberOptions(bool owner)
{
    testsupport::ScreenFixtureOptions options;
    options.role = owner ? QStringLiteral("TENANT_OWNER") : QStringLiteral("BRANCH_MANAGER");
    return options;
}

inline void answerCharges(ScreenFixture& world, const Json& rows)
{
    world.backend.on("GET", kChargesPath, FakeResponse::json(200, {{"rules", rows}}));
}

// A backend that keeps payment method settings as the demo backend does: the
// list for a branch holds the records of all branches and the branch's own,
// the list without a branch every record (unless `businessReadStatus` says
// that read fails or is refused); creations and updates are kept.
// Branches are named by alias in the records and in summary(): "first" and
// "second" (the member's, "Ovenlark Central" and "Ovenlark Harbour"),
// "outside" (a branch the member does not see) and "other" (one without an
// own record, outside the list too).
class PaymentStore {
public:
    inline static const QString outsideBranchId = QStringLiteral("9d3f0c1a-5b7e-4c2d-8a6f-1e2b3c4d5e6f");
    inline static const QString otherBranchId = QStringLiteral("5e6f7a8b-9c0d-4e1f-a2b3-c4d5e6f7a8b9");

    static QString branchOf(const QString& alias)
    {
        if (alias == QLatin1String("first"))
            return seed::branchId;
        if (alias == QLatin1String("second"))
            return seed::secondBranchId;
        if (alias == QLatin1String("outside"))
            return outsideBranchId;
        if (alias == QLatin1String("other"))
            return otherBranchId;
        return alias;
    }
    static QString aliasOf(const QString& branchId)
    {
        for (const char* alias : {"first", "second", "outside", "other"}) {
            if (branchOf(QString::fromLatin1(alias)) == branchId)
                return QString::fromLatin1(alias);
        }
        return branchId;
    }

    // `specs`: "all on", "first off", ... (card payment; "first on online":
    // online payment with account details), ids pay-1, pay-2, ... in order.
    PaymentStore(ScreenFixture& world, const QStringList& specs) : m_world(world)
    {
        for (const QString& spec : specs) {
            const QStringList t = spec.split(QLatin1Char(' '));
            const bool all = t[0] == QLatin1String("all");
            Json record{{"id", QStringLiteral("pay-%1").arg(records.size() + 1).toStdString()},
                {"paymentMethod", t.value(2) == QLatin1String("online") ? "ONLINE" : "CARD"},
                {"isEnabled", t[1] == QLatin1String("on")}, {"applyToAllBranches", all},
                {"branchId", all ? Json(nullptr) : Json(branchOf(t[0]).toStdString())}};
            if (t.value(2) == QLatin1String("online")) {
                record["accountMethodName"] = "Bank Transfer";
                record["accountTitle"] = "Ovenlark Kitchen";
                record["accountNumber"] = "0123456789012";
                record["bankName"] = "Meezan Bank";
                record["iban"] = nullptr;
            }
            records.push_back(record);
        }
        const QByteArray path = "/api/v1/admin/payment-method-settings";
        world.backend.on("GET", path, [this](const FakeRequest& r) {
            if (failReads)
                return FakeResponse::json(500, {{"message", "down"}});
            const std::string branch = seed::queryValue(r, QStringLiteral("branchId")).value_or(QString()).toStdString();
            if (branch.empty() && businessReadStatus != 200)
                return FakeResponse::json(businessReadStatus, {{"message", "refused"}});
            Json list = Json::array();
            for (const Json& record : records) {
                if (branch.empty() || record.value("applyToAllBranches", false)
                    || record.value("branchId", Json()) == Json(branch))
                    list.push_back(record);
            }
            return FakeResponse::json(200, {{"settings", list}});
        });
        world.backend.on("POST", path, [this](const FakeRequest& r) {
            if (failing.count(++m_writes)) {
                failReads = failReads || readsFailAfterAFailedWrite;
                return FakeResponse::json(500, {{"message", "down"}});
            }
            Json record = *r.json();
            record["id"] = QStringLiteral("pay-%1").arg(records.size() + 1).toStdString();
            records.push_back(record);
            return FakeResponse::json(201, record);
        });
        world.backend.on("PUT", path + "/*", [this](const FakeRequest& r) {
            if (failing.count(++m_writes)) {
                failReads = failReads || readsFailAfterAFailedWrite;
                return FakeResponse::json(500, {{"message", "down"}});
            }
            Json record = *r.json();
            record["id"] = r.pathSegments().last().toStdString();
            for (Json& stored : records) {
                if (stored.value("id", std::string()) == record["id"].get<std::string>())
                    stored = record;
            }
            return FakeResponse::json(200, record);
        });
    }

    // The writes sent so far: "PUT pay-2", "POST all", "POST second", "POST first online".
    QStringList writes() const
    {
        QStringList out;
        for (const FakeRequest& r : m_world.backend.requests()) {
            if (r.method == "POST" && r.path == kPaymentPath) {
                const Json body = r.json().value_or(Json::object());
                out << QStringLiteral("POST ")
                        + (body.value("applyToAllBranches", false)
                                ? QStringLiteral("all")
                                : aliasOf(json::trimmedText(json::find(body, "branchId"))))
                        + (body.value("paymentMethod", std::string()) == "ONLINE" ? QStringLiteral(" online") : QString());
            } else if (r.method == "PUT" && r.path.startsWith(kPaymentPath)) {
                out << QStringLiteral("PUT ") + r.pathSegments().last();
            }
        }
        return out;
    }

    // "pay-1 all off, pay-2 first on, ...".
    QString summary() const
    {
        QStringList out;
        for (const Json& r : records) {
            const bool all = r.value("applyToAllBranches", false);
            out << QString::fromStdString(r.value("id", std::string())) + QLatin1Char(' ')
                    + (all ? QStringLiteral("all") : aliasOf(json::trimmedText(json::find(r, "branchId"))))
                    + (r.value("isEnabled", false) ? QStringLiteral(" on") : QStringLiteral(" off"));
        }
        return out.join(QStringLiteral(", "));
    }

    std::vector<Json> records;
    // The writes (1, 2, ... in the order received) that answer 500.
    std::set<int> failing;
    bool failReads = false;
    // The status of the list without a branch (200: listed).
    int businessReadStatus = 200;
    // A failed write also fails the reads that follow it.
    bool readsFailAfterAFailedWrite = false;

private:
    ScreenFixture& m_world;
    int m_writes = 0;
};

} // namespace billingtest
