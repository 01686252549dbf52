#pragma once

// What the rider map draws, without widgets: the static map request, the
// centre of the map, the grid of the placeholder and the bike marker picture.

#include "client/api_handler.h"
#include "models/branch.h"
#include "models/delivery_readers.h"

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QUrl>

#include <optional>

class QPainter;

namespace rider_map {

inline constexpr double defaultLatitude = 33.598957;
inline constexpr double defaultLongitude = 73.017912;
inline constexpr int maxMarkedRiders = 16;
inline constexpr int maxPins = 8;
inline const QString requestPath = QStringLiteral("/maps/api/staticmap");

// The rows with a position, in order.
QList<Json> mappedRiders(const QList<Json>& riders);
// The first mapped rider's position, else the branch's, else the default centre.
delivery::MapPoint centerFor(const QList<Json>& mapped, const std::optional<Branch>& branch);

struct StaticMapRequest {
    QList<Json> riders; // rows with a position
    std::optional<Branch> branch;
    delivery::MapPoint center;
    double width = 640;  // the space given (clamped to 180..640 and rounded)
    double height = 280; // (160..640)
    QString key;
};
// The query parameters in order: size, scale, format, maptype, key, the
// markers, then center and zoom only when fewer than two markers are drawn.
QueryParams staticMapQuery(const StaticMapRequest& request);
// The query as sent: every value percent-encoded ("|", ":" and "," too).
QByteArray staticMapRawQuery(const StaticMapRequest& request);
// `origin` + the request path + the query; an invalid address when the
// origin is not allowed (see originAllowed).
QUrl staticMapUrl(const QString& origin, const StaticMapRequest& request);
// The key travels in the query: only https origins, or loopback (tests, the demo).
bool originAllowed(const QString& origin);
// A key made only of blanks is no key.
bool keyConfigured(const QString& key);

// The placeholder's street grid and yellow curve over an area of `size`.
void paintMapGrid(QPainter* painter, const QSizeF& size);
// A 112 x 112 marker: a shadow, a disc of `color`, a white ring and a white
// motorcycle, encoded as PNG.
QByteArray bikeMarkerPng(QRgb color);

} // namespace rider_map
