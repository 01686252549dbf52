// Clean-up of the stored session on disk: the sign-out marker, the lock files
// beside the preference file, direct rewrites of that file, and the timed
// sweeps that repeat the clearing after a sign-out. Nothing here raises.

#include "services/admin_session.h"

#include "helpers/build_config.h"
#include "platform/preference_store.h"
#include "helpers/clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include "helpers/clock_timer.h"

#include <QTimer>

#include <cmath>

namespace {

// Joins the preference file's own file name, taken from the store's path, onto the given folder,
// so every session folder is checked for a file of that same name.
QString preferenceFileIn(const QString& folder)
{
    return QDir(folder).filePath(QFileInfo(PreferenceStore::filePath()).fileName());
}

QString lockFileIn(const QString& folder) { return QDir(folder).filePath(AdminSession::lockFileName); }

// The file's JSON object; none when it is missing, blank, unreadable or not an object.
std::optional<Json> readObjectFile(const QString& path)
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = f.readAll();
    // A leading byte-order mark is dropped before the blank check and the parse, so a file saved
    // with one still reads as an object.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    if (bytes.trimmed().isEmpty())
        return std::nullopt;
    auto parsed = json::parse(bytes);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return parsed;
}

// Stretches a delay from the product timetable onto the current one by proportion, rounded to the
// nearest millisecond. For example, 5000 of a 20000 product total becomes 500 when the current
// total is 2000. A product total of zero or less returns the delay unchanged.
int scaled(int productMs, int productTotalMs, int currentTotalMs)
{
    if (productTotalMs <= 0)
        return productMs;
    return int(std::llround(double(productMs) * double(currentTotalMs) / double(productTotalMs)));
}

} // namespace

QStringList AdminSession::windowsSessionDirectories(const QString& appData, const QString& userProfile,
                                                    const QString& company)
{
    QStringList bases;
    if (!appData.trimmed().isEmpty())
        bases << appData.trimmed();
    if (!userProfile.trimmed().isEmpty())
        bases << QDir(QDir(userProfile.trimmed()).filePath(QStringLiteral("AppData"))).filePath(QStringLiteral("Roaming"));
    QStringList out;
    for (const QString& base : bases) {
        // Both bases are trimmed, given forward slashes and cleaned, so an APPDATA that names the
        // same Roaming folder as USERPROFILE yields one entry rather than two.
        const QString folder = QDir::cleanPath(
            QDir(QDir(QDir::fromNativeSeparators(base)).filePath(company)).filePath(QStringLiteral("ovenlark_admin")));
        if (!out.contains(folder))
            out << folder;
    }
    return out;
}

QStringList AdminSession::sessionDirectories()
{
    try {
#ifdef Q_OS_WIN
        return windowsSessionDirectories(qEnvironmentVariable("APPDATA"), qEnvironmentVariable("USERPROFILE"),
                                         BuildConfig::current().companyName);
#else
        // Elsewhere the store keeps its file in its own folder.
        return {PreferenceStore::folderPath()};
#endif
    } catch (...) {
        // Any failure while working out the folders gives an empty list, so every caller's loop
        // simply does nothing.
        return {};
    }
}

void AdminSession::writeSignedOutLockSync()
{
    // The timestamp is only the file's content; readers test whether the lock exists and never
    // parse it.
    const QString stamp = Clock::current().now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    for (const QString& folder : sessionDirectories()) {
        try {
            // The lock counts by being there: one already there is kept as it is.
            if (QFileInfo::exists(lockFileIn(folder)))
                continue;
            // The folder is created first, so a lock can be left even where the preference file
            // has never been written. QSaveFile writes the file only on commit, so a failed write
            // leaves no half-written lock.
            QDir().mkpath(folder);
            QSaveFile f(lockFileIn(folder));
            if (!f.open(QIODevice::WriteOnly))
                continue;
            f.write(stamp.toUtf8());
            f.commit();
        } catch (...) {
        }
    }
}

bool AdminSession::hasSignedOutLockSync()
{
    try {
        // Returns true at the first folder holding a lock; a failure part-way counts as no lock.
        for (const QString& folder : sessionDirectories()) {
            if (QFileInfo::exists(lockFileIn(folder)))
                return true;
        }
    } catch (...) {
    }
    return false;
}

void AdminSession::clearSignedOutLockSync()
{
    for (const QString& folder : sessionDirectories()) {
        try {
            const QString path = lockFileIn(folder);
            if (QFileInfo::exists(path))
                QFile::remove(path);
        } catch (...) {
        }
    }
}

void AdminSession::clearSharedPreferencesFileSync()
{
    for (const QString& folder : sessionDirectories()) {
        try {
            const QString path = preferenceFileIn(folder);
            // A missing or unreadable file is treated as an empty object, so the folder ends up
            // with a file that holds only the two markers set to true.
            Json map = readObjectFile(path).value_or(Json::object());
            for (const QString& name : sessionKeyNames())
                map.erase(json::toStd(name));
            for (const QString& name : markerNames())
                map[json::toStd(name)] = true;
            PreferenceStore::writeFileObjectIfChanged(path, map);
        } catch (...) {
        }
    }
}

void AdminSession::clearSignedOutMarkerSync()
{
    for (const QString& folder : sessionDirectories()) {
        try {
            const QString path = preferenceFileIn(folder);
            // Unlike the shared clear, a folder without a readable file is skipped, so removing
            // the markers never creates a file.
            auto map = readObjectFile(path);
            if (!map)
                continue;
            for (const QString& name : markerNames())
                map->erase(json::toStd(name));
            PreferenceStore::writeFileObjectIfChanged(path, *map);
        } catch (...) {
        }
    }
}

QCoro::Task<void> AdminSession::clearPersistedSessionStateCached(quint64 generation)
{
    if (!stillCurrent(generation))
        co_return;
    try {
        // Works on the store's cached copy: it drops all sixteen key names and sets only the
        // unprefixed marker.
        PreferenceStore::instance().removeAndSet(sessionKeyNames(), {{signedOutMarkerKey, true}});
    } catch (...) {
    }
    co_return;
}

QCoro::Task<void> AdminSession::clearPersistedSessionStateUncached(quint64 generation)
{
    if (!stillCurrent(generation))
        co_return;
    try {
        // Read the file afresh, so that nothing the cache missed survives.
        auto& store = PreferenceStore::instance();
        // Reloading first makes the removal act on what is on disk now, including keys written by
        // anything outside this cache.
        store.reload();
        store.removeAndSet(sessionKeyNames(), {{signedOutMarkerKey, true}});
    } catch (...) {
    }
    co_return;
}

QCoro::Task<void> AdminSession::clearPersistedSessionState() { return clearPersistedSessionState(m_signInGeneration); }

// Four layers run in order: the cached store, the lock files, the reloaded store, then a direct
// rewrite of each file. The generation is checked after each await, so a sign-in that lands in
// between stops the rest and the new session's keys are not wiped.
QCoro::Task<void> AdminSession::clearPersistedSessionState(quint64 generation)
{
    co_await clearPersistedSessionStateCached(generation);
    if (!stillCurrent(generation))
        co_return;
    writeSignedOutLockSync();
    co_await clearPersistedSessionStateUncached(generation);
    if (!stillCurrent(generation))
        co_return;
    clearSharedPreferencesFileSync();
}

namespace {
// Removes the names the store holds; a store without them is left untouched.
void removeHeldNames(PreferenceStore& store, const QStringList& names)
{
    // removeMany is called only when at least one of the names is present.
    QStringList held;
    for (const QString& name : names) {
        if (store.containsKey(name))
            held << name;
    }
    if (!held.isEmpty())
        store.removeMany(held);
}
} // namespace

QCoro::Task<void> AdminSession::clearSignedOutMarker()
{
    // Removes the markers from the cache, then from a fresh reload, then straight from each file,
    // and finally deletes the locks. Each store step fails on its own without stopping the next.
    try {
        removeHeldNames(PreferenceStore::instance(), markerNames());
    } catch (...) {
    }
    try {
        auto& store = PreferenceStore::instance();
        store.reload();
        removeHeldNames(store, markerNames());
    } catch (...) {
    }
    clearSignedOutMarkerSync();
    clearSignedOutLockSync();
    co_return;
}

void AdminSession::scheduleSharedPreferencesFileCleanupSweep()
{
    // The last delay equals the product total given to scaled, so the final sweep lands exactly at
    // signOutSweepLongMs. With a total of 10000 the sweeps run at 0, 75, 250, 500, 1000, 2500,
    // 5000 and 10000 ms.
    static const int delays[] = {0, 150, 500, 1000, 2000, 5000, 10000, 20000};
    const quint64 generation = m_signInGeneration;
    const int total = Timings::current().signOutSweepLongMs;
    for (const int delay : delays) {
        // Each timer keeps the generation of this scheduling, so a sign-in after it turns the
        // remaining sweeps into no-ops.
        ClockTimer::singleShot(scaled(delay, 20000, total), [this, generation] {
            if (stillCurrent(generation))
                clearSharedPreferencesFileSync();
        });
    }
}

void AdminSession::schedulePersistedSessionCleanupSweep()
{
    // The largest delay matches the 15000 product total, so the last sweep lands at
    // signOutSweepShortMs.
    static const int delays[] = {0, 400, 1000, 3000, 8000, 15000};
    const quint64 generation = m_signInGeneration;
    const int total = Timings::current().signOutSweepShortMs;
    for (const int delay : delays) {
        ClockTimer::singleShot(scaled(delay, 15000, total), [this, generation] {
            // Each firing starts a full layered clear for the same generation without waiting, so
            // runs may overlap; each one rechecks the generation between its layers.
            if (stillCurrent(generation))
                spawnDetached(clearPersistedSessionState(generation));
        });
    }
}
