/*
 * Builds the promotions environment for one test. PromoWorld owns a temporary home, a fake backend
 * that the app is pointed at through UseBackend, a temp directory for picked files and a recorder
 * of what a watched ScreenState reports. Its constructor seeds the admin console as signed in with
 * a branch selected, unless told otherwise. Tests then script backend answers, inspect recorded
 * requests by method and path prefix, and write files for the picker. The free helpers build
 * banner JSON and PNG bytes: flat or noisy images, and a padder that grows a valid PNG to an exact
 * size with a correctly checksummed chunk.
 */
#pragma once

// The promotions world of one test: a fresh home, the fake backend with the
// admin routes, a signed-in tenant owner with a selected branch, the messages
// a state reported, and generated PNG files.

#include "session/session_fixture.h"
#include "support/signed_in.h"
#include "support/config_guard.h"
#include "support/fake_admin_routes.h"
#include "support/fake_backend.h"
#include "support/message_recorder.h"
#include "support/fake_file_picker.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_metatypes.h"

#include "helpers/clock.h"
#include "models/promo_admin.h"
#include "services/screen_state.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace promotest {

namespace seed = testsupport::admin_seed;
using testsupport::FakeRequest;
using testsupport::FakeGate;
using testsupport::FakeResponse;
using testsupport::runTask;
using testsupport::spin;
using testsupport::spinUntil;

inline const QByteArray kManagePath = "/api/v1/menu/banners/manage";
inline const QByteArray kBulkPattern = "/api/v1/menu/branches/*/banners/display-order/bulk";

// Members are built in declaration order and destroyed in reverse, so backend exists before use
// reads its base URL.
struct PromoWorld {
    testsupport::TempHome home;
    testsupport::FakeBackend backend;
    testsupport::UseBackend use{backend.baseUrl()};
    QTemporaryDir files;
    testsupport::MessageRecorder messages;

    explicit PromoWorld(bool signedIn = true, const QString& selectedBranch = seed::branchId)
    {
        testsupport::startAdminConsole(backend, signedIn, selectedBranch);
    }
    // The destructor body runs before any member is destroyed, so Timings is reset while the
    // backend and home still exist.
    ~PromoWorld() { Timings::reset(); }

    void watch(ScreenState& state) { messages.watch(state); }
    QStringList texts() const { return messages.texts(); }
    QString lastText() const { return messages.lastText(); }

    void answerBanners(const Json& list)
    {
        backend.on("GET", kManagePath, FakeResponse::json(200, {{"banners", list}}));
    }
    // Matching is by prefix, so a prefix also counts longer paths under it and paths with a query
    // string; for example POST with /api/v1/menu/banners also matches any POST under
    // /api/v1/menu/banners/.
    int count(const QByteArray& method, const QByteArray& prefix) const
    {
        int n = 0;
        for (const FakeRequest& r : backend.requests()) {
            if (r.method == method && r.path.startsWith(prefix))
                ++n;
        }
        return n;
    }
    QList<FakeRequest> requestsMatching(const QByteArray& method, const QByteArray& prefix) const
    {
        QList<FakeRequest> out;
        for (const FakeRequest& r : backend.requests()) {
            if (r.method == method && r.path.startsWith(prefix))
                out << r;
        }
        return out;
    }
    // Counts every PATCH under the branches prefix, not only the bulk display-order route.
    int bulkCount() const { return count("PATCH", "/api/v1/menu/branches/"); }

    // Returns an empty path when the file cannot be opened or is written short, so a picker fed
    // this result gets no file.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
        return path;
    }
};

// Keys in extra are assigned after the defaults and so override them; displayOrder is raw JSON so
// tests can pass strings or negatives.
inline Json banner(const QString& id, const Json& displayOrder, const Json& extra = Json::object())
{
    Json b{{"id", id.toStdString()}, {"title", ("Title " + id).toStdString()}, {"imageUrl", ""},
        {"displayOrder", displayOrder}, {"isActive", true}, {"actionType", "ITEM"}};
    for (const auto& [k, v] : extra.items())
        b[k] = v;
    return b;
}

inline QStringList idsOf(const QList<PromoAdmin>& promos)
{
    QStringList ids;
    for (const PromoAdmin& p : promos)
        ids << p.id;
    return ids;
}

// ---- pictures

inline QByteArray encoded(const QImage& image, const char* format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // If the format has no writer, save fails and the empty array is returned; callers check for
    // this.
    image.save(&buffer, format);
    return bytes;
}

// A single colour compresses to a small PNG, leaving room for paddedPng to reach an exact total.
inline QByteArray flatPng(int width = 1536, int height = 1024)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xC2, 0x41, 0x0C));
    return encoded(image);
}

// Random pixels: no encoder brings them under the size limit.
inline QByteArray noisePng()
{
    QImage image(1536, 1024, QImage::Format_RGB32);
    // The fixed seed gives the same pixels on every run; each pixel gets 24 random colour bits
    // with the top byte forced to 0xFF.
    QRandomGenerator rng(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xFF000000u | (rng.generate() & 0xFFFFFFu);
    }
    return encoded(image);
}

inline quint32 crc32(const QByteArray& data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= quint8(c);
        // The mask 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is XORed in only then; with the inverted start and end this is the standard
        // bitwise CRC-32 that PNG chunks carry.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// `png` grown to exactly `total` bytes by a private ancillary chunk before IEND.
inline QByteArray paddedPng(const QByteArray& png, qsizetype total)
{
    // The last 12 bytes of a PNG are the IEND chunk (length, type and CRC, no data), so the new
    // chunk is inserted at that offset.
    const qsizetype iend = png.size() - 12;
    // A chunk adds 12 bytes around its data, so total = png.size() + 12 + dataSize; a 5,000-byte
    // png padded to 716,800 gets 711,788 bytes of data. A total too small even for an empty chunk
    // yields an empty array.
    const qsizetype dataSize = total - png.size() - 12;
    if (dataSize < 0)
        return {};
    QByteArray chunk;
    const quint32 n = quint32(dataSize);
    // The length is written big-endian, as PNG requires.
    chunk.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    QByteArray typeAndData = "prVt" + QByteArray(dataSize, 'x');
    chunk.append(typeAndData);
    // The CRC covers the type and the data but not the length.
    const quint32 crc = crc32(typeAndData);
    chunk.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    QByteArray out = png.left(iend);
    out.append(chunk);
    out.append(png.mid(iend));
    return out;
}

} // namespace promotest
