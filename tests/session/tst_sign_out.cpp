#include "session_fixture.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "services/order_alert_settings_service.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

using namespace sessiontest;
using testsupport::runTask;

namespace {

const char* kChildModeVar = "OVENLARK_SESSION_TEST_CHILD";

// A signed-in owner as a previous run left it, with other preferences around.
void storeSignedInOwner()
{
    auto& store = PreferenceStore::instance();
    store.setString("receipt_printer", "Kitchen");
    store.setBool(OrderAlertSettingsService::userEnabledKey, false);
    store.setString(RestaurantInfo::nameKey, "Saffron");
    store.setString(BranchService::selectedBranchKey, kUuid1);
    storeSession("access-1", "refresh-1", 0, profileJsonFor("TENANT_OWNER"));
}

// The background half of a sign-out (file clean-up, then the backend told)
// runs detached: its last act is the logout call, so it has ended once the
// backend has answered that and the answer has been handled.
bool waitForSignOutBackgroundHalf(BackendFixture& f)
{
    const bool told = testsupport::spinUntil([&] {
        const auto logouts = f.backend.requestsTo("POST", kLogoutPath);
        return logouts.size() == 1 && logouts.first().answered;
    });
    testsupport::flushEvents();
    return told;
}

// Real time, kept on purpose: the child process's last act; its parent
// kills it long before this ends.
void waitToBeKilled() { testsupport::spin(30000); }

} // namespace

class TestSignOut : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSingletons(); }

    void signOutTakesEffectBeforeReturning()
    {
        testsupport::TempHome home;
        BackendFixture f;
        storeSignedInOwner();
        auto& session = AdminSession::instance();
        QVERIFY(runTask(session.loadForCurrentUser()));
        QCOMPARE(RestaurantInfo::instance().name(), QStringLiteral("Saffron"));
        QCOMPARE(BranchService::instance().selectedBranchIdForApi(), std::optional<QString>(kUuid1));

        RecordingNavigator navigator;
        session.beginSignOutForNavigation();

        // Nothing below ran the event loop: all of it happened inside the call.
        QVERIFY(session.isSignedOut());
        QVERIFY(QFile::exists(lockFile()));
        const Json file = preferenceObject();
        QVERIFY(!hasAnySessionKey(file));
        QVERIFY(bothMarkersTrue(file));
        QCOMPARE(json::dump(*json::find(file, "ovenlark.receipt_printer")), QStringLiteral("\"Kitchen\""));
        QCOMPARE(json::dump(*json::find(file, "ovenlark.admin_order_alerts_user_enabled")), QStringLiteral("false"));
        QVERIFY(!session.accessToken());
        QVERIFY(!session.refreshToken());
        QVERIFY(!session.profile());
        QVERIFY(!BranchService::instance().selectedBranchId());
        QVERIFY(!BranchService::instance().selectedBranchIdForApi());
        QCOMPARE(RestaurantInfo::instance().name(), QStringLiteral("Restaurant"));
        QCOMPARE(navigator.pushes, 1);

        // The background half keeps it that way.
        QVERIFY(waitForSignOutBackgroundHalf(f));
        QCOMPARE(runTask(session.getValidAccessToken()), std::nullopt);
        QVERIFY(!hasAnySessionKey(preferenceObject()));
        QVERIFY(QFile::exists(lockFile()));
        QCOMPARE(navigator.pushes, 1);
    }

    void signInScreenRetriesGiveUpSilently()
    {
        RecordingNavigator navigator(false);
        QElapsedTimer clock;
        clock.start();
        runTask(AdminSession::instance().navigateToLoginScreen());
        QCOMPARE(navigator.attempts, 6);
        QVERIFY2(clock.elapsed() >= 400, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(navigator.pushes, 0);
    }

    void signInScreenShownOnceNavigatorMounts()
    {
        testsupport::TempHome home;
        RecordingNavigator navigator(false);
        QTimer::singleShot(250, [&] { navigator.mounted = true; });
        runTask(AdminSession::instance().signOutAndNavigateToAuthGate());
        // Each push replaces the whole stack, so one or more pushes leave one sign-in screen.
        QVERIFY(navigator.pushes >= 1);
        QVERIFY(navigator.attempts > 2);
    }

    // Run in a child process: signs the stored session out and reports, then
    // waits to be killed.
    void childSignsOutAndWaits()
    {
        if (qgetenv(kChildModeVar) != "sign-out")
            QSKIP("runs only as the child of killedRightAfterSignOut");
        auto& session = AdminSession::instance();
        if (!runTask(session.getValidAccessToken()))
            QFAIL("the stored session was not restored");
        session.beginSignOutForNavigation();
        fputs("SIGNED-OUT\n", stdout);
        fflush(stdout);
        waitToBeKilled();
    }

    void killedRightAfterSignOut()
    {
        testsupport::TempHome home;
        storeSignedInOwner();

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kChildModeVar, "sign-out");
        env.insert("TESTCLASS", "TestSignOut");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"childSignsOutAndWaits"});
        QByteArray output;
        QVERIFY(testsupport::spinUntil(
            [&] {
                output += child.readAll();
                return output.contains("SIGNED-OUT") || child.state() == QProcess::NotRunning;
            },
            20000));
        QVERIFY2(output.contains("SIGNED-OUT"), output.constData());
        child.kill(); // SIGKILL: no clean-up of any kind after the click
        QVERIFY(child.waitForFinished(5000));

        // The next start restores no session.
        resetSingletons();
        testsupport::resetProcessCaches();
        auto& session = AdminSession::instance();
        QCOMPARE(runTask(session.loadForCurrentUser()), std::nullopt);
        QVERIFY(!session.accessToken());
        QVERIFY(!hasAnySessionKey(preferenceObject()));
    }
};
OVENLARK_TEST(TestSignOut)
#include "tst_sign_out.moc"
