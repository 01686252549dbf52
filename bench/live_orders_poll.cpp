// One poll of 500 realistic orders on the live orders page: the answer's bytes
// decoded the way the API client decodes a list answer, passed through the
// pending-move filter and applied to the rows model by difference (a few
// orders change between polls). Budget: under 10 ms.
#include "screens/orders/live_orders_state.h"
#include "helpers/build_config.h"
#include "platform/http_client.h"
#include "client/admin_api_service.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

Json order(int i, const char* status)
{
    Json items = Json::array();
    for (int k = 0; k < 3 + i % 4; ++k) {
        items.push_back(Json{{"name", "Menu item " + std::to_string(k)}, {"quantity", 1 + k % 3},
            {"unitPrice", 450 + 50 * k}, {"lineTotal", (450 + 50 * k) * (1 + k % 3)},
            {"variations", Json::array({Json{{"groupTitle", "Size"}, {"optionName", "Large"}}})},
            {"addOns", Json::array({Json{{"groupName", "Extras"}, {"options", Json::array({"Cheese", "Olives"})}}})},
            {"note", k == 0 ? "No onions" : ""}});
    }
    return Json{{"id", "order-" + std::to_string(i)}, {"orderNumber", std::to_string(10000 + i)}, {"status", status},
        {"createdAt", "2026-01-15T11:" + std::to_string(10 + i % 50) + ":00Z"}, {"branchId", "b1"},
        {"customerName", "Customer " + std::to_string(i)}, {"customerPhone", "+92300" + std::to_string(1000000 + i)},
        {"deliveryAddress", {{"formattedAddress", "House " + std::to_string(i) + ", Street 7, Gulberg III, Lahore"}}},
        {"paymentMethod", i % 5 == 0 ? "online_payment" : "cod"}, {"total", 2500 + i},
        {"bill", {{"subtotal", 2300 + i}, {"deliveryFee", 200}, {"total", 2500 + i}}}, {"items", items}};
}

QByteArray answer(int poll)
{
    Json content = Json::array();
    for (int i = 0; i < 500; ++i)
        content.push_back(order(i, (i + poll) % 97 == 0 ? "ACCEPTED" : "PLACED"));
    return json::dumpUtf8(Json{{"content", content}});
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No session and no backend: the page's own polls end at once without rows.
    BuildConfig::current().apiBaseUrl = QStringLiteral("http://127.0.0.1:9");
    LiveOrdersState page;
    page.start();
    QCoreApplication::processEvents();

    std::vector<QByteArray> bodies;
    for (int poll = 0; poll < 21; ++poll)
        bodies.push_back(answer(poll));
    std::vector<double> ms;
    std::vector<double> decodeMs;
    std::vector<double> generalMs;
    std::vector<double> applyMs;
    for (int poll = 0; poll < int(bodies.size()); ++poll) {
        HttpResponse response;
        response.statusCode = 200;
        response.headers.append(std::pair<QByteArray, QByteArray>("content-type", "application/json"));
        response.body = bodies[size_t(poll)];
        QElapsedTimer t;
        t.start();
        QList<Json> rows = AdminApiService::jsonListUnderKey(response, "content");
        const double decoded = double(t.nsecsElapsed()) / 1e6;
        page.onOrdersReceived(rows);
        rows.clear(); // the page keeps its own reference, as after a real poll
        const double elapsed = double(t.nsecsElapsed()) / 1e6;
        if (poll > 0) { // the first poll fills an empty model
            ms.push_back(elapsed);
            decodeMs.push_back(decoded);
            applyMs.push_back(elapsed - decoded);
            // For comparison: the general parser alone on the same bytes.
            QElapsedTimer g;
            g.start();
            const Json general = Json::parse(response.body.constBegin(), response.body.constEnd());
            generalMs.push_back(double(g.nsecsElapsed()) / 1e6);
        }
        if (page.rowsModel()->rowCount() != 500) {
            std::fprintf(stderr, "unexpected row count %d\n", page.rowsModel()->rowCount());
            return 1;
        }
    }
    std::sort(decodeMs.begin(), decodeMs.end());
    std::sort(generalMs.begin(), generalMs.end());
    std::sort(applyMs.begin(), applyMs.end());
    // In the console an answer this large is decoded on a pool thread; the
    // filter and the model update run on the GUI thread.
    std::printf("  %d bytes; decoding median %.2f ms (the general parser alone: %.2f ms); filter and model "
                "update median %.2f ms\n",
        int(bodies[1].size()), decodeMs[decodeMs.size() / 2], generalMs[generalMs.size() / 2],
        applyMs[applyMs.size() / 2]);
    std::sort(ms.begin(), ms.end());
    std::printf("live orders poll of 500 orders: median %.2f ms, worst %.2f ms (budget 10 ms)\n", ms[ms.size() / 2],
        ms.back());
    return ms[ms.size() / 2] < 10.0 ? 0 : 2;
}
