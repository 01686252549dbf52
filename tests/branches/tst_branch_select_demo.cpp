/*
 * Opens the branch selection screen by its route against the in-process demo backend, signed in as
 * an owner. It waits until the screen shows its cards, then checks each card's name label in order
 * and that the first branch is inactive.
 */
#ifdef OVENLARK_HAVE_DEMO_BACKEND

// The selection page against the demo backend in-process, opened by its
// route as an owner: every demo branch, sorted by name.

#include "orders/orders_fixture.h"
#include "support/signed_in.h"
#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "app/main.h"
#include "demo_backend.h"
#include "screens/branches/branch_select_screen.h"

#include <QLabel>
#include <QTest>

class TestBranchSelectDemo : public QObject {
    Q_OBJECT

private slots:
    // Timings are reset after each test so a timing changed by one test does not carry into the
    // next.
    void cleanup() { Timings::reset(); }

    void ownerSeesTheDemoBranchesSorted()
    {
        testsupport::DemoConsole demo;
        // The demo user's session is loaded before the route is pushed; the check only requires
        // that runTask yields a value.
        QVERIFY(testsupport::runTask(AdminSession::instance().loadForCurrentUser()).has_value());

        testsupport::NavigatorWindow win(1280, 720);
        win.nav->setRouteFactory(&OvenlarkAdminApp::onGenerateRoute);
        // The push runs detached, so the screen is found by polling currentPage rather than by
        // awaiting the push.
        spawnDetached(win.nav->pushNamed(QStringLiteral("/select-branch")));
        QVERIFY(testsupport::spinUntil([&] { return qobject_cast<BranchSelectScreen*>(win.nav->currentPage()); }));
        auto* screen = qobject_cast<BranchSelectScreen*>(win.nav->currentPage());
        // Cards fill in asynchronously, so this waits up to 10000 ms for exactly four of them.
        QVERIFY(testsupport::spinUntil([&] { return screen->cards().size() == 4; }, 10000));
        QStringList names;
        for (BranchCard* card : screen->cards())
            names << card->findChild<QLabel*>("branchName")->text();
        // The labels show the names as stored, with surrounding spaces and lowercase letters
        // untouched, in the order this comparison fixes.
        QCOMPARE(names, (QStringList{"  Bahria Town  ", "DHA Phase 5", "Gulberg", "johar town"}));
        QCOMPARE(screen->cards().at(0)->branch().isActive(), false);
        win.closeNavigator();
    }
};

OVENLARK_TEST(TestBranchSelectDemo)
#include "tst_branch_select_demo.moc"

#endif
