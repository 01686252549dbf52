/*
 * Keeps preferences as one flat JSON object in preferences.json under a per-company data folder,
 * with keyPrefix in front of every stored key. The get* methods read from m_cache, which is loaded
 * from the file on first use; the read* methods parse the file anew on each call and leave the
 * cache alone. Every write goes through update(): it reads the file, applies a change, writes the
 * result through QSaveFile with owner-only permissions, and then replaces the cache. reload() and
 * invalidate() resync or drop the cache.
 */
#include "platform/preference_store.h"

#include "helpers/build_config.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <atomic>

namespace {

// Adds the prefix used on disk, so each setter and remover addresses the same entry that
// cachedValue() finds.
std::string storedKey(const QString& key) { return (PreferenceStore::keyPrefix + key).toStdString(); }

std::optional<QString> asString(const Json* v)
{
    if (!v || !v->is_string())
        return std::nullopt;
    return json::toQString(v->get<std::string>());
}

std::optional<bool> asBool(const Json* v)
{
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

std::optional<qint64> asInt(const Json* v)
{
    if (!v)
        return std::nullopt;
    if (v->is_number_integer())
        return v->get<qint64>();
    return std::nullopt;
}

} // namespace

// A function-local static, built on the first call.
PreferenceStore& PreferenceStore::instance()
{
    static PreferenceStore store;
    return store;
}

QString PreferenceStore::folderPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(QDir(base).filePath(BuildConfig::current().companyName)).filePath(QStringLiteral("ovenlark_admin"));
}

QString PreferenceStore::filePath() { return QDir(folderPath()).filePath(QStringLiteral("preferences.json")); }

// A missing, unreadable or unparsable file, or one holding anything but an object, reads as an
// empty object, so the next write replaces it. A leading UTF-8 byte-order mark is stripped before
// parsing.
Json PreferenceStore::readFileObject(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return Json::object();
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    auto parsed = json::parse(bytes);
    if (!parsed || !parsed->is_object())
        return Json::object();
    return *parsed;
}

namespace {
// Test hooks: while writesFail is set, every write reports failure. fileWrites counts committed
// writes, atomically.
bool& writesFail()
{
    static bool fail = false;
    return fail;
}
std::atomic<int> fileWrites{0};
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
} // namespace

void PreferenceStore::setWritesFailForTests(bool fail) { writesFail() = fail; }
int PreferenceStore::fileWritesForTests() { return fileWrites.load(); }

// QSaveFile writes into a temporary file and renames it only on commit, so a failed or cancelled
// write leaves the old file in place. Permissions are set again on the final path after the
// commit.
bool PreferenceStore::writeFileObject(const QString& path, const Json& object)
{
    if (writesFail())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The temporary file is owner-only before anything is written into it.
    f.setPermissions(kOwnerOnly);
    const QByteArray bytes = json::dumpUtf8(object);
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    if (!f.commit())
        return false;
    fileWrites.fetch_add(1);
    QFile::setPermissions(path, kOwnerOnly);
    return true;
}

// The file is compared byte for byte with the dumped form; when they are equal nothing is written
// and the call succeeds. An unreadable file falls through to a write.
bool PreferenceStore::writeFileObjectIfChanged(const QString& path, const Json& object)
{
    if (QFileInfo::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly) && f.readAll() == json::dumpUtf8(object))
            return true;
    }
    return writeFileObject(path, object);
}

// The returned pointer points into m_cache and is valid only until the next update, reload or
// invalidate replaces the cache.
const Json* PreferenceStore::cachedValue(const QString& key)
{
    if (!m_cache)
        m_cache = readFileObject(filePath());
    return json::find(*m_cache, keyPrefix + key);
}

std::optional<QString> PreferenceStore::getString(const QString& key) { return asString(cachedValue(key)); }
std::optional<bool> PreferenceStore::getBool(const QString& key) { return asBool(cachedValue(key)); }
std::optional<qint64> PreferenceStore::getInt(const QString& key) { return asInt(cachedValue(key)); }
bool PreferenceStore::containsKey(const QString& key) { return cachedValue(key) != nullptr; }

// Entries without the prefix are skipped, and the prefix is cut from the keys returned.
QStringList PreferenceStore::keys()
{
    if (!m_cache)
        m_cache = readFileObject(filePath());
    QStringList out;
    for (auto it = m_cache->begin(); it != m_cache->end(); ++it) {
        const QString k = json::toQString(it.key());
        if (k.startsWith(keyPrefix))
            out << k.mid(keyPrefix.size());
    }
    return out;
}

std::optional<QString> PreferenceStore::readString(const QString& key) const
{
    const Json file = readFileObject(filePath());
    return asString(json::find(file, keyPrefix + key));
}

std::optional<bool> PreferenceStore::readBool(const QString& key) const
{
    const Json file = readFileObject(filePath());
    return asBool(json::find(file, keyPrefix + key));
}

std::optional<qint64> PreferenceStore::readInt(const QString& key) const
{
    const Json file = readFileObject(filePath());
    return asInt(json::find(file, keyPrefix + key));
}

// The change is applied to the file as it is now, not to the cache, so values written elsewhere
// since the last load are kept. An unchanged object skips the write only when the file already
// exists; otherwise even an empty object creates it. After a failed write, the cache holds the
// file's contents as they were before the change.
bool PreferenceStore::update(const std::function<void(Json&)>& change)
{
    const QString path = filePath();
    const Json before = readFileObject(path);
    Json after = before;
    change(after);
    // A change that changes nothing writes nothing (the file is left as it is).
    if (after == before && QFileInfo::exists(path)) {
        m_cache = std::move(after);
        return true;
    }
    if (!writeFileObject(path, after)) {
        m_cache = before;
        return false;
    }
    m_cache = std::move(after);
    return true;
}

bool PreferenceStore::setString(const QString& key, const QString& value)
{
    return update([&](Json& f) { f[storedKey(key)] = value.toStdString(); });
}

bool PreferenceStore::setBool(const QString& key, bool value)
{
    return update([&](Json& f) { f[storedKey(key)] = value; });
}

bool PreferenceStore::setInt(const QString& key, qint64 value)
{
    return update([&](Json& f) { f[storedKey(key)] = static_cast<std::int64_t>(value); });
}

bool PreferenceStore::remove(const QString& key) { return removeMany({key}); }

bool PreferenceStore::removeMany(const QStringList& keys)
{
    return update([&](Json& f) {
        for (const auto& k : keys)
            f.erase(storedKey(k));
    });
}

// Removals come before sets, so a key named in both ends up set, and everything lands in one
// write.
bool PreferenceStore::removeAndSet(const QStringList& removed, const QList<std::pair<QString, Json>>& values)
{
    return update([&](Json& f) {
        for (const auto& k : removed)
            f.erase(storedKey(k));
        for (const auto& [k, v] : values)
            f[storedKey(k)] = v;
    });
}

// reload() reads the file now; invalidate() leaves the read to the next getter.
void PreferenceStore::reload() { m_cache = readFileObject(filePath()); }

void PreferenceStore::invalidate() { m_cache.reset(); }
