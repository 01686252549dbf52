/*
 * Tests the branch model's parsing of API objects and the branch service against a fake HTTP
 * backend. It covers publishing and joining refreshes, how 500s and 401s change the published
 * list, and how background refresh failures are logged during an outage. It also covers converting
 * between opening slots and per-day hours, and the order and content of settings saves. Each test
 * starts from reset singletons with a temporary home, a fresh fake backend, a stored owner sign-in
 * and an access token issued by that backend, all deleted in cleanup. Most tests register backend
 * routes, then poll the event loop until the service publishes or a task ends.
 */
#include "shell/shell_fixture.h"
#include "support/fake_clock.h"
#include "support/log_text.h"
#include "support/test_registry.h"

#include "models/branch.h"
#include "services/backend_outage_log.h"
#include "services/branch_service.h"

#include <QSignalSpy>
#include <QTest>

using namespace shelltest;
using testsupport::FakeBackend;
using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::runTask;
using testsupport::spinUntil;

namespace {

// Two branch ids that differ only in their last character, so requests for each can be counted
// separately by path.
const char* const kB1 = "6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c01";
const char* const kB2 = "6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c02";

// The parse result is dereferenced unchecked, so callers must pass valid JSON text.
Json parse(const char* text) { return *json::parse(QByteArray(text)); }

} // namespace

class TestBranches : public QObject {
    Q_OBJECT

    testsupport::TempHome* m_home = nullptr;
    // Created in init and deleted in cleanup after m_use.
    FakeBackend* m_backend = nullptr;
    // Points client requests at this test's fake backend base URL.
    UseBackend* m_use = nullptr;

private slots:
    void init()
    {
        // Singletons are reset first, before the new home, backend and sign-in are set up for this
        // test.
        sessiontest::resetSingletons();
        m_home = new testsupport::TempHome;
        m_backend = new FakeBackend;
        m_use = new UseBackend(m_backend->baseUrl());
        storeSignedIn(QStringLiteral("TENANT_OWNER"));
        // The stored access token must be one the fake backend accepts.
        const QString token = m_backend->issueToken({{"tenantId", "t-1"}});
        PreferenceStore::instance().setString(AdminSession::accessTokenKey, token);
        PreferenceStore::instance().invalidate();
    }
    void cleanup()
    {
        // Deleted in reverse order of creation: the backend user, then the backend, then the home.
        delete m_use;
        delete m_backend;
        delete m_home;
    }

    void fromApi_data()
    {
        QTest::addColumn<QString>("branch");
        // An empty settings string means no settings object is passed to fromApi.
        QTest::addColumn<QString>("settings"); // "" = none
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("active");
        QTest::addColumn<qint64>("radius");
        QTest::addColumn<qint64>("fee");
        // A text "true" for active is expected to give an inactive branch, unlike the all-missing
        // row below, which defaults to active.
        QTest::newRow("active as text") << R"({"id":"a","active":"true"})" << "" << "a" << false << qint64(0) << qint64(0);
        // A null active falls through to isActive, which decides here.
        QTest::newRow("null active, isActive false") << R"({"id":"a","active":null,"isActive":false})" << "" << "a"
                                                     << false << qint64(0) << qint64(0);
        QTest::newRow("all missing") << R"({"id":"a"})" << "" << "a" << true << qint64(0) << qint64(0);
        // The settings object's active overrides the branch's default of true.
        QTest::newRow("settings active") << R"({"id":"a"})" << R"({"active":false})" << "a" << false << qint64(0)
                                         << qint64(0);
        // Radius in km becomes meters (2.5 to 2500). fixedFeeMinor 250 gives fixedFee 3, while
        // "150" gives 2 and 149.9 gives 1, which matches dividing by 100 and rounding halves up.
        QTest::newRow("2.5 km, 250") << R"({"id":"a"})" << R"({"activeRadiusKm":2.5,"fixedFeeMinor":250})" << "a"
                                     << true << qint64(2500) << qint64(3);
        QTest::newRow("fee as text") << R"({"id":"a"})" << R"({"fixedFeeMinor":"150"})" << "a" << true << qint64(0)
                                     << qint64(2);
        QTest::newRow("fee decimal") << R"({"id":"a"})" << R"({"fixedFeeMinor":149.9})" << "a" << true << qint64(0)
                                     << qint64(1);
        // Without settings, the radius is read from the branch's own deliveryRadiusKm, here as
        // text: "1.25" becomes 1250 m.
        QTest::newRow("radius from branch") << R"({"id":"a","deliveryRadiusKm":"1.25"})" << "" << "a" << true
                                            << qint64(1250) << qint64(0);
        // A numeric id comes out in its text form.
        QTest::newRow("numeric id") << R"({"id":42})" << "" << "42" << true << qint64(0) << qint64(0);
    }
    void fromApi()
    {
        QFETCH(QString, branch);
        QFETCH(QString, settings);
        QFETCH(QString, id);
        QFETCH(bool, active);
        QFETCH(qint64, radius);
        QFETCH(qint64, fee);
        const Json object = *json::parse(branch);
        std::optional<Json> s;
        if (!settings.isEmpty())
            s = *json::parse(settings);
        // The reason is passed with surrounding spaces, and every row expects it trimmed.
        const Branch b = Branch::fromApi(object, s ? &*s : nullptr, nullptr, QStringLiteral("  closed for repairs "));
        QCOMPARE(b.id(), id);
        QCOMPARE(b.isActive(), active);
        QCOMPARE(b.activeRadiusMeters(), radius);
        QCOMPARE(b.fixedFee(), fee);
        QCOMPARE(b.inactiveReason(), QStringLiteral("closed for repairs"));
    }

    void refreshPublishesAndFetchesSettingsOncePerId()
    {
        // The list holds a duplicate of kB1 and a blank id, so settings should be requested only
        // for the two real ids.
        m_backend->on("GET", "/api/v1/menu/branches/me",
                      FakeResponse::json(200, Json{{"branches", Json::array({{{"id", kB1}, {"name", "Gulberg"}},
                                                                             {{"id", kB1}, {"name", "Again"}},
                                                                             {{"id", "  "}, {"name", "Blank"}},
                                                                             {{"id", kB2}, {"name", "DHA"}}})}}),
                      FakeBackend::RequireToken);
        // The wildcard route answers the settings read for any branch id.
        m_backend->on("GET", "/api/v1/admin/branches/*/delivery-settings",
                      FakeResponse::json(200, parse(R"({"activeRadiusKm":2.5,"fixedFeeMinor":250,"active":true})")),
                      FakeBackend::RequireToken);

        auto& service = BranchService::instance();
        // No refresh is called here: the first publish follows from asking for the stream.
        QSignalSpy published(service.branchesStream(), &BranchListChannel::published);
        QVERIFY(spinUntil([&] { return published.size() == 1; }));
        const auto list = published.takeFirst().at(0).value<QList<Branch>>();
        QCOMPARE(list.size(), 3); // the blank id is left out, the duplicate kept
        QCOMPARE(list[0].name(), QStringLiteral("Gulberg"));
        QCOMPARE(list[0].activeRadiusMeters(), qint64(2500));
        // Both kB1 entries share one settings request.
        QCOMPARE(m_backend->requestsTo("GET", QByteArray("/api/v1/admin/branches/") + kB1 + "/delivery-settings").size(), 1);
        QCOMPARE(m_backend->requestsTo("GET", QByteArray("/api/v1/admin/branches/") + kB2 + "/delivery-settings").size(), 1);

        // A second subscriber gets the list replayed, settings are not fetched again.
        service.branchesStream();
        // The second subscription does not add to this spy's count, which stays at 1.
        QVERIFY(spinUntil([&] { return published.size() == 1; }));
        // An explicit refresh afterwards still leaves kB1's settings request count at 1, as
        // checked next.
        runTask(service.refreshBranches());
        QCOMPARE(m_backend->requestsTo("GET", QByteArray("/api/v1/admin/branches/") + kB1 + "/delivery-settings").size(), 1);
    }

    void refreshDuringARefreshEndsWithItsList()
    {
        // The owner's alarm asks for the list while the page's first read runs:
        // it gets that read's list, not the empty one, and nothing is sent twice.
        m_backend->on("GET", "/api/v1/menu/branches/me",
                      FakeResponse::json(200, Json{{"branches", Json::array({{{"id", kB1}, {"name", "Gulberg"}},
                                                                             {{"id", kB2}, {"name", "DHA"}}})}}));
        auto& service = BranchService::instance();
        // The first refresh runs detached and is still in flight, as isRefreshing shows, when the
        // second call joins it.
        spawnDetached(service.refreshBranches());
        QVERIFY(service.isRefreshing());
        runTask(service.refreshBranches());
        QCOMPARE(service.branches().size(), 2);
        // Both calls together sent one list request.
        QCOMPARE(m_backend->requestsTo("GET", "/api/v1/menu/branches/me").size(), 1);

        // A failing refresh fails for its starter only; the one who joined it ends quietly.
        m_backend->on("GET", "/api/v1/menu/branches/me", FakeResponse::json(500, {{"message", "Database down"}}));
        bool starterFailed = false;
        // The starter runs detached so the second refresh can join it, and its catch sets the flag
        // the test waits on.
        spawnDetached([](BranchService& s, bool* failed) -> QCoro::Task<void> {
            try {
                co_await s.refreshBranches();
            } catch (const AdminApiException&) {
                *failed = true;
            }
        }(service, &starterFailed));
        // The joining call is expected to return without throwing.
        runTask(service.refreshBranches());
        QVERIFY(spinUntil([&] { return starterFailed; }));
        // The failed refresh leaves the earlier two-branch list in place.
        QCOMPARE(service.branches().size(), 2);
    }

    void unauthorizedPublishesEmptyOtherErrorsKeepTheList()
    {
        auto& service = BranchService::instance();
        m_backend->on("GET", "/api/v1/menu/branches/me",
                      FakeResponse::json(200, Json{{"branches", Json::array({{{"id", kB1}, {"name", "Gulberg"}}})}}));
        // Subscribing triggers the first read, which publishes the one-branch list.
        QSignalSpy published(service.branchesStream(), &BranchListChannel::published);
        QVERIFY(spinUntil([&] { return published.size() == 1; }));
        QCOMPARE(service.branches().size(), 1);

        m_backend->on("GET", "/api/v1/menu/branches/me", FakeResponse::json(500, {{"message", "Database down"}}));
        bool failed = false;
        try {
            // A 500 answer throws AdminApiException carrying status 500.
            runTask(service.refreshBranches());
        } catch (const AdminApiException& e) {
            failed = e.statusCode() == 500;
        }
        QVERIFY(failed);
        // The failed refresh neither clears the list nor publishes again.
        QCOMPARE(service.branches().size(), 1);
        QCOMPARE(published.size(), 1);

        // 401 every time (the refresh of the token is refused too): an empty list, no error.
        m_backend->on("GET", "/api/v1/menu/branches/me", FakeResponse::json(401, {{"message", "Unauthorized"}}));
        m_backend->on("POST", "/api/v1/auth/staff/refresh", FakeResponse::json(401, {{"message", "Invalid refresh token"}}));
        // Runs without throwing; the list is cleared and published as a second, empty entry.
        runTask(service.refreshBranches());
        QVERIFY(service.branches().isEmpty());
        QCOMPARE(published.size(), 2);
        QVERIFY(published.last().at(0).value<QList<Branch>>().isEmpty());
    }

    // The list's own refresh (its first read and every period) fails while
    // the backend is away: one line says so, one more when it works again,
    // and nothing reads as an unhandled error.
    void backgroundRefreshFailuresAreLoggedAsHandled()
    {
        // The fake clock lets each refresh period pass without real waiting.
        testsupport::FakeClock clock;
        auto& service = BranchService::instance();
        // Every list read has its connection closed, so each refresh fails.
        m_backend->on("GET", "/api/v1/menu/branches/me", FakeResponse::closeConnection());
        // Only log text written after this point is examined.
        const qsizetype logStart = testsupport::logText().size();
        const auto reads = [&] { return m_backend->requestsTo("GET", "/api/v1/menu/branches/me").size(); };
        QSignalSpy published(service.branchesStream(), &BranchListChannel::published);
        qsizetype before = 0;
        // Four reads in total: the first comes from subscribing and three more from clock
        // advances, and each wait also needs that refresh to have ended.
        for (int period = 0; period < 4; ++period) {
            if (period > 0)
                clock.advance(Timings::current().branchRefreshPeriodMs);
            QVERIFY(spinUntil([&] { return reads() > before && !service.isRefreshing(); }));
            before = reads();
        }
        QString log = testsupport::logText().mid(logStart);
        // Four failures produce one outage line and one log entry in total.
        QCOMPARE(log.count(QStringLiteral("Backend not answering: Branch list refresh failed")), qsizetype(1));
        QCOMPARE(testsupport::logEntries(log), qsizetype(1));
        QVERIFY2(!log.contains(QStringLiteral("Unhandled")), qPrintable(log));

        m_backend->on("GET", "/api/v1/menu/branches/me",
                      FakeResponse::json(200, Json{{"branches", Json::array({{{"id", kB1}, {"name", "Gulberg"}}})}}));
        // The next period succeeds and publishes, and the recovery line reports the count of 4
        // failures.
        clock.advance(Timings::current().branchRefreshPeriodMs);
        QVERIFY(spinUntil([&] { return published.size() == 1; }));
        log = testsupport::logText().mid(logStart);
        QVERIFY2(log.contains(QStringLiteral("Backend not answering: 4 failures; working again")), qPrintable(log));
        // Two entries in all: the outage line and the recovery line.
        QCOMPARE(testsupport::logEntries(log), qsizetype(2));
    }

    // Signed out while the backend is away, the list's refresh publishes an
    // empty list without asking: the backend is not "working again".
    void refreshWithoutAskingLeavesTheOutageRunning()
    {
        testsupport::FakeClock clock;
        auto& service = BranchService::instance();
        m_backend->on("GET", "/api/v1/menu/branches/me", FakeResponse::closeConnection());
        const qsizetype logStart = testsupport::logText().size();
        const auto reads = [&] { return m_backend->requestsTo("GET", "/api/v1/menu/branches/me").size(); };
        QSignalSpy published(service.branchesStream(), &BranchListChannel::published);
        QVERIFY(spinUntil([&] { return reads() > 0 && !service.isRefreshing(); }));
        const qsizetype asked = reads();
        // With the session cleared, the next periodic refresh has no user to ask for.
        runTask(AdminSession::instance().clearLocalSessionState());
        clock.advance(Timings::current().branchRefreshPeriodMs);
        QVERIFY(spinUntil([&] { return !published.isEmpty() && !service.isRefreshing(); }));
        // No list read was made after the session was cleared.
        QCOMPARE(reads(), asked);
        const QString log = testsupport::logText().mid(logStart);
        QCOMPARE(testsupport::logEntries(log), qsizetype(1));
        QVERIFY2(log.contains(QStringLiteral("Backend not answering: Branch list refresh failed")), qPrintable(log));
        // The outage stays marked as down because no request succeeded.
        QVERIFY(BackendOutageLog::instance().isDown());
    }

    void openingSlotsToHours_data()
    {
        QTest::addColumn<QString>("slotText");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("expected");
        // With two slots on one day, start and end take the first slot's times and both slots are
        // listed.
        QTest::newRow("two slots monday")
            << R"([{"dayOfWeek":1,"opensAt":"09:00","closesAt":"13:00"},{"dayOfWeek":1,"opensAt":"17:00","closesAt":"23:00"}])"
            << "mon" << R"({"off":false,"start":"09:00","end":"13:00","slots":[{"start":"09:00","end":"13:00"},{"start":"17:00","end":"23:00"}]})";
        // dayOfWeek 7 maps to sun, as 1 maps to mon in the row above.
        QTest::newRow("7 is sunday") << R"([{"dayOfWeek":7,"opensAt":"10:00","closesAt":"12:00"}])" << "sun"
                                     << R"({"off":false,"start":"10:00","end":"12:00","slots":[{"start":"10:00","end":"12:00"}]})";
        // A day given as the text "3" maps to wed.
        QTest::newRow("text day") << R"([{"dayOfWeek":"3","opensAt":"10:00","closesAt":"12:00"}])" << "wed"
                                  << R"({"off":false,"start":"10:00","end":"12:00","slots":[{"start":"10:00","end":"12:00"}]})";
        // A day left with no valid slots comes out as off, with 00:00 bounds and an empty slot
        // list.
        const char* closed = R"({"off":true,"start":"00:00","end":"00:00","slots":[]})";
        // These rows drop a day outside 1 to 7, times with seconds, and a slot that closes before
        // it opens; each checks a day that then ends up closed.
        QTest::newRow("8 dropped") << R"([{"dayOfWeek":8,"opensAt":"10:00","closesAt":"12:00"}])" << "sun" << closed;
        QTest::newRow("-1 dropped") << R"([{"dayOfWeek":-1,"opensAt":"10:00","closesAt":"12:00"}])" << "sat" << closed;
        QTest::newRow("seconds dropped") << R"([{"dayOfWeek":2,"opensAt":"10:00:00","closesAt":"12:00:00"}])" << "tue"
                                         << closed;
        QTest::newRow("overnight dropped") << R"([{"dayOfWeek":5,"opensAt":"22:00","closesAt":"02:00"}])" << "fri"
                                           << closed;
    }
    void openingSlotsToHours()
    {
        QFETCH(QString, slotText);
        QFETCH(QString, day);
        QFETCH(QString, expected);
        const Json hours = BranchService::openingSlotsToActiveHours(*json::parse(slotText));
        // All seven days are present whatever the input holds.
        QCOMPARE(hours.size(), size_t(7));
        QCOMPARE(json::dump(hours[day.toStdString()]), expected);
    }

    void hoursToOpeningSlots()
    {
        const Json hours = parse(R"({
            "tue": {"off": true, "slots": [{"start": "09:00", "end": "12:00"}]},
            "mon": {"off": false, "start": "01:00", "end": "02:00",
                    "slots": [{"start": " 09:00 ", "end": "12:00"}, {"start": "22:00", "end": "02:00"}]},
            "thu": {"off": false, "slots": []}
        })");
        // tue is off, so its slots are skipped. mon's start and end members are ignored in favour
        // of its slots: the first slot is trimmed and kept, the overnight one dropped. thu has no
        // slots, so one slot with isActive true remains.
        QCOMPARE(json::dump(BranchService::activeHoursToOpeningSlots(hours)),
                 QStringLiteral(R"([{"dayOfWeek":1,"opensAt":"09:00","closesAt":"12:00","isActive":true}])"));
    }

    void settingsSaveClampsAndSavesHoursFirst_data()
    {
        QTest::addColumn<qint64>("meters");
        QTest::addColumn<QString>("radiusText");
        // The radius is clamped: 50 m rises to 0.1 km and 2,000,000 m falls to 1000.0 km.
        QTest::newRow("50 m") << qint64(50) << "0.1";
        QTest::newRow("2,000,000 m") << qint64(2000000) << "1000.0";
    }
    void settingsSaveClampsAndSavesHoursFirst()
    {
        QFETCH(qint64, meters);
        QFETCH(QString, radiusText);
        // The stored settings are read first, so members the update does not set (fixedFeeUptoKm,
        // extraFeePerKmMinor, active) carry into the save.
        m_backend->on("GET", "/api/v1/admin/branches/*/delivery-settings",
                      FakeResponse::json(200, parse(R"({"activeRadiusKm":8.0,"fixedFeeMinor":1500,"fixedFeeUptoKm":2.5,"extraFeePerKmMinor":300,"active":false})")));
        // Both PUT routes echo the request body back as the answer.
        m_backend->on("PUT", "/api/v1/admin/branches/*/delivery-settings",
                      [](const FakeRequest& r) { return FakeResponse::json(200, *r.json()); });
        m_backend->on("PUT", "/api/v1/admin/branches/*/opening-slots",
                      [](const FakeRequest& r) { return FakeResponse::json(200, *r.json()); });
        // An empty branch list answers any list refresh made during the save.
        m_backend->on("GET", "/api/v1/menu/branches/me", FakeResponse::json(200, Json{{"branches", Json::array()}}));

        BranchService::SettingsUpdate update;
        update.activeRadiusMeters = meters;
        // A fixedFee of 50 is sent as fixedFeeMinor 5000.
        update.fixedFee = 50;
        update.activeHours = parse(R"({"mon":{"off":false,"slots":[{"start":"09:00","end":"17:00"}]}})");
        runTask(BranchService::instance().updateBranchSettings(QString::fromLatin1(kB1), update));

        QList<QByteArray> order;
        for (const FakeRequest& r : m_backend->requests())
            if (r.method == "PUT")
                order << r.path;
        // Exactly two PUTs are sent, hours first and settings second.
        QCOMPARE(order.size(), 2);
        QVERIFY(order[0].endsWith("/opening-slots"));
        QVERIFY(order[1].endsWith("/delivery-settings"));
        const auto saves = m_backend->requestsTo("PUT", QByteArray("/api/v1/admin/branches/") + kB1 + "/delivery-settings");
        // The active value read from the GET goes out under the name isActive.
        QCOMPARE(QString::fromUtf8(saves.first().body),
                 QStringLiteral(R"({"activeRadiusKm":%1,"fixedFeeMinor":5000,"fixedFeeUptoKm":2.5,"extraFeePerKmMinor":300,"isActive":false})")
                     .arg(radiusText));
        // After the save, the hours are cached in the form given, not as converted slots.
        QCOMPARE(json::dump(*BranchService::instance().cachedActiveHours(QString::fromLatin1(kB1))),
                 QStringLiteral(R"({"mon":{"off":false,"slots":[{"start":"09:00","end":"17:00"}]}})"));
    }

    void slotsThatAreNotAListFailCleanly()
    {
        // slots is a string rather than a list, so reading the hours must fail.
        m_backend->on("GET", "/api/v1/admin/branches/*/opening-slots", FakeResponse::json(200, {{"slots", "none"}}));
        bool raised = false;
        try {
            runTask(BranchService::instance().getBranchActiveHours(QString::fromLatin1(kB1)));
        } catch (const AdminApiException& e) {
            raised = e.message() == QStringLiteral("Unexpected server response format.");
        }
        QVERIFY(raised);
        // A failed read leaves nothing cached for that branch.
        QVERIFY(!BranchService::instance().cachedActiveHours(QString::fromLatin1(kB1)));
    }

    void savesWithoutASessionRaise()
    {
        // The stored session keys are removed and singletons reset, so the service starts with no
        // session.
        PreferenceStore::instance().removeMany(AdminSession::sessionKeys());
        sessiontest::resetSingletons();
        bool raised = false;
        try {
            runTask(BranchService::instance().setBranchActive(QString::fromLatin1(kB1), false, QStringLiteral("x")));
        } catch (const AdminApiException&) {
            raised = true;
        }
        QVERIFY(raised);
        // The save throws before any request reaches the backend.
        QVERIFY(m_backend->requests().isEmpty());
        // Reading hours without a session returns an empty value instead of throwing.
        QVERIFY(runTask(BranchService::instance().getBranchActiveHours(QString::fromLatin1(kB1))).empty());
    }
};

OVENLARK_TEST(TestBranches)
#include "tst_branches.moc"
