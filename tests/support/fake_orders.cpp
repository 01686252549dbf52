/*
 * Keeps order rows as JSON in memory and serves the admin orders routes of a FakeBackend from
 * them. These are a filtered, paged list, a single-order lookup and status changes that follow a
 * fixed transition table. seed() fills two branches with orders of every status and several ages,
 * in varied field shapes: other id keys, padded or lower-case status, money as text or float, a
 * nested bill. Rows are found by whichever id key they carry, and statuses are compared trimmed
 * and upper-cased. Ages and period windows both read Clock::current(), so a FakeClock installed
 * before seeding governs them.
 */
#include "support/fake_orders.h"

#include "support/fake_admin_routes.h"
#include "support/fake_backend.h"

#include "helpers/clock.h"

#include <QDateTime>

namespace testsupport {

namespace {

std::string stdText(const QString& text)
{
    return text.toStdString();
}

// Trimmed and upper-cased, so " placed " compares equal to "PLACED".
QString normalized(const Json& row)
{
    return json::textAt(row, {"status"}).trimmed().toUpper();
}

// Ages are measured back from Clock::current(): 90 minutes gives a timestamp 5,400,000 ms before
// now, written in UTC with milliseconds.
QString isoMinutesAgo(qint64 minutes)
{
    const qint64 ms = Clock::current().nowMsSinceEpoch() - minutes * 60 * 1000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// Any period other than DAY, WEEK or MONTH, such as ALL or "", lets every row through. A createdAt
// that does not parse counts as now, so that row is inside every window. The bound is inclusive:
// with WEEK (604,800,000 ms), a 3-day-old order passes and a 20-day-old one does not.
bool inPeriod(const Json& row, const QString& time)
{
    const QString t = time.trimmed().toUpper();
    qint64 windowMs = 0;
    if (t == QLatin1String("DAY"))
        windowMs = 24LL * 3600 * 1000;
    else if (t == QLatin1String("WEEK"))
        windowMs = 7LL * 24 * 3600 * 1000;
    else if (t == QLatin1String("MONTH"))
        windowMs = 30LL * 24 * 3600 * 1000;
    else
        return true;
    const QDateTime placed = QDateTime::fromString(json::textAt(row, {"createdAt"}).trimmed(), Qt::ISODateWithMs);
    const qint64 now = Clock::current().nowMsSinceEpoch();
    const qint64 at = placed.isValid() ? placed.toMSecsSinceEpoch() : now;
    return now - at <= windowMs;
}

} // namespace

void OrderFixture::installOn(FakeBackend& backend)
{
    using admin_seed::queryValue;
    // Filters first, then pages. A negative or non-numeric page becomes 0, and a size below 1
    // becomes 1. Page 1 with size 20 returns matches 20 to 39, while totalElements counts every
    // match. Without branchId, only rows whose branchId is empty match, which excludes all seeded
    // rows.
    backend.on("GET", "/api/v1/admin/orders", [this](const FakeRequest& r) {
        const QList<Json> matching = select(queryValue(r, "branchId").value_or(QString()),
            queryValue(r, "bucket").value_or(QString()), queryValue(r, "time").value_or(QStringLiteral("ALL")));
        const int page = qMax(0, queryValue(r, "page").value_or("0").toInt());
        const int size = qMax(1, queryValue(r, "size").value_or("20").toInt());
        Json content = Json::array();
        for (qsizetype i = qsizetype(page) * size; i < matching.size() && i < qsizetype(page + 1) * size; ++i)
            content.push_back(matching.at(i));
        return FakeResponse::json(
            200, {{"content", content}, {"page", page}, {"size", size}, {"totalElements", matching.size()}});
    });
    backend.on("GET", "/api/v1/admin/orders/*", [this](const FakeRequest& r) {
        // A missing segment gives an empty id, which find() and row() never match, so a short path
        // answers 404.
        if (const auto found = row(r.pathSegments().value(4)))
            return FakeResponse::json(200, *found);
        return FakeResponse::json(404, {{"message", "Order not found"}});
    });
    // The action is read only from an object body. A missing or non-object body gives an empty
    // action, which fails the transition and answers 409 with the current status. The row changes
    // before the answer is sent, so with statusGate set the new status is visible while the answer
    // is still held.
    backend.on("PUT", "/api/v1/admin/orders/*/status", [this](const FakeRequest& r) {
        Json* target = find(r.pathSegments().value(4));
        if (!target)
            return FakeResponse::json(404, {{"message", "Order not found"}});
        const std::optional<Json> body = r.json();
        const QString action
            = body && body->is_object() ? json::textAt(*body, {"action"}).trimmed().toUpper() : QString();
        const QString current = normalized(*target);
        const std::optional<QString> next = transition(current, action);
        if (!next) {
            return FakeResponse::json(409,
                {{"message", stdText(QStringLiteral("Cannot %1 an order that is %2").arg(action, current))},
                    {"status", stdText(current)}});
        }
        (*target)["status"] = stdText(*next);
        // cancelReason is copied only once a transition has succeeded, whatever the action was.
        if (body && body->contains("cancelReason"))
            (*target)["cancelReason"] = (*body)["cancelReason"];
        if (statusGate)
            return FakeResponse::json(200, *target).held(*statusGate);
        return FakeResponse::json(200, *target);
    });
}

// branchName follows the branch id, and the single item repeats the total as both unit price and
// line total.
Json OrderFixture::order(const QString& id, const QString& branchId, const QString& status, qint64 ageMinutes,
    qint64 total)
{
    return Json{{"id", stdText(id)}, {"orderNumber", stdText(id.toUpper())}, {"status", stdText(status)},
        {"createdAt", stdText(isoMinutesAgo(ageMinutes))}, {"branchId", stdText(branchId)},
        {"branchName", branchId == admin_seed::secondBranchId ? "Ovenlark Harbour" : "Ovenlark Central"},
        {"customerName", "Ayesha Khan"}, {"customerPhone", "+923001234567"}, {"paymentMethod", "cod"},
        {"total", total},
        {"items",
            Json::array({Json{{"name", "Chicken Tikka Pizza"}, {"quantity", 1}, {"unitPrice", total},
                {"lineTotal", total}}})}};
}

// Lists the same 22 ids that seed() creates: 11 stems under b1, then the same under b2, in seeding
// order.
QStringList OrderFixture::seedIds()
{
    QStringList ids;
    for (const char* branch : {"b1", "b2"}) {
        for (const char* stem : {"placed", "accepted", "preparing", "ready", "dispatched", "delivered-day",
                 "delivered-week", "delivered-old", "cancelled-day", "rejected-week", "cancelled-old"})
            ids << QStringLiteral("%1-%2").arg(QLatin1String(branch), QLatin1String(stem));
    }
    return ids;
}

void OrderFixture::seed()
{
    const QList<std::pair<QString, QString>> branches
        = {{QStringLiteral("b1"), admin_seed::branchId}, {QStringLiteral("b2"), admin_seed::secondBranchId}};
    // p is only the id prefix; branch is the branchId stored in the row and matched by the list
    // route.
    for (const auto& [p, branch] : branches) {
        auto id = [&p](const char* stem) { return QStringLiteral("%1-%2").arg(p, QLatin1String(stem)); };

        Json placed = order(id("placed"), branch, QStringLiteral(" placed "), 2);
        placed["total"] = "1450"; // money as text
        add(placed);

        // No `id`: the alarm's fallbacks name this one.
        Json accepted = order(id("accepted"), branch, QStringLiteral("ACCEPTED"), 8);
        accepted.erase("id");
        accepted.erase("orderNumber");
        accepted["orderId"] = stdText(id("accepted"));
        accepted["order_number"] = stdText(id("accepted").toUpper());
        accepted.erase("total");
        accepted["bill"] = {{"subtotal", 1950}, {"deliveryFee", 150}, {"discount", 0}, {"total", 2100}};
        add(accepted);

        Json preparing = order(id("preparing"), branch, QStringLiteral("preparing"), 15);
        preparing.erase("id");
        preparing["order_id"] = stdText(id("preparing"));
        preparing["total"] = 980.9;
        preparing["paymentMethod"] = "online-payment";
        add(preparing);

        Json ready = order(id("ready"), branch, QStringLiteral("READY"), 25, 1650);
        ready["paymentMethod"] = " Card ";
        add(ready);
        add(order(id("dispatched"), branch, QStringLiteral("DISPATCHED"), 40, 1200));
        add(order(id("delivered-day"), branch, QStringLiteral("DELIVERED"), 90, 3050));
        // 90 minutes falls in DAY, 3 days in WEEK and MONTH, 20 days in MONTH only, and 40 days
        // (cancelled-old) in no window.
        add(order(id("delivered-week"), branch, QStringLiteral("DELIVERED"), 3 * 24 * 60, 2200));
        add(order(id("delivered-old"), branch, QStringLiteral("DELIVERED"), 20 * 24 * 60, 1800));

        Json cancelled = order(id("cancelled-day"), branch, QStringLiteral("CANCELLED"), 60, 750);
        cancelled["cancelReason"] = "Customer unreachable";
        add(cancelled);
        add(order(id("rejected-week"), branch, QStringLiteral("REJECTED"), 4 * 24 * 60, 640));
        add(order(id("cancelled-old"), branch, QStringLiteral("CANCELLED"), 40 * 24 * 60, 500));
    }
}

void OrderFixture::add(Json row)
{
    m_rows.push_back(std::move(row));
}

// Removes only the first row with this id.
bool OrderFixture::remove(const QString& id)
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (idOf(m_rows.at(i)) == id) {
            m_rows.removeAt(i);
            return true;
        }
    }
    return false;
}

QString OrderFixture::idOf(const Json& row)
{
    // A row stored under orderId or order_id is found by the same id as one stored under id.
    return json::textAt(row, {"id", "orderId", "order_id"}).trimmed();
}

Json* OrderFixture::find(const QString& id)
{
    for (Json& row : m_rows) {
        // An empty id never matches, not even a row that has none of the id keys.
        if (!id.isEmpty() && idOf(row) == id)
            return &row;
    }
    return nullptr;
}

std::optional<Json> OrderFixture::row(const QString& id) const
{
    for (const Json& candidate : m_rows) {
        if (!id.isEmpty() && idOf(candidate) == id)
            return candidate;
    }
    return std::nullopt;
}

QString OrderFixture::statusOf(const QString& id) const
{
    const auto found = row(id);
    return found ? normalized(*found) : QString();
}

QList<Json> OrderFixture::select(const QString& branchId, const QString& bucket, const QString& time) const
{
    // Both sides of the branch comparison are trimmed, and the status must be one of those listed
    // for the bucket.
    const QStringList statuses = admin_seed::statusesOfBucket(bucket.trimmed().toUpper());
    QList<Json> matching;
    for (const Json& row : m_rows) {
        if (json::textAt(row, {"branchId"}).trimmed() != branchId.trimmed())
            continue;
        if (!statuses.contains(normalized(row)) || !inPeriod(row, time))
            continue;
        matching << row;
    }
    return matching;
}

std::optional<QString> OrderFixture::transition(const QString& status, const QString& action)
{
    // Only one step forward along this chain is allowed: PLACED with DISPATCH finds no entry.
    static const QList<std::tuple<QString, QString, QString>> table = {
        {"PLACED", "ACCEPT", "ACCEPTED"},
        {"ACCEPTED", "START_COOKING", "PREPARING"},
        {"PREPARING", "MARK_READY", "READY"},
        {"READY", "DISPATCH", "DISPATCHED"},
        {"DISPATCHED", "MARK_DELIVERED", "DELIVERED"},
    };
    const QString from = status.trimmed().toUpper();
    const QString act = action.trimmed().toUpper();
    for (const auto& [s0, a, to] : table) {
        if (s0 == from && a == act)
            return to;
    }
    // CANCEL works from any status outside these three, including an empty or unknown one.
    // DELIVERED with CANCEL gives no result, so the route answers 409.
    const bool open = from != QLatin1String("DELIVERED") && from != QLatin1String("CANCELLED")
        && from != QLatin1String("REJECTED");
    if (act == QLatin1String("CANCEL") && open)
        return QStringLiteral("CANCELLED");
    return std::nullopt;
}

} // namespace testsupport
