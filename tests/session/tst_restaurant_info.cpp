/*
 * Checks how RestaurantInfo chooses the restaurant's display name and when it asks the backend's
 * branches endpoint for one. Each test starts from reset singletons and a temporary home. It seeds
 * the preference store and possibly a stored session, then hydrates AdminSession. It then runs
 * RestaurantInfo's load, save or clear and compares the shown name, the saved preference and how
 * many requests the fake backend counted. The default name "Restaurant" is what every case falls
 * back to when no source gives a name.
 */
#include "session_fixture.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace sessiontest;
using testsupport::FakeResponse;
using testsupport::runTask;

class TestRestaurantInfo : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSingletons(); }

    // The saved name first, then the profile's (saved from then on), then the
    // first accessible branch's (not saved).
    void loading_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("profileName");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("savedAfter");
        QTest::addColumn<int>("requests");
        // A saved name wins: it is shown trimmed but left in the store with its spaces, and no
        // branch request is made even though the profile has a name.
        QTest::newRow("saved name") << " Olive " << "Saffron" << true << "Olive" << " Olive " << 0;
        // With nothing saved, the profile's name is shown trimmed and written to the store in that
        // trimmed form.
        QTest::newRow("profile name") << "" << " Saffron " << true << "Saffron" << "Saffron" << 0;
        // With no saved or profile name, one request is made and the first of the two branches
        // gives "Main", trimmed; it is not saved, so the store stays empty.
        QTest::newRow("branch name") << "" << "" << true << "Main" << "" << 1;
        // Without a stored session there is no token, so no request is made and the default name
        // is shown.
        QTest::newRow("no token") << "" << "" << false << "Restaurant" << "" << 0;
    }
    void loading()
    {
        QFETCH(QString, saved);
        QFETCH(QString, profileName);
        QFETCH(bool, signedIn);
        QFETCH(QString, name);
        QFETCH(QString, savedAfter);
        QFETCH(int, requests);
        testsupport::TempHome home;
        BackendFixture f;
        // Two branches answer, so the rows also check that only the first branch's name is taken.
        f.backend.on("GET", "/api/v1/menu/branches/me",
                     FakeResponse::json(200, {{"branches", Json::array({{{"name", " Main "}}, {{"name", "Second"}}})}}));
        if (!saved.isEmpty())
            PreferenceStore::instance().setString(RestaurantInfo::nameKey, saved);
        if (signedIn) {
            AdminProfile profile;
            profile.role = AdminRole::tenantOwner;
            profile.restaurantName = profileName;
            storeSession("tok", "ref", 0, json::dump(profile.toJson()));
        }
        // The stored session is read in before load, so the signed-in rows have their profile and
        // token in memory.
        runTask(AdminSession::instance().hydrateIfNeeded());

        auto& info = RestaurantInfo::instance();
        runTask(info.load());
        QCOMPARE(info.name(), name);
        // value_or makes an absent saved name compare equal to the empty savedAfter.
        QCOMPARE(PreferenceStore::instance().readString(RestaurantInfo::nameKey).value_or(QString()), savedAfter);
        QCOMPARE(f.count("GET", "/api/v1/menu/branches/me"), requests);
    }

    // The branches are asked again on a later load only when the answer gave
    // no name; loads that overlap share one question; a new instance asks
    // for itself.
    void branchesAskedAgainOnlyWithoutAName_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("name");
        // A usable name from the first request means the later load reuses it, so one request in
        // all before the reset.
        QTest::newRow("a name") << 200 << " Main " << 1 << "Main";
        // A name of only spaces counts as no name, like an empty list or a failed request, so the
        // later load asks again: two requests.
        QTest::newRow("a blank name") << 200 << "  " << 2 << "Restaurant";
        QTest::newRow("no branch") << 200 << "" << 2 << "Restaurant";
        QTest::newRow("a failure") << 500 << "" << 2 << "Restaurant";
    }
    void branchesAskedAgainOnlyWithoutAName()
    {
        QFETCH(int, status);
        QFETCH(QString, firstName);
        QFETCH(int, requests);
        QFETCH(QString, name);
        testsupport::TempHome home;
        BackendFixture f;
        // An empty firstName gives an empty branches list, which the "no branch" and "a failure"
        // rows use.
        const Json branches = firstName.isEmpty() ? Json::array() : Json::array({{{"name", firstName.toStdString()}}});
        // The 100 ms delay keeps the first request open while the second load starts, so the two
        // loads overlap.
        f.backend.on("GET", "/api/v1/menu/branches/me",
                     FakeResponse::json(status, {{"branches", branches}, {"message", "down"}}).after(100));
        AdminProfile profile;
        profile.role = AdminRole::tenantOwner;
        storeSession("tok", "ref", 0, json::dump(profile.toJson()));
        runTask(AdminSession::instance().hydrateIfNeeded());

        auto& info = RestaurantInfo::instance();
        SharedTask<void> first(info.load());
        SharedTask<void> overlapping(info.load());
        runTask(first.get());
        runTask(overlapping.get());
        QCOMPARE(f.count("GET", "/api/v1/menu/branches/me"), 1);
        runTask(info.load());
        QCOMPARE(f.count("GET", "/api/v1/menu/branches/me"), requests);
        QCOMPARE(info.name(), name);

        // The new instance keeps nothing from the old one, so it makes one more request in every
        // row.
        RestaurantInfo::resetForTests();
        runTask(RestaurantInfo::instance().load());
        QCOMPARE(f.count("GET", "/api/v1/menu/branches/me"), requests + 1);
    }

    void blankNameChangesNothing()
    {
        testsupport::TempHome home;
        auto& info = RestaurantInfo::instance();
        QSignalSpy changes(&info, &RestaurantInfo::nameChanged);
        // A blank name is refused: no change signal, nothing stored, the default name stays.
        runTask(info.saveRestaurantName("   "));
        QCOMPARE(info.name(), QStringLiteral("Restaurant"));
        QVERIFY(!PreferenceStore::instance().readString(RestaurantInfo::nameKey));
        runTask(info.saveRestaurantName(" Olive "));
        QCOMPARE(changes.count(), 1);
        // Clearing drops the saved name and shows the default again, which is the second change
        // signal.
        runTask(info.clear());
        QCOMPARE(info.name(), QStringLiteral("Restaurant"));
        QVERIFY(!PreferenceStore::instance().readString(RestaurantInfo::nameKey));
        QCOMPARE(changes.count(), 2);
    }
};
OVENLARK_TEST(TestRestaurantInfo)
#include "tst_restaurant_info.moc"
