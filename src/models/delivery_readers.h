#pragma once

// The lenient readers of the delivery desk's rows. Rows stay the backend's
// objects (member order kept); every value shown is read through these, each
// taking alternative keys in order and never failing on a missing or odd value.

#include "models/branch.h"
#include "helpers/json.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringList>

#include <exception>
#include <initializer_list>
#include <optional>

namespace delivery {

using Keys = std::initializer_list<const char*>;

// A place on the map. Made only from a latitude within -90..90 and a longitude
// within -180..180; a longitude of exactly 180 is held as -180.
struct MapPoint {
    double latitude = 0;
    double longitude = 0;
    static std::optional<MapPoint> make(double latitude, double longitude);
    bool operator==(const MapPoint&) const = default;
};

// The first key whose value, in text form and trimmed, is not empty; else `fallback`.
QString text(const Json& row, Keys keys, const QString& fallback = {});
// text(), or "0" when that is empty.
QString any(const Json& row, Keys keys);
// The first key giving a whole number: integers as they are, other numbers
// rounded (halves away from zero), text parsed as a whole number; else 0.
qint64 integer(const Json& row, Keys keys);
// The first key giving a decimal: numbers as they are, text parsed; else none.
std::optional<double> decimal(const Json& row, Keys keys);
// "PKR " and the amount: below 10000 in magnitude whole units, else minor
// units divided by 100; two decimals only when not whole; no grouping.
QString money(qint64 amount);
// What a person reads of a failure: the backend's own message without its
// status code, or the failure's text when it did not come from the backend.
QString failureText(std::exception_ptr error);
// The objects of a list, in order; anything else gives an empty list.
QList<Json> maps(const Json& value);
QList<Json> maps(const QList<Json>& values);
// Display words of a code or key: "PICKED_UP" -> "Picked Up", "orderNumber" -> "Order Number".
QString pretty(const QString& code);

// ---- rider rows ----
qint64 activeDeliveries(const Json& row);
QString riderStatus(const Json& row); // upper case, "OFFLINE" when missing
QString riderName(const Json& row);   // "Rider" when missing
std::optional<MapPoint> latLng(const Json& row);
// The rider's id; else its position "lat:lng" with six decimals; else its name.
QString riderKey(const Json& row);
QStringList branchIdsFrom(const Json& row);
// "0.0" when missing; whole numbers without decimals, others with one.
QString distanceKm(const Json& row);
qint64 completedDeliveries(const Json& row);

// ---- map readers ----
// The branch's position; none without a branch, at (about) 0, 0 or out of range.
std::optional<MapPoint> branchLatLng(const std::optional<Branch>& branch);
QRgb statusColor(const QString& status);
QString staticMarkerColor(const QString& status);
// "33.598957,73.017912".
QString coord(const MapPoint& point);
// The hue of the colour in degrees, 0 up to 360.
double markerHue(QRgb color);

// ---- rows of the desk ----
// The branch the overview shows: the one whose id equals the trimmed `selectedId`,
// else the first; none when there are no branches.
std::optional<Branch> selectedBranchFrom(const QList<Branch>& branches, const std::optional<QString>& selectedId);

} // namespace delivery

namespace delivery {

// The three rider feeds merged by rider key (workload, then performance, then
// the live map; a later feed's values win, keys it lacks are kept), in order
// of first appearance, then by active deliveries (most first) and name (code
// units).
QList<Json> mergeRiderRows(const QList<Json>& workload, const QList<Json>& performance, const QList<Json>& liveMap);

struct RiderCounts {
    int riders = 0;
    int available = 0;
    int busy = 0;
    qint64 activeOrders = 0;
    bool operator==(const RiderCounts&) const = default;
};
RiderCounts riderCounts(const QList<Json>& merged);

} // namespace delivery
