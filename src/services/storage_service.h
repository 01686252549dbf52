#pragma once

#include "helpers/async.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

class PreferenceStore;

// Turns an image reference from a backend record into an address the image
// views can load. Resolved addresses are kept in memory and, except for
// pre-signed addresses (their credentials expire), in the preference store
// under "storage_url::" + reference + "||". Concurrent requests for one
// reference share a single resolution.
class StorageService {
public:
    static StorageService& instance();

    StorageService() = default;
    virtual ~StorageService() = default;
    StorageService(const StorageService&) = delete;
    StorageService& operator=(const StorageService&) = delete;

    // The address for `reference`, none when it cannot be resolved. Never fails.
    QCoro::Task<std::optional<QString>> downloadUrl(QString reference);

    static QString cacheKey(const QString& reference);
    static QString prefsKey(const QString& cacheKey);

    // The address stored for `cacheKey`; failures give none.
    virtual QCoro::Task<std::optional<QString>> readPersistedUrl(QString cacheKey);
    // Stores `address` for `cacheKey`; failures are ignored.
    virtual QCoro::Task<void> persistUrl(QString cacheKey, QString address);

protected:
    QCoro::Task<std::optional<QString>> resolveUrl(QString reference, QString cacheKey);
    PreferenceStore& prefs();

private:
    QCoro::Task<std::optional<QString>> resolveAndRelease(QString reference, QString cacheKey);

    QHash<QString, QString> m_urlCache;
    QHash<QString, SharedTask<std::optional<QString>>> m_inFlight;
    PreferenceStore* m_prefs = nullptr;
};
