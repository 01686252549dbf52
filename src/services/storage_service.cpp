/*
 * Turns a reference into a loadable address by looking in three places in order: the in-memory
 * cache keyed by cacheKey, the preference store, and the reference itself when it is already an
 * http address. downloadUrl answers from the memory cache, and otherwise gives every caller with
 * the same key one shared pending resolution held in m_inFlight. resolveAndRelease wraps
 * resolveUrl and removes the key when it ends, so a later miss starts a new resolution. Failures
 * at any step become no address instead of exceptions.
 */
#include "services/storage_service.h"

#include "platform/preference_store.h"
#include "helpers/image_url_helper.h"
#include "helpers/url_helper.h"

StorageService& StorageService::instance()
{
    static StorageService service;
    return service;
}

// Example: " img/a.png " gives "img/a.png||", so references that differ only in outer whitespace
// share one entry.
QString StorageService::cacheKey(const QString& reference) { return reference.trimmed() + QStringLiteral("||"); }

QString StorageService::prefsKey(const QString& cacheKey) { return QStringLiteral("storage_url::") + cacheKey; }

// The store is fetched on first use rather than at construction.
PreferenceStore& StorageService::prefs()
{
    if (!m_prefs)
        m_prefs = &PreferenceStore::instance();
    return *m_prefs;
}

QCoro::Task<std::optional<QString>> StorageService::readPersistedUrl(QString cacheKey)
{
    try {
        co_return prefs().getString(prefsKey(cacheKey));
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> StorageService::persistUrl(QString cacheKey, QString address)
{
    try {
        prefs().setString(prefsKey(cacheKey), address);
    } catch (...) {
    }
    co_return;
}

QCoro::Task<std::optional<QString>> StorageService::resolveUrl(QString reference, QString cacheKey)
{
    std::optional<QString> stored;
    try {
        stored = co_await readPersistedUrl(cacheKey);
    } catch (...) {
        stored.reset();
    }
    // An empty stored address counts as none, and the reference itself is tried next.
    if (stored && !stored->isEmpty()) {
        m_urlCache.insert(cacheKey, *stored);
        co_return stored;
    }
    if (UrlHelper::isHttpUrl(reference)) {
        m_urlCache.insert(cacheKey, reference);
        // Pre-signed addresses carry credentials that expire: this run only.
        if (!isSignedImageUrl(reference))
            spawnDetached(persistUrl(cacheKey, reference));
        co_return reference;
    }
    // Such a reference is not cached, so every later call tries it again.
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> StorageService::resolveAndRelease(QString reference, QString cacheKey)
{
    std::optional<QString> result;
    try {
        result = co_await resolveUrl(reference, cacheKey);
    } catch (...) {
        result.reset();
    }
    // This runs on success and on failure alike, so a key never stays in flight.
    m_inFlight.remove(cacheKey);
    co_return result;
}

QCoro::Task<std::optional<QString>> StorageService::downloadUrl(QString reference)
{
    const QString ref = reference.trimmed();
    if (ref.isEmpty())
        co_return std::nullopt;
    const QString key = cacheKey(ref);
    // An empty cached address counts as a miss.
    if (const auto it = m_urlCache.constFind(key); it != m_urlCache.cend() && !it->isEmpty())
        co_return *it;

    SharedTask<std::optional<QString>> pending;
    if (const auto it = m_inFlight.constFind(key); it != m_inFlight.cend()) {
        pending = *it;
    } else {
        pending = SharedTask<std::optional<QString>>(resolveAndRelease(ref, key));
        // A resolution that finished at once has already released its key.
        if (!pending.isDone())
            m_inFlight.insert(key, pending);
    }
    try {
        co_return co_await pending.get();
    } catch (...) {
        co_return std::nullopt;
    }
}
