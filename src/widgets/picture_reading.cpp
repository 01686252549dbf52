#include "widgets/picture_reading.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace picture_reading {

FileRead readFile(const QString& path, qint64 limit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {FileRead::Outcome::unreadable, {}};
    if (file.size() > limit)
        return {FileRead::Outcome::tooLarge, {}};
    QByteArray bytes = file.readAll();
    // A file that grew since its size was read is judged by what it holds.
    if (bytes.size() > limit)
        return {FileRead::Outcome::tooLarge, {}};
    return {FileRead::Outcome::read, std::move(bytes)};
}

QSize headerSize(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format ? QByteArray(format) : QByteArray());
    return reader.size();
}

Decoded decode(const QByteArray& bytes, const DecodeOptions& options)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, options.format ? QByteArray(options.format) : QByteArray());
    reader.setAutoTransform(options.autoTransform);
    Decoded result;
    result.headerSize = reader.size();
    if (options.decodedLimitBytes > 0) {
        // Judged from the header before anything is decoded; a reader that
        // cannot name the size up front is not trusted with a limit.
        if (!result.headerSize.isValid()) {
            result.outcome = Decoded::Outcome::unreadable;
            return result;
        }
        const qint64 needed = qint64(result.headerSize.width()) * result.headerSize.height() * 4;
        if (needed > options.decodedLimitBytes) {
            result.outcome = Decoded::Outcome::overLimit;
            return result;
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        return result;
    result.outcome = Decoded::Outcome::decoded;
    result.image = std::move(image);
    return result;
}

} // namespace picture_reading
