#pragma once

// GET requests outside the backend client: the update manifest, installers and
// pictures. Every request gets a network manager of its own (closed when it
// ends) and carries only the headers given: never an Authorization or tenant
// header. Addresses must be http or https (https only when asked).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <stdexcept>
#include <utility>

// A transfer failure (no usable answer); the text is the platform's.
class PlainHttpError : public std::runtime_error {
public:
    explicit PlainHttpError(const QString& text)
        : std::runtime_error(text.toStdString())
    {
    }
};

struct PlainHttpOptions {
    QList<std::pair<QByteArray, QByteArray>> headers;
    int responseTimeoutMs = 30000; // until the status and headers arrive
    int stallTimeoutMs = -1;       // longest wait for the next body bytes; < 0: no limit
    bool httpsOnly = false;        // the address and every redirect must be https
    qint64 maxBodyBytes = -1;      // get(): a larger answer (declared or received) fails; < 0: no cap
};

struct PlainHttpResult {
    int statusCode = 0;
    QByteArray body; // empty for downloads written to a file
};

class PlainHttp {
public:
    // True for an http or https address with a host (https only when `httpsOnly`).
    static bool isAllowedUrl(const QUrl& url, bool httpsOnly);

    // The whole answer. A status outside 200..299 is returned, not raised.
    static QCoro::Task<PlainHttpResult> get(QUrl url, PlainHttpOptions options);

    // Streams a 2xx body into `filePath` (replaced; a partial file stays after a
    // failure) and calls `onChunk(received, declaredLength)` after every chunk
    // (declaredLength -1 when the answer declared none). A status outside
    // 200..299 is returned at once and nothing is written.
    static QCoro::Task<PlainHttpResult> download(QUrl url, QString filePath, PlainHttpOptions options,
                                                 std::function<void(qint64, qint64)> onChunk);
};
