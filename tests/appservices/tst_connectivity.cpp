/*
 * Qt Test cases for the connectivity flow. A ConnectivityGuard wrapping the root AppNavigator
 * watches a FakeMonitor, and offline dialogs are counted by their visible instances. init resets
 * the service and creates the fake clock and monitor before installing the presenter. cleanup
 * closes dialogs while the navigator still exists, then tears down in reverse and resets the
 * service again. The cases check when the platform is asked, that at most one dialog opens, which
 * dismissals are refused, and that nothing happens once the guard is gone.
 */
#include "appservices_fixture.h"
#include "support/run_task.h"
#include "support/widget_driving.h"
#include "support/test_registry.h"

#include "services/connectivity_service.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
#include "widgets/connectivity_guard.h"
#include "widgets/offline_dialog.h"

#include <QSignalSpy>
#include <QTest>

using namespace testsupport;
using namespace appservicestest;

class TestConnectivity : public QObject {
    Q_OBJECT
    std::unique_ptr<FakeMonitor> monitor;
    // The offline dialog opens by itself: its grace passes on this clock.
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<ConnectivityGuard> guard;
    AppNavigator* nav = nullptr;
    ConnectivityNavObserver observer;

    // Only visible OfflineDialogs count, since closed ones can remain children of the navigator.
    int offlineDialogs() const
    {
        int n = 0;
        for (auto* d : nav->findChildren<OfflineDialog*>())
            n += d->isVisible() ? 1 : 0;
        return n;
    }
    // Returns null when the top dialog is not an OfflineDialog, which the QVERIFY in pressConnect
    // catches.
    OfflineDialog* dialog() const { return qobject_cast<OfflineDialog*>(nav->topDialog()); }

    // The application's frame: the navigator inside the guard, shown.
    void startApp()
    {
        nav = new AppNavigator;
        // The guard wraps the navigator and is the widget that gets sized and shown.
        guard = std::make_unique<ConnectivityGuard>(nav);
        guard->resize(1000, 700);
        AppNavigator::setRoot(nav);
        nav->push(new QWidget);
        nav->addObserver(&observer);
        // The guard must not be watching before it is shown; it starts only after the first frame.
        QVERIFY(!guard->isWatching());
        guard->show();
        // The platform's reports are listened to from the first frame on.
        QVERIFY(spinUntil([&] { return guard->isWatching(); }));
    }

    void pressConnect()
    {
        QVERIFY(dialog());
        // graceOver has to succeed on the fake clock before the button is clicked.
        QVERIFY(graceOver(dialog(), clock.get()));
        dialog()->connectButton()->click();
        QVERIFY(spinUntil([&] { return offlineDialogs() == 0; }));
    }

private slots:
    void init()
    {
        ConnectivityService::resetForTests();
        clock = std::make_unique<FakeClock>();
        monitor = std::make_unique<FakeMonitor>();
        OfflineDialog::installPresenter();
    }
    void cleanup()
    {
        if (nav) {
            nav->removeObserver(&observer);
            // Dialogs are closed before their navigator goes.
            closeAllDialogs(nav);
        }
        flushEvents();
        guard.reset();
        nav = nullptr;
        AppNavigator::setRoot(nullptr);
        OfflineDialogPresenter::install(nullptr);
        monitor.reset();
        clock.reset();
        ConnectivityService::resetForTests();
    }

    void firstPageLeavesTheCheckToTheGuard()
    {
        nav = new AppNavigator;
        guard = std::make_unique<ConnectivityGuard>(nav);
        guard->resize(1000, 700);
        AppNavigator::setRoot(nav);
        nav->addObserver(&observer);
        nav->push(new QWidget);
        // Before the first frame the platform is not asked at all.
        QCOMPARE(monitor->checks, 0);
        guard->show();
        QVERIFY(spinUntil([&] { return guard->isWatching(); }));
        // Showing the guard performs exactly one check.
        QCOMPARE(monitor->checks, 1);
        // Every later page is checked as it is pushed.
        nav->push(new QWidget);
        QCOMPARE(monitor->checks, 2);
    }

    void offlineAtStartShowsOneDialog()
    {
        // results sets what the monitor answers when it is checked.
        monitor->results = {ConnectivityKind::none};
        startApp();
        QVERIFY(spinUntil([&] { return offlineDialogs() == 1; }));
        QVERIFY(monitor->checks >= 1);
        // Repeated offline reports in the same outage must not stack a second dialog.
        for (int i = 0; i < 3; ++i)
            monitor->report({ConnectivityKind::none});
        flushEvents();
        QCOMPARE(offlineDialogs(), 1);
        // Neither Escape nor a tap outside closes it.
        dialog()->reject();
        QTest::mouseClick(nav, Qt::LeftButton, {}, QPoint(3, 3));
        flushEvents();
        QCOMPARE(offlineDialogs(), 1);
    }

    void onlineWhileOpenLeavesItOpen()
    {
        monitor->results = {ConnectivityKind::none};
        startApp();
        QVERIFY(spinUntil([&] { return offlineDialogs() == 1; }));
        monitor->report({ConnectivityKind::ethernet});
        flushEvents();
        QCOMPARE(offlineDialogs(), 1);
        // Going online while the dialog is open leaves it open but clears the recorded offline
        // notice.
        QVERIFY(!ConnectivityService::offlineNotified());
        pressConnect();
        QVERIFY(!ConnectivityService::dialogShowing());
        monitor->report({ConnectivityKind::wifi});
        nav->push(new QWidget); // online: nothing on screen changes
        flushEvents();
        QCOMPARE(offlineDialogs(), 0);
    }

    void dismissedInAnOutageComesBackOnTheNextPage()
    {
        startApp();
        flushEvents();
        QCOMPARE(offlineDialogs(), 0);
        monitor->report({}); // an empty list counts as offline
        QVERIFY(spinUntil([&] { return offlineDialogs() == 1; }));
        pressConnect();
        monitor->report({ConnectivityKind::none}); // still the same outage
        flushEvents();
        QCOMPARE(offlineDialogs(), 0);
        // The next page push checks again and reopens the dialog for the outage that is still
        // going on.
        nav->push(new QWidget);
        QVERIFY(spinUntil([&] { return offlineDialogs() == 1; }));
        // While it is open a further page adds no second dialog.
        nav->push(new QWidget);
        flushEvents();
        QCOMPARE(offlineDialogs(), 1);
    }

    void ensureConnectedAnswersAfterTheDialogCloses()
    {
        startApp();
        // While online, ensureConnected resolves true without any dialog.
        QVERIFY(runTask(ConnectivityService::ensureConnected()));
        monitor->results = {ConnectivityKind::none};
        SharedTask<bool> asked(ConnectivityService::ensureConnected());
        QVERIFY(spinUntil([&] { return offlineDialogs() == 1; }));
        // The task stays pending while the dialog is open and resolves false only after Connect
        // closes it.
        QVERIFY(!asked.isDone());
        pressConnect();
        QCOMPARE(runTask(asked.get()), false);
        QCOMPARE(runTask(InternetPanelService::open()), false);
        QCOMPARE(runTask(AndroidKeepAliveService::isIgnoringBatteryOptimizations()), true);
    }

    void withoutNavigatorNothingIsShownOrRecorded()
    {
        // With no root navigator set, an offline report records nothing and shows nothing.
        ConnectivityService::handleConnectivityResults({ConnectivityKind::none});
        flushEvents();
        QVERIFY(!ConnectivityService::offlineNotified());
        QVERIFY(!ConnectivityService::dialogShowing());
    }

    void disposedGuardStopsListening()
    {
        startApp();
        flushEvents();
        nav->removeObserver(&observer);
        auto* keep = new AppNavigator; // the navigator outlives the guard
        keep->resize(800, 600);
        AppNavigator::setRoot(keep);
        keep->show();
        keep->push(new QWidget);
        // The guard is destroyed while its former navigator is replaced, so the later offline
        // report must reach nobody.
        guard.reset();
        nav = keep;
        monitor->report({ConnectivityKind::none});
        flushEvents();
        QCOMPARE(offlineDialogs(), 0);
        // keep is deleted here, and nav is cleared so that cleanup does not touch it again.
        delete keep;
        nav = nullptr;
    }
};
OVENLARK_TEST(TestConnectivity)
#include "tst_connectivity.moc"
