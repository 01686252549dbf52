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
        QTest::newRow("saved name") << " Olive " << "Saffron" << true << "Olive" << " Olive " << 0;
        QTest::newRow("profile name") << "" << " Saffron " << true << "Saffron" << "Saffron" << 0;
        QTest::newRow("branch name") << "" << "" << true << "Main" << "" << 1;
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
        runTask(AdminSession::instance().hydrateIfNeeded());

        auto& info = RestaurantInfo::instance();
        runTask(info.load());
        QCOMPARE(info.name(), name);
        QCOMPARE(PreferenceStore::instance().readString(RestaurantInfo::nameKey).value_or(QString()), savedAfter);
        QCOMPARE(f.count("GET", "/api/v1/menu/branches/me"), requests);
    }

    void blankNameChangesNothing()
    {
        testsupport::TempHome home;
        auto& info = RestaurantInfo::instance();
        QSignalSpy changes(&info, &RestaurantInfo::nameChanged);
        runTask(info.saveRestaurantName("   "));
        QCOMPARE(info.name(), QStringLiteral("Restaurant"));
        QVERIFY(!PreferenceStore::instance().readString(RestaurantInfo::nameKey));
        runTask(info.saveRestaurantName(" Olive "));
        QCOMPARE(changes.count(), 1);
        runTask(info.clear());
        QCOMPARE(info.name(), QStringLiteral("Restaurant"));
        QVERIFY(!PreferenceStore::instance().readString(RestaurantInfo::nameKey));
        QCOMPARE(changes.count(), 2);
    }
};
OVENLARK_TEST(TestRestaurantInfo)
#include "tst_restaurant_info.moc"
