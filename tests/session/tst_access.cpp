/*
 * Checks how AdminProfile reads role text, and how AdminAccess gates routes, drawer destinations,
 * the first screen and branch choice for each role once a stored session has been hydrated. Each
 * rules row encodes route access as a string with one digit per kRoutes entry, so the table and
 * kRoutes must change together.
 */
#include "session_fixture.h"
#include "support/test_metatypes.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "models/admin_profile.h"
#include "services/admin_access.h"

#include <QTest>

using namespace sessiontest;
using testsupport::runTask;


namespace {

// The routes asked about, in the order of the expectation masks below.
const QStringList kRoutes = {
    QString(), "/select-branch", "/dashboard", "/live-orders", "/feedback", "/deliveries", "/menu-stock",
    "/edit-menu", "/settings", "/dispatch", "/debugging", "/Dashboard", "/reports",
};

// Maps each DrawerDest to a name by its integer value, so the names array must follow the enum
// order. The result is comma-joined, and empty when there are no destinations.
QString destNames(const QList<DrawerDest>& dests)
{
    static const char* names[] = {"dashboard", "liveOrders", "feedback", "deliveries", "menuStock",
                                  "editMenu", "dispatch", "settings", "debugging"};
    QStringList out;
    for (DrawerDest d : dests)
        out << QLatin1String(names[int(d)]);
    return out.join(',');
}

} // namespace

class TestAdminAccess : public QObject {
    Q_OBJECT
private slots:
    void init() { resetSingletons(); }

    // The rows show that parsing ignores case and surrounding blanks, and treats underscore,
    // hyphen and space alike. Extra words, empty text and unknown text all fall back to customer.
    void roleReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<AdminRole>("role");
        QTest::newRow("wire owner") << "TENANT_OWNER" << AdminRole::tenantOwner;
        QTest::newRow("value name") << "tenantOwner" << AdminRole::tenantOwner;
        QTest::newRow("lower snake") << "tenant_owner" << AdminRole::tenantOwner;
        QTest::newRow("hyphen and blanks") << " Branch-Manager " << AdminRole::branchManager;
        QTest::newRow("two words") << "branch manager" << AdminRole::branchManager;
        QTest::newRow("dispatcher padded") << "  dispatcher " << AdminRole::dispatcher;
        QTest::newRow("extra word") << "x DISPATCHER" << AdminRole::customer;
        QTest::newRow("customer") << "CUSTOMER" << AdminRole::customer;
        QTest::newRow("empty") << "" << AdminRole::customer;
        QTest::newRow("unknown") << "ADMIN" << AdminRole::customer;
    }
    void roleReading()
    {
        QFETCH(QString, text);
        QFETCH(AdminRole, role);
        QCOMPARE(AdminProfile::roleFromString(text), role);
    }

    // One row per signed-in role (or nobody): which routes open (one digit per
    // entry of kRoutes), the drawer list, the first screen, the branch choice.
    void rules_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("routes");
        QTest::addColumn<QString>("drawer");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<bool>("selectBranch");
        const QString all = "dashboard,liveOrders,feedback,deliveries,menuStock,editMenu,dispatch,settings";
        // Reading the mask: owner opens every entry except the eleventh, "/debugging". Every row,
        // even nobody, opens the empty route, "/Dashboard" and "/reports".
        QTest::newRow("owner") << "TENANT_OWNER" << "1111111111011" << all << "/dashboard" << true;
        QTest::newRow("manager") << "BRANCH_MANAGER" << "1111111111011" << all << "/dashboard" << true;
        // The dispatcher mask opens only the empty route, "/live-orders" and the last two entries,
        // which matches its single drawer entry and its first screen.
        QTest::newRow("dispatcher") << "DISPATCHER" << "1001000000011" << "liveOrders" << "/live-orders" << false;
        QTest::newRow("customer") << "CUSTOMER" << "1000000000011" << "" << "/dashboard" << false;
        QTest::newRow("nobody") << "" << "1000000000011" << "" << "/dashboard" << false;
    }
    void rules()
    {
        QFETCH(QString, role);
        QFETCH(QString, routes);
        QFETCH(QString, drawer);
        QFETCH(QString, initial);
        QFETCH(bool, selectBranch);
        testsupport::TempHome home;
        // With no role nothing is stored, which gives the signed-out "nobody" row. Stored sessions
        // use expiry 0.
        if (!role.isEmpty())
            storeSession("access", "refresh", 0, profileJsonFor(role));
        // Access is checked only after the stored session has been read back.
        runTask(AdminSession::instance().hydrateIfNeeded());

        QString actual;
        for (const QString& route : kRoutes)
            actual += AdminAccess::canAccessRoute(route) ? '1' : '0';
        QCOMPARE(actual, routes);
        QCOMPARE(destNames(AdminAccess::allowedDrawerDests()), drawer);
        QCOMPARE(AdminAccess::initialRoute(), initial);
        QCOMPARE(AdminAccess::canSelectBranch(), selectBranch);
        // Debugging is refused for every row, owner included.
        QVERIFY(!AdminAccess::canAccessDest(DrawerDest::debugging));
        // Every destination offered is a route the same role may open.
        const QStringList destRoutes = {"/dashboard", "/live-orders", "/feedback", "/deliveries", "/menu-stock",
                                        "/edit-menu", "/dispatch", "/settings", "/debugging"};
        // Indexes destRoutes by enum value, in the same order as destNames.
        for (DrawerDest d : AdminAccess::allowedDrawerDests())
            QVERIFY(AdminAccess::canAccessRoute(destRoutes[int(d)]));
    }
};
OVENLARK_TEST(TestAdminAccess)
#include "tst_access.moc"
