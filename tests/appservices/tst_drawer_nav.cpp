/*
 * Drives the admin drawer and guarded navigation against a real navigator. Each case stores a
 * signed-in session for a role, then opens /dashboard on a navigator whose route factory builds a
 * scaffold page with the drawer of that route's destination. The shared state is the navigation
 * guard: a tap or push made while it holds is dropped, and its length comes from
 * Timings::navigationGuardMs, which init sets to 150 and cleanup resets. TestRoot is installed as
 * the root navigator so that logout can replace the whole stack with a sign-in label. At width
 * 1280 the drawer is a side panel; at 700 it slides in.
 */
#include "support/fake_clock.h"
#include "support/run_task.h"
#include "support/widget_driving.h"
#include "support/test_metatypes.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "models/admin_profile.h"
#include "platform/preference_store.h"
#include "services/admin_session.h"
#include "services/root_navigator.h"
#include "helpers/clock.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_drawer.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_navigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace testsupport;


namespace {

// Stores a signed-in session of `role` as an earlier run would have left it.
void signInAs(AdminRole role)
{
    // Writes tokens, an expiry one hour past now, and the profile JSON into the preference store.
    // It then invalidates the store and hydrates the session, so AdminSession reads the stored
    // session the way it would at start-up.
    AdminProfile profile;
    profile.uid = QStringLiteral("u1");
    profile.email = QStringLiteral("staff@example.com");
    profile.role = role;
    profile.restaurantId = QStringLiteral("tenant-1");
    profile.restaurantName = QStringLiteral("Saffron");
    auto& store = PreferenceStore::instance();
    store.setString(AdminSession::accessTokenKey, QStringLiteral("access-1"));
    store.setString(AdminSession::refreshTokenKey, QStringLiteral("refresh-1"));
    store.setString(AdminSession::tenantIdKey, QStringLiteral("tenant-1"));
    store.setInt(AdminSession::expiresAtKey, QDateTime::currentMSecsSinceEpoch() + 3600 * 1000);
    store.setString(AdminSession::profileJsonKey, json::dump(profile.toJson()));
    store.invalidate();
    runTask(AdminSession::instance().hydrateIfNeeded());
}

// A linear search over every destination. Any route no drawer entry maps to falls back to
// dashboard.
DrawerDest destOfRoute(const QString& route)
{
    for (DrawerDest d : kAllDrawerDests)
        if (AppDrawer::routeFor(d) == route)
            return d;
    return DrawerDest::dashboard;
}

// A main screen: the page frame with the standard drawer of its destination.
QWidget* screenFor(const RouteSettings& settings)
{
    // The page body is a label with the route name, and the page's object name is set to the
    // route. The drawer is built for the destination that matches the route.
    const DrawerDest dest = destOfRoute(settings.name);
    auto* body = new QLabel(settings.name);
    auto* screen = new AdaptiveAdminScaffold(body);
    screen->setObjectName(settings.name);
    screen->setDrawerBuilder(AppDrawer::builderFor(dest));
    return screen;
}

// The application's root navigator as the session sees it.
class TestRoot : public RootNavigator {
public:
    // Installs itself as the global root on construction and removes itself on destruction, so the
    // object's lifetime bounds when the session can reach it.
    explicit TestRoot(AppNavigator* nav)
        : nav(nav)
    {
        RootNavigator::install(this);
    }
    ~TestRoot() override { RootNavigator::install(nullptr); }
    // Replaces the whole stack with a "sign-in" label at "/login" and counts the calls.
    // handleLogoutWithoutNavigatorFallsBack reads that count.
    bool showSignInReplacingAll() override
    {
        auto* page = new QLabel(QStringLiteral("sign-in"));
        page->setObjectName(QStringLiteral("sign-in"));
        nav->replaceAll(page, {QStringLiteral("/login"), {}});
        ++shows;
        return true;
    }
    AppNavigator* nav;
    int shows = 0;
};

} // namespace

class TestDrawerNav : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> home;
    std::unique_ptr<AppNavigator> nav;
    std::unique_ptr<TestRoot> root;

    // Route names from the bottom of the stack to the top; for example {"/dashboard", "/feedback"}
    // after one drawer tap.
    QStringList stack() const
    {
        QStringList out;
        for (int i = 0; i < nav->depth(); ++i)
            out << nav->settingsOf(nav->pageAt(i)).name;
        return out;
    }
    // Null when the current page is not a scaffold, as after logout leaves only the sign-in label.
    AdaptiveAdminScaffold* top() const { return qobject_cast<AdaptiveAdminScaffold*>(nav->currentPage()); }

    // The session must be stored before /dashboard is pushed so the drawer is built for `role`.
    // finishTransition completes the push at once, so each test starts from a settled stack one
    // page deep.
    void openApp(int width, AdminRole role)
    {
        signInAs(role);
        nav->resize(width, 760);
        nav->show();
        nav->pushNamed(QStringLiteral("/dashboard"));
        nav->finishTransition();
    }

    // Waits for the slide-in motion to end so that focus checks and clicks find the drawer in its
    // final place. It is used at width 700, where the scaffold has a slide-in drawer.
    AppDrawer* openSlideInDrawer()
    {
        top()->openDrawer();
        waitMotionEnds(top()); // the drawer has slid in
        return qobject_cast<AppDrawer*>(top()->slideInDrawer());
    }

private slots:
    void init()
    {
        home = std::make_unique<TempHome>();
        AdminSession::resetForTests();
        AppNav::resetForTests();
        AppFeedback::resetState();
        // Every test starts with a 150 ms guard; tests that change it restore it or rely on
        // cleanup.
        Timings::current().navigationGuardMs = 150;
        nav = std::make_unique<AppNavigator>();
        // The route factory and root must be set before TestRoot installs itself, because TestRoot
        // pushes onto this same navigator.
        nav->setRouteFactory(screenFor);
        AppNavigator::setRoot(nav.get());
        root = std::make_unique<TestRoot>(nav.get());
    }
    void cleanup()
    {
        // The AppNav reset comes first so a guard left by the last tap does not carry into the
        // next test. TestRoot is removed before the navigator is destroyed because it holds a raw
        // pointer to it. flushEvents then delivers pending deletes before the session and the
        // temporary home go.
        AppNav::resetForTests(); // the navigation guard of the last tap ends here
        AppFeedback::resetState();
        root.reset();
        AppNavigator::setRoot(nullptr);
        nav.reset();
        flushEvents();
        AdminSession::resetForTests();
        home.reset();
        Timings::reset();
    }

    void drawerListsTheRoleDestinations_data()
    {
        QTest::addColumn<AdminRole>("role");
        QTest::addColumn<QStringList>("labels");
        // A dispatcher sees only Live Orders; owner and manager see the same eight entries, in
        // this order.
        QTest::newRow("dispatcher") << AdminRole::dispatcher << QStringList{"Live Orders"};
        QTest::newRow("tenant owner") << AdminRole::tenantOwner
                                      << QStringList{"Dashboard", "Live Orders", "Feedback", "Deliveries",
                                                     "Menu & Stock", "Edit Menu", "Dispatch", "Settings"};
        QTest::newRow("branch manager") << AdminRole::branchManager
                                        << QStringList{"Dashboard", "Live Orders", "Feedback", "Deliveries",
                                                       "Menu & Stock", "Edit Menu", "Dispatch", "Settings"};
    }
    void drawerListsTheRoleDestinations()
    {
        QFETCH(AdminRole, role);
        QFETCH(QStringList, labels);
        openApp(1280, role);
        auto* panel = qobject_cast<AppDrawer*>(top()->sidePanel());
        QVERIFY(panel);
        // At width 1280 the drawer is the scaffold's side panel, shown compact.
        QVERIFY(panel->asPanel());
        QVERIFY(panel->isCompact());
        QCOMPARE(panel->entryLabels(), labels);
        QCOMPARE(panel->logoutEntry()->text(), QString("Logout"));
        // A fixed list (the deliveries screen) never shows the debugging entry.
        AppDrawer fixed(DrawerDest::deliveries, nullptr, QList<DrawerDest>(kAllDrawerDests.begin(), kAllDrawerDests.end()),
                        nullptr, false);
        // Even when given every destination, this drawer leaves out debugging but keeps dispatch,
        // and it is not compact.
        QVERIFY(!fixed.listedDests().contains(DrawerDest::debugging));
        // "Dispatch" is listed wherever the role may open it.
        QVERIFY(fixed.listedDests().contains(DrawerDest::dispatch));
        QVERIFY(!fixed.isCompact());
    }

    void tapsWithinTheGuardOpenOnePage()
    {
        openApp(1280, AdminRole::tenantOwner);
        // The guard runs on the test's clock: the second tap lands within it
        // however slowly the first page opens.
        FakeClock clock;
        Timings::current().navigationGuardMs = 3000;
        QWidget* ctx = top();
        AppNav::onDrawerSelect(ctx, DrawerDest::feedback, DrawerDest::dashboard);
        flushEvents();
        AppNav::onDrawerSelect(ctx, DrawerDest::settings, DrawerDest::dashboard); // dropped
        QCOMPARE(stack(), (QStringList{"/dashboard", "/feedback"}));
        // While the guard holds, pushing a page is dropped as well.
        QPointer<QWidget> page = new QWidget;
        QVERIFY(!runTask(AppNav::pushWithTransition(top(), page)).isValid());
        QCOMPARE(nav->depth(), 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!page);

        // The guard ends exactly at navigationGuardMs: it is still held at 2999 ms and clear at
        // 3000 ms.
        clock.advance(2999);
        QVERIFY(AppNav::isNavigating());
        clock.advance(1);
        QVERIFY(!AppNav::isNavigating());
        Timings::current().navigationGuardMs = 150;
        // A drawer tap replaces the page above the dashboard instead of stacking on it, so the
        // stack stays two deep.
        AppNav::onDrawerSelect(top(), DrawerDest::settings, DrawerDest::feedback);
        QCOMPARE(stack(), (QStringList{"/dashboard", "/settings"}));
        // The same boundary holds with a 150 ms guard: a tap at 149 ms is dropped, and a tap at
        // 150 ms goes through.
        clock.advance(149);
        AppNav::onDrawerSelect(top(), DrawerDest::menuStock, DrawerDest::settings); // dropped
        QCOMPARE(stack(), (QStringList{"/dashboard", "/settings"}));
        clock.advance(1);
        AppNav::onDrawerSelect(top(), DrawerDest::menuStock, DrawerDest::settings);
        QCOMPARE(stack(), (QStringList{"/dashboard", "/menu-stock"}));
    }

    void pushWithTransitionReturnsThePageResult()
    {
        openApp(1280, AdminRole::tenantOwner);
        auto* page = new QWidget;
        // The guard holds while the pushed page is shown. Popping with 42 resolves the shared task
        // with that value, and the guard then clears within one second of real time.
        SharedTask<QVariant> pushed(AppNav::pushWithTransition(top(), page));
        QCOMPARE(nav->currentPage(), page);
        QVERIFY(AppNav::isNavigating());
        nav->pop(QVariant(42));
        QCOMPARE(runTask(pushed.get()).toInt(), 42);
        QVERIFY(spinUntil([] { return !AppNav::isNavigating(); }, 1000));
    }

    void failingGuardedActionClearsTheGuard()
    {
        // guarded() rethrows the action's exception but still clears the guard. A later guarded()
        // call then runs and returns true, and because it sets the guard again, an immediate
        // second call returns false.
        bool thrown = false;
        try {
            AppNav::guarded([] { throw std::runtime_error("boom"); });
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QVERIFY(!AppNav::isNavigating());
        QVERIFY(AppNav::guarded([] {}));
        QVERIFY(!AppNav::guarded([] {}));
    }

    void tappingTheCurrentDestinationOnlyClosesTheDrawer()
    {
        // Width 700 gives the slide-in drawer rather than the panel.
        openApp(700, AdminRole::tenantOwner);
        AppDrawer* drawer = openSlideInDrawer();
        QVERIFY(drawer);
        QVERIFY(!drawer->asPanel());
        QVERIFY(top()->isDrawerOpen());
        // Tapping the current destination only closes the drawer: nothing is pushed and no guard
        // is set.
        drawer->entryFor(DrawerDest::dashboard)->click();
        QVERIFY(!top()->isDrawerOpen());
        QCOMPARE(stack(), QStringList{"/dashboard"});
        QVERIFY(!AppNav::isNavigating());
    }

    void entryTapOpensTheDestinationAndClosesTheDrawer()
    {
        openApp(700, AdminRole::tenantOwner);
        // Kept in a QPointer because after the tap, top() is the new page; the closed-drawer check
        // must be made on the page the drawer was opened from.
        QPointer<AdaptiveAdminScaffold> first = top();
        AppDrawer* drawer = openSlideInDrawer();
        drawer->entryFor(DrawerDest::editMenu)->click();
        QVERIFY(!first->isDrawerOpen());
        QCOMPARE(stack(), (QStringList{"/dashboard", "/edit-menu"}));
    }

    // The open drawer keeps the keyboard: Tab goes round its entries and
    // Return opens the focused one, never a control of the page under it.
    void keyboardStaysInTheOpenDrawer()
    {
        openApp(700, AdminRole::tenantOwner);
        // The window must be active for the focus checks to mean anything.
        QApplication::setActiveWindow(nav.get());
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        AppDrawer* drawer = openSlideInDrawer();
        QVERIFY(drawer);
        QVERIFY(drawer->isAncestorOf(QApplication::focusWidget()));
        QWidget* target = drawer->entryFor(DrawerDest::editMenu);
        bool reached = false;
        // Each of 24 Tab presses must keep focus inside the drawer, and at some point focus must
        // land on the Edit Menu entry. A Backtab is then checked the same way.
        for (int i = 0; i < 24; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(drawer->isAncestorOf(QApplication::focusWidget()));
            reached = reached || QApplication::focusWidget() == target;
        }
        QVERIFY(reached);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(drawer->isAncestorOf(QApplication::focusWidget()));
        // Tabs round to the Edit Menu entry again before Return. QTRY_COMPARE allows for the push
        // completing after the key event.
        for (int i = 0; i < 24 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(stack(), (QStringList{"/dashboard", "/edit-menu"}));
    }

    // Escape leaves the drawer without opening anything, and the keys go
    // back to the control that had them before it opened.
    void escapeClosesTheDrawerAndGivesTheFocusBack()
    {
        openApp(700, AdminRole::tenantOwner);
        QApplication::setActiveWindow(nav.get());
        QVERIFY(QTest::qWaitForWindowActive(nav.get()));
        // A field on the page takes focus first, so the test can see focus return to it after
        // Escape.
        auto* field = new QLineEdit(top()->body());
        field->setGeometry(10, 10, 200, 30);
        field->show();
        click(field);
        QCOMPARE(QApplication::focusWidget(), field);

        AppDrawer* drawer = openSlideInDrawer();
        QVERIFY(drawer->isAncestorOf(QApplication::focusWidget()));
        // One Tab moves focus within the drawer before Escape, so focus has to return from an
        // entry other than the first one focused.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!top()->isDrawerOpen());
        // The drawer is hidden only after the slide-out motion ends.
        QVERIFY(waitMotionEnds(top()));
        QVERIFY(!drawer->isVisible());
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(stack(), QStringList{"/dashboard"});

        // Escape on the page itself with the drawer closed changes nothing.
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!top()->isDrawerOpen());
        QCOMPARE(QApplication::focusWidget(), field);
    }

    void refusedDestinationIsReported()
    {
        openApp(700, AdminRole::dispatcher);
        AppDrawer* drawer = openSlideInDrawer();
        QVERIFY(drawer);
        QCOMPARE(drawer->entryLabels(), QStringList{"Live Orders"});
        // Selecting a destination the role may not open shows a toast naming it, closes the
        // drawer, and neither pushes a page nor sets the guard.
        AppNav::onDrawerSelect(drawer, DrawerDest::menuStock, DrawerDest::liveOrders);
        QVERIFY(AppToast::current());
        QCOMPARE(AppToast::current()->message(), QString("You don't have access to menuStock."));
        QVERIFY(!top()->isDrawerOpen());
        QCOMPARE(stack(), QStringList{"/dashboard"});
        QVERIFY(!AppNav::isNavigating());
    }

    void logoutFromTheDrawerLeavesOnlyTheSignInScreen()
    {
        openApp(700, AdminRole::tenantOwner);
        // Settings is pushed first so that logout has a stack two pages deep to replace.
        AppNav::onDrawerSelect(top(), DrawerDest::settings, DrawerDest::dashboard);
        QCOMPARE(nav->depth(), 2);
        QPointer<AdaptiveAdminScaffold> screen = top();
        AppDrawer* drawer = openSlideInDrawer();
        drawer->logoutEntry()->click();
        // Right after the click, the stack reads only /login. The depth is checked again after
        // flushEvents, in case pages were removed by deferred events.
        QCOMPARE(stack(), QStringList{"/login"});
        QCOMPARE(nav->currentPage()->objectName(), QString("sign-in"));
        QVERIFY(AdminSession::instance().isSignedOut());
        QVERIFY(!AdminSession::instance().profile());
        flushEvents();
        QCOMPARE(nav->depth(), 1);
    }

    void handleLogoutWithoutNavigatorFallsBack()
    {
        signInAs(AdminRole::tenantOwner);
        // With no navigator root set, handleLogout(nullptr) still signs out, and the sign-in
        // screen is reached through the installed TestRoot, as its call count shows.
        AppNavigator::setRoot(nullptr);
        runTask(AppNav::handleLogout(nullptr));
        QVERIFY(AdminSession::instance().isSignedOut());
        QVERIFY(root->shows >= 1); // the session found the root navigator itself
    }
};
OVENLARK_TEST(TestDrawerNav)
#include "tst_drawer_nav.moc"
