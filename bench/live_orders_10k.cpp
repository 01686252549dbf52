// The console signed in as the demo dispatcher on the live orders page while
// the backend answers every waiting-order list with 10,000 orders, whatever
// page size was asked for. Prints the time from the sign-in to the first
// cards on screen, the time of a later poll, and the resident memory (now
// and at its peak). Budget: under 256 MB resident.
//
//   bench_live_orders_10k [orders=10000]
#include "demo_backend.h"
#include "demo_console.h"
#include "helpers/build_config.h"
#include "helpers/json.h"
#include "screens/orders/incoming_order_dialog.h"
#include "screens/orders/live_orders_screen.h"
#include "screens/orders/live_orders_state.h"
#include "widgets/app_buttons.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QHttpServerResponder>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>

namespace {

qint64 statusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qsizetype(strlen(key))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// The demo backend, but every NEW list is the same 10,000 waiting orders.
class FloodingBackend : public demo::DemoBackend {
public:
    FloodingBackend(const QString& tenant, int count)
        : demo::DemoBackend(tenant)
    {
        Json content = Json::array();
        for (int i = 0; i < count; ++i) {
            content.push_back(Json{{"id", "flood-" + std::to_string(i)}, {"orderNumber", std::to_string(50000 + i)},
                {"status", "PLACED"}, {"createdAt", "2026-01-15T11:00:00Z"},
                {"customerName", "Customer " + std::to_string(i)}, {"customerPhone", "+923001234567"},
                {"deliveryAddress", {{"formattedAddress", "House " + std::to_string(i) + ", Street 7, Lahore"}}},
                {"paymentMethod", "cod"}, {"total", 2500},
                {"items", Json::array({Json{{"name", "Chicken Tikka Pizza"}, {"quantity", 1}, {"unitPrice", 2500}}})}});
        }
        m_answer = json::dumpUtf8(Json{{"content", content}});
    }
    int floods = 0;

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        if (request.url().path() == QLatin1String("/api/v1/admin/orders")
            && QUrlQuery(request.url()).queryItemValue(QStringLiteral("bucket")) == QLatin1String("NEW")) {
            ++floods;
            makeResponder(request, socket).write(m_answer, "application/json");
            return true;
        }
        return demo::DemoBackend::handleRequest(request, socket);
    }

private:
    QByteArray m_answer;
};

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? qMax(1, atoi(argv[1])) : 10000;
    QTemporaryDir home;
    bench::useTemporaryHome(home);
    installErrorHooks();
    OvenlarkApplication app(argc, argv);
    FloodingBackend backend(BuildConfig::current().defaultTenantId, count);
    backend.setOrderIntervalSeconds(0);
    BuildConfig::current().apiBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(backend.start());

    OvenlarkAdminApp window;
    window.resize(1280, 720);
    window.show();
    QElapsedTimer timer;
    timer.start();
    if (!bench::signInOnDemo(window, QStringLiteral("dispatcher@ovenlark.demo"), QStringLiteral("LiveOrdersScreen")))
        return 1;
    LiveOrdersScreen* screen = nullptr;
    const bool shown = bench::waitFor(
        [&] {
            screen = window.findChild<LiveOrdersScreen*>();
            return screen && !screen->grid()->cards().isEmpty();
        },
        60000);
    const double firstMs = timer.nsecsElapsed() / 1e6;
    if (!shown)
        return 2;
    const int rows = screen->state()->rowsModel()->rowCount();
    const qsizetype cards = screen->grid()->cards().size();

    // Ten seconds of polling: the lists answered and the longest wait of the
    // event loop between two turns of a 10 ms timer.
    const int before = backend.floods;
    QElapsedTimer sinceTurn;
    qint64 longestGapMs = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestGapMs = std::max(longestGapMs, sinceTurn.restart()); });
    sinceTurn.start();
    ticker.start();
    bench::waitFor([] { return false; }, 10000);
    ticker.stop();

    std::printf("live orders page, NEW lists of %d orders: first cards %.0f ms after the page opened\n", count, firstMs);
    std::printf("  then 10 s: %d lists of %d orders answered, longest event-loop gap %lld ms\n", backend.floods - before,
                count, static_cast<long long>(longestGapMs));
    std::printf("  rows in the model: %d, cards made: %lld\n", rows, static_cast<long long>(cards));
    std::printf("  resident memory: %lld MB now, %lld MB at the peak (budget 256 MB)\n", statusKb("VmRSS:") / 1024,
                statusKb("VmHWM:") / 1024);
    return statusKb("VmHWM:") / 1024 < 256 ? 0 : 3;
}
