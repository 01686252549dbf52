#include "shell_fixture.h"
#include "support/test_registry.h"

#include "app/main.h"
#include "screens/shell/admin_auth_gate.h"
#include "services/restaurant_info.h"
#include "helpers/app_logger.h"
#include "helpers/async.h"
#include "helpers/local_time.h"

#include "screens/orders/dispatch_screen.h"
#include "screens/orders/incoming_order_dialog.h"
#include "screens/orders/live_orders_screen.h"
#include "screens/settings/tax_management_screen.h"
#include "screens/settings/tax_management_state.h"
#include "screens/shell/admin_login_screen.h"
#include "services/live_order_alarm_service.h"
#include "services/order_service.h"
#include "support/fake_admin_routes.h"
#include "support/fake_clock.h"
#include "support/signed_in.h"
#include "support/stepped_animations.h"
#include "support/widget_driving.h"
#include "services/update_service.h"
#include "helpers/build_config.h"
#include "widgets/app_buttons.h"
#include "widgets/dialog_grace.h"
#include "widgets/update_dialog.h"
#include "widgets/message_state.h"
#include "widgets/plain_label.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

using namespace shelltest;
using testsupport::runTask;
using testsupport::FakeResponse;
using testsupport::spinUntil;

// The tests of this area run under the console's own application object, so
// that errors escaping event handlers go through its guard.
static const int kApplicationFactory = testsupport::setApplicationFactory(
    [](int& argc, char** argv) -> QApplication* { return new OvenlarkApplication(argc, argv); });

namespace {

class ThrowingObject : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("boom in handler");
        return QObject::event(e);
    }
};

QCoro::Task<void> failingTask()
{
    co_await delayMs(1);
    throw std::runtime_error("boom in task");
}

// The fake backend with the owner signed in at the seed branch, on the
// test's clock.
struct SignedInOnClock {
    testsupport::FakeClock clock{QDateTime::currentDateTimeUtc()};
    testsupport::TempHome home;
    testsupport::FakeBackend backend;
    UseBackend use{backend.baseUrl()};
    SignedInOnClock()
    {
        backend.installAdminRoutes();
        testsupport::signInToFakeBackend(backend);
        testsupport::storeSelectedBranch(testsupport::admin_seed::branchId);
    }
};

} // namespace

class TestAppShell : public QObject {
    Q_OBJECT
    testsupport::FakeMonitor m_monitor; // the machine's own network state stays out of the tests
private slots:
    void init() { sessiontest::resetSingletons(); }

    void routes_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("screen");
        const QString owner = "TENANT_OWNER", manager = "BRANCH_MANAGER", dispatcher = "DISPATCHER";
        QTest::newRow("dispatcher settings") << dispatcher << "/settings" << "LiveOrdersScreen";
        QTest::newRow("dispatcher live") << dispatcher << "/live-orders" << "LiveOrdersScreen";
        QTest::newRow("dispatcher select") << dispatcher << "/select-branch" << "LiveOrdersScreen";
        QTest::newRow("owner settings") << owner << "/settings" << "SettingsScreen";
        QTest::newRow("manager menu") << manager << "/menu-stock" << "MenuStockScreen";
        QTest::newRow("manager select") << manager << "/select-branch" << "BranchSelectScreen";
        for (const QString& role : {owner, manager, dispatcher}) {
            const QString initial = role == dispatcher ? "LiveOrdersScreen" : "DashboardScreen";
            QTest::addRow("%s debugging", qPrintable(role)) << role << "/debugging" << initial;
            QTest::addRow("%s unknown", qPrintable(role)) << role << "/reports" << "DashboardScreen";
            QTest::addRow("%s no name", qPrintable(role)) << role << "" << "DashboardScreen";
        }
    }
    void routes()
    {
        QFETCH(QString, role);
        QFETCH(QString, route);
        QFETCH(QString, screen);
        testsupport::TempHome home;
        storeSignedIn(role, "6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c01");
        QVERIFY(runTask(AdminSession::instance().loadForCurrentUser()).has_value());

        AppNavigator navigator;
        navigator.resize(1280, 720);
        navigator.setRouteFactory(&OvenlarkAdminApp::onGenerateRoute);
        navigator.push(new QWidget);
        navigator.pushNamed(route);
        navigator.finishTransition();
        QWidget* page = navigator.currentPage();
        QVERIFY(page);
        QCOMPARE(page->objectName(), screen);
        QCOMPARE(navigator.settingsOf(page).name, route); // the page keeps the name asked for
    }

    // The token needs renewing and the backend refuses the renewal: whatever
    // page is open (or at start-up) the session ends as a forced sign-out
    // does, on the sign-in screen with the session-expired message; a page
    // that polls gets there on its own, the others on their next load.
    void refusedRenewalEndsOnSignIn_data()
    {
        QTest::addColumn<QString>("route"); // "" at start-up
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("polls");
        QTest::newRow("start-up") << "" << "" << false;
        QTest::newRow("live orders") << "/live-orders" << "LiveOrdersScreen" << true;
        QTest::newRow("dispatch") << "/dispatch" << "DispatchScreen" << true;
        QTest::newRow("dashboard") << "/dashboard" << "DashboardScreen" << true;
        QTest::newRow("menu and stock") << "/menu-stock" << "MenuStockScreen" << false;
        QTest::newRow("edit menu") << "/edit-menu" << "EditMenuScreen" << false;
        QTest::newRow("deliveries") << "/deliveries" << "DeliveryManagementScreen" << false;
        QTest::newRow("feedback") << "/feedback" << "FeedbackScreen" << false;
    }
    void refusedRenewalEndsOnSignIn()
    {
        QFETCH(QString, route);
        QFETCH(QString, screen);
        QFETCH(bool, polls);
        SignedInOnClock world;
        testsupport::FakeClock& clock = world.clock;
        testsupport::FakeBackend& backend = world.backend;
        backend.on("POST", sessiontest::kRefreshPath, FakeResponse::json(401, {{"message", "Invalid refresh token"}}));
        // At start-up the stored token is inside the renewal lead already.
        sessiontest::storeExpiry(clock.nowMsSinceEpoch() + (route.isEmpty() ? 10000 : 60000));

        OvenlarkAdminApp app;
        app.resize(1280, 720);
        app.show();
        if (!route.isEmpty()) {
            QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("DashboardScreen"); }, 15000));
            if (route != QLatin1String("/dashboard"))
                spawnDetached(app.navigator()->pushNamed(route));
            QVERIFY(spinUntil([&] { return shownScreen(app) == screen; }, 15000));
            QCOMPARE(backend.requestsTo("POST", sessiontest::kRefreshPath).size(), 0);
            clock.advance(45000); // inside the lead from 40 s on
            if (!polls) {
                QCOMPARE(shownScreen(app), screen);
                QAbstractButton* refresh = nullptr;
                for (auto* b : app.navigator()->currentPage()->findChildren<QAbstractButton*>())
                    if (b->toolTip() == QLatin1String("Refresh") && b->isVisible())
                        refresh = b;
                QVERIFY(refresh);
                testsupport::click(refresh);
            }
        }
        QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("AdminLoginScreen"); }, 15000));
        QCOMPARE(app.navigator()->depth(), 1);
        auto* login = qobject_cast<AdminLoginScreen*>(app.navigator()->currentPage());
        QVERIFY(login);
        QCOMPARE(login->notice(), QStringLiteral("Session expired. Please login again."));
        QVERIFY(backend.requestsTo("POST", sessiontest::kRefreshPath).size() >= 1);
        QVERIFY(!sessiontest::hasAnySessionKey(sessiontest::preferenceObject()));
        if (route == QLatin1String("/live-orders"))
            testsupport::saveRender(&app, QStringLiteral("session_refused_sign_in"));
    }

    // The token needs renewing while the backend cannot be reached: the page
    // shows its failure (the order pages their failed-poll line, a screen
    // that loads on demand its failure and Retry), never an empty page or
    // the sign-in screen; the session stays, and once the backend is back
    // the next poll (or Retry) brings the content back without signing in.
    void unreachableRenewalKeepsTheSession_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("live orders") << "LiveOrdersScreen";
        QTest::newRow("dispatch") << "DispatchScreen";
        QTest::newRow("charges") << "TaxManagementScreen";
    }
    void unreachableRenewalKeepsTheSession()
    {
        QFETCH(QString, page);
        SignedInOnClock world;
        testsupport::FakeClock& clock = world.clock;
        testsupport::FakeBackend& backend = world.backend;
        const Json staff{{"id", "u1"}, {"email", "a@b.c"}, {"role", "TENANT_OWNER"}};
        const Json claims = Json::object(); // tokens without a tenant claim
        sessiontest::storeExpiry(clock.nowMsSinceEpoch() + 60000);

        OvenlarkAdminApp app;
        app.resize(1280, 720);
        app.show();
        QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("DashboardScreen"); }, 15000));
        QWidget* shown = nullptr;
        const auto failed = [&] {
            if (auto* live = qobject_cast<LiveOrdersScreen*>(shown))
                return live->failureView()->isVisible()
                    && live->failureView()->text() == QLatin1String("The orders could not be loaded. This page keeps trying.");
            if (auto* dispatch = qobject_cast<DispatchScreen*>(shown))
                return dispatch->state()->view() == DispatchState::View::error
                    && dispatch->ordersArea()->findChild<QWidget*>("dispatchError");
            auto* error = shown ? shown->findChild<MessageState*>(QStringLiteral("chargesError")) : nullptr;
            return error && error->isVisible();
        };
        const auto loaded = [&] {
            if (auto* live = qobject_cast<LiveOrdersScreen*>(shown))
                return live->grid()->isVisible() && !live->failureView()->isVisible();
            if (auto* dispatch = qobject_cast<DispatchScreen*>(shown))
                return dispatch->state()->view() == DispatchState::View::list;
            auto* charges = qobject_cast<TaxManagementScreen*>(shown);
            if (!charges || charges->state()->isLoading() || charges->state()->loadError())
                return false;
            for (auto* error : shown->findChildren<MessageState*>(QStringLiteral("chargesError")))
                if (error->isVisible())
                    return false;
            return true;
        };
        // The order page's poll has a fetch (and the renewal before it) on its way.
        const auto pollRunning = [&] {
            OrderWatch* watch = nullptr;
            if (auto* live = qobject_cast<LiveOrdersScreen*>(shown))
                watch = live->state()->orderWatch();
            else if (auto* dispatch = qobject_cast<DispatchScreen*>(shown))
                watch = dispatch->state()->watch();
            return watch && watch->isFetching();
        };
        if (page != QLatin1String("TaxManagementScreen")) {
            spawnDetached(app.navigator()->pushNamed(page == QLatin1String("DispatchScreen") ? QStringLiteral("/dispatch")
                                                                                            : QStringLiteral("/live-orders")));
            QVERIFY(spinUntil([&] { return shownScreen(app) == page; }, 15000));
            shown = app.navigator()->currentPage();
            QVERIFY(spinUntil(loaded, 15000));
        }

        backend.on("POST", sessiontest::kRefreshPath, FakeResponse::closeConnection());
        clock.advance(45000); // inside the renewal lead from 40 s on
        if (!shown) {
            app.navigator()->push(new TaxManagementScreen(testsupport::admin_seed::branchId));
            shown = app.navigator()->currentPage();
        }
        // A poll at a time, whenever the backend has nothing open and the
        // page's last poll has ended, until the page has failed; every
        // renewal meanwhile breaks off the same way.
        QVERIFY(spinUntil([&] {
            if (failed())
                return true;
            if (backend.allExchangesEnded() && !pollRunning())
                clock.advance(6000);
            return false;
        }, 20000));
        QCOMPARE(app.navigator()->currentPage(), shown);
        QVERIFY(backend.requestsTo("POST", sessiontest::kRefreshPath).size() >= 1);
        QVERIFY(!AdminSession::instance().isSignedOut());
        QVERIFY(AdminSession::instance().accessToken().has_value());
        QVERIFY(sessiontest::hasKey(sessiontest::preferenceObject(), "ovenlark." + AdminSession::accessTokenKey));
        QCOMPARE(backend.requestsTo("POST", sessiontest::kLogoutPath).size(), 0);
        if (auto* error = shown->findChild<MessageState*>(QStringLiteral("chargesError"))) {
            QCOMPARE(error->text(), QStringLiteral("Could not reach the backend."));
            QVERIFY(error->isRetryShown());
        }
        app.navigator()->finishTransition(); // its animation runs on the test's clock
        testsupport::waitStill(&app);
        testsupport::saveRender(&app, QStringLiteral("unreachable_renewal_") + page);

        backend.installStaffAuth(QStringLiteral("a@b.c"), QStringLiteral("pw"), claims, staff);
        // The order pages come back on a later poll. The clock moves on to
        // the next poll only once the page's last one has ended (its renewal
        // and fetch answered and handed over): a tick that came while a fetch
        // was still open would be passed over. So the clock moves once per
        // round of the page's own requests, never ahead of them. What went
        // out since the backend came back is said on failure.
        auto* retry = shown->findChild<MessageState*>(QStringLiteral("chargesError"));
        if (retry)
            testsupport::click(retry->retryButton());
        const qsizetype sentBefore = backend.requests().size();
        QVERIFY2(spinUntil([&] {
            if (loaded())
                return true;
            if (!retry && backend.allExchangesEnded() && !pollRunning())
                clock.advance(6000);
            return false;
        }, 30000), qPrintable([&] {
            QStringList lines;
            for (qsizetype i = sentBefore; i < backend.requests().size(); ++i) {
                const auto& r = backend.requests().at(i);
                lines << QString::fromLatin1(r.method + ' ' + r.path) + (r.ended() ? QString() : QStringLiteral(" (open)"));
            }
            auto* dispatch = qobject_cast<DispatchScreen*>(shown);
            return QStringLiteral("view %1, ended %2, since: %3")
                .arg(dispatch ? int(dispatch->state()->view()) : -1)
                .arg(backend.allExchangesEnded())
                .arg(lines.join(QStringLiteral("; ")));
        }()));
        QCOMPARE(app.navigator()->currentPage(), shown);
        QVERIFY(!AdminSession::instance().isSignedOut());
    }

    // The session ends while a "New Order" dialog waits for an answer: the
    // dialog goes with the pages, so the sign-in screen is all that shows;
    // the alarm is switched off and the order was never answered.
    void newOrderDialogGoesAtForcedSignOut_data()
    {
        QTest::addColumn<bool>("byRenewal"); // a refused renewal, or a 401 whose refresh is refused
        QTest::newRow("refused renewal") << true;
        QTest::newRow("401 on a poll") << false;
    }
    void newOrderDialogGoesAtForcedSignOut()
    {
        QFETCH(bool, byRenewal);
        SignedInOnClock world;
        testsupport::FakeClock& clock = world.clock;
        testsupport::FakeBackend& backend = world.backend;
        sessiontest::storeExpiry(clock.nowMsSinceEpoch() + 60000);

        OvenlarkAdminApp app;
        app.resize(1280, 720);
        app.show();
        QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("DashboardScreen"); }, 15000));
        spawnDetached(app.navigator()->pushNamed(QStringLiteral("/live-orders")));
        QVERIFY(spinUntil([&] { return qobject_cast<IncomingOrderDialog*>(app.navigator()->topDialog()); }, 15000));
        QVERIFY(LiveOrderAlarmService::instance().isEnabled());
        testsupport::waitStill(&app);
        testsupport::saveRender(&app, QStringLiteral("new_order_before_sign_out"));

        backend.on("POST", sessiontest::kRefreshPath, FakeResponse::json(401, {{"message", "Invalid refresh token"}}));
        if (byRenewal) {
            clock.advance(45000); // inside the renewal lead
        } else {
            backend.expireToken(AdminSession::instance().accessToken().value_or(QString()));
            clock.advance(6000); // the next poll
        }
        QVERIFY(spinUntil([&] {
            if (shownScreen(app) == QLatin1String("AdminLoginScreen"))
                return true;
            if (backend.allExchangesEnded())
                clock.advance(6000); // a poll at a time until one has asked
            return false;
        }, 15000));
        QVERIFY(spinUntil([&] { return !app.navigator()->topDialog(); }));
        QVERIFY(app.findChildren<IncomingOrderDialog*>().isEmpty()
                || !app.findChild<IncomingOrderDialog*>()->isVisible());
        QCOMPARE(app.navigator()->depth(), 1);
        auto* login = qobject_cast<AdminLoginScreen*>(app.navigator()->currentPage());
        QVERIFY(login);
        QCOMPARE(login->notice(), QStringLiteral("Session expired. Please login again."));
        QVERIFY(spinUntil([] { return !LiveOrderAlarmService::instance().isEnabled(); }));
        for (const auto& r : backend.requests())
            QVERIFY2(r.method != "PUT", r.target.constData()); // no answer was sent for the order
        testsupport::waitStill(&app);
        if (byRenewal) {
            testsupport::saveRender(&app, QStringLiteral("new_order_gone_at_sign_out"));
            app.resize(700, 600);
            testsupport::waitStill(&app);
            testsupport::saveRender(&app, QStringLiteral("new_order_gone_at_sign_out_narrow"));
        }
    }

    // The update offer opens by itself when a signed-in session opens, while
    // the person may be clicking: it takes no press and no key until it has
    // been fully shown for a second on the clock. Its buttons ("Download
    // Update" would end the console) look and are disabled meanwhile; a
    // click on the dimmed page or Escape, which would dismiss it unseen, is
    // eaten, and the same input dismisses it once the second is over. Time
    // that passes while it fades in does not count.
    void updateOfferAtSignInTakesNoClickForASecond_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("input"); // "scrim": a click on the dimmed page; "escape"
        QTest::newRow("1280x720, dimmed page") << QSize(1280, 720) << "scrim";
        QTest::newRow("1280x720, Escape") << QSize(1280, 720) << "escape";
        QTest::newRow("700x600, dimmed page") << QSize(700, 600) << "scrim";
        QTest::newRow("700x600, Escape") << QSize(700, 600) << "escape";
    }
    void updateOfferAtSignInTakesNoClickForASecond()
    {
        QFETCH(QSize, window);
        QFETCH(QString, input);
        SignedInOnClock world;
        UpdateService::resetForTests();
        BuildConfig::current().versionName = QStringLiteral("1.1.0");
        BuildConfig::current().updateManifestUrl = QString(); // the backend's record alone
        world.backend.on("GET", "/api/v1/app-versions/admin",
                         FakeResponse::json(200, {{"minimumVersion", "1.0.0"}, {"latestVersion", "1.2.0"},
                                                  {"downloadUrl", "https://updates.example/admin.msi"}}));
        testsupport::SteppedAnimations animations; // the dialog's fade moves when the test says
        OvenlarkAdminApp app;
        app.resize(window);
        app.show();
        UpdateDialog* dialog = nullptr;
        QVERIFY(spinUntil([&] {
            animations.step(20); // pages move on; the dialog's fade is held once it is up
            dialog = qobject_cast<UpdateDialog*>(app.navigator()->topDialog());
            return dialog != nullptr;
        }, 15000));
        QWidget* scrim = dialog->parentWidget();
        QVERIFY(dialog_grace::isRunning(dialog));
        QVERIFY(!dialog_grace::isCounting(dialog));
        world.clock.advance(5000); // before the fade has ended: not counted
        QVERIFY(dialog_grace::isRunning(dialog));
        // The fade runs to its end; the first full frame starts the count.
        QVERIFY(spinUntil([&] {
            animations.step(50);
            return dialog_grace::isCounting(dialog);
        }));
        world.clock.advance(999);
        QVERIFY(dialog_grace::isRunning(dialog));
        QVERIFY(!dialog->downloadButton()->isEnabled()); // drawn disabled meanwhile
        QVERIFY(!dialog->laterButton()->isEnabled());
        if (input == QLatin1String("scrim"))
            testsupport::saveRender(&app, QStringLiteral("update_offer_in_grace_%1x%2").arg(window.width()).arg(window.height()));
        const QPoint outside(8, 8);
        QVERIFY(!dialog->geometry().contains(outside));
        const auto send = [&] {
            if (input == QLatin1String("scrim"))
                QTest::mouseClick(scrim, Qt::LeftButton, {}, outside);
            else
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Escape);
        };
        send();
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space})
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, key);
        testsupport::flushEvents();
        QVERIFY(dialog->isVisible());
        QCOMPARE(app.navigator()->topDialog(), static_cast<QDialog*>(dialog));
        QVERIFY(!dialog->model()->downloading());

        world.clock.advance(1);
        QVERIFY(!dialog_grace::isRunning(dialog));
        QVERIFY(dialog->downloadButton()->isEnabled());
        // From now on the same input dismisses the offer, as it may.
        send();
        QVERIFY(spinUntil([&] { return !app.navigator()->topDialog(); }));
        QVERIFY(spinUntil([] { return !UpdateService::instance().isDialogOpen(); }));
        UpdateService::resetForTests();
    }

    // Start-up with a stored session whose token needs renewing while the
    // backend cannot be reached: the console says so and offers to try again
    // instead of asking for a password; the session stays stored, and trying
    // again once the backend is back opens the first screen.
    void unreachableBackendAtStartKeepsTheSession()
    {
        testsupport::TempHome home;
        testsupport::FakeBackend backend;
        UseBackend use(backend.baseUrl());
        backend.installAdminRoutes();
        const Json staff{{"id", "u1"}, {"email", "a@b.c"}, {"role", "TENANT_OWNER"}};
        const Json claims = Json::object(); // tokens without a tenant claim
        testsupport::signInToFakeBackend(backend);
        testsupport::storeSelectedBranch(testsupport::admin_seed::branchId);
        sessiontest::storeExpiry(QDateTime::currentMSecsSinceEpoch() + 10000);
        backend.on("POST", sessiontest::kRefreshPath, FakeResponse::closeConnection());

        OvenlarkAdminApp app;
        app.resize(1280, 720);
        app.show();
        QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("BackendUnreachablePage"); }, 15000));
        auto* message = app.findChild<MessageState*>(QStringLiteral("backendUnreachable"));
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->heading(), QStringLiteral("Could not reach the backend"));
        QCOMPARE(message->text(), QStringLiteral("You are still signed in. Check the connection, then try again."));
        QVERIFY(message->isRetryShown());
        QVERIFY(!app.findChild<AdminLoginScreen*>());
        const Json stored = sessiontest::preferenceObject();
        QVERIFY(sessiontest::hasKey(stored, "ovenlark." + AdminSession::accessTokenKey));
        QVERIFY(!sessiontest::hasKey(stored, "ovenlark." + AdminSession::signedOutMarkerKey));
        QVERIFY(AdminSession::instance().profile().has_value());
        QCOMPARE(backend.requestsTo("POST", sessiontest::kLogoutPath).size(), 0);
        // The badge, the heading and the text stand one under the other,
        // each with the height its wrapped lines need, at either size.
        const auto laidOut = [&] {
            auto* glyph = message->findChild<QWidget*>(QStringLiteral("messageStateGlyph"));
            auto* heading = message->findChild<QLabel*>(QStringLiteral("messageStateHeading"));
            auto* text = message->findChild<QLabel*>(QStringLiteral("messageStateText"));
            return glyph && heading && text && glyph->geometry().bottom() < heading->geometry().top()
                && heading->geometry().bottom() < text->geometry().top()
                && heading->height() >= heading->heightForWidth(heading->width())
                && text->height() >= text->heightForWidth(text->width());
        };
        testsupport::waitStill(&app);
        QVERIFY(laidOut());
        testsupport::saveRender(&app, QStringLiteral("start_backend_unreachable"));
        app.resize(700, 600);
        testsupport::waitStill(&app);
        QVERIFY(laidOut());
        testsupport::saveRender(&app, QStringLiteral("start_backend_unreachable_narrow"));

        backend.installStaffAuth(QStringLiteral("a@b.c"), QStringLiteral("pw"), claims, staff);
        const int asked = int(backend.requestsTo("POST", sessiontest::kRefreshPath).size());
        testsupport::click(message->retryButton());
        spinUntil([&] {
            const QString shown = shownScreen(app);
            return !shown.isEmpty() && shown != QLatin1String("BackendUnreachablePage");
        }, 15000);
        QVERIFY2(int(backend.requestsTo("POST", sessiontest::kRefreshPath).size()) > asked, "no renewal asked");
        QCOMPARE(shownScreen(app), QStringLiteral("DashboardScreen"));
        QVERIFY(!AdminSession::instance().isSignedOut());
    }

    void titles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("default name") << "Restaurant" << "Restaurant Admin";
        QTest::newRow("empty") << "" << "Restaurant Admin";
        QTest::newRow("spaces only") << "   " << "Restaurant Admin";
        QTest::newRow("known") << "Saffron House" << "Saffron House Admin";
        QTest::newRow("untrimmed kept") << " Saffron" << " Saffron Admin";
    }
    void titles()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(OvenlarkAdminApp::titleFor(name), title);
    }

    void windowTitleFollowsRestaurantName()
    {
        testsupport::TempHome home;
        OvenlarkAdminApp app;
        QCOMPARE(app.windowTitle(), QStringLiteral("Restaurant Admin"));
        runTask(RestaurantInfo::instance().saveRestaurantName(QStringLiteral("Saffron House")));
        QCOMPARE(app.windowTitle(), QStringLiteral("Saffron House Admin"));
        RestaurantInfo::instance().reset(); // as a sign-out does
        QCOMPARE(app.windowTitle(), QStringLiteral("Restaurant Admin"));
    }

    void pressAnywhereDropsFocusAndStillReachesTheControl()
    {
        testsupport::TempHome home;
        OvenlarkAdminApp app;
        QWidget page;
        auto* field = new QLineEdit(&page);
        auto* button = new QPushButton(QStringLiteral("Go"), &page);
        button->move(0, 60);
        button->setFocusPolicy(Qt::NoFocus);
        app.navigator()->push(&page);
        app.show();
        QApplication::setActiveWindow(&app);
        field->setFocus();
        QVERIFY(spinUntil([&] { return field->hasFocus(); }));
        bool clicked = false;
        connect(button, &QPushButton::clicked, [&] { clicked = true; });
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(clicked);
        QVERIFY(!field->hasFocus());
        app.navigator()->pop();
        page.setParent(nullptr);
    }

    // A machine set to German still reads dates in English (United States).
    void datesReadInEnglishWhateverTheMachinesLanguage()
    {
        testsupport::TempHome home;
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); // as a German desktop starts
        const QDateTime date(QDate(2024, 12, 3), QTime(15, 30));
        const QString pattern = QStringLiteral("dd MMM yyyy");
        QVERIFY(LocalTime::format(date, pattern) != QStringLiteral("03 Dec 2024")); // the machine's language
        {
            OvenlarkAdminApp app;
            QCOMPARE(LocalTime::format(date, pattern), QStringLiteral("03 Dec 2024"));
            QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
        }
        QLocale::setDefault(saved);
    }

    void startupLine()
    {
        testsupport::TempHome home;
        const QString line = startupLogLine();
        QVERIFY2(line.startsWith(QStringLiteral("App startup: release=")), qPrintable(line));
        QVERIFY(line.contains(QStringLiteral(", platform=linux, apiBase=") + BuildConfig::current().apiBaseUrl));
        QVERIFY(line.endsWith(QStringLiteral(", logFile=") + *LogFileWriter::logFilePath()));
    }

    void escapedErrorsAreLoggedAndTheAppKeepsRunning()
    {
        testsupport::TempHome home;
        installErrorHooks();

        ThrowingObject target;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&target, &event); // must not terminate
        spawnDetached(failingTask());
        // Both failures are logged (work of earlier tests, such as a branch
        // refresh without a backend, may log failures of its own meanwhile).
        QVERIFY(spinUntil([] {
            const QString log = logText();
            return log.contains(QStringLiteral("error: boom in handler")) && log.contains(QStringLiteral("error: boom in task"));
        }));
        QVERIFY(logText().count(QStringLiteral("Unhandled application error")) >= 2);

        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral("error: boom in handler")));
        QVERIFY(log.contains(QStringLiteral("error: boom in task")));
        // The trace keeps its lines under "stackTrace:"; the message stays on one line.
        QVERIFY(log.contains(QStringLiteral("Unhandled application error\nerror: boom in handler\nstackTrace:\n")));

        bool ticked = false;
        QTimer::singleShot(1, [&] { ticked = true; });
        QVERIFY(spinUntil([&] { return ticked; }));
        setUnhandledErrorHandler({});
        qInstallMessageHandler(nullptr);
    }
};

OVENLARK_TEST(TestAppShell)
#include "tst_app_shell.moc"
