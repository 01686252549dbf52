#pragma once

// The picture caches of the image views: decoded pictures in memory, and the
// downloaded bytes on disk in a folder of their own under the user's cache
// folder, one file per cache key (named by a hash of the key), the folder
// capped in size (256 MB by default, least recently used out first).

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

    // Cost is counted in bytes of decoded pixels. The bound by default: about
    // a hundred menu pictures at the size the cards show them.
    static constexpr qint64 defaultMaxBytes = 16 * 1024 * 1024;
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

    // A hit counts as a use: the file's modification time is set to now.
    std::optional<QByteArray> read(const QString& key);
    // Written atomically; false when the folder or the file cannot be written.
    // Afterwards the folder is kept within its cap: the least recently used
    // files go first.
    bool write(const QString& key, const QByteArray& bytes);
    void clear();

    static constexpr qint64 defaultMaxBytes = 256LL * 1024 * 1024;
    qint64 maxBytes() const { return m_maxBytes; }
    void setMaxBytes(qint64 bytes) { m_maxBytes = bytes; }
    // Removes the least recently used files until the folder holds at most
    // the cap; gives the bytes it still holds.
    qint64 trimToCap();

private:
    ImageDiskCache() = default;
    qint64 m_maxBytes = defaultMaxBytes;
};
