/*
 * Works out the static rider map without widgets. It keeps the riders that have a position and
 * picks a centre for the map. It builds the static map query, with a branch marker and numbered
 * rider markers, and checks which origins may receive the key before putting the URL together.
 * staticMapUrl() checks the origin, then encodes staticMapQuery() through staticMapRawQuery(). It
 * also paints the placeholder grid and renders a bike marker as PNG bytes.
 */
#include "screens/delivery/rider_map.h"

#include "client/api_handler.h"
#include "theme/app_paint.h"
#include "theme/glyphs/delivery_glyphs.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace rider_map {

// Order is kept, so marker labels in staticMapQuery match positions in this list.
QList<Json> mappedRiders(const QList<Json>& riders)
{
    QList<Json> out;
    for (const Json& row : riders)
        if (delivery::latLng(row))
            out.append(row);
    return out;
}

delivery::MapPoint centerFor(const QList<Json>& mapped, const std::optional<Branch>& branch)
{
    // Only the first row is tried; for rows that have passed through mappedRiders, its position is
    // always present.
    if (!mapped.isEmpty())
        if (const auto point = delivery::latLng(mapped.first()))
            return *point;
    if (const auto point = delivery::branchLatLng(branch))
        return *point;
    return delivery::MapPoint{defaultLatitude, defaultLongitude};
}

QueryParams staticMapQuery(const StaticMapRequest& request)
{
    // The size is clamped, then rounded: a width of 900.4 gives 640 and 300.6 gives 301, so the
    // size reads "301x280" at the default height.
    const qint64 w = std::llround(std::clamp(request.width, 180.0, 640.0));
    const qint64 h = std::llround(std::clamp(request.height, 160.0, 640.0));
    QueryParams query{{QStringLiteral("size"), QStringLiteral("%1x%2").arg(w).arg(h)},
        {QStringLiteral("scale"), QStringLiteral("2")}, {QStringLiteral("format"), QStringLiteral("png")},
        {QStringLiteral("maptype"), QStringLiteral("roadmap")}, {QStringLiteral("key"), request.key}};
    int markers = 0;
    // The branch marker comes first, yellow and labelled B, and counts towards `markers`.
    if (const auto branch = delivery::branchLatLng(request.branch)) {
        query.append({QStringLiteral("markers"), QStringLiteral("color:yellow|label:B|") + delivery::coord(*branch)});
        ++markers;
    }
    // Only the first maxMarkedRiders (16) rows are looked at. A row without a position is skipped
    // but still uses its index, so labels follow list positions rather than markers drawn.
    for (int i = 0; i < request.riders.size() && i < maxMarkedRiders; ++i) {
        const Json& row = request.riders.at(i);
        const auto point = delivery::latLng(row);
        if (!point)
            continue;
        QString value = QStringLiteral("color:") + delivery::staticMarkerColor(delivery::riderStatus(row));
        // A label is a single character, so rows 0 to 8 show 1 to 9; rows 9 to 15 get a coloured
        // marker with no label.
        if (i < 9)
            value += QStringLiteral("|label:") + QString::number(i + 1);
        value += QLatin1Char('|') + delivery::coord(*point);
        query.append({QStringLiteral("markers"), value});
        ++markers;
    }
    // With two or more markers, no center or zoom is sent and the service frames the markers
    // itself. A branch alone gives one marker, so the query gets center and zoom 13; one rider
    // without a branch gets zoom 14.
    if (markers < 2) {
        query.append({QStringLiteral("center"), delivery::coord(request.center)});
        query.append({QStringLiteral("zoom"), request.riders.isEmpty() ? QStringLiteral("13") : QStringLiteral("14")});
    }
    return query;
}

QByteArray staticMapRawQuery(const StaticMapRequest& request)
{
    return ApiHandler::encodeQuery(staticMapQuery(request));
}

bool originAllowed(const QString& origin)
{
    // StrictMode rejects malformed text, and an origin carrying user info is refused, as is one
    // with no host.
    const QUrl url(origin.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

bool keyConfigured(const QString& key) { return !key.trimmed().isEmpty(); }

QUrl staticMapUrl(const QString& origin, const StaticMapRequest& request)
{
    if (!originAllowed(origin))
        return {};
    QString base = origin.trimmed();
    // Trailing slashes are dropped so the path does not start with "//".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + requestPath, QUrl::StrictMode);
    // Already fully encoded: StrictMode keeps it byte for byte.
    url.setQuery(QString::fromLatin1(staticMapRawQuery(request)), QUrl::StrictMode);
    return url;
}

// Lines are drawn every 34 px starting at 34, so none falls on the edges. The curve's points are
// fractions of the size, so it scales with the area. save() and restore() leave the caller's
// painter as it was.
void paintMapGrid(QPainter* p, const QSizeF& size)
{
    const qreal w = size.width();
    const qreal h = size.height();
    p->save();
    QColor line(0xD1, 0xD5, 0xDB);
    line.setAlphaF(0.45f);
    p->setPen(QPen(line, 1));
    for (qreal x = 34; x < w; x += 34)
        p->drawLine(QPointF(x, 0), QPointF(x, h));
    for (qreal y = 34; y < h; y += 34)
        p->drawLine(QPointF(0, y), QPointF(w, y));
    QColor curve(0xF6, 0xD6, 0x4A);
    curve.setAlphaF(0.42f);
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(curve, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path(QPointF(0.10 * w, 0.72 * h));
    path.quadTo(QPointF(0.34 * w, 0.42 * h), QPointF(0.58 * w, 0.56 * h));
    path.quadTo(QPointF(0.78 * w, 0.68 * h), QPointF(0.92 * w, 0.30 * h));
    p->setBrush(Qt::NoBrush);
    p->drawPath(path);
    p->restore();
}

QByteArray bikeMarkerPng(QRgb color)
{
    QImage image(112, 112, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so it has finished before the image is encoded.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 51));
        // The shadow has the disc's radius but sits 8 px lower, so only its lower edge shows
        // beneath the disc.
        p.drawEllipse(QPointF(56, 64), 38, 38);
        p.setBrush(QColor::fromRgba(color));
        p.drawEllipse(QPointF(56, 56), 38, 38);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 5));
        p.drawEllipse(QPointF(56, 56), 38, 38);
        // The motorcycle, about the size of a 42 px glyph, in the middle.
        paintGlyph(&p, glyph::Motorcycle, QRectF(56 - 21, 56 - 22, 42, 42), Qt::white);
    }
    // QBuffer writes the PNG bytes into `png`; if encoding fails, the array stays empty.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace rider_map
