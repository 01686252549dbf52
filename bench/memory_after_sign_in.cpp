// Signs the demo owner in against the in-process demo backend, waits for the
// dashboard, and prints the resident memory. Budget: under 120 MB.
#include "demo_backend.h"
#include "main.h"
#include "build_config.h"
#include "screens/admin_auth_gate.h"
#include "screens/admin_login_screen.h"
#include "widgets/app_buttons.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>

static long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

template <typename F>
static bool waitFor(F condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return condition();
}

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    installErrorHooks();
    OvenlarkApplication app(argc, argv);
    demo::DemoBackend backend(BuildConfig::current().defaultTenantId);
    BuildConfig::current().apiBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(backend.start());

    OvenlarkAdminApp window;
    window.resize(1280, 720);
    window.show();
    AdminLoginScreen* login = nullptr;
    if (!waitFor([&] { return (login = window.findChild<AdminLoginScreen*>()) != nullptr; }, 10000))
        return 1;
    login->emailField()->setText(QStringLiteral("owner@ovenlark.demo"));
    login->passwordField()->setText(QStringLiteral("demo1234"));
    login->signInButton()->click();
    const bool signedIn = waitFor(
        [&] {
            auto* gate = qobject_cast<AdminAuthGate*>(window.navigator()->currentPage());
            return gate && !gate->isLoading() && gate->content()->objectName() == QLatin1String("DashboardScreen");
        },
        15000);
    if (!signedIn)
        return 1;
    waitFor([] { return false; }, 1500); // let the first screen settle
    std::printf("resident memory after sign-in: %.1f MB (budget 120 MB)\n", residentKb() / 1024.0);
    return 0;
}
