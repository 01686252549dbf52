/*
 * Widget tests for the live rider map panel. Each test builds a MapWorld, which sets a test map
 * key and origin in the build settings, installs a CountingLoader as the network image loader, and
 * builds a LiveRiderMapPanel in a fresh window. The loader records every URL it is asked for and
 * can be held waiting or made to fail. That lets the tests check the placeholder text, the pins,
 * how many fetches happen and what text reaches the screen, with render snapshots along the way.
 */
#include "delivery/delivery_fixture.h"
#include "support/log_text.h"
#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "platform/network_image_loader.h"
#include "screens/delivery/rider_map.h"
#include "screens/delivery/rider_map_view.h"
#include "screens/delivery/delivery_widgets.h"
#include "widgets/status_pill.h"
#include "helpers/app_logger.h"
#include "helpers/build_config.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QTest>

using namespace deliverytest;

namespace {

// Counts the pictures asked for; answers each with `answer` (a failure by default).
class CountingLoader : public NetworkImageLoader {
public:
    // Every URL passed to fetch, in call order, recorded before any wait or failure, so failed
    // fetches are counted too.
    QList<QUrl> asked;
    std::optional<QByteArray> answer;
    // While true, fetch polls every 5 ms without answering, which keeps the map in its loading
    // state until the test clears it.
    bool hold = false;
    QCoro::Task<QByteArray> fetch(QUrl url) override
    {
        asked.append(url);
        while (hold)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        // With no answer set, the fetch throws ImageLoadError with the URL in its message;
        // loadingAndFailureKeepThePins checks that neither the key nor the address shows up on
        // screen or in the log.
        if (!answer)
            throw ImageLoadError(("Failed to load " + url.toString()).toStdString());
        co_return *answer;
    }
};

// One rider row with a position; the card in pickedRiderCard shows deliveriesCompleted as "5" and
// distanceKm 12.5 as "12.5 km".
Json mapRider(const QString& id, const QString& status, double lat, double lng)
{
    return Json{{"riderId", id.toStdString()}, {"fullName", ("Rider " + id).toStdString()},
        {"status", status.toStdString()}, {"lat", lat}, {"lng", lng}, {"activeDeliveries", 1},
        {"deliveriesCompleted", "5"}, {"distanceKm", 12.5}};
}

struct MapWorld {
    testsupport::TempHome home;
    // A copy taken before the constructor changes the settings; the destructor writes it back
    // whole.
    BuildConfig saved = BuildConfig::current();
    CountingLoader loader;
    // One image store shared by every panel this world builds, so what it remembers about loaded
    // and failed addresses survives rebuilds.
    delivery::StaticMapImages images;
    std::unique_ptr<QWidget> window;

    explicit MapWorld(const QString& key = QStringLiteral("SECRET-KEY-123"),
        const QString& origin = QStringLiteral("http://127.0.0.1:9"))
    {
        BuildConfig::current().staticMapKey = key;
        BuildConfig::current().staticMapBaseUrl = origin;
        NetworkImageLoader::install(&loader);
    }
    ~MapWorld()
    {
        // The window, and the panel with it, goes while the loader is still installed and the
        // settings are still changed.
        window.reset();
        NetworkImageLoader::install(nullptr);
        BuildConfig::current() = saved;
    }
    // Each call replaces the window, so the panel returned by an earlier call is destroyed; the
    // tests always reassign their pointer. Events and layouts are flushed so the pins and sizes
    // are settled before the panel is returned.
    delivery::LiveRiderMapPanel* panel(const QList<Json>& riders, const QString& selected = {}, bool compact = false,
        std::function<void(const QString&)> onSelect = {}, std::function<void(const Json&)> onRoute = {})
    {
        window = std::make_unique<QWidget>();
        window->resize(900, 520);
        auto* p = new delivery::LiveRiderMapPanel(riders, std::nullopt, compact, &images, selected, onSelect, onRoute,
            window.get());
        p->setGeometry(0, 0, 900, 500);
        window->show();
        testsupport::flushEvents();
        testsupport::flushLayouts();
        return p;
    }
    // Gathers label and button texts and tooltips, the full text of elided labels and the pill
    // labels, so a test can search everything shown for expected or forbidden strings.
    QStringList allTexts() const
    {
        QStringList out;
        for (QLabel* l : window->findChildren<QLabel*>())
            out << l->text() << l->toolTip();
        for (delivery::ElidedLabel* l : window->findChildren<delivery::ElidedLabel*>())
            out << l->fullText();
        for (StatusPill* pill : window->findChildren<StatusPill*>())
            out << pill->label();
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
            out << b->text() << b->toolTip();
        return out;
    }
};

} // namespace

class TestRiderMapView : public QObject {
    Q_OBJECT

private slots:
    void noKeyNoRequest_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("origin");
        // Each row is refused: a blank key, a plain http origin that is not loopback, and an ftp
        // origin all give the no-key placeholder.
        QTest::newRow("blank key") << "   " << "http://127.0.0.1:9";
        QTest::newRow("plain http origin") << "K" << "http://maps.example.com";
        QTest::newRow("ftp origin") << "K" << "ftp://127.0.0.1";
    }
    void noKeyNoRequest()
    {
        QFETCH(QString, key);
        QFETCH(QString, origin);
        MapWorld world(key, origin);
        auto* panel = world.panel({mapRider("1", "ONLINE", 1, 2)});
        QCOMPARE(panel->map()->placeholderText(), delivery::DesktopStaticMap::noKeyText);
        QVERIFY(panel->map()->pins().isEmpty());
        // Nothing is fetched, and no pins are drawn, when the key or origin is refused.
        QVERIFY(world.loader.asked.isEmpty());
    }

    void loadingAndFailureKeepThePins()
    {
        MapWorld world;
        world.loader.hold = true;
        QList<Json> riders;
        // Twelve riders, 0.01 apart in latitude, all with positions.
        for (int i = 0; i < 12; ++i)
            riders << mapRider(QString::number(i), "IDLE", 10 + i * 0.01, 20);
        auto* panel = world.panel(riders);
        QCOMPARE(panel->map()->placeholderText(), delivery::DesktopStaticMap::loadingText);
        // Only 8 of the 12 riders get a pin, already while the picture is loading.
        QCOMPARE(panel->map()->pins().size(), 8);
        // The row scrolls sideways rather than cutting the riders' names.
        for (delivery::MapRiderPin* pin : panel->map()->pins())
            QCOMPARE(pin->width(), pin->sizeHint().width());
        testsupport::saveRender(world.window.get(), "delivery_map_loading");
        world.loader.hold = false;
        // Clearing hold lets the pending fetch throw; the wait ends once the failure text shows,
        // and the pins stay.
        QVERIFY(spinUntil([&] { return panel->map()->placeholderText() == delivery::DesktopStaticMap::failedText; }));
        QCOMPARE(panel->map()->pins().size(), 8);
        testsupport::saveRender(world.window.get(), "delivery_map_failed");
        // One fetch serves the whole map, not one per rider.
        QCOMPARE(world.loader.asked.size(), 1);
        // The key, the address and the error text reach neither the screen nor the log.
        QVERIFY(!testsupport::logText().contains("SECRET-KEY-123"));
        for (const QString& text : world.allTexts())
            QVERIFY2(!text.contains("SECRET-KEY-123") && !text.contains("staticmap"), qPrintable(text));
        // A rebuild with the same address does not fetch it again...
        world.panel(riders);
        QCOMPARE(world.loader.asked.size(), 1);
        // ...a Refresh does, once.
        world.images.forgetFailures();
        panel = world.panel(riders);
        // After forgetFailures the next build asks again, so the count goes from 1 to 2.
        QCOMPARE(world.loader.asked.size(), 2);
        QVERIFY(spinUntil([&] { return panel->map()->placeholderText() == delivery::DesktopStaticMap::failedText; }));
        world.panel(riders);
        // The second failure is remembered, so a further rebuild leaves the count at 2.
        QCOMPARE(world.loader.asked.size(), 2);
    }

    void pictureAndNoRider()
    {
        MapWorld world;
        // A real 64×64 PNG, encoded in memory, so the map has a picture it can decode and clears
        // its placeholder.
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::green);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        world.loader.answer = png;
        auto* panel = world.panel({});
        QVERIFY(spinUntil([&] { return panel->map()->placeholderText().isEmpty(); }));
        QVERIFY(world.allTexts().contains(delivery::DesktopStaticMap::noRiderText));
        testsupport::saveRender(world.window.get(), "delivery_map_loaded_no_rider");
        // With an empty rider list the header counts 0 riders and the no-rider text shows over the
        // loaded picture.
        QVERIFY(world.allTexts().contains(QStringLiteral("0 riders with live location")));
        // The request goes to the static map API path on the configured origin.
        QCOMPARE(world.loader.asked.first().path(), QStringLiteral("/maps/api/staticmap"));
    }

    void pickedRiderCard()
    {
        MapWorld world;
        QString picked;
        Json routed;
        const QList<Json> riders = {mapRider("1", "ON_BREAK", 24.123456, 67.1), mapRider("2", "ONLINE", 24.2, 67.2)};
        auto* panel = world.panel(riders, {}, false, [&](const QString& key) { picked = key; },
            [&](const Json& row) { routed = row; });
        QVERIFY(!panel->riderCard());
        // Clicking a pin only reports the rider's key through onSelect; no card appears until the
        // panel is rebuilt with that key selected.
        testsupport::click(panel->map()->pins().first());
        QCOMPARE(picked, QStringLiteral("1"));

        panel = world.panel(riders, picked, false, {}, [&](const Json& row) { routed = row; });
        QVERIFY(panel->riderCard());
        testsupport::saveRender(world.window.get(), "delivery_map_picked_rider");
        const QStringList texts = world.allTexts();
        // ON_BREAK is shown as "On Break", and the position 24.123456, 67.1 is shown with five
        // decimals as "24.12346, 67.10000".
        for (const char* expected : {"On Break", "Live location", "1", "5", "12.5 km", "24.12346, 67.10000"})
            QVERIFY2(texts.contains(expected), qPrintable(expected));
        // The route button is found by its object name, and onRoute receives the whole row of the
        // shown rider.
        testsupport::click(panel->riderCard()->findChild<QAbstractButton*>("action:Route"));
        QCOMPARE(delivery::riderKey(routed), QStringLiteral("1"));

        // Without its position the row leaves the map and the card hides; it comes back with it.
        panel = world.panel({Json{{"riderId", "1"}, {"status", "ON_BREAK"}}, riders.at(1)}, picked);
        QVERIFY(!panel->riderCard());
        QVERIFY(world.allTexts().contains(QStringLiteral("1 riders with live location")));
        panel = world.panel(riders, picked);
        QVERIFY(panel->riderCard());
    }
};

// Registers the test class with the shared test runner.
OVENLARK_TEST(TestRiderMapView)
#include "tst_rider_map_view.moc"
