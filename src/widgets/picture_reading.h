#pragma once

// Reads the pictures a person picks for an upload (an item's photo, a
// banner). Every limit here belongs to the one read that asks for it: nothing
// changes Qt's process-wide image settings, so one screen's check never
// narrows what another screen accepts.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace picture_reading {

// No picture a screen takes comes close to this: a larger file is not read.
inline constexpr qint64 fileLimitBytes = 64LL * 1024 * 1024;

struct FileRead {
    enum class Outcome { read, unreadable, tooLarge };
    Outcome outcome = Outcome::unreadable;
    QByteArray bytes; // only when read
};

// The file's bytes, refused before reading when it is larger than `limit`.
FileRead readFile(const QString& path, qint64 limit = fileLimitBytes);

// The size the picture's header names, without decoding it; invalid when the
// header cannot be read. `format` may be null to detect it from the bytes.
QSize headerSize(const QByteArray& bytes, const char* format = nullptr);

struct DecodeOptions {
    const char* format = nullptr; // null: detected from the bytes
    bool autoTransform = false;   // apply the picture's orientation tag
    // The most memory the decoded picture may take (judged from its header
    // at four bytes a pixel); 0 leaves only Qt's own default in force.
    qint64 decodedLimitBytes = 0;
};

struct Decoded {
    enum class Outcome { decoded, unreadable, overLimit };
    Outcome outcome = Outcome::unreadable;
    QImage image;     // only when decoded
    QSize headerSize; // what the header named, when it could be read
};

// Decodes the first frame of `bytes`.
Decoded decode(const QByteArray& bytes, const DecodeOptions& options = {});

} // namespace picture_reading
