#pragma once

// An image the user chose for an upload: its bytes as read from the file,
// the file's name and its type as found from the bytes. The multipart calls
// of the client take `bytes` and `fileName`.

#include <QByteArray>
#include <QString>

struct PickedImage {
    QByteArray bytes;
    QString fileName;
    QString mimeType; // "image/png", "image/jpeg", "image/webp"
    qint64 size = 0;  // bytes.size()
};
