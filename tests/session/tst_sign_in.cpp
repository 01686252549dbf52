/*
 * Checks what AdminSession::signInWithApi accepts and what it sets up for the rest of the app.
 * This covers which roles may sign in, how tokens, expiry and tenant are stored, and how
 * BranchService picks the selected branch. It also covers how the order alert switch reaches
 * LiveOrderAlarmService, and that a change of member lets no branch data through. Each test uses a
 * temporary home and a BackendFixture, whose fake backend builds the auth answers and counts
 * requests per method and path. A refused sign-in surfaces as AdminApiException, which signInError
 * turns into its message.
 */
#include "session_fixture.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "services/admin_push_notification_service.h"
#include "services/order_alert_settings_service.h"
#include "helpers/app_logger.h"

#include <QFile>

#include <algorithm>

#include <QTest>

using namespace sessiontest;
using testsupport::FakeResponse;
using testsupport::runTask;

namespace {

// Gives empty text when there is no log path or the file cannot be opened, so a contains check on
// it is then false.
QString logText()
{
    QFile file(LogFileWriter::logFilePath().value_or(QString()));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Returns an empty string when the sign-in succeeds and the exception's message when it is
// refused; any other exception is left to reach the test.
QString signInError(AdminSession& session, const AdminAuthResponse& response)
{
    try {
        runTask(session.signInWithApi(response));
    } catch (const AdminApiException& e) {
        return e.message();
    }
    return QString();
}
} // namespace

class TestSignIn : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSingletons(); }

    void refusedRoleStoresNothing_data()
    {
        QTest::addColumn<QString>("role");
        // A customer role and a missing role are both refused.
        QTest::newRow("customer") << "CUSTOMER";
        QTest::newRow("no role") << QString();
    }
    void refusedRoleStoresNothing()
    {
        QFETCH(QString, role);
        testsupport::TempHome home;
        BackendFixture f;
        auto& session = AdminSession::instance();
        QCOMPARE(signInError(session, f.auth(BackendFixture::user(role))), AdminSession::accessDeniedMessage);
        QVERIFY(!session.accessToken());
        QVERIFY(!session.profile());
        QVERIFY(!hasAnySessionKey(preferenceObject()));
        // The restaurant name in the refused answer is not written to the file either.
        QVERIFY(!preferenceBytes().contains("Saffron"));
        // Nothing was stored, so the next start finds no one signed in.
        QCOMPARE(runTask(session.loadForCurrentUser()), std::nullopt);
        QVERIFY(!logText().contains(QLatin1String("Login succeeded")));

        // The same answer with a role that may sign in is logged as a success.
        QCOMPARE(signInError(session, f.auth(BackendFixture::user("TENANT_OWNER"))), QString());
        QVERIFY(logText().contains(QLatin1String("Login succeeded: identifier=")));
    }

    // The sign-in and the first screen both want the restaurant's name; the
    // backend is asked for it once.
    void branchesAskedOnceForTheName()
    {
        testsupport::TempHome home;
        BackendFixture f;
        f.backend.on("GET", "/api/v1/menu/branches/me",
                     FakeResponse::json(200, {{"branches", Json::array({{{"name", "Main"}}})}}));
        auto& session = AdminSession::instance();
        // A branch manager whose branch is a UUID, so the sign-in asks for the branches and their
        // names.
        const Json user = {{"id", "u1"}, {"email", "m@example.com"}, {"role", "BRANCH_MANAGER"}, {"branchId", kUuid1.toStdString()}};
        runTask(session.signInWithApi(f.auth(user)));
        // The load after sign-in reuses the name fetched during sign-in instead of asking again.
        QVERIFY(runTask(session.loadForCurrentUser()));
        QCOMPARE(RestaurantInfo::instance().name(), QStringLiteral("Main"));
        QCOMPARE(f.count("GET", "/api/v1/menu/branches/me"), 1);
    }

    // Tokens are stored sealed; the next start restores the whole session.
    void sessionIsStoredSealedAndRestored()
    {
        testsupport::TempHome home;
        BackendFixture f;
        auto& session = AdminSession::instance();
        const AdminAuthResponse response = f.auth(BackendFixture::user("DISPATCHER", kUuid1));
        runTask(session.signInWithApi(response));
        // The name comes straight from the sign-in answer's tenant name.
        QCOMPARE(RestaurantInfo::instance().name(), QStringLiteral("Saffron"));

        const QByteArray file = preferenceBytes();
        QVERIFY(!file.contains(response.accessToken.toUtf8()));
        QVERIFY(!file.contains(response.refreshToken.toUtf8()));
        // A signed-in file carries no signed-out marker text, and the lock file is gone.
        QVERIFY(!file.contains("signed_out"));
        QVERIFY(!QFile::exists(lockFile()));

        resetSingletons();
        BuildConfig::current().apiBaseUrl = f.backend.baseUrl();
        auto& next = AdminSession::instance();
        const auto profile = runTask(next.loadForCurrentUser());
        QVERIFY(profile);
        QCOMPARE(profile->role, AdminRole::dispatcher);
        QCOMPARE(profile->branchId, std::optional<QString>(kUuid1));
        QCOMPARE(next.accessToken(), std::optional<QString>(response.accessToken));
        QCOMPARE(next.refreshToken(), std::optional<QString>(response.refreshToken));
        // BranchService's choice is rebuilt from the restored profile's UUID branch.
        QCOMPARE(BranchService::instance().selectedBranchIdForApi(), std::optional<QString>(kUuid1));
    }

    void expiryFromAnswer_data()
    {
        QTest::addColumn<qint64>("expiresIn");
        QTest::newRow("none") << qint64(0);
        QTest::newRow("one hour") << qint64(3600);
    }
    void expiryFromAnswer()
    {
        QFETCH(qint64, expiresIn);
        testsupport::TempHome home;
        BackendFixture f;
        auto& session = AdminSession::instance();
        const QDateTime before = Clock::current().now();
        // An expiresIn of zero gives no expiry at all, neither in memory nor in the file.
        runTask(session.signInWithApi(f.auth(BackendFixture::user("DISPATCHER"), expiresIn)));
        if (expiresIn == 0) {
            QVERIFY(!session.expiresAt());
            QVERIFY(!PreferenceStore::instance().readInt(AdminSession::expiresAtKey));
        } else {
            QVERIFY(session.expiresAt());
            const qint64 ahead = before.msecsTo(*session.expiresAt());
            // expiresAt is the sign-in time plus the hour, with 5 s allowed for the sign-in
            // itself. For example, before at 10:00:00.000 must give a value from 11:00:00.000 up
            // to, but not including, 11:00:05.000.
            QVERIFY(ahead >= 3600 * 1000 && ahead < 3600 * 1000 + 5000);
        }
    }

    void blankTenantUsesDefaultForProfileAndHint()
    {
        testsupport::TempHome home;
        BackendFixture f;
        auto& session = AdminSession::instance();
        // A tenant of only spaces is held as an empty tenant id.
        runTask(session.signInWithApi(f.auth(BackendFixture::user("DISPATCHER"), 3600, "  ")));
        const QString defaultTenant = BuildConfig::current().defaultTenantId;
        // With the tenant empty, the profile and the login hint fall back to the build's default
        // tenant, and nothing is stored under the tenant key.
        QCOMPARE(session.tenantId(), std::optional<QString>(QString()));
        QCOMPARE(session.profile()->restaurantId, defaultTenant);
        QCOMPARE(runTask(session.tenantHintForLogin()), std::optional<QString>(defaultTenant));
        QVERIFY(!PreferenceStore::instance().readString(AdminSession::tenantIdKey));
    }

    void branchManagerWithoutUuidBranchHasNoSelection()
    {
        testsupport::TempHome home;
        BackendFixture f;
        PreferenceStore::instance().setString(BranchService::selectedBranchKey, kUuid2);
        PreferenceStore::instance().setString(BranchService::selectedApiBranchKey, kUuid2);
        // A stale choice from an earlier run, read back from the file before the sign-in.
        PreferenceStore::instance().invalidate();
        // "main-street" is not a UUID, so the manager gets no branch selection.
        runTask(AdminSession::instance().signInWithApi(f.auth(BackendFixture::user("BRANCH_MANAGER", "main-street"))));
        auto& branches = BranchService::instance();
        // The stale choice is dropped in memory and in the file, and the branch list is never
        // requested.
        QVERIFY(!branches.selectedBranchId());
        QVERIFY(!branches.selectedBranchIdForApi());
        QVERIFY(!PreferenceStore::instance().readString(BranchService::selectedApiBranchKey));
        QCOMPARE(f.count("GET", "/api/v1/menu/branches"), 0);
    }

    void ownerGetsFirstUuidBranch_data()
    {
        QTest::addColumn<bool>("fetchFails");
        QTest::newRow("branches listed") << false;
        QTest::newRow("branch fetch fails") << true;
    }
    void ownerGetsFirstUuidBranch()
    {
        QFETCH(bool, fetchFails);
        testsupport::TempHome home;
        BackendFixture f;
        if (fetchFails) {
            // A failing branch list leaves the owner with no selection, but the sign-in still
            // succeeds.
            f.backend.on("GET", "/api/v1/menu/branches", FakeResponse::json(500, {{"message", "down"}}));
        } else {
            // "main" is not a UUID and is skipped; kUuid1 is trimmed and picked as the first UUID,
            // ahead of kUuid2.
            const Json list = Json::array({{{"id", "main"}}, {{"id", (" " + kUuid1 + " ").toStdString()}},
                                           {{"id", kUuid2.toStdString()}}});
            f.backend.on("GET", "/api/v1/menu/branches", FakeResponse::json(200, {{"content", list}}));
        }
        auto& session = AdminSession::instance();
        runTask(session.signInWithApi(f.auth(BackendFixture::user("TENANT_OWNER"))));
        QVERIFY(session.profile());
        // One request is made whether or not it fails.
        QCOMPARE(f.count("GET", "/api/v1/menu/branches"), 1);
        const auto expected = fetchFails ? std::nullopt : std::optional<QString>(kUuid1);
        QCOMPARE(BranchService::instance().selectedBranchIdForApi(), expected);
    }

    void alertSwitchIsApplied_data()
    {
        QTest::addColumn<bool>("ringing");
        QTest::newRow("ringing on") << true;
        QTest::newRow("ringing off") << false;
    }
    void alertSwitchIsApplied()
    {
        QFETCH(bool, ringing);
        testsupport::TempHome home;
        BackendFixture f;
        RecordingAlarm alarm;
        // The switch is set before the sign-in, which then applies it to the alarm.
        runTask(OrderAlertSettingsService::instance().setUserRingingEnabled(ringing));
        runTask(AdminSession::instance().signInWithApi(f.auth(BackendFixture::user("DISPATCHER", kUuid1))));
        // The alarm is updated asynchronously, so the test spins until the switch and, when
        // ringing, one refresh have arrived.
        QVERIFY(testsupport::spinUntil([&] { return !alarm.switches.isEmpty() && alarm.refreshes == (ringing ? 1 : 0); }));
        QCOMPARE(alarm.switches, QList<bool>{ringing});
        QCOMPARE(alarm.refreshes, ringing ? 1 : 0);
        // The same value is also kept under the push notification service's key.
        QCOMPARE(PreferenceStore::instance().readBool(AdminPushNotificationService::alertsEnabledKey),
                 std::optional<bool>(ringing));
        QCOMPARE(LiveOrderAlarmService::instance().isEnabled(), ringing);
    }

    // The branch choice is checked against the new member's own branches at
    // sign-in, and nothing loaded for the last member reaches the next one:
    // neither its branch list (even one whose answer comes in after the
    // change of member) nor a choice outside the new member's branches.
    void branchesOfTheLastMemberNeverReachTheNext_data()
    {
        QTest::addColumn<QString>("nextRole");
        QTest::addColumn<QString>("nextBranch");
        QTest::addColumn<QString>("expected");
        // A manager of kUuid2 gets kUuid2 whatever was chosen on the console.
        QTest::newRow("manager of another branch") << "BRANCH_MANAGER" << kUuid2 << kUuid2;
        // An owner whose branches hold only kUuid2 loses the stale kUuid1 choice and gets kUuid2.
        QTest::newRow("owner without the chosen branch") << "TENANT_OWNER" << QString() << kUuid2;
        // An owner who also sees kUuid1 keeps the console choice.
        QTest::newRow("owner with the chosen branch keeps it") << "TENANT_OWNER" << QString() << kUuid1;
    }
    void branchesOfTheLastMemberNeverReachTheNext()
    {
        QFETCH(QString, nextRole);
        QFETCH(QString, nextBranch);
        QFETCH(QString, expected);
        testsupport::TempHome home;
        BackendFixture f;
        RecordingNavigator navigator;
        const AdminAuthResponse first = f.auth(BackendFixture::user("BRANCH_MANAGER", kUuid1));
        const AdminAuthResponse next = f.auth(BackendFixture::user(nextRole, nextBranch));
        // The first member sees the first branch; the next one the second,
        // or both when it keeps the choice.
        const bool nextSeesBoth = expected == kUuid1;
        bool slowFirst = false;
        testsupport::FakeGate late; // the first member's answer, let go once the next member is in
        // The answer depends on the bearer token. The first member's answer is held on the gate
        // only once slowFirst is set, so its sign-in itself is answered at once.
        f.backend.on("GET", "/api/v1/menu/branches/me", [&](const testsupport::FakeRequest& r) {
            Json list = Json::array();
            if (r.bearerToken() == first.accessToken || nextSeesBoth)
                list.push_back(Json{{"id", kUuid1.toStdString()}, {"name", "Gulberg"}});
            if (r.bearerToken() == next.accessToken)
                list.push_back(Json{{"id", kUuid2.toStdString()}, {"name", "DHA Phase 5"}});
            FakeResponse answer = FakeResponse::json(200, {{"branches", list}});
            if (r.bearerToken() == first.accessToken && slowFirst)
                return std::move(answer).held(late);
            return answer;
        });
        auto& session = AdminSession::instance();
        auto& branches = BranchService::instance();
        runTask(session.signInWithApi(first));
        QCOMPARE(branches.selectedBranchIdForApi(), std::optional<QString>(kUuid1));
        QCOMPARE(branches.branches().size(), 1);

        // A refresh for the first member is still waiting when the member signs out.
        slowFirst = true;
        spawnDetached(branches.refreshBranches());
        // Two requests means the refresh has reached the backend and is now held on the gate.
        QVERIFY(testsupport::spinUntil([&] { return f.count("GET", "/api/v1/menu/branches/me") == 2; }));
        // Signing out empties the branch list at once, before the held answer comes back.
        session.beginSignOutForNavigation();
        QVERIFY(branches.branches().isEmpty());
        // A choice left on the console after the sign-out.
        branches.setSelectedBranchId(kUuid1);

        QList<QStringList> published;
        QObject listener;
        // Every list published during the next sign-in and after it is recorded, to prove that
        // none carries the first member's branch.
        QObject::connect(branches.branchesStream(), &BranchListChannel::published, &listener, [&](const QList<Branch>& list) {
            QStringList ids;
            for (const Branch& b : list)
                ids << b.id();
            published << ids;
        });
        runTask(session.signInWithApi(next));
        // The first member's answer is let go only after the next member is fully signed in.
        late.release();
        // The choice is settled before any page could read it.
        QCOMPARE(branches.selectedBranchIdForApi(), std::optional<QString>(expected));
        QCOMPARE(PreferenceStore::instance().readString(BranchService::selectedApiBranchKey),
                 std::optional<QString>(expected));
        // The first member's answer comes in late and is dropped.
        QVERIFY(testsupport::spinUntil([&] {
            const auto all = f.backend.requestsTo("GET", "/api/v1/menu/branches/me");
            return std::all_of(all.cbegin(), all.cend(), [](const auto& r) { return r.answered || r.aborted; });
        }));
        // Queued signals are delivered so that any list published from the late answer is
        // recorded.
        QCoreApplication::processEvents();
        QVERIFY(!published.isEmpty());
        for (const QStringList& ids : published)
            QVERIFY(nextSeesBoth || !ids.contains(kUuid1));
        // The final list holds only the next member's branches, two when it sees both.
        QCOMPARE(branches.branches().size(), nextSeesBoth ? 2 : 1);
        QCOMPARE(branches.selectedBranchIdForApi(), std::optional<QString>(expected));
    }
};
OVENLARK_TEST(TestSignIn)
#include "tst_sign_in.moc"
