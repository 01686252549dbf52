// The console signed in as the demo dispatcher, on the live orders page,
// against the in-process demo backend with its order generator off: every
// poller runs (order stream, stage counts, incoming check, new-order alarm,
// branch list). Prints the CPU used over a quiet period as a share of one
// core. Budget: under 1 %. Argument: the period in seconds (default 60).
#include "demo_backend.h"
#include "main.h"
#include "build_config.h"
#include "screens/admin_auth_gate.h"
#include "screens/admin_login_screen.h"
#include "widgets/app_buttons.h"
#include "widgets/app_shimmer.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QLineEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

static double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec * 1000.0 + usage.ru_utime.tv_usec / 1000.0 + usage.ru_stime.tv_sec * 1000.0
         + usage.ru_stime.tv_usec / 1000.0;
}

template <typename F>
static bool waitFor(F condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return condition();
}

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? qMax(5, atoi(argv[1])) : 60;
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    installErrorHooks();
    OvenlarkApplication app(argc, argv);
    demo::DemoBackend backend(BuildConfig::current().defaultTenantId);
    backend.setOrderIntervalSeconds(0);
    BuildConfig::current().apiBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(backend.start());

    OvenlarkAdminApp window;
    window.resize(1280, 720);
    window.show();
    AdminLoginScreen* login = nullptr;
    if (!waitFor([&] { return (login = window.findChild<AdminLoginScreen*>()) != nullptr; }, 10000))
        return 1;
    login->emailField()->setText(QStringLiteral("dispatcher@ovenlark.demo"));
    login->passwordField()->setText(QStringLiteral("demo1234"));
    login->signInButton()->click();
    const bool onPage = waitFor(
        [&] {
            auto* gate = qobject_cast<AdminAuthGate*>(window.navigator()->currentPage());
            return gate && !gate->isLoading() && gate->content()->objectName() == QLatin1String("LiveOrdersScreen");
        },
        15000);
    if (!onPage)
        return 1;
    waitFor([] { return false; }, 3000); // the first lists, counts and pictures settle
    const double before = cpuMs();
    QElapsedTimer wall;
    wall.start();
    // A plain event loop: processEvents with a time limit never sleeps.
    QEventLoop quiet;
    QTimer::singleShot(seconds * 1000, &quiet, &QEventLoop::quit);
    quiet.exec();
    const double used = cpuMs() - before;
    const double share = 100.0 * used / double(wall.elapsed());
    std::printf("live orders page, idle for %d s: %.0f ms of CPU, %.2f %% of one core (budget 1 %%)\n", seconds, used,
        share);
    if (ShimmerTicker::instance().isRunning())
        std::printf("  note: %d shimmering widgets were visible\n", ShimmerTicker::instance().visibleCount());
    return share < 1.0 ? 0 : 2;
}
