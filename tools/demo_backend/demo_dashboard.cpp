// The demo's dashboard: a month of delivered history behind the seeded
// orders, and the four dashboard figures computed from the orders as they
// stand, so the tiles, the heat map and the week and month charts agree and
// an order delivered on the live orders page counts at the next load.

#include "demo_backend.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QUrlQuery>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cmath>

namespace demo {

namespace {

struct DashboardMenuItem {
    const char* name;
    const char* category;
    qint64 price;
};

// The demo menu as the figures group it.
constexpr std::array<DashboardMenuItem, 16> kItems = {{
    {"Chicken Tikka Pizza", "Pizzas", 1450},
    {"Beef Smash Burger", "Burgers", 890},
    {"Zinger Burger", "Burgers", 650},
    {"Chicken Karahi (Half)", "Karahi & Curries", 1650},
    {"Mutton Biryani", "Rice", 980},
    {"Garlic Mayo Fries", "Sides", 390},
    {"Loaded Nachos with Jalapeno Cheese Sauce, Pickled Onions and Extra Crispy Tortilla Chips", "Starters", 1190},
    {"Mint Margarita", "Drinks", 350},
    {"Chocolate Lava Cake", "Desserts", 550},
    {"Seekh Kebab Platter", "BBQ", 1850},
    {"Chicken Alfredo Pasta", "Pasta", 1290},
    {"Soft Drink 1.5L", "Drinks", 260},
    {"Raita", "Sides", 120},
    {"Garlic Naan", "Breads", 110},
    {"Peri Peri Wings (8 pcs)", "Starters", 920},
    {"Fish and Chips", "Seafood", 1390},
}};

constexpr std::array<const char*, 6> kHistoryCustomers
    = {"Nadia Hussain", "Kamran Butt", "Sana Javed", "Ali Raza", "Maryam Tariq", "Junaid Akhtar"};

QString categoryOf(const QString& itemName)
{
    for (const auto& item : kItems) {
        if (itemName == QLatin1String(item.name))
            return QString::fromLatin1(item.category);
    }
    return QStringLiteral("Other");
}

// A small deterministic sequence, so every run shows the same history.
struct Sequence {
    quint32 state;
    quint32 next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    int below(int n) { return int(next() % quint32(n)); }
};

QDateTime createdAt(const Json& order)
{
    const auto it = order.find("createdAt");
    if (it == order.end() || !it->is_string())
        return {};
    return QDateTime::fromString(QString::fromStdString(it->get<std::string>()), Qt::ISODateWithMs).toLocalTime();
}

bool ofBranch(const Json& order, const QString& branchId)
{
    return QString::fromStdString(order.value("branchId", std::string())) == branchId;
}

qint64 totalOf(const Json& order)
{
    const auto it = order.find("total");
    return it != order.end() && it->is_number() ? it->get<qint64>() : 0;
}

// The span a period covers, ending now: today, the week (from Monday) or the
// month (from the 1st) so far, each from local midnight, as the console's
// revenue chart counts its week and month.
struct Span {
    QDateTime from;
    QDateTime to;
};

Span spanOf(const QString& period, const QDateTime& now)
{
    const QString p = period.trimmed().toUpper();
    const QDate today = now.date();
    if (p == QLatin1String("WEEK"))
        return {QDateTime(today.addDays(1 - today.dayOfWeek()), QTime(0, 0)), now};
    if (p == QLatin1String("MONTH"))
        return {QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0)), now};
    return {QDateTime(today, QTime(0, 0)), now};
}

// What a span compares with: the day, week or month before, up to the same
// point of it.
Span previousOf(const QString& period, const Span& span)
{
    const QString p = period.trimmed().toUpper();
    if (p == QLatin1String("WEEK"))
        return {span.from.addDays(-7), span.to.addDays(-7)};
    if (p == QLatin1String("MONTH"))
        return {span.from.addMonths(-1), span.to.addMonths(-1)};
    return {span.from.addDays(-1), span.to.addDays(-1)};
}

double pct(qint64 now, qint64 before)
{
    if (before == 0)
        return now == 0 ? 0.0 : 100.0;
    return std::round((double(now - before) * 1000.0) / double(before)) / 10.0;
}

struct ItemFigures {
    qint64 units = 0;
    qint64 revenue = 0; // whole units
};

// Units and revenue of the delivered orders' lines in `span`, by item name.
QMap<QString, ItemFigures> itemsSold(const Json& orders, const QString& branchId, const Span& span)
{
    QMap<QString, ItemFigures> items;
    for (const auto& o : orders) {
        if (!ofBranch(o, branchId) || statusOf(o) != QLatin1String("DELIVERED"))
            continue;
        const QDateTime at = createdAt(o);
        if (!at.isValid() || at < span.from || at > span.to)
            continue;
        for (const auto& line : o.value("items", Json::array())) {
            ItemFigures& f = items[QString::fromStdString(line.value("name", std::string()))];
            f.units += line.value("quantity", qint64(1));
            f.revenue += line.value("lineTotal", qint64(0));
        }
    }
    return items;
}

} // namespace

void DemoStore::seedOrderHistory()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime midnight(now.date(), QTime(0, 0));

    // Yesterday up to this time mirrors today's seeded orders (most of them,
    // a few twice), so today's changes read like a normal day's at any hour.
    std::vector<Json> mirrored;
    Sequence mirror{7};
    for (const auto& o : orders) {
        const QDateTime at = createdAt(o);
        if (!at.isValid() || at < midnight)
            continue;
        // Orders still open today were yesterday's deliveries only in part.
        const QString status = statusOf(o);
        const bool cancelled = status == QLatin1String("CANCELLED") || status == QLatin1String("REJECTED");
        const bool delivered = status == QLatin1String("DELIVERED");
        int copies = mirror.below(10) == 0 ? 0 : (mirror.below(8) == 0 ? 2 : 1);
        if (!cancelled && !delivered)
            copies = mirror.below(10) < 6 ? 1 : 0;
        for (int c = 0; c < copies; ++c) {
            mirrored.push_back(makeOrder(o.value("branchId", std::string()), cancelled ? "CANCELLED" : "DELIVERED",
                at.secsTo(now) / 60 + 24 * 60 + c * 7, o.value("items", Json::array()), "cod",
                kHistoryCustomers[size_t(mirror.below(int(kHistoryCustomers.size())))], "House 7, Street 2, Johar Town",
                ""));
        }
    }
    for (auto& o : mirrored)
        orders.push_back(std::move(o));

    // Nine weeks of delivered orders (and a few cancelled ones) per branch
    // before that, so the month compares with the month before: busier at
    // lunch and dinner, busier at the weekend.
    static constexpr std::array<int, 24> hours
        = {0, 1, 9, 11, 12, 12, 13, 13, 14, 15, 16, 17, 18, 19, 19, 20, 20, 20, 21, 21, 22, 22, 23, 23};
    for (int b = 0; b < int(branches.size()) && b < 2; ++b) {
        const std::string branchId = branches[b].value("id", "");
        for (int daysAgo = 63; daysAgo >= 1; --daysAgo) {
            Sequence seq{quint32(daysAgo * 7919 + b * 104729 + 17)};
            const QDate day = now.date().addDays(-daysAgo);
            // About as busy as the seeded today of each branch.
            const int count = b == 0 ? 26 + seq.below(10) + (day.dayOfWeek() >= 5 ? 6 : 0)
                                     : 5 + seq.below(4) + (day.dayOfWeek() >= 5 ? 2 : 0);
            for (int i = 0; i < count; ++i) {
                const QDateTime at(day, QTime(hours[size_t(seq.below(int(hours.size())))], seq.below(60)));
                // Yesterday up to this time is the mirror above.
                if (daysAgo == 1 && at.time() <= now.time())
                    continue;
                Json lines = Json::array();
                const int kinds = 1 + seq.below(3);
                for (int k = 0; k < kinds; ++k) {
                    const auto& menu = kItems[size_t(seq.below(int(kItems.size())))];
                    const int quantity = 1 + seq.below(3);
                    // The bill is made from the base price, as for every order.
                    lines.push_back(Json{{"name", menu.name}, {"quantity", quantity}, {"basePrice", menu.price},
                        {"unitPrice", menu.price}, {"lineTotal", menu.price * quantity}});
                }
                const char* status = seq.below(12) == 0 ? "CANCELLED" : "DELIVERED";
                Json order = makeOrder(branchId, status, at.secsTo(now) / 60, lines, "cod",
                    kHistoryCustomers[size_t(seq.below(int(kHistoryCustomers.size())))], "House 7, Street 2, Johar Town",
                    "");
                // Kept lean: thousands of these stay in memory for the whole run.
                order.erase("deliveryAddress");
                order.erase("bill");
                order.erase("updatedAt");
                orders.push_back(std::move(order));
            }
        }
    }
}

void DemoBackend::installDashboardRoutes()
{
    using M = QHttpServerRequest::Method;
    auto query = [](const RequestContext& c, const char* key) {
        return c.request.query().queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).trimmed();
    };
    auto missingBranch = [this](const QString& branchId) -> std::optional<Reply> {
        if (branchId.isEmpty())
            return Reply{400, Json{{"message", "branchId is required"}}};
        if (!m_store.branch(branchId))
            return Reply{404, Json{{"message", "Branch not found"}}};
        return std::nullopt;
    };

    // Today so far against yesterday up to the same time.
    addRoute(M::Get, QStringLiteral("/api/v1/admin/dashboard/summary"), true, [this, query, missingBranch](RequestContext& c) {
        const QString branchId = query(c, "branchId");
        if (const auto refused = missingBranch(branchId))
            return *refused;
        const QDateTime now = QDateTime::currentDateTime();
        const Span today{QDateTime(now.date(), QTime(0, 0)), now};
        const Span yesterday{today.from.addDays(-1), now.addDays(-1)};
        struct Day {
            qint64 revenue = 0;
            qint64 orders = 0;
            qint64 cancelled = 0;
        };
        auto figures = [&](const Span& span) {
            Day d;
            for (const auto& o : m_store.orders) {
                const QDateTime at = createdAt(o);
                if (!ofBranch(o, branchId) || !at.isValid() || at < span.from || at > span.to)
                    continue;
                const QString status = statusOf(o);
                ++d.orders;
                if (status == QLatin1String("DELIVERED"))
                    d.revenue += totalOf(o);
                if (status == QLatin1String("CANCELLED") || status == QLatin1String("REJECTED"))
                    ++d.cancelled;
            }
            return d;
        };
        const Day t = figures(today);
        const Day y = figures(yesterday);
        const bool first = m_store.branches.size() > 0 && QString::fromStdString(m_store.branches[0].value("id", "")) == branchId;
        return Reply{200,
            Json{{"revenueTodayMinor", t.revenue * 100}, {"revenueDeltaPct", pct(t.revenue, y.revenue)},
                {"ordersToday", t.orders}, {"ordersDeltaPct", pct(t.orders, y.orders)},
                {"satisfactionAvg", first ? 4.6 : 4.3}, {"cancelledToday", t.cancelled},
                {"cancelledDeltaPct", pct(t.cancelled, y.cancelled)}}};
    });

    // Today's delivered revenue by hour.
    addRoute(M::Get, QStringLiteral("/api/v1/admin/dashboard/revenue-heatmap"), true,
        [this, query, missingBranch](RequestContext& c) {
            const QString branchId = query(c, "branchId");
            if (const auto refused = missingBranch(branchId))
                return *refused;
            const Span span = spanOf(QStringLiteral("TODAY"), QDateTime::currentDateTime());
            QMap<int, qint64> byHour;
            for (const auto& o : m_store.orders) {
                const QDateTime at = createdAt(o);
                if (!ofBranch(o, branchId) || statusOf(o) != QLatin1String("DELIVERED") || !at.isValid()
                    || at < span.from || at > span.to)
                    continue;
                byHour[at.time().hour()] += totalOf(o) * 100;
            }
            Json data = Json::array();
            for (auto it = byHour.cbegin(); it != byHour.cend(); ++it)
                data.push_back(Json{{"hour", it.key()}, {"revenueMinor", it.value()}});
            return Reply{200, Json{{"data", data}}};
        });

    addRoute(M::Get, QStringLiteral("/api/v1/admin/dashboard/sales-by-category"), true,
        [this, query, missingBranch](RequestContext& c) {
            const QString branchId = query(c, "branchId");
            if (const auto refused = missingBranch(branchId))
                return *refused;
            const Span span = spanOf(query(c, "period"), QDateTime::currentDateTime());
            QMap<QString, ItemFigures> categories;
            const QMap<QString, ItemFigures> items = itemsSold(m_store.orders, branchId, span);
            for (auto it = items.cbegin(); it != items.cend(); ++it) {
                ItemFigures& f = categories[categoryOf(it.key())];
                f.units += it->units;
                f.revenue += it->revenue;
            }
            QList<QPair<QString, ItemFigures>> rows;
            for (auto it = categories.cbegin(); it != categories.cend(); ++it)
                rows.append({it.key(), it.value()});
            std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.revenue > b.second.revenue; });
            Json data = Json::array();
            for (const auto& [name, f] : rows)
                data.push_back(Json{{"categoryName", name.toStdString()}, {"revenueMinor", f.revenue * 100}, {"units", f.units}});
            return Reply{200, Json{{"data", data}}};
        });

    // Items by units sold, with the change against the span before.
    addRoute(M::Get, QStringLiteral("/api/v1/admin/dashboard/top-sellers"), true,
        [this, query, missingBranch](RequestContext& c) {
            const QString branchId = query(c, "branchId");
            if (const auto refused = missingBranch(branchId))
                return *refused;
            const Span span = spanOf(query(c, "period"), QDateTime::currentDateTime());
            const QMap<QString, ItemFigures> items = itemsSold(m_store.orders, branchId, span);
            const QMap<QString, ItemFigures> before
                = itemsSold(m_store.orders, branchId, previousOf(query(c, "period"), span));
            QList<QPair<QString, ItemFigures>> rows;
            for (auto it = items.cbegin(); it != items.cend(); ++it)
                rows.append({it.key(), it.value()});
            std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
                return a.second.units != b.second.units ? a.second.units > b.second.units
                                                        : a.second.revenue > b.second.revenue;
            });
            Json data = Json::array();
            for (const auto& [name, f] : rows) {
                data.push_back(Json{{"itemName", name.toStdString()}, {"units", f.units},
                    {"revenueMinor", f.revenue * 100}, {"unitsDeltaPct", pct(f.units, before.value(name).units)}});
            }
            return Reply{200, Json{{"data", data}}};
        });
}

} // namespace demo
