// The warm-up of the menu pictures after sign-in: who gets one, once per
// restaurant and branch, which pictures, one at a time, into the cache the
// image views read, and what is logged.

#include "menu/menu_fixture.h"

#include "helpers/image_url_helper.h"
#include "platform/image_cache.h"
#include "services/menu_stock_warmup_service.h"

#include <algorithm>


using namespace menutest;

namespace {

// A second server for the pictures, as a storage host would be.
struct Pictures {
    // The picture server, separate from the API backend, so picture requests can be counted and
    // timed apart from API calls.
    testsupport::FakeBackend host;
    int received = 0;
    // Requests that came while an earlier picture was still unanswered.
    int overlapping = 0;
    // Added to each picture answer. A non-zero delay makes overlapping requests visible.
    int delayMs = 0;
    // Called during the first picture request. It lets a test act while a run is in progress.
    std::function<void()> onFirst;

    Pictures()
    {
        host.on("GET", "/img/*", [this](const FakeRequest&) {
            ++received;
            const QList<FakeRequest>& all = host.requests();
            // Looks at every request except the last one, which is the request being handled. If
            // any earlier request has not yet ended, the new one overlapped it.
            if (std::any_of(all.cbegin(), all.cend() - 1, [](const FakeRequest& r) { return !r.ended(); }))
                ++overlapping;
            if (received == 1 && onFirst)
                onFirst();
            return FakeResponse::text(200, "picture-bytes", "image/png").after(delayMs);
        });
    }
    QString url(const char* name) const { return host.baseUrl() + "/img/" + name; }
    // The path and query of each picture request, in the order sent.
    QStringList targets() const
    {
        QStringList out;
        for (const FakeRequest& r : host.requests())
            out << QString::fromLatin1(r.target);
        return out;
    }
};

Json pictureItems(const Pictures& p)
{
    // Five items. "a" carries imageUpdatedAt, and its value is sent as the v query. "s" carries a
    // signature query, and the tests expect it not to be fetched. "blank" (spaces only) and "none"
    // (no imageUrl) have no picture. "b" is padded with spaces and is fetched by its trimmed path.
    return Json::array({Json{{"id", "a"}, {"imageUrl", p.url("a.png").toStdString()}, {"imageUpdatedAt", 1700000000000}},
        Json{{"id", "s"}, {"imageUrl", (p.url("s.png") + "?X-Amz-Signature=abc").toStdString()}},
        Json{{"id", "blank"}, {"imageUrl", "   "}}, Json{{"id", "none"}},
        Json{{"id", "b"}, {"imageUrl", (" " + p.url("b.png") + " ").toStdString()}}});
}

void runWarmup(QObject* context)
{
    // The context is wrapped in a QPointer, so the service can tell when it has been deleted
    // during the run.
    runTask(MenuStockWarmupService::instance().warmup(QPointer<QObject>(context)));
}

} // namespace

class MenuStockWarmupTest : public QObject {
    Q_OBJECT
private slots:
    // Resets the service so no test sees a run recorded by an earlier one.
    void init() { MenuStockWarmupService::resetForTests(); }

    void onlyOwnersAndManagersGetOne_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("fetches");
        // Owners and managers fetch the items once. A dispatcher, or a World without a signed-in
        // profile, fetches nothing.
        QTest::newRow("owner") << "TENANT_OWNER" << true << 1;
        QTest::newRow("manager") << "BRANCH_MANAGER" << true << 1;
        QTest::newRow("dispatcher") << "DISPATCHER" << true << 0;
        QTest::newRow("no profile") << "TENANT_OWNER" << false << 0;
    }
    void onlyOwnersAndManagersGetOne()
    {
        QFETCH(QString, role);
        QFETCH(bool, signedIn);
        QFETCH(int, fetches);
        World w({.role = role, .signedIn = signedIn});
        QObject gate;
        runWarmup(&gate);
        QCOMPARE(w.count("GET", "/api/v1/menu/items"), fetches);
        // When no fetch is due, the warm-up sends no request of any kind.
        if (fetches == 0)
            QCOMPARE(w.backend.requests().size(), 0);
    }

    void tenCallsFetchTheItemsOnce()
    {
        // A restaurant but no API branch gives the scope key "r1::" and an items request with no
        // query.
        World w({.apiBranch = QString(), .restaurantId = QStringLiteral("r1")});
        QObject gate;
        QList<std::shared_ptr<SharedTask<void>>> calls;
        for (int i = 0; i < 10; ++i)
            calls << std::make_shared<SharedTask<void>>(MenuStockWarmupService::instance().warmup(&gate));
        QVERIFY(spinUntil([&] {
            return std::all_of(calls.cbegin(), calls.cend(), [](const auto& c) { return c->isDone(); });
        }));
        QCOMPARE(w.count("GET", "/api/v1/menu/items"), 1);
        QCOMPARE(MenuStockWarmupService::instance().scopeKey(), QStringLiteral("r1::"));
        QVERIFY(!w.sent("GET", "/api/v1/menu/items").first().query);
    }

    void picturesOneAtATimeIntoTheImageCache()
    {
        World w;
        Pictures pictures;
        // With each answer held for 150 ms, any parallel picture request would be counted as
        // overlapping.
        pictures.delayMs = 150;
        w.serveItems(pictureItems(pictures));
        QObject gate;
        runWarmup(&gate);
        // Only "a", with its v query, and the trimmed "b" are asked for.
        QCOMPARE(pictures.targets(), (QStringList{"/img/a.png?v=1700000000000", "/img/b.png"}));
        QCOMPARE(pictures.overlapping, 0); // the second asked only once the first was answered
        QCOMPARE(w.sent("GET", "/api/v1/menu/items").first().query.value_or(""), "branchId=" + seed::branchId.toLatin1());
        // Where the image views look for it.
        const auto cached = ImageDiskCache::instance().read(imageCacheKey(pictures.url("a.png"), "1700000000000"));
        QCOMPARE(cached.value_or(QByteArray()), QByteArray("picture-bytes"));
        // Picture requests carry no bearer token.
        QVERIFY(pictures.host.requestsTo("GET", "/img/a.png").first().bearerToken().isEmpty());
    }

    void failuresAreLoggedOnceAndNotRetried_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("entries");
        // A 401 whose refresh is refused leaves nothing in the log. A 500 is logged once. Either
        // way the second run does not fetch again.
        QTest::newRow("401") << 401 << 0;
        QTest::newRow("500") << 500 << 1;
    }
    void failuresAreLoggedOnceAndNotRetried()
    {
        QFETCH(int, status);
        QFETCH(int, entries);
        World w;
        w.backend.on("GET", "/api/v1/menu/items", FakeResponse::json(status, {{"message", "no"}}));
        // A 401 whose refresh is refused ends the session: nothing to log.
        w.backend.on("POST", "/api/v1/auth/staff/refresh", FakeResponse::json(401, {{"message", "Invalid refresh token"}}));
        QObject gate;
        runWarmup(&gate);
        runWarmup(&gate);
        QCOMPARE(logText().count(MenuStockWarmupService::failureLogText), entries);
        QCOMPARE(w.count("GET", "/api/v1/menu/items"), 1);
    }

    void aFailingPictureIsSkippedQuietly()
    {
        World w;
        Pictures pictures;
        // "a" answers 404. "b" is still fetched, so two picture requests reach the host.
        pictures.host.on("GET", "/img/a.png", FakeResponse::status(404));
        w.serveItems(pictureItems(pictures));
        QObject gate;
        runWarmup(&gate);
        QCOMPARE(pictures.host.requests().size(), 2);
        // Neither the warm-up's failure text nor an image-load failure is logged for the 404.
        QVERIFY(!logText().contains(MenuStockWarmupService::failureLogText));
        QVERIFY(!logText().contains(QStringLiteral("Image load failed")));
    }

    void closingTheGateStopsTheRun()
    {
        World w;
        Pictures pictures;
        auto* gate = new QObject;
        // Deleting the gate while the first picture request is being handled stops the run before
        // "b" is asked for.
        pictures.onFirst = [&] { delete gate; };
        w.serveItems(pictureItems(pictures));
        runWarmup(gate);
        QCOMPARE(pictures.targets(), QStringList{"/img/a.png?v=1700000000000"});
    }
};

OVENLARK_TEST(MenuStockWarmupTest)
#include "tst_menu_stock_warmup.moc"
