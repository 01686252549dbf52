/*
 * Tests how StorageService's downloadUrl resolves image references, and the URL helpers it relies
 * on. A subclass counts and can delay each readPersistedUrl call, so tests see when the store was
 * consulted and can make calls overlap. Results are checked both by return value and by looking
 * for the "storage_url::<trimmed reference>||" key in the preference file. Plain http(s) addresses
 * resolve to themselves and are saved unless they look signed, while bare storage paths resolve
 * only once an address is stored for them. The image tests cover the version token taken from a
 * record's timestamps, adding it as a v query item, and spotting signed and http addresses.
 */
#include "support/run_task.h"
#include "support/test_metatypes.h"
#include "support/temp_home.h"
#include "support/test_registry.h"
#include "scoped_env.h"

#include "platform/preference_store.h"
#include "services/storage_service.h"
#include "helpers/image_url_helper.h"
#include "helpers/url_helper.h"

#include <QTest>


namespace {

// The real service with its store reads counted and slowed down, so that
// callers can overlap.
class CountingStorageService : public StorageService {
public:
    // Number of store lookups. It is counted before the delay, so a call that is still waiting
    // already shows.
    int reads = 0;
    // Milliseconds to wait before each lookup, so several callers can start before the first one
    // finishes.
    int delay = 0;

    QCoro::Task<std::optional<QString>> readPersistedUrl(QString cacheKey) override
    {
        ++reads;
        co_await delayMs(delay);
        co_return co_await StorageService::readPersistedUrl(cacheKey);
    }
};

// Drives the task to completion and returns its result.
std::optional<QString> resolve(StorageService& service, const QString& reference)
{
    return testsupport::runTask(service.downloadUrl(reference));
}

// Builds the stored key by hand, so the reference passed in must already be trimmed.
std::optional<QString> stored(const QString& reference)
{
    return PreferenceStore::instance().readString(QStringLiteral("storage_url::") + reference + QStringLiteral("||"));
}

} // namespace

class TestStorageService : public QObject {
    Q_OBJECT
private slots:
    void httpAddressIsKeptAndPersisted()
    {
        testsupport::TempHome home;
        const QString url = QStringLiteral("https://cdn.example/menu/a.png");
        CountingStorageService service;
        QCOMPARE(resolve(service, url), url);
        QCOMPARE(stored(url), url);
        // The raw file holds the address under the prefixed, "||"-ended key.
        QVERIFY(readAll().contains("\"ovenlark.storage_url::https://cdn.example/menu/a.png||\""));
        // The first call still consults the store once before saving.
        QCOMPARE(service.reads, 1);

        // Later calls answer from memory.
        QCOMPARE(resolve(service, url), url);
        // The answer now comes from memory, so the read count does not grow.
        QCOMPARE(service.reads, 1);

        // A new run finds the stored address.
        CountingStorageService nextRun;
        // A new instance has empty memory, so it reads once and finds the saved address.
        QCOMPARE(resolve(nextRun, url), url);
        QCOMPARE(nextRun.reads, 1);
    }

    void concurrentCallsShareOneResolution_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("resolves");
        QTest::newRow("http address") << "https://cdn.example/a.png" << true;
        QTest::newRow("bare storage path") << "images/a.png" << false;
    }
    void concurrentCallsShareOneResolution()
    {
        QFETCH(QString, reference);
        QFETCH(bool, resolves);
        testsupport::TempHome home;
        CountingStorageService service;
        // 40 ms is long enough for all five calls to start before the first lookup returns.
        service.delay = 40;
        std::vector<SharedTask<std::optional<QString>>> calls;
        for (int i = 0; i < 5; ++i)
            calls.emplace_back(service.downloadUrl(i % 2 ? QStringLiteral("  ") + reference + QStringLiteral(" ") : reference));
        QVERIFY(testsupport::spinUntil([&] {
            return std::all_of(calls.begin(), calls.end(), [](const auto& c) { return c.isDone(); });
        }));
        for (const auto& c : calls)
            QCOMPARE(c.resultNow().value_or(QStringLiteral("<none>")), resolves ? reference : QStringLiteral("<none>"));
        // Five calls led to one lookup.
        QCOMPARE(service.reads, 1);

        // Once done, the in-flight entry is gone: memory answers, or a new attempt is made.
        QCOMPARE(resolve(service, reference), resolves ? std::optional<QString>(reference) : std::nullopt);
        // A bare path that failed is not remembered, so a new call reads again, giving 2. An http
        // address answers from memory and stays at 1.
        QCOMPARE(service.reads, resolves ? 1 : 2);
    }

    void bareStoragePathResolvesOnlyOnceStored()
    {
        testsupport::TempHome home;
        CountingStorageService service;
        const QString path = QStringLiteral("images/a.png");
        // The padded call misses too and reads again, giving two reads, and nothing is saved.
        QCOMPARE(resolve(service, path), std::nullopt);
        QCOMPARE(resolve(service, QStringLiteral(" images/a.png ")), std::nullopt);
        QCOMPARE(service.reads, 2);
        QCOMPARE(stored(path), std::nullopt);

        QVERIFY(PreferenceStore::instance().setString(QStringLiteral("storage_url::images/a.png||"),
                                                      QStringLiteral("https://cdn.example/images/a.png")));
        // This call reads the seeded value, which is the third read. The next call answers from
        // memory, so the count stays at 3.
        QCOMPARE(resolve(service, path), QStringLiteral("https://cdn.example/images/a.png"));
        QCOMPARE(resolve(service, path), QStringLiteral("https://cdn.example/images/a.png"));
        QCOMPARE(service.reads, 3);
    }

    void storedAddressWinsOverTheReference()
    {
        testsupport::TempHome home;
        const QString old = QStringLiteral("https://cdn.example/old.png");
        // Seeds a different address under the reference's own key. That stored address must win
        // over the reference itself.
        QVERIFY(PreferenceStore::instance().setString(StorageService::prefsKey(StorageService::cacheKey(old)),
                                                      QStringLiteral("https://cdn.example/new.png")));
        CountingStorageService service;
        QCOMPARE(resolve(service, old), QStringLiteral("https://cdn.example/new.png"));
    }

    void signedAddressIsKeptInMemoryOnly()
    {
        testsupport::TempHome home;
        const QString url = QStringLiteral(
            "https://bucket.s3.amazonaws.com/p.png?X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Signature=abc");
        CountingStorageService service;
        QCOMPARE(resolve(service, url), url);
        QCOMPARE(resolve(service, url), url);
        QCOMPARE(service.reads, 1);
        // Lets any deferred work run before checking that nothing reached the file.
        testsupport::flushEvents();
        QCOMPARE(stored(url), std::nullopt);
        QVERIFY(!readAll().contains("X-Amz"));

        // A new instance reads once more and still resolves the address, because it is an http
        // address.
        CountingStorageService nextRun;
        QCOMPARE(resolve(nextRun, url), url);
        QCOMPARE(nextRun.reads, 1);
    }

    void unusableReferences_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::newRow("empty") << "";
        QTest::newRow("blank") << "   ";
        QTest::newRow("other scheme") << "ftp://cdn.example/a.png";
        QTest::newRow("script") << "javascript:alert(1)";
    }
    void unusableReferences()
    {
        QFETCH(QString, reference);
        testsupport::TempHome home;
        CountingStorageService service;
        QCOMPARE(resolve(service, reference), std::nullopt);
        // Empty and blank references are rejected before any lookup. Other schemes still cost one
        // read, but resolve to nothing and save nothing.
        QCOMPARE(service.reads, reference.trimmed().isEmpty() ? 0 : 1);
        QVERIFY(!readAll().contains("storage_url"));
    }

    void keys()
    {
        // cacheKey trims the reference and appends "||". prefsKey then prefixes "storage_url::".
        // instance() returns the same object each time.
        QCOMPARE(StorageService::cacheKey(QStringLiteral(" images/a.png ")), QStringLiteral("images/a.png||"));
        QCOMPARE(StorageService::prefsKey(StorageService::cacheKey(QStringLiteral("images/a.png"))),
                 QStringLiteral("storage_url::images/a.png||"));
        QCOMPARE(&StorageService::instance(), &StorageService::instance());
    }

private:
    // Raw bytes of the preference file, or an empty array when it is not there.
    static QByteArray readAll()
    {
        QFile f(PreferenceStore::filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
OVENLARK_TEST(TestStorageService)

class TestImageUrls : public QObject {
    Q_OBJECT
private slots:
    // The token comes from imageUpdatedAt, then updatedAt, then createdAt. A null is skipped,
    // decimals are truncated and text is trimmed. An empty string stops the search with an empty
    // token, as do a boolean, an empty record and a non-object.
    void tokenFromMap_data()
    {
        QTest::addColumn<Json>("record");
        QTest::addColumn<QString>("expected");
        // The zoned, offset and unzoned rows all describe the same instant once TZ is UTC, so they
        // share one token.
        QTest::newRow("null image time, zoned updatedAt")
            << Json::parse(R"({"imageUpdatedAt":null,"updatedAt":"2026-01-15T10:00:00Z"})") << "1768471200000";
        QTest::newRow("offset time") << Json::parse(R"({"updatedAt":"2026-01-15T15:30:00+05:30"})") << "1768471200000";
        QTest::newRow("unzoned time is local") << Json::parse(R"({"updatedAt":"2026-01-15 10:00:00"})")
                                               << "1768471200000";
        QTest::newRow("only integer createdAt") << Json::parse(R"({"createdAt":1700000000123})") << "1700000000123";
        QTest::newRow("decimal truncated") << Json::parse(R"({"imageUpdatedAt":12.9})") << "12";
        QTest::newRow("image time first") << Json::parse(R"({"updatedAt":1,"imageUpdatedAt":2})") << "2";
        QTest::newRow("word") << Json::parse(R"({"updatedAt":" yesterday "})") << "yesterday";
        QTest::newRow("empty text ends the chain") << Json::parse(R"({"imageUpdatedAt":"","updatedAt":5})") << "";
        QTest::newRow("boolean") << Json::parse(R"({"updatedAt":true,"createdAt":5})") << "";
        QTest::newRow("empty record") << Json::object() << "";
        QTest::newRow("not a record") << Json::parse("[1,2]") << "";
    }
    void tokenFromMap()
    {
        QFETCH(Json, record);
        QFETCH(QString, expected);
        // Sets TZ for this row so the unzoned time is read as UTC.
        ScopedEnv tz("TZ", "UTC");
        QCOMPARE(ImageVersionHelper::tokenFromMap(record), expected);
    }

    void withImageVersionToken_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("expected");
        // The version goes in as a v query item. An existing v is replaced where it stands, and
        // signed addresses are returned untouched.
        QTest::newRow("no query") << "https://cdn.example/a.png" << "5" << "https://cdn.example/a.png?v=5";
        QTest::newRow("v replaced in place, last") << "https://cdn.example/a.png?w=200&v=1" << "9"
                                                   << "https://cdn.example/a.png?w=200&v=9";
        QTest::newRow("v replaced in place, first") << "https://cdn.example/a.png?v=1&w=200" << "9"
                                                    << "https://cdn.example/a.png?v=9&w=200";
        QTest::newRow("signed, mixed case") << "https://b.example/a.png?X-Amz-Signature=abc" << "9"
                                            << "https://b.example/a.png?X-Amz-Signature=abc";
        QTest::newRow("empty url") << "" << "9" << "";
        // The address is trimmed. A blank token leaves the trimmed address unchanged.
        QTest::newRow("blank token") << "  https://cdn.example/a.png  " << "  " << "https://cdn.example/a.png";
        // The token is trimmed, then form-encoded: a space becomes "+" and "&" becomes "%26".
        QTest::newRow("token encoded") << "https://cdn.example/a.png" << " a b&c " << "https://cdn.example/a.png?v=a+b%26c";
        QTest::newRow("fragment kept") << "https://cdn.example/a.png#top" << "5" << "https://cdn.example/a.png?v=5#top";
        // A repeated name keeps only its last value, and v is added after it.
        QTest::newRow("repeated name keeps one") << "https://cdn.example/a.png?w=1&w=2" << "5"
                                                 << "https://cdn.example/a.png?w=2&v=5";
        QTest::newRow("encoded values kept") << "https://cdn.example/a.png?q=a+b&r=%2B%26" << "5"
                                             << "https://cdn.example/a.png?q=a+b&r=%2B%26&v=5";
        QTest::newRow("name without value") << "https://cdn.example/a.png?flag&w=2" << "5"
                                            << "https://cdn.example/a.png?flag&w=2&v=5";
        QTest::newRow("relative path") << "images/a.png" << "5" << "images/a.png?v=5";
        // An address that does not parse still gets the token by text: "&" is used when a query
        // exists and "?" otherwise.
        QTest::newRow("does not parse, query") << "https://cdn example/a.png?x=1" << "5"
                                               << "https://cdn example/a.png?x=1&v=5";
        QTest::newRow("does not parse") << "https://cdn example/a.png" << "5" << "https://cdn example/a.png?v=5";
    }
    void withImageVersionToken()
    {
        QFETCH(QString, url);
        QFETCH(QString, token);
        QFETCH(QString, expected);
        QCOMPARE(::withImageVersionToken(url, token), expected);
    }

    void isSignedImageUrl_data()
    {
        // Matching ignores case. Any x-amz signature, algorithm or credential item,
        // x-goog-signature, or GoogleAccessId marks an address as signed. A bare signature item
        // counts only alongside expires or se.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("expected");
        QTest::newRow("plain") << "https://cdn.example/a.png?w=2" << false;
        QTest::newRow("empty") << "  " << false;
        QTest::newRow("amz signature") << "https://b/a?x-amz-signature=1" << true;
        QTest::newRow("amz algorithm, upper case") << "https://b/a?X-AMZ-ALGORITHM=1" << true;
        QTest::newRow("amz credential") << "https://b/a?X-Amz-Credential=1" << true;
        QTest::newRow("goog signature") << "https://b/a?X-Goog-Signature=1" << true;
        QTest::newRow("google access id") << "https://b/a?GoogleAccessId=x&Signature=y" << true;
        QTest::newRow("signature and expires, any case") << "https://b/a?SIGNATURE=1&Expires=2" << true;
        QTest::newRow("signature and se") << "https://b/a?sig=1&signature=2&se=3" << true;
        QTest::newRow("signature alone") << "https://b/a?signature=2" << false;
        QTest::newRow("expires alone") << "https://b/a?expires=2" << false;
    }
    void isSignedImageUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, expected);
        QCOMPARE(::isSignedImageUrl(url), expected);
    }

    void isHttpUrl_data()
    {
        // The http or https scheme is matched without regard to case, and the text must parse as a
        // URL.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("https") << "https://cdn.example/a.png" << true;
        QTest::newRow("http, upper case") << "HTTP://CDN.EXAMPLE/A.PNG" << true;
        QTest::newRow("ftp") << "ftp://cdn.example/a.png" << false;
        QTest::newRow("no scheme") << "images/a.png" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("does not parse") << "https://cdn example/a.png" << false;
    }
    void isHttpUrl()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(UrlHelper::isHttpUrl(text), expected);
    }
};
OVENLARK_TEST(TestImageUrls)

#include "tst_storage_service.moc"
