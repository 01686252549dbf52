// Signs the demo owner in, waits until the dashboard and its three cards have
// loaded their figures, and prints the console's resident memory. Budget:
// under 60 MB.
//
// The demo backend runs in a process of its own, as a real backend does: the
// figure is the console's process alone. (In the console's process, its store
// of two months of orders and its HTTP server would add about 8 MB that no
// real console carries.) The backend's own figure is printed beside it.
#include "demo_console.h"
#include "app/main.h"
#include "helpers/build_config.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/dashboard/dashboard_state.h"
#include "screens/dashboard/revenue_heat_map_card.h"
#include "screens/dashboard/sales_by_category_card.h"
#include "screens/dashboard/top_sellers_live_card.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

#include <unistd.h>

static long residentKb(const QString& process)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process));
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

    QProcess backend;
    backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    backend.start(QStringLiteral(DEMO_BACKEND_PATH),
        {QStringLiteral("--tenant"), BuildConfig::current().defaultTenantId, QStringLiteral("--state"),
            home.filePath(QStringLiteral("demo_state")), QStringLiteral("--order-interval"), QStringLiteral("0")});
    QByteArray announced;
    const bool listening = bench::waitFor(
        [&] {
            announced += backend.readAllStandardOutput();
            return announced.contains("DEMO_BACKEND_PORT=") && announced.indexOf('\n', announced.indexOf("PORT=")) > 0;
        },
        30000);
    if (!listening) {
        std::printf("the demo backend did not start\n");
        return 1;
    }
    const int at = announced.indexOf("DEMO_BACKEND_PORT=") + 18;
    const QByteArray port = announced.mid(at, announced.indexOf('\n', at) - at).trimmed();
    BuildConfig::current().apiBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(QString::fromLatin1(port));

    OvenlarkAdminApp window;
    window.resize(1280, 720);
    window.show();
    const bool signedIn = bench::signInOnDemo(window, QStringLiteral("owner@ovenlark.demo"), QStringLiteral("DashboardScreen"));
    auto* dashboard = signedIn ? window.findChild<DashboardScreen*>() : nullptr;
    const bool loaded = dashboard && bench::waitFor([dashboard] {
        return !dashboard->state()->showsSkeleton() && !dashboard->revenueCard()->state()->isLoading()
            && !dashboard->salesCard()->state()->isLoading() && !dashboard->sellersCard()->state()->isLoading();
    }, 15000);
    if (!loaded) {
        std::printf("the dashboard did not load\n");
        backend.kill();
        backend.waitForFinished();
        return 1;
    }
    bench::waitFor([] { return false; }, 1500); // let the first screen settle
    const double mb = residentKb(QString::number(getpid())) / 1024.0;
    const double backendMb = residentKb(QString::number(backend.processId())) / 1024.0;
    std::printf("resident memory after sign-in: %.1f MB (budget 60 MB; the console's process, the demo backend "
                "in its own: %.1f MB)\n",
        mb, backendMb);
    backend.kill();
    backend.waitForFinished();
    return mb < 60.0 ? 0 : 2;
}
