/*
 * Lenient readers for rider and branch rows on the delivery screens. The key-list readers text,
 * integer and decimal try several possible field names in order and return the first usable value.
 * Readers such as riderStatus, latLng and riderKey build on them. mergeRiderRows joins the
 * workload, performance and live-map feeds into one row per rider keyed by riderKey, and
 * riderCounts tallies those merged rows. The colour and coordinate helpers turn a status or point
 * into map marker values.
 */
#include "models/delivery_readers.h"

#include "client/admin_api_exception.h"
#include "helpers/async.h"
#include "helpers/money_format.h"
#include "helpers/number_helper.h"

#include <QColor>
#include <QHash>

#include <algorithm>

#include <cmath>
#include <limits>

namespace delivery {

std::optional<MapPoint> MapPoint::make(double latitude, double longitude)
{
    if (!std::isfinite(latitude) || !std::isfinite(longitude))
        return std::nullopt;
    if (latitude < -90 || latitude > 90 || longitude < -180 || longitude > 180)
        return std::nullopt;
    // Points outside the latitude and longitude ranges are refused; longitude 180 is folded to
    // -180 so that meridian has one form.
    return MapPoint{latitude, longitude == 180 ? -180.0 : longitude};
}

QString text(const Json& row, Keys keys, const QString& fallback)
{
    if (!row.is_object())
        return fallback;
    // Keys are tried in order; a key that is present but blank falls through to the next one.
    for (const char* key : keys) {
        const QString t = json::trimmedText(json::present(row, key));
        if (!t.isEmpty())
            return t;
    }
    return fallback;
}

QString any(const Json& row, Keys keys)
{
    const QString t = text(row, keys);
    // A missing value reads as "0" rather than empty.
    return t.isEmpty() ? QStringLiteral("0") : t;
}

namespace {

std::optional<qint64> roundedInteger(double v)
{
    // Values at or beyond about 9.2e18 would not fit in qint64, so they are refused instead of
    // being passed to llround.
    if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
        return std::nullopt;
    return qint64(std::llround(v));
}

} // namespace

qint64 integer(const Json& row, Keys keys)
{
    if (!row.is_object())
        return 0;
    for (const char* key : keys) {
        const Json* v = json::present(row, key);
        if (!v)
            continue;
        // Signed integers pass as they are. Unsigned ones pass only up to the qint64 maximum, else
        // the next key is tried. Other numbers are rounded (2.5 gives 3), and anything else is
        // parsed as integer text.
        if (v->is_number_integer() && !v->is_number_unsigned())
            return v->get<std::int64_t>();
        if (v->is_number_unsigned()) {
            const auto u = v->get<std::uint64_t>();
            if (u <= std::uint64_t(std::numeric_limits<qint64>::max()))
                return qint64(u);
            continue;
        }
        if (v->is_number()) {
            if (const auto r = roundedInteger(v->get<double>()))
                return *r;
            continue;
        }
        if (const auto parsed = NumberHelper::parseInt(json::textOf(*v)))
            return *parsed;
    }
    return 0;
}

std::optional<double> decimal(const Json& row, Keys keys)
{
    if (!row.is_object())
        return std::nullopt;
    for (const char* key : keys) {
        const Json* v = json::present(row, key);
        if (v && v->is_number()) {
            const double d = v->get<double>();
            // Non-finite numbers move on to the next key instead of being returned.
            if (std::isfinite(d))
                return d;
            continue;
        }
        if (const auto parsed = NumberHelper::parseDouble(json::trimmedText(v)))
            return *parsed;
    }
    return std::nullopt;
}

QString failureText(std::exception_ptr error)
{
    // An AdminApiException shows its own message; any other failure, and a null pointer, go to
    // describeException.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AdminApiException& failure) {
        return failure.message();
    } catch (...) {
    }
    return describeException(error);
}

QString money(qint64 amount)
{
    // Amounts strictly between -10000 and 10000 use the plain format, all others the minor-unit
    // format.
    const bool whole = amount > -10000 && amount < 10000;
    return whole ? ::money::plain(amount) : ::money::minor(amount);
}

QList<Json> maps(const Json& value)
{
    QList<Json> out;
    if (!value.is_array())
        return out;
    for (const Json& element : value)
        if (element.is_object())
            out.append(element);
    return out;
}

QList<Json> maps(const QList<Json>& values)
{
    QList<Json> out;
    out.reserve(values.size());
    for (const Json& element : values)
        if (element.is_object())
            out.append(element);
    return out;
}

// Turns a code into title-case words. Underscores become spaces and a lower-to-upper step starts a
// new word, so "PICKED_UP" gives "Picked Up" and "onRoute" gives "On Route".
QString pretty(const QString& code)
{
    QString spaced;
    spaced.reserve(code.size() + 4);
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        spaced.append(c == QLatin1Char('_') ? QLatin1Char(' ') : c);
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z') && i + 1 < code.size()) {
            const QChar next = code.at(i + 1);
            if (next >= QLatin1Char('A') && next <= QLatin1Char('Z'))
                spaced.append(QLatin1Char(' '));
        }
    }
    QStringList pieces = spaced.toLower().split(QLatin1Char(' '));
    // Empty pieces from doubled or edge underscores are kept, so their spaces survive the join.
    for (QString& piece : pieces)
        if (!piece.isEmpty())
            piece[0] = piece.at(0).toUpper();
    return pieces.join(QLatin1Char(' '));
}

qint64 activeDeliveries(const Json& row)
{
    return integer(row, {"activeDeliveries", "activeOrders", "activeDeliveryCount", "assignedOrders"});
}

QString riderStatus(const Json& row)
{
    // A missing status reads as OFFLINE. The result is upper-cased so comparisons with the status
    // lists work whatever case the backend sends.
    return text(row, {"availabilityStatus", "riderStatus", "status", "assignmentStatus"}, QStringLiteral("OFFLINE"))
        .toUpper();
}

QString riderName(const Json& row)
{
    return text(row, {"fullName", "riderName", "name", "driverName"}, QStringLiteral("Rider"));
}

std::optional<MapPoint> latLng(const Json& row)
{
    const auto lat = decimal(row, {"lat", "latitude", "lastKnownLat", "lastLat", "riderLat"});
    const auto lng = decimal(row, {"lng", "lon", "longitude", "lastKnownLng", "lastLng", "riderLng"});
    if (!lat || !lng)
        return std::nullopt;
    return MapPoint::make(*lat, *lng);
}

QString riderKey(const Json& row)
{
    // Falls back from an id to the position to six decimals as "lat:lng", then to the name. Two
    // riders without id or position that share a name, or both lack one ("Rider"), get one key and
    // are merged.
    const QString id = text(row, {"riderId", "id", "userId"});
    if (!id.isEmpty())
        return id;
    if (const auto point = latLng(row))
        return QString::number(point->latitude, 'f', 6) + QLatin1Char(':') + QString::number(point->longitude, 'f', 6);
    return riderName(row);
}

QStringList branchIdsFrom(const Json& row)
{
    QStringList ids;
    if (!row.is_object())
        return ids;
    // branchIds wins over branches when present. A list of plain ids or objects with id or
    // branchId is read, and an empty list returns no ids without looking at branchId.
    const Json* value = json::present(row, "branchIds");
    if (!value)
        value = json::present(row, "branches");
    if (value && value->is_array()) {
        for (const Json& element : *value) {
            const QString id
                = element.is_object() ? text(element, {"id", "branchId"}) : json::textOf(element).trimmed();
            if (!id.isEmpty())
                ids.append(id);
        }
        return ids;
    }
    const QString single = json::trimmedText(json::present(row, "branchId"));
    if (!single.isEmpty())
        ids.append(single);
    return ids;
}

QString distanceKm(const Json& row)
{
    const auto km = decimal(row, {"totalDistanceKm", "distanceKm", "routeKm"});
    if (!km)
        return QStringLiteral("0.0");
    // Whole values print without decimals (3.0 gives "3") and others with one decimal (2.46 gives
    // "2.5"); no value gives "0.0".
    if (*km == std::floor(*km) && std::fabs(*km) < 1e15)
        return QString::number(qint64(*km));
    return QString::number(*km, 'f', 1);
}

qint64 completedDeliveries(const Json& row)
{
    return integer(row, {"deliveriesCompleted", "completedDeliveries", "deliveredOrders", "completedOrders"});
}

std::optional<MapPoint> branchLatLng(const std::optional<Branch>& branch)
{
    if (!branch)
        return std::nullopt;
    const double lat = branch->latitude();
    const double lng = branch->longitude();
    // A branch within a millionth of a degree of 0,0 is treated as having no position.
    if (std::fabs(lat) < 0.000001 && std::fabs(lng) < 0.000001)
        return std::nullopt;
    return MapPoint::make(lat, lng);
}

namespace {

bool isBusyFamily(const QString& s)
{
    static const QStringList busy = {QStringLiteral("BUSY"), QStringLiteral("ASSIGNED"), QStringLiteral("ACCEPTED"),
        QStringLiteral("PICKED_UP"), QStringLiteral("DISPATCHED"), QStringLiteral("ON_ROUTE")};
    return busy.contains(s);
}

} // namespace

// ARGB colours. BREAK has its own colour here but falls to gray in staticMarkerColor.
QRgb statusColor(const QString& status)
{
    const QString s = status.toUpper();
    if (s == QLatin1String("ONLINE"))
        return 0xFF16A34A;
    if (s == QLatin1String("IDLE"))
        return 0xFF2563EB;
    if (isBusyFamily(s))
        return 0xFFF59E0B;
    if (s == QLatin1String("BREAK"))
        return 0xFF4B5563;
    if (s == QLatin1String("FAILED"))
        return 0xFFDC2626;
    return 0xFF9CA3AF;
}

QString staticMarkerColor(const QString& status)
{
    const QString s = status.toUpper();
    if (s == QLatin1String("ONLINE"))
        return QStringLiteral("green");
    if (s == QLatin1String("IDLE"))
        return QStringLiteral("blue");
    if (isBusyFamily(s))
        return QStringLiteral("orange");
    if (s == QLatin1String("FAILED"))
        return QStringLiteral("red");
    return QStringLiteral("gray");
}

QString coord(const MapPoint& point)
{
    return QString::number(point.latitude, 'f', 6) + QLatin1Char(',') + QString::number(point.longitude, 'f', 6);
}

double markerHue(QRgb color)
{
    // hsvHueF gives -1 for achromatic colours, which becomes hue 0; other hues are scaled from
    // 0..1 to degrees.
    const double h = QColor::fromRgba(color).hsvHueF();
    return h < 0 ? 0.0 : h * 360.0;
}

std::optional<Branch> selectedBranchFrom(const QList<Branch>& branches, const std::optional<QString>& selectedId)
{
    if (branches.isEmpty())
        return std::nullopt;
    // A blank or unmatched id falls back to the first branch.
    const QString id = selectedId.value_or(QString()).trimmed();
    if (!id.isEmpty())
        for (const Branch& b : branches)
            if (b.id() == id)
                return b;
    return branches.first();
}

} // namespace delivery

namespace delivery {

QList<Json> mergeRiderRows(const QList<Json>& workload, const QList<Json>& performance, const QList<Json>& liveMap)
{
    QStringList order;
    QHash<QString, Json> merged;
    // Feeds merge in this order, so a field present in several feeds takes the live-map value over
    // performance, and performance over workload. A rider's first appearance fixes its place
    // before sorting.
    for (const QList<Json>* feed : {&workload, &performance, &liveMap}) {
        for (const Json& row : *feed) {
            if (!row.is_object())
                continue;
            const QString key = riderKey(row);
            auto it = merged.find(key);
            if (it == merged.end()) {
                order.append(key);
                it = merged.insert(key, Json::object());
            }
            for (auto entry = row.begin(); entry != row.end(); ++entry)
                (*it)[entry.key()] = entry.value();
        }
    }
    QList<Json> rows;
    rows.reserve(order.size());
    for (const QString& key : order)
        rows.append(merged.value(key));
    // Riders with more active deliveries come first; ties sort by name, and stable_sort keeps
    // merged order for equal names.
    std::stable_sort(rows.begin(), rows.end(), [](const Json& a, const Json& b) {
        const qint64 ca = activeDeliveries(a);
        const qint64 cb = activeDeliveries(b);
        if (ca != cb)
            return ca > cb;
        return riderName(a) < riderName(b); // QString compares UTF-16 code units
    });
    return rows;
}

RiderCounts riderCounts(const QList<Json>& merged)
{
    // DISPATCHED and ON_ROUTE, busy for the colours, count as neither available nor busy here,
    // though their active deliveries still add to activeOrders.
    static const QStringList available = {QStringLiteral("ONLINE"), QStringLiteral("IDLE")};
    static const QStringList busy
        = {QStringLiteral("BUSY"), QStringLiteral("ASSIGNED"), QStringLiteral("ACCEPTED"), QStringLiteral("PICKED_UP")};
    RiderCounts counts;
    counts.riders = int(merged.size());
    for (const Json& row : merged) {
        const QString status = riderStatus(row);
        if (available.contains(status))
            ++counts.available;
        else if (busy.contains(status))
            ++counts.busy;
        counts.activeOrders += activeDeliveries(row);
    }
    return counts;
}

} // namespace delivery
