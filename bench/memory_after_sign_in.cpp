// Signs the demo owner in against the in-process demo backend, waits until the
// dashboard and its three cards have loaded their figures, and prints the
// resident memory. Budget: under 60 MB.
#include "demo_backend.h"
#include "demo_console.h"
#include "app/main.h"
#include "helpers/build_config.h"
#include "screens/shell/admin_auth_gate.h"
#include "screens/shell/admin_login_screen.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/dashboard/dashboard_state.h"
#include "screens/dashboard/revenue_heat_map_card.h"
#include "screens/dashboard/sales_by_category_card.h"
#include "screens/dashboard/top_sellers_live_card.h"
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

int main(int argc, char** argv)
{
    QTemporaryDir home;
    bench::useTemporaryHome(home);
    installErrorHooks();
    OvenlarkApplication app(argc, argv);
    demo::DemoBackend backend(BuildConfig::current().defaultTenantId);
    BuildConfig::current().apiBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(backend.start());

    OvenlarkAdminApp window;
    window.resize(1280, 720);
    window.show();
    const bool signedIn = bench::signInOnDemo(window, QStringLiteral("owner@ovenlark.demo"), QStringLiteral("DashboardScreen"));
    if (!signedIn)
        return 1;
    auto* dashboard = window.findChild<DashboardScreen*>();
    const bool loaded = dashboard && bench::waitFor([dashboard] {
        return !dashboard->state()->showsSkeleton() && !dashboard->revenueCard()->state()->isLoading()
            && !dashboard->salesCard()->state()->isLoading() && !dashboard->sellersCard()->state()->isLoading();
    }, 15000);
    if (!loaded)
        return 1;
    bench::waitFor([] { return false; }, 1500); // let the first screen settle
    const double mb = residentKb() / 1024.0;
    std::printf("resident memory after sign-in: %.1f MB (budget 60 MB)\n", mb);
    return mb < 60.0 ? 0 : 2;
}
