/*
 * Tests a widget that shows a remote picture through a memory cache and a disk cache, both keyed
 * by the address joined with a version token. Before each test, init gives a fresh temporary home
 * and an empty process-wide memory cache, and a fake backend answers any /img/ request with a
 * small PNG. Every view comes from one helper with a fixed size, radius and placeholder and error
 * labels. Tests spin the event loop until the view leaves loading, then check its state, the
 * requests the backend recorded, the cache keys and the files on disk.
 */
#include "support/fake_backend.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "platform/image_cache.h"
#include "platform/network_image_loader.h"
#include "widgets/signed_cached_image.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QTest>

using namespace testsupport;

namespace {

// Encodes a solid-colour image as PNG in memory, so the backend serves bytes that really decode.
// The default 40x20 is the size tokenJoinsTheAddressAndTheKey expects back after decoding.
QByteArray pngBytes(int w = 40, int h = 20)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(0xF6, 0xD6, 0x4A));
    QByteArray out;
    // The buffer writes into out and must be opened for writing before save, or nothing is written
    // and out stays empty.
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

} // namespace

class TestSignedImage : public QObject {
    Q_OBJECT
    std::unique_ptr<TempHome> home;
    std::unique_ptr<FakeBackend> backend;

    // Every view is 120x80 with radius 12, so tests can compare its size. memoryWidth sets both
    // memory-cache dimensions, so 512 asks for 512x512; left empty, both stay unset.
    SignedCachedImage* view(const QString& url, const QString& token, std::optional<int> memoryWidth = {})
    {
        SignedCachedImage::Options o;
        o.imageUrl = url;
        o.versionToken = token;
        o.width = 120;
        o.height = 80;
        o.borderRadius = 12;
        o.placeholder = new QLabel("loading");
        o.errorView = new QLabel("no picture");
        o.memoryCacheWidth = memoryWidth;
        o.memoryCacheHeight = memoryWidth;
        return new SignedCachedImage(o);
    }

    // Both loaded and failed count as settled, so spinUntil stops on either outcome and the test
    // then checks which one it got.
    static bool settled(SignedCachedImage* v) { return v->state() != SignedCachedImage::State::loading; }

private slots:
    void init()
    {
        // The home is replaced before anything touches the disk cache, so cache files land under
        // this test's folder, as secondViewIsServedFromTheCaches checks. The memory cache is a
        // singleton and would otherwise carry pictures across tests.
        home = std::make_unique<TempHome>();
        ImageMemoryCache::instance().clear();
        backend = std::make_unique<FakeBackend>();
        // The wildcard route serves the same PNG for any /img/ path. Tests that need other answers
        // add exact routes for their own paths.
        backend->on("GET", "/img/*", FakeResponse::text(200, pngBytes(), "image/png"));
    }
    void cleanup()
    {
        // The cap goes back to its default here too, so a test that shrank it and then failed
        // early cannot leak the smaller cap into later tests.
        ImageDiskCache::instance().setMaxBytes(ImageDiskCache::defaultMaxBytes);
        backend.reset();
        ImageMemoryCache::instance().clear();
        home.reset();
    }

    // A blank address fails already in the constructor, before any event-loop turn. Even after
    // events are flushed, no request reaches the backend. The view still takes its configured
    // 120x80 size.
    void blankAddressShowsTheErrorViewWithoutRequest()
    {
        std::unique_ptr<SignedCachedImage> v(view("   ", "7"));
        QCOMPARE(v->state(), SignedCachedImage::State::failed);
        v->show();
        QVERIFY(v->errorView()->isVisible());
        QVERIFY(!v->placeholder()->isVisible());
        QCOMPARE(v->size(), QSize(120, 80));
        flushEvents();
        QVERIFY(backend->requests().isEmpty());
    }

    void tokenJoinsTheAddressAndTheKey()
    {
        const QString url = backend->baseUrl() + "/img/a.png?w=200";
        // cacheKeyFor trims the token and joins it with "||", so a token of " 2 " gives url +
        // "||2".
        QVERIFY(SignedCachedImage::cacheKeyFor(url, "1") != SignedCachedImage::cacheKeyFor(url, "2"));
        QCOMPARE(SignedCachedImage::cacheKeyFor(url, " 2 "), url + "||2");
        std::unique_ptr<SignedCachedImage> v(view(url, "2"));
        QCOMPARE(v->state(), SignedCachedImage::State::loading);
        QVERIFY(v->placeholder()->isVisibleTo(v.get()));
        QVERIFY(spinUntil([&] { return settled(v.get()); }));
        QCOMPARE(v->state(), SignedCachedImage::State::loaded);
        QCOMPARE(v->image().size(), QSize(40, 20));
        QCOMPARE(backend->requests().size(), 1);
        // The token goes into the query as v=; since w=200 is already there it is appended with &.
        // No Authorization header is sent.
        QCOMPARE(backend->requests()[0].target, QByteArray("/img/a.png?w=200&v=2"));
        QVERIFY(!backend->requests()[0].header("Authorization"));
    }

    void signedAddressIsRequestedUnchanged()
    {
        // The address carries signature parameters, so the request target must equal its path and
        // query byte for byte, with no v= added.
        const QString url = backend->baseUrl() + "/img/b.png?X-Amz-Date=20240101T000000Z&X-Amz-Signature=ab%2Fcd";
        std::unique_ptr<SignedCachedImage> v(view(url, "5"));
        QVERIFY(spinUntil([&] { return settled(v.get()); }));
        QCOMPARE(v->state(), SignedCachedImage::State::loaded);
        QCOMPARE(backend->requests().value(0).target,
                 QByteArray("/img/b.png?X-Amz-Date=20240101T000000Z&X-Amz-Signature=ab%2Fcd"));
        // The token still ends the cache key even though the request left it out.
        QVERIFY(v->cacheKey().endsWith("||5"));
        // A new token gives a new key and loads again, the address unchanged.
        std::unique_ptr<SignedCachedImage> w(view(url, "6"));
        QVERIFY(spinUntil([&] { return settled(w.get()); }));
        // The new token makes a new key that neither cache holds, so a second request goes out to
        // the same target.
        QCOMPARE(backend->requests().size(), 2);
        QCOMPARE(backend->requests()[1].target, backend->requests()[0].target);
    }

    void otherSchemesAreRefused_data()
    {
        // None of the three rows is an http(s) address: a file URL, a data URL and a relative
        // path.
        QTest::addColumn<QString>("url");
        QTest::newRow("file") << "file:///etc/passwd";
        QTest::newRow("data") << "data:image/png;base64,AAAA";
        QTest::newRow("no scheme") << "images/a.png";
    }
    void otherSchemesAreRefused()
    {
        QFETCH(QString, url);
        // The token is empty here; only the scheme decides the outcome.
        std::unique_ptr<SignedCachedImage> v(view(url, ""));
        QVERIFY(spinUntil([&] { return settled(v.get()); }));
        QCOMPARE(v->state(), SignedCachedImage::State::failed);
        bool refused = false;
        try {
            // The loader is called directly as well, so the refusal is shown to sit in the fetch
            // itself and not only in the widget. It must throw ImageLoadError.
            runTask(NetworkImageLoader::current().fetch(QUrl(url)));
        } catch (const ImageLoadError&) {
            refused = true;
        }
        QVERIFY(refused);
    }

    void secondViewIsServedFromTheCaches()
    {
        const QString url = backend->baseUrl() + "/img/c.png";
        // This first load fills both caches with a single request.
        std::unique_ptr<SignedCachedImage> first(view(url, "1", 512));
        QVERIFY(spinUntil([&] { return settled(first.get()); }));
        QCOMPARE(backend->requests().size(), 1);
        // Memory: shown at once.
        std::unique_ptr<SignedCachedImage> second(view(url, "1", 512));
        // The second view is checked without spinning: a memory hit makes it loaded inside the
        // constructor.
        QCOMPARE(second->state(), SignedCachedImage::State::loaded);
        // Disk: after the memory cache is gone (a new run), still no request.
        ImageMemoryCache::instance().clear();
        std::unique_ptr<SignedCachedImage> third(view(url, "1", 512));
        QVERIFY(spinUntil([&] { return settled(third.get()); }));
        QCOMPARE(third->state(), SignedCachedImage::State::loaded);
        QCOMPARE(backend->requests().size(), 1);
        // The disk file's path lies under the temporary home set up in init.
        QVERIFY(ImageDiskCache::filePathFor(third->cacheKey()).startsWith(home->path()));
    }

    // A picture signed anew is the picture already on disk: no second download,
    // no second file.
    void twoSignaturesOfOnePictureAreOneFile()
    {
        // Both addresses differ only in the signature value and use the same token 4.
        const QString base = backend->baseUrl() + "/img/signed.png?X-Amz-Date=20240101T000000Z&X-Amz-Signature=";
        std::unique_ptr<SignedCachedImage> first(view(base + "one", "4"));
        QVERIFY(spinUntil([&] { return settled(first.get()); }));
        ImageMemoryCache::instance().clear(); // a new run
        std::unique_ptr<SignedCachedImage> second(view(base + "two", "4"));
        QVERIFY(spinUntil([&] { return settled(second.get()); }));
        QCOMPARE(second->state(), SignedCachedImage::State::loaded);
        // The keys match even though the signatures differ, so the disk copy from the first load
        // serves the second view.
        QCOMPARE(second->cacheKey(), first->cacheKey());
        QCOMPARE(backend->requests().size(), 1);
        // Exactly one file in the cache folder shows that the second signature added no entry.
        QCOMPARE(QDir(ImageDiskCache::folderPath()).entryList(QDir::Files).size(), 1);
    }

    void diskCacheKeepsItsCapDroppingTheLeastRecentlyUsed()
    {
        auto& disk = ImageDiskCache::instance();
        // The default cap is 256 MiB. Three 1000-byte files fill the 3000-byte cap exactly.
        QCOMPARE(disk.maxBytes(), qint64(256) * 1024 * 1024);
        disk.setMaxBytes(3000);
        const QByteArray kb(1000, 'x');
        // Distinct modification times without waiting: each write moves the
        // files already there ten seconds into the past.
        for (const char* key : {"a", "b", "c"}) {
            QVERIFY(disk.write(key, kb));
            for (const QFileInfo& info : QDir(ImageDiskCache::folderPath()).entryInfoList(QDir::Files)) {
                QFile file(info.absoluteFilePath());
                // setFileTime needs an open file, so each entry is opened read-write only to move
                // its modification time.
                QVERIFY(file.open(QIODevice::ReadWrite));
                QVERIFY(file.setFileTime(info.lastModified().addSecs(-10), QFileDevice::FileModificationTime));
            }
        }
        // After the loop, a is 30 seconds old, b 20 and c 10. Reading a makes it the newest, which
        // leaves b as the oldest.
        QVERIFY(disk.read("a")); // used again: now the most recent
        // Writing d would bring the total to 4000 bytes, over the 3000 cap, so one file must go:
        // b, the oldest after the read.
        QVERIFY(disk.write("d", kb));
        qint64 total = 0;
        for (const QFileInfo& info : QDir(ImageDiskCache::folderPath()).entryInfoList(QDir::Files))
            total += info.size();
        QVERIFY(total <= 3000);
        QVERIFY(!disk.read("b")); // the least recently used went first
        QVERIFY(disk.read("a"));
        QVERIFY(disk.read("c"));
        QVERIFY(disk.read("d"));
        // The cap is restored in cleanup as well; this line covers only the passing path.
        disk.setMaxBytes(ImageDiskCache::defaultMaxBytes);
    }

    void damagedDiskCopyIsLoadedAgain()
    {
        const QString url = backend->baseUrl() + "/img/d.png";
        const QString key = SignedCachedImage::cacheKeyFor(url, "3");
        // Planting undecodable bytes under the exact key the view will compute makes the disk
        // cache hit a bad entry.
        QVERIFY(ImageDiskCache::instance().write(key, "garbage"));
        std::unique_ptr<SignedCachedImage> v(view(url, "3"));
        QVERIFY(spinUntil([&] { return settled(v.get()); }));
        QCOMPARE(v->state(), SignedCachedImage::State::loaded);
        // The bad copy counts as a miss: the picture is downloaded once, and the entry is then
        // overwritten with bytes that decode.
        QCOMPARE(backend->requests().size(), 1);
        QVERIFY(!QImage::fromData(*ImageDiskCache::instance().read(key)).isNull());
    }

    void failedLoadShowsTheErrorView_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << "/img/missing.png";
        QTest::newRow("not a picture") << "/img/broken.png";
    }
    void failedLoadShowsTheErrorView()
    {
        QFETCH(QString, path);
        backend->on("GET", "/img/missing.png", FakeResponse::status(404));
        backend->on("GET", "/img/broken.png", FakeResponse::text(200, "not a picture", "image/png"));
        std::unique_ptr<SignedCachedImage> v(view(backend->baseUrl() + path, ""));
        QVERIFY(spinUntil([&] { return settled(v.get()); }));
        QCOMPARE(v->state(), SignedCachedImage::State::failed);
        // isVisibleTo is used because the view is never shown here; it checks the error label
        // against its parent only.
        QVERIFY(v->errorView()->isVisibleTo(v.get()));
    }

    void identityOfAnAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("identity");
        // Rows trace stableIdentity: input that is not an address is only trimmed, "mailto:x" has
        // no host and stays as it is, scheme and host are lowercased and the space becomes %20
        // while query and fragment stay, a blank string gives "", and a signed address loses both
        // its query and its fragment.
        QTest::newRow("not an address") << "  menu/burger.png " << "menu/burger.png";
        QTest::newRow("no host") << "mailto:x" << "mailto:x";
        QTest::newRow("normalised") << "HTTPS://Cdn.Example.com/a b.png?x=1#f" << "https://cdn.example.com/a%20b.png?x=1#f";
        QTest::newRow("empty") << "  " << "";
        QTest::newRow("pre-signed: no query, no fragment")
            << "https://cdn.example.com/menu/a.png?X-Amz-Date=20240101T000000Z&X-Amz-Signature=ab%2Fcd#top"
            << "https://cdn.example.com/menu/a.png";
    }
    void identityOfAnAddress()
    {
        QFETCH(QString, url);
        QFETCH(QString, identity);
        QCOMPARE(SignedCachedImage::stableIdentity(url), identity);
    }
};
OVENLARK_TEST(TestSignedImage)
#include "tst_signed_image.moc"
