#include "shell_fixture.h"
#include "support/test_registry.h"

#include "app/main.h"
#include "screens/shell/admin_auth_gate.h"
#include "screens/shell/admin_login_controller.h"
#include "screens/shell/admin_login_screen.h"
#include "support/preference_write_failure.h"
#include "support/widget_driving.h"
#include "widgets/app_buttons.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <algorithm>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

using namespace shelltest;
using testsupport::FakeBackend;
using testsupport::FakeResponse;
using testsupport::runTask;
using testsupport::spinUntil;

namespace {

const char* const kEmail = "owner@example.com";
const char* const kPassword = "  secret pw ";

AdminAuthGate* gateOf(OvenlarkAdminApp& app)
{
    return qobject_cast<AdminAuthGate*>(app.navigator()->currentPage());
}

AdminLoginScreen* waitForLoginScreen(OvenlarkAdminApp& app)
{
    if (!spinUntil([&] { return shownScreen(app) == QLatin1String("AdminLoginScreen"); }))
        return nullptr;
    return app.findChild<AdminLoginScreen*>();
}

// Whether any of the sign-in screen's animations (entrance, header band,
// scrolling to a field) is running.
bool loginAnimating(AdminLoginScreen* login)
{
    const auto animations = login->findChildren<QAbstractAnimation*>();
    return std::any_of(animations.begin(), animations.end(),
        [](const QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
}

// Shows the window, makes it active and waits for the sign-in screen to settle.
AdminLoginScreen* showSettledLoginScreen(OvenlarkAdminApp& app, QSize size = QSize(1280, 720))
{
    app.resize(size);
    app.show();
    QApplication::setActiveWindow(&app);
    if (!QTest::qWaitForWindowActive(&app))
        return nullptr;
    AdminLoginScreen* login = waitForLoginScreen(app);
    if (login && !testsupport::spinUntil([&] { return !loginAnimating(login); })) // the entrance animation
        return nullptr;
    return login;
}

// Shows the window and waits for the sign-in screen (its entrance may still run).
AdminLoginScreen* showLoginScreen(OvenlarkAdminApp& app)
{
    app.resize(1280, 720);
    app.show();
    return waitForLoginScreen(app);
}

// As staff sign in: a click into each field, the typing, then a click on the button.
void typeAndSignIn(AdminLoginScreen* login, const QString& email, const QString& password)
{
    testsupport::typeInto(login->emailField(), email);
    testsupport::typeInto(login->passwordField(), password);
    testsupport::click(login->signInButton());
}

// Types into whatever holds the keyboard focus now, as the keyboard does.
bool typeIntoFocus(const QString& text)
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused)
        return false;
    QTest::keyClicks(focused, text);
    return true;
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
        AdminLoginScreen* screen = showLoginScreen(app);
        QVERIFY(screen);
        typeAndSignIn(screen, email, password);
        QTRY_COMPARE_WITH_TIMEOUT(currentToastText(), QStringLiteral("Enter email and password."), 15000);
        QVERIFY(!screen->isLoading());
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
            AdminLoginScreen* login = showLoginScreen(app);
            QVERIFY(login);
            testsupport::typeInto(login->emailField(), QStringLiteral("  owner@example.com "));
            QTest::keyClick(login->emailField(), Qt::Key_Return);
            QVERIFY(login->passwordField()->hasFocus() || !app.isActiveWindow());
            QTest::keyClicks(login->passwordField(), QString::fromUtf8(kPassword));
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
        AdminLoginScreen* login = showLoginScreen(app);
        QVERIFY(login);
        typeAndSignIn(login, QString::fromUtf8(kEmail), QStringLiteral("wrong"));
        QTRY_COMPARE_WITH_TIMEOUT(currentToastText(), AppFeedback::genericErrorText, 15000);
        // What was typed is what was sent.
        const auto logins = backend.requestsTo("POST", "/api/v1/auth/staff/login");
        QVERIFY(!logins.isEmpty());
        QCOMPARE(json::dump(*logins.last().json()), QStringLiteral("{\"identifier\":\"owner@example.com\",\"secret\":\"wrong\"}"));
        QVERIFY(logText().contains(QStringLiteral("Login failed with API error: Invalid credentials")));
        QVERIFY(!login->isLoading());
        QCOMPARE(login->emailField()->text(), QString::fromUtf8(kEmail)); // fields keep their text
        QCOMPARE(shownScreen(app), QStringLiteral("AdminLoginScreen"));
    }

    // A 401 whose message holds line breaks and megabytes of text leaves one
    // line per part of the entry, escaped and cut.
    void hostileRefusalCannotForgeTheLog()
    {
        testsupport::TempHome home;
        FakeBackend backend;
        QString message = QStringLiteral("Invalid credentials\n[2030-01-01T00:00:00.000][login]\r\n"
                                         "Login succeeded: identifier=admin@evil, tenantFromToken=FORGED\n\x1b]0;t\x07");
        message += QString(7 * 1000 * 1000, QLatin1Char('y'));
        backend.on("POST", "/api/v1/auth/staff/login", FakeResponse::json(401, {{"message", message.toStdString()}}));
        UseBackend use(backend.baseUrl());
        AdminLoginController controller;
        const AdminLoginController::Outcome outcome = runTask(controller.submit(kEmail, kPassword));
        QCOMPARE(outcome.result, AdminLoginController::Result::failed);

        const QString log = logText();
        QVERIFY2(log.size() < 20000, qPrintable(QString::number(log.size())));
        QVERIFY(!log.contains(QLatin1Char('\r')) && !log.contains(QChar(0x1b)));
        const QStringList lines = log.split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            QVERIFY2(!line.startsWith(QLatin1String("[2030")), qPrintable(line));
            QVERIFY2(!line.startsWith(QLatin1String("Login succeeded")), qPrintable(line));
        }
        const auto failed = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
            return l.startsWith(QLatin1String("Login failed with API error: "));
        });
        QVERIFY(failed != lines.end());
        QVERIFY(failed->startsWith(QLatin1String("Login failed with API error: Invalid credentials\\n[2030")));
        QVERIFY(failed->endsWith(QLatin1String("...")));
        QVERIFY((failed + 1)->startsWith(QLatin1String("error: ")));
    }

    void clicksIntoTheFieldsKeepTheirFocus()
    {
        testsupport::TempHome home;
        OvenlarkAdminApp app;
        AdminLoginScreen* login = showSettledLoginScreen(app);
        QVERIFY(login);

        QTest::mouseClick(login->emailField(), Qt::LeftButton);
        QVERIFY(login->emailField()->hasFocus());
        QVERIFY(typeIntoFocus(QStringLiteral("owner@example.com")));
        // A second click into the focused field keeps it.
        QTest::mouseClick(login->emailField(), Qt::LeftButton);
        QVERIFY(login->emailField()->hasFocus());

        QTest::mouseClick(login->passwordField(), Qt::LeftButton);
        QVERIFY(login->passwordField()->hasFocus());
        QVERIFY(typeIntoFocus(QStringLiteral("pw 1")));
        // The eye inside the password field flips the bullets and leaves the focus there.
        QTest::mouseClick(login->visibilityButton(), Qt::LeftButton);
        QVERIFY(!login->isPasswordObscured());
        QVERIFY(login->passwordField()->hasFocus());

        QCOMPARE(login->emailField()->text(), QStringLiteral("owner@example.com"));
        QCOMPARE(login->passwordField()->text(), QStringLiteral("pw 1"));

        // A click on the page's background drops the focus.
        QTest::mouseClick(login, Qt::LeftButton, {}, QPoint(8, login->height() - 8));
        QVERIFY(!login->isInputFocused());
        QVERIFY(!QApplication::focusWidget() || !login->isAncestorOf(QApplication::focusWidget()));
    }

    // The eye is a tab stop of its own, after the password and before
    // "Sign In", with its ring drawn; Space flips the bullets.
    void tabReachesThePasswordsEye()
    {
        testsupport::TempHome home;
        OvenlarkAdminApp app;
        AdminLoginScreen* login = showSettledLoginScreen(app);
        QVERIFY(login);
        QTest::mouseClick(login->emailField(), Qt::LeftButton);
        QVERIFY(login->emailField()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(login->passwordField()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(login->visibilityButton()->hasFocus());
        const QImage focused = login->visibilityButton()->grab().toImage();
        testsupport::saveRender(&app, QStringLiteral("login_eye_focused_1280x720"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(login->signInButton()->hasFocus());
        QVERIFY(focused != login->visibilityButton()->grab().toImage()); // its ring was drawn
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(login->visibilityButton()->hasFocus());
        QTest::keyClick(login->visibilityButton(), Qt::Key_Space);
        QVERIFY(!login->isPasswordObscured());
        QVERIFY(login->visibilityButton()->hasFocus());
    }

    // Without an on-screen keyboard nothing moves when a field takes the
    // focus: a click aimed at the password field just after the e-mail field
    // was clicked lands in it, and the typing goes there.
    void focusMovesNothingSoTheNextClickLands()
    {
        testsupport::TempHome home;
        OvenlarkAdminApp app;
        AdminLoginScreen* login = showSettledLoginScreen(app);
        QVERIFY(login);
        const QPoint aimed = login->passwordField()->mapTo(&app, login->passwordField()->rect().center());
        const int band = login->headerFraction() * 1000;

        QTest::mouseClick(login->emailField(), Qt::LeftButton);
        QVERIFY(typeIntoFocus(QStringLiteral("owner@example.com")));
        QCoreApplication::processEvents(); // the focus change has been handled
        QVERIFY(!loginAnimating(login));    // no band change started
        QCOMPARE(int(login->headerFraction() * 1000), band);
        QWidget* under = app.childAt(aimed);
        QVERIFY(under);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&app, aimed));
        QVERIFY(login->passwordField()->hasFocus());
        QVERIFY(typeIntoFocus(QStringLiteral("pw 1")));
        QCOMPARE(login->passwordField()->text(), QStringLiteral("pw 1"));
    }

    void cardReachesTheBottomEdgeWithoutKeyboard()
    {
        testsupport::TempHome home;
        OvenlarkAdminApp app;
        // Short enough that the page is taller than the window.
        AdminLoginScreen* login = showSettledLoginScreen(app, QSize(900, 420));
        QVERIFY(login);
        QTest::mouseClick(login, Qt::LeftButton, {}, QPoint(8, 8)); // no field focused: no keyboard
        QVERIFY(!login->isInputFocused());
        QCoreApplication::processEvents(); // the focus change starts the band's change
        QVERIFY(testsupport::spinUntil([&] { return !loginAnimating(login); })); // the header band settles
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        auto* card = login->findChild<QWidget*>(QStringLiteral("loginCard"));
        auto* scroll = login->findChild<QScrollArea*>();
        QVERIFY(card && scroll);
        QWidget* canvas = scroll->widget();
        QVERIFY(canvas->height() > scroll->viewport()->height());
        QCOMPARE(canvas->height(), card->geometry().bottom() + 1); // no gap below the card
    }

    void badGatewayAtSignInOpensTheServiceDialog()
    {
        testsupport::TempHome home;
        FakeBackend backend;
        backend.on("POST", "/api/v1/auth/staff/login", FakeResponse::status(502));
        UseBackend use(backend.baseUrl());
        OvenlarkAdminApp app;
        AdminLoginScreen* login = showLoginScreen(app);
        QVERIFY(login);
        // Return in the password field signs in as the button does.
        testsupport::typeInto(login->emailField(), QString::fromUtf8(kEmail));
        testsupport::typeInto(login->passwordField(), QStringLiteral("pw"));
        QTest::keyClick(login->passwordField(), Qt::Key_Return);
        QVERIFY(spinUntil([] { return AppFeedback::isServiceUnavailableDialogOpen(); }));
        QVERIFY(!AppToast::current()); // the dialog instead of any message
        QVERIFY(!login->isLoading());
        QCOMPARE(shownScreen(app), QStringLiteral("AdminLoginScreen"));
    }

    void failingPreferenceWriteWhileLoadingEndsOnTheSignInScreen()
    {
        testsupport::TempHome home;
        // A stored session whose restaurant name is not saved yet: loading it
        // stores the name, and that write fails.
        storeSignedIn(QStringLiteral("TENANT_OWNER"));
        testsupport::ScopedPreferenceWriteFailure failing;
        OvenlarkAdminApp app;
        QVERIFY(waitForLoginScreen(app));
        QVERIFY(logText().contains(QStringLiteral("Loading the stored session failed")));
        QVERIFY(logText().contains(QStringLiteral("Could not save the preference file.")));
    }

    // A failure that is not the backend's is logged with its stack and shown
    // with its own text.
    void unexpectedFailureIsLoggedWithTheStack()
    {
        testsupport::TempHome home;
        FakeBackend backend;
        backend.installStaffAuth(kEmail, kPassword);
        UseBackend use(backend.baseUrl());
        AdminLoginController controller;
        AdminLoginController::Outcome outcome;
        {
            testsupport::ScopedPreferenceWriteFailure failing; // storing the session fails
            outcome = runTask(controller.submit(kEmail, kPassword));
        }
        QCOMPARE(outcome.result, AdminLoginController::Result::failed);
        QCOMPARE(outcome.message, QStringLiteral("Login failed: Could not save the preference file."));
        QVERIFY(!controller.isLoading());
        const QString log = logText();
        const QString head = QStringLiteral("Login failed with unexpected error.\nerror: Could not save the preference file.\n"
                                            "stackTrace:\n#0 ");
        QVERIFY2(log.contains(head), qPrintable(log));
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
        QCOMPARE(AdminLoginController::maskedEmailForLog(email), masked);
    }
};

OVENLARK_TEST(TestLoginScreen)
#include "tst_login.moc"
