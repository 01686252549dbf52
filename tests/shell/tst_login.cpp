#include "shell_fixture.h"
#include "support/test_registry.h"

#include "main.h"
#include "screens/admin_auth_gate.h"
#include "screens/admin_login_screen.h"
#include "widgets/app_buttons.h"

#include <QLineEdit>
#include <QTest>

using namespace shelltest;
using testsupport::FakeBackend;
using testsupport::runTask;
using testsupport::spinUntil;

namespace {

const char* const kEmail = "owner@example.com";
const char* const kPassword = "  secret pw ";

AdminAuthGate* gateOf(OvenlarkAdminApp& app)
{
    return qobject_cast<AdminAuthGate*>(app.navigator()->currentPage());
}

// The name of what the root page shows once the gate has loaded.
QString shownScreen(OvenlarkAdminApp& app)
{
    AdminAuthGate* gate = gateOf(app);
    if (gate)
        return gate->isLoading() ? QString() : gate->content()->objectName();
    QWidget* page = app.navigator()->currentPage();
    return page ? page->objectName() : QString();
}

AdminLoginScreen* waitForLoginScreen(OvenlarkAdminApp& app)
{
    if (!spinUntil([&] { return shownScreen(app) == QLatin1String("AdminLoginScreen"); }))
        return nullptr;
    return app.findChild<AdminLoginScreen*>();
}

} // namespace

class TestLoginScreen : public QObject {
    Q_OBJECT
    testsupport::FakeMonitor m_monitor; // the machine's own network state stays out of the tests
private slots:
    void init()
    {
        sessiontest::resetSingletons();
        AppFeedback::resetState();
    }

    void blankInputSendsNothing_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::newRow("blank email") << "   " << "pw";
        QTest::newRow("spaces-only password") << kEmail << "   ";
    }
    void blankInputSendsNothing()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        testsupport::TempHome home;
        FakeBackend backend;
        UseBackend use(backend.baseUrl());
        OvenlarkAdminApp app;
        AdminLoginScreen* screen = waitForLoginScreen(app);
        QVERIFY(screen);
        screen->emailField()->setText(email);
        screen->passwordField()->setText(password);
        runTask(screen->login());
        QCOMPARE(currentToastText(), QStringLiteral("Enter email and password."));
        QVERIFY(backend.requests().isEmpty());
    }

    void signInOpensTheRolesFirstScreen_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("screen");
        QTest::newRow("owner") << "TENANT_OWNER" << "DashboardScreen";
        QTest::newRow("manager") << "BRANCH_MANAGER" << "DashboardScreen";
        QTest::newRow("dispatcher") << "DISPATCHER" << "LiveOrdersScreen";
    }
    void signInOpensTheRolesFirstScreen()
    {
        QFETCH(QString, role);
        QFETCH(QString, screen);
        testsupport::TempHome home;
        FakeBackend backend;
        backend.installStaffAuth(kEmail, kPassword, {{"tenantId", "3f6b2c1e-8d4a-4f7b-9c2e-5a1d0e7b6c48"}},
                                 staffUser(role.toUtf8().constData(), "6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c01"));
        UseBackend use(backend.baseUrl());
        {
            OvenlarkAdminApp app;
            AdminLoginScreen* login = waitForLoginScreen(app);
            QVERIFY(login);
            QTest::keyClicks(login->emailField(), QStringLiteral("  owner@example.com "));
            QTest::keyClick(login->emailField(), Qt::Key_Return);
            QVERIFY(login->passwordField()->hasFocus() || !app.isActiveWindow());
            login->passwordField()->setText(QString::fromUtf8(kPassword));
            // Return twice in quick succession: one sign-in.
            QTest::keyClick(login->passwordField(), Qt::Key_Return);
            QTest::keyClick(login->passwordField(), Qt::Key_Return);
            QVERIFY(spinUntil([&] { return shownScreen(app) == screen; }, 10000));

            const auto logins = backend.requestsTo("POST", "/api/v1/auth/staff/login");
            QCOMPARE(logins.size(), 1);
            const Json body = *logins.first().json();
            QCOMPARE(json::dump(body), QStringLiteral("{\"identifier\":\"owner@example.com\",\"secret\":\"  secret pw \"}"));
            // The whole stack was replaced: only the new gate remains.
            QCOMPARE(app.navigator()->depth(), 1);
            QVERIFY(gateOf(app));
            QCOMPARE(app.windowTitle(), QStringLiteral("Saffron House Admin"));
            QVERIFY(!logText().contains(QString::fromUtf8(kPassword)));
            QVERIFY(logText().contains(QStringLiteral("Login button submitted for o***@example.com")));
        }

        // A restart with the stored session skips the sign-in screen.
        sessiontest::resetSingletons();
        {
            OvenlarkAdminApp app;
            QVERIFY(spinUntil([&] { return shownScreen(app) == screen; }, 10000));

            // Signing out shows the sign-in screen at once ...
            AdminSession::instance().beginSignOutForNavigation();
            QCOMPARE(shownScreen(app), QStringLiteral("AdminLoginScreen"));
            QCOMPARE(app.navigator()->depth(), 1);
        }
        // ... and a restart after it stays signed out.
        sessiontest::resetSingletons();
        {
            OvenlarkAdminApp app;
            QVERIFY(waitForLoginScreen(app));
        }
    }

    void apiErrorShowsTheGenericSentenceAndLogsTheMessage()
    {
        testsupport::TempHome home;
        FakeBackend backend;
        backend.installStaffAuth(kEmail, QStringLiteral("right"));
        UseBackend use(backend.baseUrl());
        OvenlarkAdminApp app;
        AdminLoginScreen* login = waitForLoginScreen(app);
        QVERIFY(login);
        login->emailField()->setText(kEmail);
        login->passwordField()->setText(QStringLiteral("wrong"));
        runTask(login->login());
        QCOMPARE(currentToastText(), AppFeedback::genericErrorText);
        QVERIFY(logText().contains(QStringLiteral("Login failed with API error: Invalid credentials")));
        QVERIFY(!login->isLoading());
        QCOMPARE(login->emailField()->text(), QString::fromUtf8(kEmail)); // fields keep their text
        QCOMPARE(shownScreen(app), QStringLiteral("AdminLoginScreen"));
    }

    void maskedEmail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("masked");
        QTest::newRow("two before @") << " ab@example.com " << "a***@example.com";
        QTest::newRow("one before @") << "a@example.com" << "a***m";
        QTest::newRow("two characters") << "ab" << "***";
        QTest::newRow("no @") << "owner" << "o***r";
    }
    void maskedEmail()
    {
        QFETCH(QString, email);
        QFETCH(QString, masked);
        QCOMPARE(AdminLoginScreen::maskedEmailForLog(email), masked);
    }
};

OVENLARK_TEST(TestLoginScreen)
#include "tst_login.moc"
