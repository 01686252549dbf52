#pragma once

#include "helpers/json.h"

#include <QString>
#include <QStringList>

#include <optional>

// The per-user preference store: one JSON object in "preferences.json" in the
// application data folder, every key stored with the prefix "ovenlark.".
//
// Two ways in:
//  - the cached interface (getString/getBool/getInt) answers from memory,
//    loaded from the file on first use and refreshed by reload();
//  - the direct interface (read*) always reads the file.
// Every write is a read-modify-write of the file through an atomic replace, so
// entries written behind the store's back (by another process, or by code that
// rewrites the file directly) are never undone, and unknown entries are kept.
// A write that leaves the file's object as it is does not touch the disk.
class PreferenceStore {
public:
    static inline const QString keyPrefix = QStringLiteral("ovenlark.");

    static PreferenceStore& instance();

    // The folder and file of the store (created on first write).
    static QString folderPath();
    static QString filePath();

    // Cached reads.
    std::optional<QString> getString(const QString& key);
    std::optional<bool> getBool(const QString& key);
    std::optional<qint64> getInt(const QString& key);
    bool containsKey(const QString& key);
    QStringList keys();

    // Direct reads (always from the file).
    std::optional<QString> readString(const QString& key) const;
    std::optional<bool> readBool(const QString& key) const;
    std::optional<qint64> readInt(const QString& key) const;

    // Writes; false when the file could not be written, and then the cache
    // keeps what the file holds (a value that was never saved is never read).
    bool setString(const QString& key, const QString& value);
    bool setBool(const QString& key, bool value);
    bool setInt(const QString& key, qint64 value);
    bool remove(const QString& key);
    bool removeMany(const QStringList& keys);
    // Removes `removed` and then sets `values`, in one write.
    bool removeAndSet(const QStringList& removed, const QList<std::pair<QString, Json>>& values);

    // Re-reads the file into the cache.
    void reload();
    // Drops the cache; the next cached read loads the file again.
    void invalidate();

    // The whole file as a JSON object (unprefixed view is not applied); empty
    // object when missing or invalid. A leading byte-order mark is accepted.
    static Json readFileObject(const QString& path);
    // Atomic replace of the file with `object`; the file is readable and
    // writable by the user only (mode 0600: it holds the e-mail address and
    // the sealed tokens).
    static bool writeFileObject(const QString& path, const Json& object);
    // writeFileObject, unless the file already holds exactly that text.
    static bool writeFileObjectIfChanged(const QString& path, const Json& object);

    // Test hook: while set, every write of the preference file fails (as on
    // a full disk) and reads still work. Tests need it because a read-only
    // folder does not stop a process running as root. Process-wide; tests
    // that set it clear it again (ScopedPreferenceWriteFailure does).
    static void setWritesFailForTests(bool fail);
    // How many times this process has replaced a preference file (each an
    // atomic replace with a flush to disk).
    static int fileWritesForTests();

private:
    PreferenceStore() = default;
    bool update(const std::function<void(Json&)>& change);
    const Json* cachedValue(const QString& key);

    std::optional<Json> m_cache;
};
