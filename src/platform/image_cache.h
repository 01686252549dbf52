#pragma once

// The picture caches of the image views: decoded pictures in memory, and the
// downloaded bytes on disk in a folder of their own under the user's cache
// folder, one file per cache key (named by a hash of the key).

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QString>

#include <optional>

class ImageMemoryCache {
public:
    static ImageMemoryCache& instance();

    std::optional<QImage> find(const QString& key) const;
    void insert(const QString& key, const QImage& image);
    void clear();

    // Cost is counted in bytes of decoded pixels.
    void setMaxBytes(qint64 bytes) { m_cache.setMaxCost(bytes); }

private:
    ImageMemoryCache();
    QCache<QString, QImage> m_cache;
};

class ImageDiskCache {
public:
    static ImageDiskCache& instance();

    // <cache folder>/<company>/ovenlark_admin/images (from the current environment).
    static QString folderPath();
    static QString filePathFor(const QString& key);

    std::optional<QByteArray> read(const QString& key) const;
    // Written atomically; false when the folder or the file cannot be written.
    bool write(const QString& key, const QByteArray& bytes);
    void clear();

private:
    ImageDiskCache() = default;
};
