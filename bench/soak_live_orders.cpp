// A day of polling, shrunk: the console signed in as the demo dispatcher on the
// live orders page against the in-process demo backend, a new order arriving
// every second, every poll period shrunk through Timings. Runs until the
// order list has been polled `polls` times (default 20,000) and prints the
// resident memory every 1,000 polls. Waiting orders' pop-ups are closed at
// each sample, as staff would. Budget: after the first 2,000 polls the
// resident memory grows by less than 5 MB.
#include "demo_backend.h"
#include "demo_console.h"
#include "app/main.h"
#include "helpers/build_config.h"
#include "helpers/clock.h"
#include "screens/orders/incoming_order_dialog.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

// The demo backend, counting the polls of the order list.
class CountingBackend : public demo::DemoBackend {
public:
    using demo::DemoBackend::DemoBackend;
    int listPolls = 0;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        if (request.method() == QHttpServerRequest::Method::Get
            && request.url().path() == QLatin1String("/api/v1/admin/orders"))
            ++listPolls;
        return demo::DemoBackend::handleRequest(request, socket);
    }
};

void closeWaitingPopUps()
{
    while (AppNavigator* nav = AppNavigator::root()) {
        auto* dialog = qobject_cast<IncomingOrderDialog*>(nav->topDialog());
        if (!dialog)
            return;
        dialog->closeButton()->click();
        bench::waitFor([] { return false; }, 50);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const int polls = argc > 1 ? qMax(4000, atoi(argv[1])) : 20000;
    QTemporaryDir home;
    bench::useTemporaryHome(home);
    installErrorHooks();
    OvenlarkApplication app(argc, argv);

    Timings& timings = Timings::current();
    timings.orderWatchPeriodMs = 10;
    timings.countsRefreshPeriodMs = 40;
    timings.incomingCheckPeriodMs = 30;
    timings.alarmPollPeriodMs = 200;
    timings.branchRefreshPeriodMs = 500;

    CountingBackend backend(BuildConfig::current().defaultTenantId);
    backend.setOrderIntervalSeconds(1);
    BuildConfig::current().apiBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(backend.start());

    OvenlarkAdminApp window;
    window.resize(1280, 720);
    window.show();
    if (!bench::signInOnDemo(window, QStringLiteral("dispatcher@ovenlark.demo"), QStringLiteral("LiveOrdersScreen")))
        return 1;

    QElapsedTimer wall;
    wall.start();
    const int start = backend.listPolls;
    std::vector<double> samples;
    std::printf("soak of the live orders page: %d polls of the order list\n", polls);
    for (int next = 1000; next <= polls; next += 1000) {
        if (!bench::waitFor([&] { return backend.listPolls - start >= next; }, 600000)) {
            std::printf("  stopped: the order list was polled %d times\n", backend.listPolls - start);
            return 1;
        }
        closeWaitingPopUps();
        samples.push_back(residentMb());
        std::printf("  polls %6d: resident %.1f MB (%.0f s)\n", next, samples.back(), wall.elapsed() / 1000.0);
        std::fflush(stdout);
    }
    const double settled = samples.at(1); // after 2,000 polls
    const double growth = samples.back() - settled;
    std::printf("growth after the first 2,000 polls: %.1f MB (budget < 5 MB)\n", growth);
    return growth < 5.0 ? 0 : 2;
}
