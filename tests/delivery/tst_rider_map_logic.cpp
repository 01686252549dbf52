/*
 * Tests the helpers behind the rider map: merging rider rows from three sources, status colours
 * and counts, distance text, choosing the map centre, and building the static map query and URL.
 * It also paints the fallback grid and the bike marker into images and checks pixels. No fixture
 * or backend is involved. Inputs are JSON parsed from literals and Branch values built at chosen
 * coordinates. A StaticMapRequest bundles riders, an optional branch, a fallback centre, a pixel
 * size and a key; staticMapRawQuery turns it into the percent-encoded query that staticMapUrl
 * appends to a base origin.
 */
#include "support/test_registry.h"

#include "models/delivery_readers.h"
#include "screens/delivery/rider_map.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

// The parse result is dereferenced unchecked, so every literal passed here must be valid JSON.
Json obj(const char* text) { return *json::parse(QByteArray(text)); }

// Only the coordinates vary; name, id and the other fields are fixed.
Branch branchAt(double lat, double lng)
{
    return Branch("b1", "Central", "", lat, lng, "", "", true, 0, 0, Json::object(), std::nullopt);
}

Json rider(const QString& id, const QString& status, double lat, double lng)
{
    return Json{{"riderId", id.toStdString()}, {"status", status.toStdString()}, {"lat", lat}, {"lng", lng}};
}

QString decoded(const QByteArray& raw) { return QUrl::fromPercentEncoding(raw); }

// Returns the decoded value of each markers= parameter in query order; 8 is the length of
// "markers=".
QStringList markersOf(const QByteArray& raw)
{
    QStringList out;
    for (const QByteArray& part : raw.split('&'))
        if (part.startsWith("markers="))
            out << QUrl::fromPercentEncoding(part.mid(8));
    return out;
}

// The default centre that the map falls back to when neither rider nor branch gives a usable
// position.
const delivery::MapPoint kCenter{rider_map::defaultLatitude, rider_map::defaultLongitude};

} // namespace

class TestRiderMapLogic : public QObject {
    Q_OBJECT

private slots:
    void mergeAndSummary()
    {
        // The live map wins over workload; keys only workload has are kept.
        const QList<Json> merged = delivery::mergeRiderRows({obj(R"({"riderId":"r1","activeDeliveries":2,"shift":"A"})")},
            {}, {obj(R"({"riderId":"r1","activeDeliveries":3,"lat":1,"lng":2})")});
        QCOMPARE(merged.size(), 1);
        QCOMPARE(delivery::activeDeliveries(merged.first()), 3);
        QCOMPARE(json::textOf(json::find(merged.first(), "shift")), QStringLiteral("A"));

        // "riderId" and "id" of one value are one rider; nameless rows without ids collapse into "Rider".
        QCOMPARE(delivery::mergeRiderRows({obj(R"({"riderId":"x"})")}, {obj(R"({"id":"x"})")}, {}).size(), 1);
        // All three rows have neither id nor name, so they share the key "Rider" and merge into
        // one.
        QCOMPARE(delivery::mergeRiderRows({obj(R"({})"), obj(R"({"status":"IDLE"})")}, {obj(R"({})")}, {}).size(), 1);
        QCOMPARE(delivery::riderKey(delivery::mergeRiderRows({obj(R"({})")}, {}, {}).first()), QStringLiteral("Rider"));

        // Most active first, then names by code units (upper case before lower case).
        const QList<Json> sorted = delivery::mergeRiderRows(
            {obj(R"({"id":"1","name":"bilal","activeDeliveries":1})"), obj(R"({"id":"2","name":"Zara","activeDeliveries":1})"),
                obj(R"({"id":"3","name":"amir","activeDeliveries":4})")},
            {}, {});
        QStringList names;
        for (const Json& r : sorted)
            names << delivery::riderName(r);
        QCOMPARE(names, QStringList({"amir", "Zara", "bilal"}));

        const QList<Json> statuses = {obj(R"({"id":"1","status":"idle","activeOrders":2})"),
            obj(R"({"id":"2","status":"ONLINE"})"), obj(R"({"id":"3","status":"PICKED_UP","activeOrders":1})"),
            obj(R"({"id":"4","status":"ON_ROUTE"})"), obj(R"({"id":"5"})")};
        // Five rows in all, including one with no status; an empty list gives zero in every field.
        QCOMPARE(delivery::riderCounts(statuses), (delivery::RiderCounts{5, 2, 1, 3}));
        QCOMPARE(delivery::riderCounts({}), (delivery::RiderCounts{0, 0, 0, 0}));
    }

    void colours_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<QString>("word");
        QTest::addColumn<double>("hue");
        // Status matching ignores case (idle, picked_up); BREAK and ON_BREAK get different grays,
        // and OFFLINE shares ON_BREAK's.
        const QList<std::tuple<QString, QRgb, QString, double>> cases = {
            {"ONLINE", 0xFF16A34A, "green", 142.1}, {"idle", 0xFF2563EB, "blue", 221.2},
            {"picked_up", 0xFFF59E0B, "orange", 37.7}, {"ON_ROUTE", 0xFFF59E0B, "orange", 37.7},
            {"DISPATCHED", 0xFFF59E0B, "orange", 37.7}, {"BREAK", 0xFF4B5563, "gray", 215.0},
            {"FAILED", 0xFFDC2626, "red", 0.0}, {"ON_BREAK", 0xFF9CA3AF, "gray", 217.9},
            {"OFFLINE", 0xFF9CA3AF, "gray", 217.9}};
        for (const auto& [status, color, word, hue] : cases)
            QTest::addRow("%s", qPrintable(status)) << status << color << word << hue;
    }
    void colours()
    {
        QFETCH(QString, status);
        QFETCH(QRgb, color);
        QFETCH(QString, word);
        QFETCH(double, hue);
        QCOMPARE(delivery::statusColor(status), color);
        QCOMPARE(delivery::staticMarkerColor(status), word);
        // Hue is compared within 0.1 degree, and on failure the message shows the actual hue.
        QVERIFY2(qAbs(delivery::markerHue(color) - hue) < 0.1, qPrintable(QString::number(delivery::markerHue(color))));
    }

    void distance_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("expected");
        // Any of distanceKm, routeKm or totalDistanceKm is read, as a number or a string; whole
        // values show no decimals, fractions one place (3.25 becomes 3.3), and a missing value
        // shows 0.0.
        const QList<std::pair<const char*, QString>> distances = {{R"({})", "0.0"}, {R"({"distanceKm":12})", "12"},
            {R"({"routeKm":12.5})", "12.5"}, {R"({"totalDistanceKm":"7"})", "7"}, {R"({"distanceKm":3.25})", "3.3"}};
        for (const auto& [row, expected] : distances)
            QTest::addRow("%s", row) << QByteArray(row) << expected;
    }
    void distance()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, expected);
        QCOMPARE(delivery::distanceKm(obj(row.constData())), expected);
    }

    void cardReaders()
    {
        // A count given as a string is read as a number; a missing one gives 0.
        QCOMPARE(delivery::completedDeliveries(obj(R"({"completedOrders":"5"})")), 5);
        QCOMPARE(delivery::completedDeliveries(obj(R"({})")), 0);
    }

    void branchPositionAndCentre()
    {
        // A position is refused when there is no branch, when it is 0,0 or as near to it as
        // 0.0000005, or when the latitude is out of range; 0.00001 already counts as located.
        QVERIFY(!delivery::branchLatLng(std::nullopt));
        QVERIFY(!delivery::branchLatLng(branchAt(0, 0)));
        QVERIFY(!delivery::branchLatLng(branchAt(0.0000005, -0.0000005)));
        QVERIFY(!delivery::branchLatLng(branchAt(91, 10)));
        QVERIFY(delivery::branchLatLng(branchAt(0.00001, 0)));
    }

    // The map's centre: the located rider, else the branch, else the default place.
    void centre_data()
    {
        QTest::addColumn<bool>("withRider");
        QTest::addColumn<bool>("withBranch");
        QTest::addColumn<double>("branchLat");
        QTest::addColumn<double>("branchLng");
        QTest::addColumn<QString>("expected");
        // coord prints six decimals; a branch at exactly 0,0 falls back to the default place.
        QTest::newRow("rider before branch") << true << true << 31.0 << 74.0 << "24.500000,67.100000";
        QTest::newRow("branch") << false << true << 31.0 << 74.0 << "31.000000,74.000000";
        QTest::newRow("branch at 0, 0") << false << true << 0.0 << 0.0 << "33.598957,73.017912";
        QTest::newRow("no branch") << false << false << 0.0 << 0.0 << "33.598957,73.017912";
    }
    void centre()
    {
        QFETCH(bool, withRider);
        QFETCH(bool, withBranch);
        QFETCH(double, branchLat);
        QFETCH(double, branchLng);
        QFETCH(QString, expected);
        const QList<Json> mapped = withRider ? QList<Json>{rider("r1", "ONLINE", 24.5, 67.1)} : QList<Json>();
        const std::optional<Branch> branch = withBranch ? std::optional<Branch>(branchAt(branchLat, branchLng)) : std::nullopt;
        QCOMPARE(delivery::coord(rider_map::centerFor(mapped, branch)), expected);
    }

    void staticMapQuery()
    {
        rider_map::StaticMapRequest none{{}, std::nullopt, kCenter, 640, 280, "K"};
        // With nothing to mark, the query centres on the default place at zoom 13, and the comma
        // is encoded as %2C.
        QCOMPARE(rider_map::staticMapRawQuery(none),
            QByteArray("size=640x280&scale=2&format=png&maptype=roadmap&key=K&center=33.598957%2C73.017912&zoom=13"));

        rider_map::StaticMapRequest branchOnly{{}, branchAt(31.5, 74.35), kCenter, 640, 280, "K"};
        // The branch marker is yellow with label B, and a lone branch keeps zoom 13.
        QCOMPARE(markersOf(rider_map::staticMapRawQuery(branchOnly)), QStringList({"color:yellow|label:B|31.500000,74.350000"}));
        QVERIFY(rider_map::staticMapRawQuery(branchOnly).endsWith("&zoom=13"));
        QVERIFY(rider_map::staticMapRawQuery(branchOnly).contains("color%3Ayellow%7Clabel%3AB%7C31.500000%2C74.350000"));

        rider_map::StaticMapRequest oneRider{{rider("r", "BUSY", 1, 2)}, std::nullopt, kCenter, 640, 280, "K"};
        QCOMPARE(markersOf(rider_map::staticMapRawQuery(oneRider)), QStringList({"color:orange|label:1|1.000000,2.000000"}));
        // BUSY is drawn orange, and a lone rider gets zoom 14 instead.
        QVERIFY(rider_map::staticMapRawQuery(oneRider).endsWith("&zoom=14"));

        rider_map::StaticMapRequest both{{rider("r", "ONLINE", 1, 2)}, branchAt(3, 4), kCenter, 640, 280, "K"};
        // With two markers, neither centre nor zoom is sent, so the markers alone frame the map.
        QVERIFY(!rider_map::staticMapRawQuery(both).contains("center="));
        QVERIFY(!rider_map::staticMapRawQuery(both).contains("zoom="));

        // Twenty riders: 16 drawn, labels 1..9 by position; a row without a
        // position is skipped and lets no 17th in.
        QList<Json> twenty;
        for (int i = 0; i < 20; ++i)
            twenty << rider(QString::number(i), "IDLE", 10 + i * 0.01, 20);
        rider_map::StaticMapRequest many{twenty, branchAt(3, 4), kCenter, 640, 280, "K"};
        QStringList markers = markersOf(rider_map::staticMapRawQuery(many));
        // Sixteen riders plus the branch make 17 markers; with the branch first, index 9 is the
        // ninth rider with label 9 and index 10 the tenth, which is unlabelled.
        QCOMPARE(markers.size(), 17);
        QVERIFY(markers.at(9).startsWith("color:blue|label:9|"));
        QVERIFY(markers.at(10).startsWith("color:blue|10."));
        twenty[2] = obj(R"({"riderId":"x","status":"IDLE"})");
        many.riders = twenty;
        many.branch = std::nullopt;
        markers = markersOf(rider_map::staticMapRawQuery(many));
        // Without the branch and with the third row unplaced, 15 markers remain; labels follow
        // each row's position in the list, so the fourth row, now at index 2, keeps label 4.
        QCOMPARE(markers.size(), 15);
        QVERIFY(markers.at(2).startsWith("color:blue|label:4|"));
    }

    // Sizes clamp and round half away from zero.
    void staticMapSize_data()
    {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<QString>("expected");
        // Width is clamped to 180..640 and height is raised to at least 160; 300.5 rounds to 301.
        const QList<std::tuple<double, double, QString>> sizes = {{100, 280, "180x280"}, {1000, 280, "640x280"},
            {300.5, 280, "301x280"}, {640, 100, "640x160"}, {640, 220, "640x220"}};
        for (const auto& [w, h, expected] : sizes)
            QTest::addRow("%gx%g", w, h) << w << h << expected;
    }
    void staticMapSize()
    {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(QString, expected);
        rider_map::StaticMapRequest r{{}, std::nullopt, kCenter, w, h, "K"};
        QCOMPARE(decoded(rider_map::staticMapRawQuery(r).split('&').first()), QStringLiteral("size=") + expected);
    }

    void originsAndKeys()
    {
        QVERIFY(rider_map::originAllowed("https://maps.example.com"));
        QVERIFY(rider_map::originAllowed("http://127.0.0.1:8080"));
        QVERIFY(rider_map::originAllowed("http://localhost:1"));
        QVERIFY(!rider_map::originAllowed("http://maps.example.com"));
        QVERIFY(!rider_map::originAllowed("ftp://127.0.0.1"));
        QVERIFY(!rider_map::originAllowed(""));
        // A key of only spaces does not count as configured.
        QVERIFY(!rider_map::keyConfigured("   "));
        rider_map::StaticMapRequest r{{}, std::nullopt, kCenter, 640, 280, "K"};
        // A refused origin yields an invalid URL, while a trailing slash on an allowed base does
        // not double the path separator.
        QVERIFY(!rider_map::staticMapUrl("http://maps.example.com", r).isValid());
        QCOMPARE(rider_map::staticMapUrl("https://maps.example.com/", r).toString(QUrl::FullyEncoded),
            QStringLiteral("https://maps.example.com/maps/api/staticmap?") + rider_map::staticMapRawQuery(r));
    }

    void pictures()
    {
        QImage grid(200, 100, QImage::Format_ARGB32);
        grid.fill(Qt::white);
        {
            QPainter p(&grid);
            rider_map::paintMapGrid(&p, grid.size());
        }
        // The grid paints a line at x 34 but leaves x 0 and x 20 white.
        QVERIFY(grid.pixel(34, 5) != qRgb(255, 255, 255));
        QCOMPARE(grid.pixel(0, 5), qRgb(255, 255, 255));
        QCOMPARE(grid.pixel(20, 5), qRgb(255, 255, 255));

        const QByteArray png = rider_map::bikeMarkerPng(0xFF16A34A);
        QVERIFY(png.startsWith("\x89PNG"));
        QImage marker;
        QVERIFY(marker.loadFromData(png, "PNG"));
        // The marker is a 112-pixel square PNG whose pixel at (56, 28) is exactly the requested
        // status colour.
        QCOMPARE(marker.size(), QSize(112, 112));
        QCOMPARE(QColor(marker.pixel(56, 28)).rgb(), QColor(0xFF16A34A).rgb());
    }
};

OVENLARK_TEST(TestRiderMapLogic)
#include "tst_rider_map_logic.moc"
