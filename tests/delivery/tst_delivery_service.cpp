/*
 * Checks that each call on the delivery service sends exactly one request with the expected
 * method, path and query. It also checks that request bodies keep a fixed member order, that
 * signed-out calls fail before anything is sent, and that a call started inside a RequestScope is
 * aborted with that scope. serviceCases() builds the cases as callables, and the two data
 * functions add one row per list index. Each test rebuilds the list and picks its case by that
 * index, so the order of the list must stay the same between calls.
 */
#include "delivery/delivery_fixture.h"
#include "support/test_registry.h"

#include "client/delivery_requests.h"
#include "helpers/async.h"

#include <QTest>

using namespace deliverytest;

namespace {

// Every case goes through this one shared instance, so its requests land in whichever
// DeliveryWorld the running test has open.
DeliveryManagementService& svc() { return DeliveryManagementService::instance(); }

// Every operation, started as the desk starts it, with the request it must send.
struct ServiceCase {
    const char* name;
    // Each call starts a new task, so one case can be run again in another test or row.
    std::function<QCoro::Task<void>()> call;
    QByteArray method;
    QByteArray target; // path and query as sent
};

// Turns Task<T> into Task<void> so that cases with different result types fit in one list;
// awaiting the task still rethrows its failure, which the signed-out tests catch.
template <typename T>
QCoro::Task<void> dropResult(QCoro::Task<T> task)
{
    co_await std::move(task);
}

QList<ServiceCase> serviceCases()
{
    // from is midnight UTC and to is one day later; window is the query tail that the service must
    // append for that pair, with milliseconds and a Z suffix.
    const QDateTime from(QDate(2026, 1, 15), QTime(0, 0), Qt::UTC);
    const QDateTime to = from.addSecs(86400);
    const QByteArray window = "from=2026-01-15T00%3A00%3A00.000Z&to=2026-01-16T00%3A00%3A00.000Z";
    // Some rows check input handling: the summary's " b1 " is trimmed to b1, a blank workload
    // branch leaves only a bare "?", and an empty branch in performance drops branchId.
    // deactivateRider already returns Task<void>, so it is not wrapped.
    return {
        {"summary", [=] { return dropResult(svc().summary(DeliveryPeriod{" b1 ", from, to})); }, "GET",
            "/api/v1/admin/deliveries/summary?branchId=b1&" + window},
        {"workload", [] { return dropResult(svc().workload("  ")); }, "GET", "/api/v1/admin/deliveries/riders/workload?"},
        {"liveMap", [] { return dropResult(svc().liveMap("b1")); }, "GET", "/api/v1/admin/deliveries/map/live?branchId=b1"},
        {"queue", [] { return dropResult(svc().queue(DeliveryQueueQuery{"b1", "ACTIVE"})); }, "GET",
            "/api/v1/admin/deliveries/queue?view=ACTIVE&branchId=b1&limit=100"},
        {"listRiders", [] { return dropResult(svc().listRiders("b1")); }, "GET",
            "/api/v1/admin/riders?branchId=b1&active=true&page=0&size=50"},
        {"performance", [=] { return dropResult(svc().performance(DeliveryPeriod{"", from, to})); }, "GET",
            "/api/v1/admin/deliveries/riders/performance?" + window},
        {"cashCollections", [] { return dropResult(svc().cashCollections("PENDING")); }, "GET",
            "/api/v1/admin/deliveries/cash-collections?status=PENDING"},
        {"getRider", [] { return dropResult(svc().getRider("rider-7")); }, "GET", "/api/v1/admin/riders/rider-7"},
        {"deactivateRider", [] { return svc().deactivateRider("rider-7"); }, "DELETE", "/api/v1/admin/riders/rider-7"},
        {"history", [] { return dropResult(svc().history("ord-1")); }, "GET", "/api/v1/admin/deliveries/orders/ord-1/history"},
        {"routeTrail", [=] { return dropResult(svc().routeTrail(RiderRouteQuery{"rider-7", from, to})); }, "GET",
            "/api/v1/admin/deliveries/riders/rider-7/route?" + window},
        {"assignDeliveries", [] { return dropResult(svc().assignDeliveries({"ord-1"}, "rider-7")); }, "POST",
            "/api/v1/admin/deliveries/assign"},
        {"reassignOrder", [] { return dropResult(svc().reassignOrder(DeliveryReassignment{"ord-1", "rider-8", ""})); },
            "PUT", "/api/v1/admin/deliveries/orders/ord-1/reassign"},
        {"unassignOrder", [] { return dropResult(svc().unassignOrder(DeliveryUnassignment{"ord-1", "late"})); }, "PUT",
            "/api/v1/admin/deliveries/orders/ord-1/unassign"},
        {"createRider", [] { return dropResult(svc().createRider(Json{{"fullName", "A"}})); }, "POST", "/api/v1/admin/riders"},
        {"updateRider", [] { return dropResult(svc().updateRider("rider-7", Json{{"vehicleType", "Bike"}})); }, "PUT",
            "/api/v1/admin/riders/rider-7"},
        {"assignRiderBranches", [] { return dropResult(svc().assignRiderBranches("rider-7", {"b1"})); }, "PUT",
            "/api/v1/admin/riders/rider-7/branches"},
    };
}

// The row tag is the case name and the operation column holds its index in serviceCases().
void addServiceRows()
{
    QTest::addColumn<int>("operation");
    const QList<ServiceCase> cases = serviceCases();
    for (int i = 0; i < cases.size(); ++i)
        QTest::newRow(cases.at(i).name) << i;
}

// Appends "?" whenever a query is present, even an empty one, so the workload row's trailing "?"
// can be checked.
QByteArray targetOf(const FakeRequest& r) { return r.path + (r.query ? "?" + *r.query : QByteArray()); }

} // namespace

class TestDeliveryService : public QObject {
    Q_OBJECT

private slots:
    // One row per operation, by its place in serviceCases().
    void everyOperationReachesItsRoute_data() { addServiceRows(); }
    void everyOperationReachesItsRoute()
    {
        QFETCH(int, operation);
        // The index is valid only because serviceCases() returns the same order each time it is
        // called.
        const ServiceCase c = serviceCases().at(operation);
        // The world is built before the call starts, so the call's request is recorded there.
        DeliveryWorld world;
        runTask(c.call());
        const auto desk = world.deskRequests();
        QCOMPARE(desk.size(), 1);
        QCOMPARE(desk.first().method, c.method);
        QCOMPARE(targetOf(desk.first()), c.target);
    }

    // Bodies keep their member order; reasons go as given, an empty one included.
    void bodiesKeepTheirMemberOrder()
    {
        DeliveryWorld world;
        // The empty reason is still sent as "reason":"", and riderId comes before it.
        runTask(dropResult(svc().reassignOrder(DeliveryReassignment{"ord-1", "rider-8", ""})));
        QCOMPARE(world.deskRequests().first().body, QByteArray(R"({"riderId":"rider-8","reason":""})"));
        // Clearing makes first() below the assign request and not the earlier reassign.
        world.backend.clearRequests();
        runTask(dropResult(svc().assignDeliveries({"ord-1", "ord-2"}, "rider-7")));
        // riderId is written before orderIds, even though the call takes the order ids first.
        QCOMPARE(world.deskRequests().first().body, QByteArray(R"({"riderId":"rider-7","orderIds":["ord-1","ord-2"]})"));
    }

    void signedOutEveryOperationFailsBeforeSending_data() { addServiceRows(); }
    void signedOutEveryOperationFailsBeforeSending()
    {
        QFETCH(int, operation);
        // false opens the world signed out.
        DeliveryWorld world(false);
        try {
            runTask(serviceCases().at(operation).call());
            QFAIL("the operation was sent");
        } catch (const AdminApiException& e) {
            QCOMPARE(e.toString(), QStringLiteral("Not signed in."));
            QCOMPARE(e.kind(), AdminApiException::Kind::sessionExpired);
            // No status code is expected, because no response was ever received.
            QVERIFY(!e.statusCode());
        }
        QVERIFY(world.deskRequests().isEmpty());
    }

    // Seven loads at once, signed out: seven failures and nothing sent.
    void signedOutLoadsAtOnceAllFail()
    {
        // Indices 0 to 6 are the seven GET loads, from summary through cashCollections.
        DeliveryWorld world(false);
        const QList<ServiceCase> cases = serviceCases();
        QList<SharedTask<void>> running;
        for (int i = 0; i < 7; ++i)
            running.append(SharedTask<void>(cases.at(i).call()));
        QVERIFY(spinUntil([&] { return std::all_of(running.begin(), running.end(), [](auto& t) { return t.isDone(); }); }));
        int failures = 0;
        for (auto& t : running) {
            try {
                // resultNow rethrows the task's failure, which is counted below.
                t.resultNow();
            } catch (const AdminApiException&) {
                ++failures;
            }
        }
        QCOMPARE(failures, 7);
        QVERIFY(world.deskRequests().isEmpty());
    }

    void aCallStartedInAScopeEndsWithIt()
    {
        // The token step comes first; the call still belongs to the caller's scope.
        DeliveryWorld world;
        // hang keeps the queue request open, so only the abort can end it.
        world.backend.on("GET", "/api/v1/admin/deliveries/queue", FakeResponse::hang());
        auto scope = std::make_unique<RequestScope>();
        QCoro::Task<QList<Json>> call;
        {
            // Enter ties the call to the scope only inside this block; the task is awaited after
            // the block has closed.
            const RequestScope::Enter enter(*scope);
            call = svc().queue(DeliveryQueueQuery{"", "ACTIVE"});
        }
        SharedTask<QList<Json>> running(std::move(call));
        // Waiting until the request reaches the backend means the abort hits an exchange that is
        // in flight.
        QVERIFY(spinUntil([&] { return world.count("GET", "/api/v1/admin/deliveries/queue") == 1; }));
        scope->abortAll();
        QVERIFY(spinUntil([&] { return running.isDone(); }));
        // Any std::exception is accepted as the aborted call's failure.
        QVERIFY_THROWS_EXCEPTION(std::exception, running.resultNow());
    }
};

OVENLARK_TEST(TestDeliveryService)
#include "tst_delivery_service.moc"
