// The console signed in as the demo dispatcher, on the live orders page,
// against the in-process demo backend with its order generator off: every
// poller runs (order stream, stage counts, incoming check, new-order alarm,
// branch list). A waiting order's pop-up is closed, so the incoming check
// keeps asking every few seconds. Prints the CPU used over a quiet period as
// a share of one core. Budget: under 1 %. Argument: the period in seconds
// (default 60).
#include "demo_backend.h"
#include "demo_console.h"
#include "app/main.h"
#include "helpers/build_config.h"
#include "screens/shell/admin_auth_gate.h"
#include "screens/shell/admin_login_screen.h"
#include "screens/orders/incoming_order_dialog.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"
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

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? qMax(5, atoi(argv[1])) : 60;
    QTemporaryDir home;
    bench::useTemporaryHome(home);
    installErrorHooks();
    OvenlarkApplication app(argc, argv);
    demo::DemoBackend backend(BuildConfig::current().defaultTenantId);
    backend.setOrderIntervalSeconds(0);
    BuildConfig::current().apiBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(backend.start());

    OvenlarkAdminApp window;
    window.resize(1280, 720);
    window.show();
    const bool onPage = bench::signInOnDemo(window, QStringLiteral("dispatcher@ovenlark.demo"), QStringLiteral("LiveOrdersScreen"));
    if (!onPage)
        return 1;
    bench::waitFor([] { return false; }, 3000); // the first lists, counts and pictures settle
    // Close the waiting orders' pop-ups (each closed one is not offered again).
    int closed = 0;
    while (AppNavigator* nav = AppNavigator::root()) {
        auto* dialog = qobject_cast<IncomingOrderDialog*>(nav->topDialog());
        if (!dialog)
            break;
        dialog->closeButton()->click();
        ++closed;
        bench::waitFor([] { return false; }, 500);
    }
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
    std::printf("  incoming-order pop-ups closed before the period: %d\n", closed);
    if (ShimmerTicker::instance().isRunning())
        std::printf("  note: %d shimmering widgets were visible\n", ShimmerTicker::instance().visibleCount());
    return share < 1.0 ? 0 : 2;
}
