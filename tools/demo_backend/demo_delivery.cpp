// The demo's delivery desk: riders around both branches, delivery orders in
// every queue view, assignment histories, route trails and cash collections,
// with assign, reassign, unassign and the rider changes kept in memory.

#include "demo_backend.h"

#include <QUrlQuery>

#include <algorithm>
#include <cmath>

namespace demo {

namespace {

// Branch ids that the seeded riders and delivery orders are filed under.
const std::string kGulberg = "6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c01";
const std::string kDha = "6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c02";

// Builds an error reply whose body carries only the message.
Reply failure(int status, const QString& message) { return Reply{status, Json{{"message", message.toStdString()}}}; }

// UTC timestamp with milliseconds, the given number of minutes before now; a negative count gives
// a time in the future.
std::string isoMinutesAgo(qint64 minutes)
{
    return QDateTime::currentDateTimeUtc().addSecs(-minutes * 60).toString(Qt::ISODateWithMs).toStdString();
}

// Reads a field as text. Missing or null gives an empty string, a string is returned as is, and
// any other type gives its JSON text, so a numeric 5 reads as "5" and true as "true".
QString str(const Json& v, const char* key)
{
    auto it = v.find(key);
    if (it == v.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// An empty branch id matches every row. Otherwise a row matches on its single branchId, as
// deliveries carry, or on any string in its branchIds list, as riders carry.
bool inBranch(const Json& row, const QString& branchId)
{
    if (branchId.isEmpty())
        return true;
    if (str(row, "branchId") == branchId)
        return true;
    for (const Json& id : row.value("branchIds", Json::array()))
        if (id.is_string() && QString::fromStdString(id.get<std::string>()) == branchId)
            return true;
    return false;
}

} // namespace

// Linear search that returns the first rider with the id. The pointer refers to an element of
// riders, so it holds only until riders grows.
Json* DemoStore::rider(const QString& id)
{
    for (Json& r : riders)
        if (str(r, "id") == id)
            return &r;
    return nullptr;
}

// Linear search on orderId that returns the first match; like rider(), the pointer lasts only
// until deliveries grows.
Json* DemoStore::delivery(const QString& orderId)
{
    for (Json& d : deliveries)
        if (str(d, "orderId") == orderId)
            return &d;
    return nullptr;
}

// Riders are seeded first because the deliveries and cash rows copy rider names by id; a rider id
// that is not found gives an empty name.
void DemoStore::seedDeliveries()
{
    struct RiderSeed {
        const char* id;
        const char* name;
        const char* phone;
        const char* status;
        double dLat;
        double dLng;
        bool located;
        const char* vehicle;
        const char* plate;
        const char* scheme;
        qint64 fixed;
        qint64 perKm;
        qint64 daily;
        double km;
        int done;
    };
    // Each rider gets an email built from its id and a branchIds list holding the one branch. Only
    // located riders get coordinates, as the branch point plus the offset: rider-101 sits at
    // 31.5204 + 0.0062 = 31.5266.
    const auto seed = [&](const std::string& branch, double lat, double lng, std::initializer_list<RiderSeed> list) {
        for (const RiderSeed& s : list) {
            Json r{{"id", s.id}, {"fullName", s.name}, {"phone", s.phone},
                {"email", QString::fromLatin1(s.id).append("@riders.demo").toStdString()}, {"vehicleType", s.vehicle},
                {"vehicleNumber", s.plate}, {"commissionType", s.scheme}, {"fixedCommissionMinor", s.fixed},
                {"distanceCommissionMinorPerKm", s.perKm}, {"dailySalaryMinor", s.daily},
                {"branchIds", Json::array({branch})}, {"availabilityStatus", s.status}, {"active", true},
                {"totalDistanceKm", s.km}, {"deliveriesCompleted", s.done}};
            if (s.located) {
                r["lat"] = lat + s.dLat;
                r["lng"] = lng + s.dLng;
            }
            riders.push_back(r);
        }
    };
    seed(kGulberg, 31.5204, 74.3587,
        {{"rider-101", "Kamran Iqbal", "+92 300 1110001", "ONLINE", 0.0062, -0.0041, true, "Bike", "LEA-4411",
             "FIXED_PER_ORDER", 15000, 0, 0, 18.4, 7},
            {"rider-102", "Faisal Noor", "+92 300 1110002", "BUSY", -0.0083, 0.0057, true, "Bike", "LEB-2290",
                "DISTANCE_BASED", 0, 2500, 0, 24.0, 9},
            {"rider-103", "Usman Tariq", "+92 300 1110003", "IDLE", 0.0121, 0.0093, true, "Scooter", "LEC-7802",
                "FIXED_PER_ORDER", 12000, 0, 0, 6.5, 3},
            {"rider-104", "Sana Javed", "+92 300 1110004", "PICKED_UP", -0.0031, -0.0112, true, "Bike", "LED-1290",
                "DAILY_SALARY", 0, 0, 250000, 12.0, 5},
            {"rider-105", "Hamza Ali", "+92 300 1110005", "BREAK", 0.0018, 0.0151, true, "Bike", "LEE-5521",
                "FIXED_PER_ORDER", 15000, 0, 0, 3.2, 1},
            {"rider-106", "Zain Abbas", "+92 300 1110006", "ON_BREAK", -0.0141, -0.0021, true, "Bicycle", "",
                "FIXED_PER_ORDER", 10000, 0, 0, 0, 0},
            {"rider-107", "Bilal Shah", "+92 300 1110007", "OFFLINE", 0, 0, false, "Bike", "LEF-9031",
                "PERCENTAGE", 0, 0, 0, 0, 0}});
    seed(kDha, 31.4620, 74.4090,
        {{"rider-201", "Ahmed Raza", "+92 300 2220001", "ONLINE", 0.0054, 0.0033, true, "Bike", "LEG-1180",
             "FIXED_PER_ORDER", 15000, 0, 0, 14.2, 6},
            {"rider-202", "Nadia Khan", "+92 300 2220002", "ASSIGNED", -0.0072, -0.0046, true, "Scooter", "LEH-3307",
                "DISTANCE_BASED", 0, 3000, 0, 21.7, 8},
            {"rider-203", "Omer Saeed", "+92 300 2220003", "IDLE", 0.0098, -0.0088, true, "Bike", "LEJ-6012",
                "FIXED_PER_ORDER", 12000, 0, 0, 4.0, 2},
            {"rider-204", "Ali Hassan", "+92 300 2220004", "OFFLINE", -0.0110, 0.0120, true, "Bike", "LEK-7723",
                "DAILY_SALARY", 0, 0, 220000, 0, 0}});

    struct OrderSeed {
        const char* id;
        const char* number;
        const char* view;
        const char* status;
        const char* customer;
        const char* phone;
        const char* address;
        qint64 total;
        const char* riderId;
        int minutesAgo;
    };
    // An empty riderId gives a null rider, no riderName and an empty history. Otherwise the order
    // gets the rider's name and one ASSIGNED entry five minutes after creation: dlv-1046, created
    // 26 minutes ago, was assigned 21 minutes ago.
    const auto orders = [&](const std::string& branch, std::initializer_list<OrderSeed> list) {
        for (const OrderSeed& s : list) {
            Json d{{"orderId", s.id}, {"orderNumber", s.number}, {"branchId", branch}, {"view", s.view},
                {"status", s.status}, {"customerName", s.customer}, {"customerPhone", s.phone},
                {"customerAddressLine", s.address}, {"total", s.total}, {"paymentMethod", "CASH_ON_DELIVERY"},
                {"riderId", *s.riderId ? Json(s.riderId) : Json(nullptr)}, {"createdAt", isoMinutesAgo(s.minutesAgo)}};
            Json history = Json::array();
            if (*s.riderId) {
                const Json* r = rider(QString::fromLatin1(s.riderId));
                const std::string name = r ? r->value("fullName", "") : "";
                d["riderName"] = name;
                history.push_back(Json{{"action", "ASSIGNED"}, {"riderId", s.riderId}, {"riderName", name},
                    {"reason", ""}, {"at", isoMinutesAgo(s.minutesAgo - 5)}});
            }
            d["history"] = history;
            deliveries.push_back(d);
        }
    };
    orders(kGulberg,
        {{"dlv-1051", "1051", "UNASSIGNED", "READY", "Ayesha Khan", "+92 321 4000101", "House 14, Block C, Gulberg III",
             1850, "", 12},
            {"dlv-1052", "1052", "UNASSIGNED", "READY", "Hassan Mir", "+92 321 4000102", "Flat 3, Liberty Heights",
                245000, "", 9},
            {"dlv-1053", "1053", "UNASSIGNED", "PREPARING", "", "+92 321 4000103", "22 MM Alam Road", 3120, "", 4},
            {"dlv-1046", "1046", "ACTIVE", "PICKED_UP", "Sara Malik", "+92 321 4000104", "7 Main Market", 2200,
                "rider-104", 26},
            {"dlv-1047", "1047", "ACTIVE", "ASSIGNED", "Omar Farooq", "+92 321 4000105", "45 Jail Road", 132550,
                "rider-102", 21},
            {"dlv-1041", "1041", "DELAYED", "DISPATCHED", "Hina Raza", "+92 321 4000106", "9 Canal View", 1400,
                "rider-102", 58},
            {"dlv-1032", "1032", "COMPLETED", "DELIVERED", "Usman Ali", "+92 321 4000107", "3 Zafar Ali Road", 3050,
                "rider-101", 140},
            {"dlv-1033", "1033", "COMPLETED", "DELIVERED", "Mariam Aziz", "+92 321 4000108", "61 Ferozepur Road", 980,
                "rider-103", 120},
            {"dlv-1029", "1029", "FAILED", "FAILED", "Zara Sheikh", "+92 321 4000109", "18 Garden Town", 1750,
                "rider-101", 180}});
    orders(kDha,
        {{"dlv-2051", "2051", "UNASSIGNED", "READY", "Imran Qureshi", "+92 321 5000101", "Street 7, Phase 5", 2650, "",
             7},
            {"dlv-2046", "2046", "ACTIVE", "ASSIGNED", "Fatima Noor", "+92 321 5000102", "Y Block, Phase 3", 1540,
                "rider-202", 18},
            {"dlv-2041", "2041", "DELAYED", "DISPATCHED", "Kashif Iqbal", "+92 321 5000103", "Sector C, Phase 6", 410000,
                "rider-202", 64},
            {"dlv-2032", "2032", "COMPLETED", "DELIVERED", "Rabia Anwar", "+92 321 5000104", "Broadway, Phase 8", 2890,
                "rider-201", 150}});

    // Cash rows copy the rider's name at seeding time along with the rider id.
    const auto cash = [&](const char* id, const char* riderId, const char* order, qint64 amount, const char* status,
                          int minutesAgo) {
        const Json* r = rider(QString::fromLatin1(riderId));
        cashCollections.push_back(Json{{"id", id}, {"riderName", r ? r->value("fullName", "") : ""},
            {"orderNumber", order}, {"amountMinor", amount}, {"status", status}, {"collectedAt", isoMinutesAgo(minutesAgo)},
            {"riderId", riderId}});
    };
    cash("cash-1", "rider-101", "1032", 305000, "PENDING", 120);
    cash("cash-2", "rider-103", "1033", 98000, "PENDING", 100);
    cash("cash-3", "rider-201", "2032", 289000, "COLLECTED", 140);
    cash("cash-4", "rider-102", "1020", 176000, "COLLECTED", 300);
    cash("cash-5", "rider-101", "1011", 412500, "SETTLED", 1440);
}

// Draws a synthetic street map as a PNG. The size must be "WxH" with each side 1 to 640, otherwise
// the result is nullopt. The scale is clamped to 1 or 2 and multiplies both sides, so "320x200" at
// scale 2 gives 640 by 400 pixels.
std::optional<QByteArray> DemoStore::staticMapPng(const QString& size, int scale, const QStringList& markers,
    const QString& center)
{
    const QStringList wh = size.split(QLatin1Char('x'));
    bool okW = false, okH = false;
    const int baseW = wh.size() == 2 ? wh.at(0).toInt(&okW) : 0;
    const int baseH = wh.size() == 2 ? wh.at(1).toInt(&okH) : 0;
    if (!okW || !okH || baseW < 1 || baseH < 1 || baseW > 640 || baseH > 640)
        return std::nullopt;
    // A missing scale parses as 0 and is raised to 1 here.
    scale = std::clamp(scale, 1, 2);
    const int w = baseW * scale, h = baseH * scale;

    struct Dot {
        double lat, lng;
        int r, g, b;
    };
    // Unknown or missing colour names fall back to the grey set first.
    auto colour = [](const QString& name, int& r, int& g, int& b) {
        r = 0x9C; g = 0xA3; b = 0xAF;
        if (name == "green") { r = 0x16; g = 0xA3; b = 0x4A; }
        else if (name == "blue") { r = 0x25; g = 0x63; b = 0xEB; }
        else if (name == "orange") { r = 0xF5; g = 0x9E; b = 0x0B; }
        else if (name == "red") { r = 0xDC; g = 0x26; b = 0x26; }
        else if (name == "yellow") { r = 0xF6; g = 0xD6; b = 0x4A; }
    };
    std::vector<Dot> dots;
    // A marker's parts are split on '|'. "color:" names the colour, a part with no ':' is read as
    // "lat,lng", and other keyed parts are ignored. The last coordinate part decides the position,
    // and a marker without valid coordinates is dropped.
    for (const QString& marker : markers) {
        Dot d{0, 0, 0, 0, 0};
        QString colourName;
        bool placed = false;
        for (const QString& part : marker.split(QLatin1Char('|'))) {
            if (part.startsWith(QLatin1String("color:"))) {
                colourName = part.mid(6);
            } else if (!part.contains(QLatin1Char(':'))) {
                const QStringList ll = part.split(QLatin1Char(','));
                bool a = false, b = false;
                if (ll.size() == 2) {
                    d.lat = ll.at(0).toDouble(&a);
                    d.lng = ll.at(1).toDouble(&b);
                }
                placed = a && b;
            }
        }
        if (!placed)
            continue;
        colour(colourName, d.r, d.g, d.b);
        dots.push_back(d);
    }
    // The area shown: around the markers, or around the centre.
    double minLat = 0, maxLat = 0, minLng = 0, maxLng = 0;
    // With two or more dots the view is their bounding box padded by 18% of its span on each side,
    // but at least 0.002 degrees: a latitude span of 0.02 gets 0.0036 of padding. With fewer dots
    // it is the centre plus or minus 0.02 in latitude and 0.03 in longitude, and an unparseable
    // centre gives 0,0.
    if (dots.size() >= 2) {
        minLat = maxLat = dots.front().lat;
        minLng = maxLng = dots.front().lng;
        for (const Dot& d : dots) {
            minLat = std::min(minLat, d.lat); maxLat = std::max(maxLat, d.lat);
            minLng = std::min(minLng, d.lng); maxLng = std::max(maxLng, d.lng);
        }
        const double padLat = std::max(0.002, (maxLat - minLat) * 0.18);
        const double padLng = std::max(0.002, (maxLng - minLng) * 0.18);
        minLat -= padLat; maxLat += padLat; minLng -= padLng; maxLng += padLng;
    } else {
        const QStringList ll = center.split(QLatin1Char(','));
        const double lat = ll.size() == 2 ? ll.at(0).toDouble() : 0;
        const double lng = ll.size() == 2 ? ll.at(1).toDouble() : 0;
        minLat = lat - 0.02; maxLat = lat + 0.02; minLng = lng - 0.03; maxLng = lng + 0.03;
    }
    // Each row starts with a zero byte followed by w RGB triples, so a row takes w*3+1 bytes, the
    // layout passed to encodeRgbPng.
    QByteArray raw;
    raw.reserve((w * 3 + 1) * h);
    const int block = 46 * scale;
    const int mainRoad = 11 * scale;
    for (int y = 0; y < h; ++y) {
        raw.append(char(0));
        for (int x = 0; x < w; ++x) {
            // Layers are painted by overwriting in order: land, parks, the white street grid, the
            // two main roads, then the canal, so later layers show on top.
            int r = 0xEE, g = 0xF0, b = 0xEA; // land
            const bool park = ((x / (block * 3)) + (y / (block * 2))) % 5 == 2 && x % block > 4 * scale
                && y % block > 4 * scale;
            if (park) { r = 0xD8; g = 0xEC; b = 0xD0; }
            if (x % block < 3 * scale || y % block < 3 * scale) { r = g = b = 0xFF; }
            // The main roads are bands mainRoad pixels wide, one vertical at two thirds of the
            // width and one horizontal at a third of the height.
            if (std::abs(x - w * 2 / 3) < mainRoad / 2 || std::abs(y - h / 3) < mainRoad / 2) {
                r = 0xFC; g = 0xE8; b = 0xA6;
            }
            // The canal is a slanted band where x minus half of y lies within 7*scale of a fifth
            // of the width.
            if (std::abs((x - y / 2) - w / 5) < 7 * scale) { r = 0xB9; g = 0xD9; b = 0xF2; } // a canal
            raw.append(char(r)).append(char(g)).append(char(b));
        }
    }
    // Each dot is a filled circle with a two-pixel white ring. Longitude maps linearly to x and
    // latitude to y with north at the top. The 1e-9 floor avoids dividing by zero when the box has
    // no width, and pixels outside the image are skipped.
    const int radius = 9 * scale;
    for (const Dot& d : dots) {
        const int cx = int((d.lng - minLng) / std::max(1e-9, maxLng - minLng) * w);
        const int cy = int((maxLat - d.lat) / std::max(1e-9, maxLat - minLat) * h);
        for (int y = cy - radius - 2; y <= cy + radius + 2; ++y) {
            for (int x = cx - radius - 2; x <= cx + radius + 2; ++x) {
                if (x < 0 || y < 0 || x >= w || y >= h)
                    continue;
                const int dd = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                // Row y starts at y*(w*3+1); the +1 skips that row's leading zero byte.
                char* px = raw.data() + y * (w * 3 + 1) + 1 + x * 3;
                if (dd <= radius * radius) {
                    px[0] = char(d.r); px[1] = char(d.g); px[2] = char(d.b);
                } else if (dd <= (radius + 2) * (radius + 2)) {
                    px[0] = px[1] = px[2] = char(0xFF);
                }
            }
        }
    }
    return encodeRgbPng(w, h, raw, 6);
}

void DemoBackend::installDeliveryRoutes()
{
    using M = QHttpServerRequest::Method;
    // Pattern for one path segment, read back as capture group 1.
    const QString id = QStringLiteral("([^/]+)");
    auto queryValue = [](const RequestContext& c, const char* key) {
        return c.request.query().queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).trimmed();
    };
    auto listOf = [](const char* key, Json rows) { return Reply{200, Json{{key, std::move(rows)}}}; };
    // Active deliveries of a rider (the active and delayed views).
    auto activeFor = [this](const QString& riderId) {
        int n = 0;
        for (const Json& d : m_store.deliveries) {
            const QString view = str(d, "view");
            if (str(d, "riderId") == riderId && (view == "ACTIVE" || view == "DELAYED"))
                ++n;
        }
        return n;
    };
    // Lists active riders in the branch, or all active riders for an empty id, so a deleted rider,
    // whose active flag is false, drops out of every list built here.
    auto branchRiders = [this](const QString& branchId) {
        Json out = Json::array();
        for (const Json& r : m_store.riders)
            if (r.value("active", false) && inBranch(r, branchId))
                out.push_back(r);
        return out;
    };

    // Active includes delayed deliveries, so delayed is a subset of active; each comparison adds 0
    // or 1.
    addRoute(M::Get, QStringLiteral("/api/v1/admin/deliveries/summary"), true, [this, queryValue](RequestContext& c) {
        const QString branchId = queryValue(c, "branchId");
        int active = 0, delayed = 0, done = 0;
        for (const Json& d : m_store.deliveries) {
            if (!inBranch(d, branchId))
                continue;
            const QString view = str(d, "view");
            active += view == "ACTIVE" || view == "DELAYED";
            delayed += view == "DELAYED";
            done += view == "COMPLETED";
        }
        return Reply{200, Json{{"activeDeliveries", active}, {"delayedDeliveries", delayed}, {"completedDeliveries", done}}};
    });
    addRoute(M::Get, QStringLiteral("/api/v1/admin/deliveries/riders/workload"), true,
        [branchRiders, activeFor, queryValue, listOf](RequestContext& c) {
            Json rows = Json::array();
            for (const Json& r : branchRiders(queryValue(c, "branchId")))
                rows.push_back(Json{{"riderId", r.value("id", Json(""))}, {"riderName", r.value("fullName", Json(""))},
                    {"activeDeliveries", activeFor(str(r, "id"))},
                    {"availabilityStatus", r.value("availabilityStatus", Json("OFFLINE"))}});
            return listOf("workload", rows);
        });
    // Riders created through the API have no counters, hence the zero defaults.
    addRoute(M::Get, QStringLiteral("/api/v1/admin/deliveries/riders/performance"), true,
        [branchRiders, queryValue, listOf](RequestContext& c) {
            Json rows = Json::array();
            for (const Json& r : branchRiders(queryValue(c, "branchId")))
                // A rider added since the demo started has no deliveries yet.
                rows.push_back(Json{{"riderId", r.value("id", Json(""))}, {"riderName", r.value("fullName", Json(""))},
                    {"deliveriesCompleted", r.value("deliveriesCompleted", 0)},
                    {"totalDistanceKm", r.value("totalDistanceKm", 0.0)}});
            return listOf("performance", rows);
        });
    // Riders without coordinates, such as the unlocated seeded rider and new riders, are left off
    // the map; updatedAt is always one minute ago.
    addRoute(M::Get, QStringLiteral("/api/v1/admin/deliveries/map/live"), true,
        [branchRiders, queryValue, listOf](RequestContext& c) {
            Json rows = Json::array();
            for (const Json& r : branchRiders(queryValue(c, "branchId"))) {
                if (!r.contains("lat") || !r.contains("lng"))
                    continue;
                rows.push_back(Json{{"riderId", r.value("id", Json(""))}, {"fullName", r.value("fullName", Json(""))},
                    {"lat", r.value("lat", Json())}, {"lng", r.value("lng", Json())},
                    {"availabilityStatus", r.value("availabilityStatus", Json("OFFLINE"))}, {"updatedAt", isoMinutesAgo(1)}});
            }
            return listOf("riders", rows);
        });
    // An empty view lists every view. History and view are removed only from the copy, and the
    // stored delivery keeps both.
    addRoute(M::Get, QStringLiteral("/api/v1/admin/deliveries/queue"), true, [this, queryValue, listOf](RequestContext& c) {
        const QString branchId = queryValue(c, "branchId");
        const QString view = queryValue(c, "view");
        Json rows = Json::array();
        for (const Json& d : m_store.deliveries) {
            if (!inBranch(d, branchId) || (!view.isEmpty() && str(d, "view") != view))
                continue;
            Json row = d;
            row.erase("history");
            row.erase("view");
            rows.push_back(row);
        }
        return listOf("deliveries", rows);
    });
    // Filters by exact status when one is given; there is no branch filter.
    addRoute(M::Get, QStringLiteral("/api/v1/admin/deliveries/cash-collections"), true,
        [this, queryValue, listOf](RequestContext& c) {
            const QString status = queryValue(c, "status");
            Json rows = Json::array();
            for (const Json& row : m_store.cashCollections)
                if (status.isEmpty() || str(row, "status") == status)
                    rows.push_back(row);
            return listOf("cashCollections", rows);
        });
    addRoute(M::Get, QStringLiteral("/api/v1/admin/deliveries/orders/") + id + QStringLiteral("/history"), true,
        [this, listOf](RequestContext& c) {
            const Json* d = m_store.delivery(c.match.captured(1));
            if (!d)
                return failure(404, QStringLiteral("Delivery order not found."));
            return listOf("assignments", d->value("history", Json::array()));
        });
    // Six made-up points that end at the rider's current position: i = 5 gives lat minus 0.0065,
    // lng plus 0.0045, 23 km/h, 30 minutes ago, and i = 0 is now at the position itself. A rider
    // without lat gets an empty list.
    addRoute(M::Get, QStringLiteral("/api/v1/admin/deliveries/riders/") + id + QStringLiteral("/route"), true,
        [this, listOf](RequestContext& c) {
            const Json* r = m_store.rider(c.match.captured(1));
            if (!r)
                return failure(404, QStringLiteral("Rider not found."));
            Json points = Json::array();
            if (r->contains("lat")) {
                const double lat = r->value("lat", 0.0);
                const double lng = r->value("lng", 0.0);
                for (int i = 5; i >= 0; --i)
                    points.push_back(Json{{"lat", lat - i * 0.0013}, {"lng", lng + i * 0.0009}, {"speedKmh", 18 + i},
                        {"recordedAt", isoMinutesAgo(i * 6)}});
            }
            return listOf("points", points);
        });

    // Checks every order before changing any, so one unknown id, non-string id or closed order
    // leaves all orders as they were. The rider must exist and be active.
    addRoute(M::Post, QStringLiteral("/api/v1/admin/deliveries/assign"), true, [this](RequestContext& c) {
        const QString riderId = str(c.body, "riderId");
        const Json* r = m_store.rider(riderId);
        if (!r || !r->value("active", false))
            return failure(404, QStringLiteral("Rider not found."));
        const Json orderIds = c.body.value("orderIds", Json::array());
        if (!orderIds.is_array() || orderIds.empty())
            return failure(400, QStringLiteral("orderIds is required."));
        for (const Json& oid : orderIds) {
            const Json* d = oid.is_string() ? m_store.delivery(QString::fromStdString(oid.get<std::string>())) : nullptr;
            if (!d)
                return failure(404, QStringLiteral("Delivery order not found."));
            if (str(*d, "view") == "COMPLETED" || str(*d, "view") == "FAILED")
                return failure(409, QStringLiteral("Order %1 is already closed.").arg(str(*d, "orderNumber")));
        }
        // Every id here passed the first loop as a string with a delivery, so d is not null. An
        // order that already has a rider is taken over and logged as ASSIGNED.
        for (const Json& oid : orderIds) {
            Json* d = m_store.delivery(QString::fromStdString(oid.get<std::string>()));
            (*d)["view"] = "ACTIVE";
            (*d)["status"] = "ASSIGNED";
            (*d)["riderId"] = riderId.toStdString();
            (*d)["riderName"] = r->value("fullName", Json(""));
            (*d)["history"].push_back(Json{{"action", "ASSIGNED"}, {"riderId", riderId.toStdString()},
                {"riderName", r->value("fullName", Json(""))}, {"reason", ""}, {"at", isoMinutesAgo(0)}});
        }
        return Reply{200, Json{{"riderId", riderId.toStdString()}, {"assigned", orderIds}}};
    });
    // Registers two routes from one lambda; the reassign flag is captured by value for each.
    for (const char* change : {"reassign", "unassign"}) {
        const bool reassign = QByteArray(change) == "reassign";
        addRoute(M::Put, QStringLiteral("/api/v1/admin/deliveries/orders/") + id + "/" + QString::fromLatin1(change), true,
            [this, reassign](RequestContext& c) {
                Json* d = m_store.delivery(c.match.captured(1));
                if (!d)
                    return failure(404, QStringLiteral("Delivery order not found."));
                const QString view = str(*d, "view");
                // Only deliveries in the ACTIVE or DELAYED view have a rider to change; others get
                // 409.
                if (view != "ACTIVE" && view != "DELAYED")
                    return failure(409, QStringLiteral("Order %1 has no rider to change.").arg(str(*d, "orderNumber")));
                const std::string reason = str(c.body, "reason").toStdString();
                // Reassigning keeps the view and status, so a DELAYED order stays DELAYED. Any
                // rider found by id is accepted.
                if (reassign) {
                    const Json* r = m_store.rider(str(c.body, "riderId"));
                    if (!r)
                        return failure(404, QStringLiteral("Rider not found."));
                    (*d)["riderId"] = r->value("id", Json(""));
                    (*d)["riderName"] = r->value("fullName", Json(""));
                    (*d)["history"].push_back(Json{{"action", "REASSIGNED"}, {"riderId", r->value("id", Json(""))},
                        {"riderName", r->value("fullName", Json(""))}, {"reason", reason}, {"at", isoMinutesAgo(0)}});
                } else {
                    (*d)["history"].push_back(Json{{"action", "UNASSIGNED"}, {"riderId", d->value("riderId", Json())},
                        {"riderName", d->value("riderName", "")}, {"reason", reason}, {"at", isoMinutesAgo(0)}});
                    (*d)["view"] = "UNASSIGNED";
                    (*d)["status"] = "READY";
                    (*d)["riderId"] = nullptr;
                    d->erase("riderName");
                }
                // The reply is a copy of the delivery without its history.
                Json answer = *d;
                answer.erase("history");
                return Reply{200, answer};
            });
    }

    // ---- the static map pictures (as the map service answers them, no token)
    addRoute(M::Get, QStringLiteral("/maps/api/staticmap"), false, [this](RequestContext& c) {
        // An unset map key refuses every request, and otherwise the key must match exactly.
        const QUrlQuery query = c.request.query();
        if (m_store.mapKey.isEmpty() || query.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded) != m_store.mapKey)
            return failure(403, QStringLiteral("The map key is not valid."));
        const auto png = DemoStore::staticMapPng(query.queryItemValue(QStringLiteral("size"), QUrl::FullyDecoded),
            query.queryItemValue(QStringLiteral("scale")).toInt(),
            query.allQueryItemValues(QStringLiteral("markers"), QUrl::FullyDecoded),
            query.queryItemValue(QStringLiteral("center"), QUrl::FullyDecoded));
        // staticMapPng returns nullopt only for a bad size, hence this message.
        if (!png)
            return failure(400, QStringLiteral("Invalid size."));
        Reply reply;
        reply.bytes = *png;
        reply.contentType = "image/png";
        return reply;
    });

    // ---- riders
    addRoute(M::Get, QStringLiteral("/api/v1/admin/riders"), true, [branchRiders, queryValue](RequestContext& c) {
        // The whole filtered list in one page; totalElements is its length.
        const Json rows = branchRiders(queryValue(c, "branchId"));
        return Reply{200, Json{{"content", rows}, {"totalElements", rows.size()}}};
    });
    // The body is stored whole except password. Status and active are forced to OFFLINE and true,
    // and the id comes from the counter after incrementing plus 280: a counter at 0 gives
    // "rider-281". Without coordinates the rider stays off the live map.
    addRoute(M::Post, QStringLiteral("/api/v1/admin/riders"), true, [this](RequestContext& c) {
        if (!c.body.is_object() || str(c.body, "fullName").trimmed().isEmpty() || str(c.body, "phone").trimmed().isEmpty())
            return failure(400, QStringLiteral("fullName and phone are required."));
        Json r = c.body;
        r.erase("password");
        r["id"] = QStringLiteral("rider-%1").arg(++m_store.nextRiderNumber + 280).toStdString();
        r["availabilityStatus"] = "OFFLINE";
        r["active"] = true;
        m_store.riders.push_back(r);
        return Reply{201, r};
    });
    addRoute(M::Get, QStringLiteral("/api/v1/admin/riders/") + id, true, [this](RequestContext& c) {
        const Json* r = m_store.rider(c.match.captured(1));
        if (!r)
            return failure(404, QStringLiteral("Rider not found."));
        return Reply{200, *r};
    });
    // Copies every top-level key except id and password, so active, branchIds and coordinates can
    // be changed here as well.
    addRoute(M::Put, QStringLiteral("/api/v1/admin/riders/") + id, true, [this](RequestContext& c) {
        Json* r = m_store.rider(c.match.captured(1));
        if (!r)
            return failure(404, QStringLiteral("Rider not found."));
        if (!c.body.is_object())
            return failure(400, QStringLiteral("A JSON body is required."));
        for (const auto& [key, value] : c.body.items())
            if (key != "id" && key != "password")
                (*r)[key] = value;
        return Reply{200, *r};
    });
    // The branch list is replaced as a whole; inBranch skips entries that are not strings.
    addRoute(M::Put, QStringLiteral("/api/v1/admin/riders/") + id + QStringLiteral("/branches"), true,
        [this](RequestContext& c) {
            Json* r = m_store.rider(c.match.captured(1));
            if (!r)
                return failure(404, QStringLiteral("Rider not found."));
            const Json ids = c.body.value("branchIds", Json());
            if (!ids.is_array())
                return failure(400, QStringLiteral("branchIds must be a list."));
            (*r)["branchIds"] = ids;
            return Reply{200, *r};
        });
    // Deleting only sets active to false, so a second delete gets 404. rider() still finds the
    // rider by id for GET, PUT and reassign, but assign refuses it.
    addRoute(M::Delete, QStringLiteral("/api/v1/admin/riders/") + id, true, [this](RequestContext& c) {
        Json* r = m_store.rider(c.match.captured(1));
        if (!r || !r->value("active", false))
            return failure(404, QStringLiteral("Rider not found."));
        (*r)["active"] = false;
        Reply reply;
        reply.status = 204;
        reply.empty = true;
        return reply;
    });
}

} // namespace demo
