/*
 * Runs one HTTP GET per call through a Transfer, which owns its network manager, its reply and a
 * single timer. run() checks the address, builds the Transfer, suspends until it emits ended, and
 * then either throws the recorded error or returns the status and body. Inside, the reply's
 * signals drive everything: metaDataChanged settles the final status and opens the file when
 * streaming, readyRead appends each chunk to the body or the file, and finished sorts transport
 * failures from HTTP answers. The timer first bounds the wait for headers, then each gap between
 * chunks, and fail() and finish() make sure the transfer ends only once.
 */
#include "platform/plain_http.h"

#include "platform/http_client.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <memory>
#include <optional>

namespace {

// Deleter for unique_ptr that defers the delete to the event loop, so a Transfer is never
// destroyed while one of its reply's signals is still on the stack.
struct DeleteLater {
    void operator()(QObject* o) const { o->deleteLater(); }
};

// One GET and its own network manager. Ends once, with `ended`.
class Transfer : public QObject {
    Q_OBJECT
public:
    // The request starts as soon as the object is built, and the timer starts with the response
    // limit; qMax keeps a negative limit at zero.
    Transfer(const QUrl& url, const PlainHttpOptions& options, QString filePath,
             std::function<void(qint64, qint64)> onChunk)
        : m_options(options)
        , m_filePath(std::move(filePath))
        , m_onChunk(std::move(onChunk))
    {
        QNetworkRequest request(url);
        // With httpsOnly, each redirect waits for redirectAllowed, which the redirected handler
        // emits only when isAllowedUrl accepts the target. Otherwise Qt's NoLessSafe policy
        // follows any redirect that does not go from https to http.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             options.httpsOnly ? QNetworkRequest::UserVerifiedRedirectPolicy
                                               : QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setMaximumRedirectsAllowed(10);
        for (const auto& [name, value] : options.headers)
            request.setRawHeader(name, value);
        m_reply = m_manager.get(request);
        // Bounded whatever the event loop is doing (see HttpClient::readBufferBytes).
        m_reply->setReadBufferSize(HttpClient::readBufferBytes);
        connect(m_reply, &QNetworkReply::redirected, this, [this](const QUrl& target) {
            if (PlainHttp::isAllowedUrl(target, m_options.httpsOnly))
                emit m_reply->redirectAllowed();
            else
                fail(QStringLiteral("Redirect to a non-https address was refused."));
        });
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &Transfer::onMetaData);
        connect(m_reply, &QNetworkReply::readyRead, this, &Transfer::onReadyRead);
        connect(m_reply, &QNetworkReply::finished, this, &Transfer::onFinished);
        m_timer.setSingleShot(true);
        // The response and stall limits are promised times; a coarse timer may end them 5% early.
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, &Transfer::onTimeout);
        m_timer.start(qMax(0, options.responseTimeoutMs));
    }

    // Disconnecting before abort() stops the finished signal that abort emits from reaching
    // onFinished on an object that is being destroyed.
    ~Transfer() override
    {
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
        }
    }

    bool isDone() const { return m_done; }
    const std::optional<QString>& error() const { return m_error; }
    PlainHttpResult result() const { return {m_status, m_body}; }

signals:
    void ended();

private:
    // get() passes a null path, and download() refuses an empty one, so a null path alone marks a
    // plain in-memory GET.
    bool streaming() const { return !m_filePath.isNull(); }

    // Reads as 0 while no status has arrived, because an absent attribute converts to 0.
    int statusNow() const { return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

    // Called on every metaDataChanged and also from onReadyRead and onFinished, so only the first
    // final answer is taken. A 301 with a Location target is skipped, and the 200 that follows it
    // is kept. With maxBodyBytes 1000 and a declared Content-Length of 5000, get() fails here
    // before reading any body.
    void onMetaData()
    {
        const int status = statusNow();
        if (status == 0 || m_headersSeen)
            return;
        // A redirect's own headers come first; the final answer follows.
        if (status >= 300 && status < 400 && m_reply->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
            return;
        m_headersSeen = true;
        m_status = status;
        // The same timer now becomes the stall timer, or it stays stopped when stallTimeoutMs is
        // negative.
        m_timer.stop();
        if (!streaming() && m_options.maxBodyBytes >= 0) {
            bool ok = false;
            const qint64 declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
            if (ok && declared > m_options.maxBodyBytes) {
                fail(tooLargeText());
                return;
            }
        }
        if (streaming()) {
            if (m_status < 200 || m_status > 299) {
                finish(); // the caller reports the status; no body is read
                return;
            }
            m_file.setFileName(m_filePath);
            if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                fail(m_file.errorString());
                return;
            }
            // A missing or zero Content-Length is passed on to onChunk as -1 (unknown length).
            m_declared = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            if (m_declared <= 0)
                m_declared = -1;
        }
        armStallTimer();
    }

    void armStallTimer()
    {
        if (m_options.stallTimeoutMs >= 0)
            m_timer.start(m_options.stallTimeoutMs);
    }

    // readyRead can arrive before metaDataChanged, so the headers are settled first. The second
    // m_done check covers onMetaData having failed or finished the transfer. An empty read returns
    // without rearming the stall timer.
    void onReadyRead()
    {
        if (m_done)
            return;
        if (!m_headersSeen)
            onMetaData();
        if (m_done)
            return;
        const QByteArray chunk = m_reply->readAll();
        if (chunk.isEmpty())
            return;
        if (streaming()) {
            if (m_file.write(chunk) != chunk.size()) {
                fail(m_file.errorString());
                return;
            }
            m_received += chunk.size();
            if (m_onChunk)
                m_onChunk(m_received, m_declared);
        } else {
            m_body += chunk;
            // The partial body is dropped before failing, so result() keeps nothing of it. For
            // example, with a cap of 1000, the chunk that brings the total to 1200 ends the
            // transfer.
            if (m_options.maxBodyBytes >= 0 && m_body.size() > m_options.maxBodyBytes) {
                m_body.clear();
                fail(tooLargeText());
                return;
            }
        }
        armStallTimer();
    }

    // A reply whose error is an HTTP status, arriving after its headers, counts as an answer and
    // goes on to finish. The final onReadyRead drains bytes still buffered in the reply. A reply
    // that ends with no status fails with the reply's error text.
    void onFinished()
    {
        if (m_done)
            return;
        if (!m_headersSeen)
            onMetaData();
        if (m_done)
            return;
        if (m_reply->error() != QNetworkReply::NoError && !(m_headersSeen && isHttpStatusError(m_reply->error()))) {
            // Transport failures; HTTP error statuses are answers, not failures.
            fail(m_reply->errorString());
            return;
        }
        onReadyRead();
        if (m_done)
            return;
        if (!m_headersSeen) {
            fail(m_reply->errorString());
            return;
        }
        finish();
    }

    // The message follows the phase in which the timer fired; the limits are shown in seconds, so
    // 30000 ms prints as 30.
    void onTimeout()
    {
        fail(m_headersSeen ? QStringLiteral("Download timeout: no data arrived for %1 seconds.")
                                 .arg(m_options.stallTimeoutMs / 1000.0)
                           : QStringLiteral("Request timeout: no answer within %1 seconds.")
                                 .arg(m_options.responseTimeoutMs / 1000.0));
    }

    QString tooLargeText() const
    {
        return QStringLiteral("Answer too large: more than %1 bytes.").arg(m_options.maxBodyBytes);
    }

    // Only the first failure is kept, and an empty platform text becomes "Network error".
    void fail(const QString& text)
    {
        if (m_done)
            return;
        m_error = text.isEmpty() ? QStringLiteral("Network error") : text;
        finish();
    }

    // The file is closed before ended is emitted, so the caller sees all written data.
    // Disconnecting stops any further slot from running after the end.
    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        m_timer.stop();
        if (m_file.isOpen())
            m_file.close();
        // The reply stops reading now; it is aborted when the transfer is
        // deleted (never from inside its own signals).
        if (m_reply)
            m_reply->disconnect(this);
        emit ended();
    }

    // m_timer is shared by the response and stall limits. m_declared is -1 when the length is
    // unknown. m_reply is a QPointer, so the destructor and finish() see null once the reply
    // object is gone.
    PlainHttpOptions m_options;
    QString m_filePath;
    std::function<void(qint64, qint64)> m_onChunk;
    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer m_timer;
    QFile m_file;
    bool m_headersSeen = false;
    bool m_done = false;
    int m_status = 0;
    qint64 m_declared = -1;
    qint64 m_received = 0;
    QByteArray m_body;
    std::optional<QString> m_error;
};

// The address is checked before any network object is made.
QCoro::Task<PlainHttpResult> run(QUrl url, PlainHttpOptions options, QString filePath,
                                 std::function<void(qint64, qint64)> onChunk)
{
    if (!PlainHttp::isAllowedUrl(url, options.httpsOnly))
        throw PlainHttpError(options.httpsOnly ? QStringLiteral("Only https addresses may be downloaded.")
                                               : QStringLiteral("Only http and https addresses may be loaded."));
    // The transfer ends inside its reply's signals: it is deleted later, never
    // from within them.
    std::unique_ptr<Transfer, DeleteLater> transfer(
        new Transfer(url, options, std::move(filePath), std::move(onChunk)));
    // ended is awaited only while the transfer is still running, because a signal emitted before
    // the await would never be seen.
    if (!transfer->isDone())
        co_await qCoro(transfer.get(), &Transfer::ended);
    if (transfer->error())
        throw PlainHttpError(*transfer->error());
    co_return transfer->result();
}

} // namespace

bool PlainHttp::isAllowedUrl(const QUrl& url, bool httpsOnly)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return !httpsOnly && scheme == QLatin1String("http");
}

QCoro::Task<PlainHttpResult> PlainHttp::get(QUrl url, PlainHttpOptions options)
{
    return run(std::move(url), std::move(options), QString(), {});
}

// An empty path is refused before any request is made, because run() treats a null path as a plain
// GET.
QCoro::Task<PlainHttpResult> PlainHttp::download(QUrl url, QString filePath, PlainHttpOptions options,
                                                 std::function<void(qint64, qint64)> onChunk)
{
    if (filePath.isEmpty())
        throw PlainHttpError(QStringLiteral("No file to download into."));
    return run(std::move(url), std::move(options), std::move(filePath), std::move(onChunk));
}

#include "plain_http.moc"
