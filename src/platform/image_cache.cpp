/*
 * Keeps decoded pictures in a process-wide QCache whose cost is their pixel bytes, and downloaded
 * bytes as files under a per-user cache folder, one file per key, named by the SHA-256 hex of the
 * key. The disk cache uses each file's modification time as its last-use stamp. A read refreshes
 * it, and every successful write then deletes the files with the oldest stamps until the folder
 * fits its cap.
 */
#include "platform/image_cache.h"

#include "helpers/build_config.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

ImageMemoryCache::ImageMemoryCache() { m_cache.setMaxCost(defaultMaxBytes); }

ImageMemoryCache& ImageMemoryCache::instance()
{
    static ImageMemoryCache cache;
    return cache;
}

std::optional<QImage> ImageMemoryCache::find(const QString& key) const
{
    if (const QImage* image = m_cache.object(key))
        return *image;
    return std::nullopt;
}

void ImageMemoryCache::insert(const QString& key, const QImage& image)
{
    if (image.isNull())
        return;
    // QCache owns the new copy and may drop it at once when its cost exceeds the maximum; the cost
    // is never below 1.
    m_cache.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
}

void ImageMemoryCache::clear() { m_cache.clear(); }

ImageDiskCache& ImageDiskCache::instance()
{
    static ImageDiskCache cache;
    return cache;
}

QString ImageDiskCache::folderPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return QDir(base).filePath(BuildConfig::current().companyName + QStringLiteral("/ovenlark_admin/images"));
}

QString ImageDiskCache::filePathFor(const QString& key)
{
    const QByteArray hash = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QDir(folderPath()).filePath(QString::fromLatin1(hash));
}

std::optional<QByteArray> ImageDiskCache::read(const QString& key)
{
    QFile file(filePathFor(key));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    // An empty file counts as a miss.
    if (bytes.isEmpty())
        return std::nullopt;
    file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
    return bytes;
}

bool ImageDiskCache::write(const QString& key, const QByteArray& bytes)
{
    // Created on every write, since clear() removes the whole folder.
    if (!QDir().mkpath(folderPath()))
        return false;
    // QSaveFile writes to a temporary file and renames it on commit, so a reader never sees a
    // partly written picture.
    QSaveFile file(filePathFor(key));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    trimToCap();
    return true;
}

qint64 ImageDiskCache::trimToCap()
{
    QDir folder(folderPath());
    // Newest first; the oldest are at the end and go first.
    QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Time);
    qint64 total = 0;
    for (const QFileInfo& info : std::as_const(files))
        total += info.size();
    while (total > m_maxBytes && !files.isEmpty()) {
        const QFileInfo oldest = files.takeLast();
        if (QFile::remove(oldest.absoluteFilePath()))
            total -= oldest.size();
    }
    return total;
}

void ImageDiskCache::clear() { QDir(folderPath()).removeRecursively(); }
