#include "shell_fixture.h"
#include "support/test_registry.h"

#include "demo_backend.h"
#include "app/main.h"
#include "screens/shell/admin_auth_gate.h"
#include "screens/shell/admin_login_screen.h"
#include "widgets/app_buttons.h"
#include "widgets/app_top_bar.h"
#include "support/widget_driving.h"
#include "services/branch_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using namespace shelltest;
using testsupport::spinUntil;

namespace {

// Screenshots land beside the test binary, for review.
void saveShot(QWidget& window, const QString& name)
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(folder);
    window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace

// The console against the bundled demo backend, as a new user meets it.
class TestEndToEnd : public QObject {
    Q_OBJECT
    testsupport::FakeMonitor m_monitor; // the machine's own network state stays out of the tests
private slots:
    void init() { sessiontest::resetSingletons(); }

    void signInRestartSignOut()
    {
        testsupport::TempHome home;
        demo::DemoBackend backend(BuildConfig::current().defaultTenantId);
        const quint16 port = backend.start();
        QVERIFY(port != 0);
        UseBackend use(QStringLiteral("http://127.0.0.1:%1").arg(port));

        {
            OvenlarkAdminApp app;
            app.resize(1280, 720);
            app.show();
            QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("AdminLoginScreen"); }));
            auto* login = app.findChild<AdminLoginScreen*>();
            QVERIFY(login);
            QTest::qWait(1000); // let the entrance animation settle for the screenshot
            saveShot(app, QStringLiteral("sign_in"));

            // As a user does: a click into each field, then the keyboard.
            QApplication::setActiveWindow(&app);
            QVERIFY(QTest::qWaitForWindowActive(&app));
            QTest::mouseClick(login->emailField(), Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), login->emailField());
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("owner@ovenlark.demo"));
            QTest::mouseClick(login->passwordField(), Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), login->passwordField());
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("demo1234"));
            QCOMPARE(login->emailField()->text(), QStringLiteral("owner@ovenlark.demo"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("DashboardScreen"); }, 15000));
            QCOMPARE(app.windowTitle(), QStringLiteral("Ovenlark Kitchen Admin"));
            QTest::qWait(400);
            saveShot(app, QStringLiteral("first_page_owner"));
        }

        // Closing and starting again skips the sign-in.
        sessiontest::resetSingletons();
        {
            OvenlarkAdminApp app;
            app.resize(1280, 720);
            app.show();
            QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("DashboardScreen"); }, 15000));
            // Logout from the drawer, as a user does.
            QAbstractButton* logout = nullptr;
            for (auto* button : app.findChildren<QAbstractButton*>())
                if (button->text() == QLatin1String("Logout") && button->isVisible())
                    logout = button;
            QVERIFY(logout);
            QTest::mouseClick(logout, Qt::LeftButton);
            QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("AdminLoginScreen"); }));
            QCOMPARE(app.navigator()->depth(), 1);
            // The background half ends the refresh token on the server.
            QVERIFY(spinUntil([] { return AdminSession::instance().profile() == std::nullopt; }));
        }

        // Signed out stays signed out across a restart.
        sessiontest::resetSingletons();
        {
            OvenlarkAdminApp app;
            app.show();
            QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("AdminLoginScreen"); }));
        }
    }

    void dispatcherLandsOnLiveOrders()
    {
        testsupport::TempHome home;
        demo::DemoBackend backend(BuildConfig::current().defaultTenantId);
        UseBackend use(QStringLiteral("http://127.0.0.1:%1").arg(backend.start()));
        OvenlarkAdminApp app;
        app.resize(1280, 720);
        app.show();
        QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("AdminLoginScreen"); }));
        auto* login = app.findChild<AdminLoginScreen*>();
        QVERIFY(login);
        testsupport::typeInto(login->emailField(), QStringLiteral("dispatcher@ovenlark.demo"));
        testsupport::typeInto(login->passwordField(), QStringLiteral("demo1234"));
        testsupport::click(login->signInButton());
        QVERIFY(spinUntil([&] { return shownScreen(app) == QLatin1String("LiveOrdersScreen"); }, 15000));
        QTest::qWait(400);
        saveShot(app, QStringLiteral("first_page_dispatcher"));
    }

    // The dispatcher of Gulberg signs out and the manager of DHA Phase 5 signs
    // in at the same console: the dashboard's first frame already names DHA
    // Phase 5, and Gulberg is never asked for with the manager's token.
    void nextMemberLandsOnTheirOwnBranch()
    {
        testsupport::TempHome home;
        demo::DemoBackend backend(BuildConfig::current().defaultTenantId);
        backend.setOrderIntervalSeconds(0);
        UseBackend use(QStringLiteral("http://127.0.0.1:%1").arg(backend.start()));
        OvenlarkAdminApp app;
        app.resize(1280, 720);
        app.show();
        const auto signIn = [&](const QString& email, const QString& screen) {
            if (!spinUntil([&] { return shownScreen(app) == QLatin1String("AdminLoginScreen"); }))
                return false;
            auto* login = app.findChild<AdminLoginScreen*>();
            QTest::mouseClick(login->emailField(), Qt::LeftButton);
            QTest::keyClicks(login->emailField(), email);
            QTest::mouseClick(login->passwordField(), Qt::LeftButton);
            QTest::keyClicks(login->passwordField(), QStringLiteral("demo1234"));
            QTest::mouseClick(login->signInButton(), Qt::LeftButton);
            return spinUntil([&] { return shownScreen(app) == screen; }, 15000);
        };
        QVERIFY(signIn(QStringLiteral("dispatcher@ovenlark.demo"), QStringLiteral("LiveOrdersScreen")));
        QAbstractButton* logout = nullptr;
        for (auto* button : app.findChildren<QAbstractButton*>())
            if (button->text() == QLatin1String("Logout") && button->isVisible())
                logout = button;
        QVERIFY(logout);
        QTest::mouseClick(logout, Qt::LeftButton);

        QVERIFY(signIn(QStringLiteral("dha.manager@ovenlark.demo"), QStringLiteral("DashboardScreen")));
        QCoreApplication::processEvents();
        saveShot(app, QStringLiteral("member_change_dha_manager"));
        auto* bar = app.navigator()->currentPage()->findChild<AppTopBar*>();
        QVERIFY(bar);
        QCOMPARE(bar->subtitle(), QStringLiteral("DHA Phase 5"));
        QCOMPARE(BranchService::instance().selectedBranchIdForApi(),
                 std::optional<QString>(QStringLiteral("6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c02")));
    }
};

OVENLARK_TEST(TestEndToEnd)
#include "tst_end_to_end.moc"
