// The alarm as the console runs it: installed by the application window,
// switched by the session's sign-in and sign-out, opening the live orders
// page from a notification.

#include "orders/tst_alarm_fixture.h"
#include "support/test_registry.h"

#include "app/main.h"
#include "screens/shell/admin_auth_gate.h"
#include "screens/shell/admin_login_screen.h"
#include "services/live_order_alarm_service.h"
#include "support/fake_connectivity.h"
#include "support/widget_driving.h"
#include "widgets/app_buttons.h"

#ifdef OVENLARK_HAVE_DEMO_BACKEND
#include "demo_backend.h"
#endif

#include <QLineEdit>
#include <QTest>

using namespace testsupport;
using namespace alarmtest;

namespace {

// A signed-in world without a worker of its own: the window installs the
// console's alarm.
struct AppWorld {
    // The world is built for branchId; the session this struct stores below is what the window
    // signs in from.
    orderstest::OrdersWorld world{false, branchId};
    // These platform doubles live as long as the struct, so the alarm the window installs shows
    // and rings through them, and the test reads and clicks them.
    FakeDesktopNotifier notifier;
    FakeAlarmSound sound;

    explicit AppWorld(const QString& role)
    {
        // Stores a session that expires an hour from now (3600 * 1000 ms), with a profile for the
        // given role at branchId, so the window can sign in from it.
        sessiontest::storeSession(world.backend.issueToken({{"tenantId", "t-1"}}), world.backend.issueRefreshToken(),
                                  QDateTime::currentMSecsSinceEpoch() + 3600 * 1000,
                                  sessiontest::profileJsonFor(role, branchId));
        // The single waiting order, p1, is the order whose notification the click test presses.
        world.orders.add(OrderFixture::order(QStringLiteral("p1"), branchId, QStringLiteral("PLACED")));
    }
};

} // namespace

class TestAlarmApp : public QObject {
    Q_OBJECT
private slots:
    // The tests shorten page transitions to 1 ms, so the shared Timings are reset after each test
    // to keep that from reaching the next one.
    void cleanup() { Timings::reset(); }

    // depth is the navigator's stack depth expected after the click, with live orders then on top
    // at index depth - 1. For a dispatcher, live orders is the gate's content at depth 1,
    // including when the click must first get past a pushed page. The owner has no live orders
    // page open, so the click pushes one at depth 2.
    void notificationClickBringsLiveOrdersToTheFront_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("pageAbove");
        QTest::addColumn<int>("depth");
        QTest::newRow("live orders on top") << "DISPATCHER" << false << 1;
        QTest::newRow("live orders under a pushed page") << "DISPATCHER" << true << 1;
        QTest::newRow("live orders absent") << "TENANT_OWNER" << false << 2;
    }
    void notificationClickBringsLiveOrdersToTheFront()
    {
        QFETCH(QString, role);
        QFETCH(bool, pageAbove);
        QFETCH(int, depth);
        Timings::current().pageTransitionForwardMs = 1;
        Timings::current().pageTransitionReverseMs = 1;
        AppWorld w(role);
        OvenlarkAdminApp app;
        app.resize(1280, 720);
        app.show();
        AppNavigator* nav = app.navigator();
        // The auth gate is the bottom page of the stack; at depth 1 live orders is shown as its
        // content.
        auto* gate = qobject_cast<AdminAuthGate*>(nav->pageAt(0));
        QVERIFY(gate);
        // Signing in from the stored session switched the alarm on; it announced p1.
        QVERIFY(spinUntil([&] { return !gate->isLoading() && !w.notifier.shown.isEmpty(); }, 10000));
        QVERIFY(LiveOrderAlarmService::instance().isEnabled());
        // Two singletons are checked: one reports the alarm switched on, the other reports it
        // ringing.
        QVERIFY(NewOrderAlarmService::instance().isRinging());
        if (pageAbove) {
            // spawnDetached starts the push without awaiting it, and finishTransition ends the
            // animation so the depth is exact at once.
            spawnDetached(nav->push(new QWidget()));
            nav->finishTransition();
            QCOMPARE(nav->depth(), 2);
        }

        QVERIFY(w.notifier.click(QStringLiteral("quorvel-order-p1")));
        // Both the depth and the route's stack position must agree before the exact checks below.
        QVERIFY(spinUntil([&] { return nav->depth() == depth && app.indexOfRoute(QStringLiteral("/live-orders")) == depth - 1; }));
        // Queued events are drained and any transition still running is ended first, so a page
        // that is still being pushed cannot slip past the depth check.
        flushEvents();
        nav->finishTransition();
        QCOMPARE(nav->depth(), depth);
        QCOMPARE(app.indexOfRoute(QStringLiteral("/live-orders")), depth - 1);
        // At depth 2 the pushed page itself is live orders and carries the route's name.
        if (depth == 2) {
            QCOMPARE(nav->currentPage()->objectName(), QStringLiteral("LiveOrdersScreen"));
            QCOMPARE(nav->settingsOf(nav->currentPage()).name, QStringLiteral("/live-orders"));
        } else {
            QCOMPARE(gate->content()->objectName(), QStringLiteral("LiveOrdersScreen"));
        }
        // A second click finds the page on top and pushes no second copy.
        QVERIFY(w.notifier.click(QStringLiteral("quorvel-order-p1")));
        // The same draining applies: a duplicate push would only show up once its transition has
        // ended.
        flushEvents();
        nav->finishTransition();
        QCOMPARE(nav->depth(), depth);
    }

    void ownerOfTheDemoHearsTheRingAndOpensLiveOrders()
    {
#ifndef OVENLARK_HAVE_DEMO_BACKEND
        QSKIP("built without the demo backend");
#else
        // TempHome and the singleton reset give this app fresh state, so nothing from earlier
        // tests carries over into the sign-in.
        FakeMonitor monitor; // the machine's own network state stays out of the test
        TempHome home;
        sessiontest::resetSingletons();
        FakeDesktopNotifier notifier;
        FakeAlarmSound sound;
        demo::DemoBackend backend(BuildConfig::current().defaultTenantId);
        backend.setOrderIntervalSeconds(0);
        // start() returns the port the in-process backend listens on, and UseBackend points the
        // app at that loopback address for this scope.
        UseBackend use(QStringLiteral("http://127.0.0.1:%1").arg(backend.start()));
        Timings::current().pageTransitionForwardMs = 1;
        OvenlarkAdminApp app;
        app.resize(1280, 720);
        app.show();
        AdminLoginScreen* login = nullptr;
        // The login screen appears some time after the window shows, so the test polls for it and
        // keeps the pointer for typing.
        QVERIFY(spinUntil([&] { return (login = app.findChild<AdminLoginScreen*>()) != nullptr; }));
        testsupport::typeInto(login->emailField(), QStringLiteral("owner@ovenlark.demo"));
        testsupport::typeInto(login->passwordField(), QStringLiteral("demo1234"));
        testsupport::click(login->signInButton());

        // One waiting order per branch at start: both announced, and the ring.
        QVERIFY(spinUntil([&] { return notifier.shown.size() >= 2; }, 15000));
        QVERIFY(spinUntil([&] { return NewOrderAlarmService::instance().isRinging(); }));
        QVERIFY(sound.playing);
        QVERIFY(notifier.shown[0].identifier.startsWith(QStringLiteral("quorvel-order-")));
        QVERIFY(notifier.shown[0].title.startsWith(QStringLiteral("New order #")));
        // Only the first two bodies are joined because the two branches may be announced in either
        // order; each branch name must appear in one of them.
        const QString bodies = notifier.shown[0].body + QLatin1Char('|') + notifier.shown[1].body;
        QVERIFY2(bodies.contains(QStringLiteral("Gulberg")) && bodies.contains(QStringLiteral("DHA Phase 5")),
                 qPrintable(bodies));

        // Calling the stored handler directly stands in for the user clicking the desktop
        // notification.
        notifier.shown[0].onClick();
        QVERIFY(spinUntil([&] { return app.navigator()->currentPage()->objectName() == "LiveOrdersScreen"; }));
#endif
    }

    void signInEnablesTheAlarmAndSignOutSilencesItEvenMidCheck()
    {
        // An empty role and profile branch leave the session signed out, so signing in is this
        // test's own step.
        AlarmWorld w(QString(), QString(), branchId);
        // This world's alarm becomes the service's worker until it is uninstalled at the end,
        // before the world destroys it.
        LiveOrderAlarmService::installWorker(w.alarm.get());
        w.addPlaced(QStringLiteral("p1"));

        // This is the response a successful login returns: a token for tenant t-1, valid for 3600
        // seconds, and a branch manager at branchId.
        AdminAuthResponse auth;
        auth.accessToken = w.world.backend.issueToken({{"tenantId", "t-1"}});
        auth.refreshToken = w.world.backend.issueRefreshToken();
        auth.expiresIn = 3600;
        auth.tenantId = QStringLiteral("t-1");
        auth.user = Json{{"id", "u1"}, {"email", "m@example.com"}, {"role", "BRANCH_MANAGER"},
                         {"branchId", branchId.toStdString()}, {"tenantName", "Saffron"}};
        // runTask waits for sign-in to end, and by then the installed alarm must already be
        // enabled and polling.
        runTask(AdminSession::instance().signInWithApi(auth));
        QVERIFY(w.alarm->isEnabled());
        QVERIFY(w.alarm->isPolling());
        QVERIFY(spinUntil([&] { return w.alarm->isRinging(); }));
        // Sign-in also asks for a check without waiting: let it end.
        flushEvents();
        QVERIFY(spinUntil([&] { return !w.alarm->isChecking(); }));
        QCOMPARE(w.notifier.identifiers(), QStringList{"quorvel-order-p1"});

        // A new order, and a check that is still waiting for the backend when
        // the member signs out.
        w.addPlaced(QStringLiteral("p2"), branchId, 0);
        OrderFixture& orders = w.world.orders;
        testsupport::FakeGate late; // answered only once the member has signed out
        // Each answer is built from the order table when its request arrives, so p2 is in it, and
        // held(late) keeps it from reaching the client until the gate is released.
        w.world.backend.on("GET", "/api/v1/admin/orders", [&](const FakeRequest&) {
            Json content = Json::array();
            for (const Json& row : orders.select(branchId, "NEW", "ALL"))
                content.push_back(row);
            return FakeResponse::json(200, {{"content", content}}).held(late);
        });
        // The list request count before the refresh shows when this check's own request has
        // reached the backend, so the sign-out lands while that check is still running.
        const int before = w.world.listRequests();
        spawnDetached(LiveOrderAlarmService::instance().refreshNow());
        QVERIFY(spinUntil([&] { return w.world.listRequests() == before + 1; }));
        QVERIFY(w.alarm->isChecking());
        runTask(AdminSession::instance().signOutAndNavigateToAuthGate());
        // The held answer, which contains p2, is released only after sign-out has finished.
        late.release();
        QVERIFY(spinUntil([&] { return !w.alarm->isEnabled(); }));
        QVERIFY(spinUntil([&] { return !w.alarm->isChecking(); }));
        flushEvents();
        // Only p1 stays announced: the late answer raised no notification for p2.
        QCOMPARE(w.notifier.identifiers(), QStringList{"quorvel-order-p1"});
        QVERIFY(!w.alarm->isRinging());
        QVERIFY(!w.alarm->isPolling());
        QCOMPARE(w.sound.alive(), 0);
        // The worker is uninstalled before the world destroys the alarm, so the service keeps no
        // pointer to freed memory.
        LiveOrderAlarmService::installWorker(nullptr);
    }
};

OVENLARK_TEST(TestAlarmApp)
#include "tst_alarm_app.moc"
