/*
 * Turns a payment screenshot reference into a decoded picture or a message. A reference that
 * starts with "http" is used as the address directly. Any other reference is resolved through
 * StorageService first. The bytes are then fetched with NetworkImageLoader and decoded into a
 * QImage. Each outcome sets the phase (message or shown) and emits changed.
 */
#include "screens/orders/payment_screenshot_state.h"

#include "platform/network_image_loader.h"
#include "services/storage_service.h"
#include "helpers/app_logger.h"

#include <QPointer>
#include <QUrl>

PaymentScreenshotState::PaymentScreenshotState(QObject* parent) : ScreenState(parent)
{
}

void PaymentScreenshotState::showMessage(const QString& text)
{
    m_message = text;
    m_phase = Phase::message;
    // The message is stored before the phase changes, so a view that reacts to changed reads the
    // new text.
    emit changed();
}

QCoro::Task<void> PaymentScreenshotState::load(QString reference)
{
    QPointer<PaymentScreenshotState> self = this;
    std::optional<QString> address;
    // The prefix test also accepts "https" addresses. Only other references go through storage
    // resolution.
    if (reference.startsWith(QLatin1String("http"))) {
        address = reference;
    } else {
        const auto resolve = [&] { return StorageService::instance().downloadUrl(reference); };
        address = co_await scoped(resolve);
    }
    // This check runs after every await, so a state that was destroyed or closed during a read
    // changes nothing.
    if (!self || isClosed())
        co_return;
    // If the address could not be resolved, or is blank after trimming, the unresolved message is
    // shown instead.
    if (!address || address->trimmed().isEmpty()) {
        showMessage(unresolvedText);
        co_return;
    }
    QByteArray bytes;
    const auto read = [&]() -> QCoro::Task<void> {
        const QUrl url(address->trimmed());
        const auto fetch = [&] { return NetworkImageLoader::current().fetch(url); };
        bytes = co_await scoped(fetch);
    };
    // A fetch failure is only logged here. The user sees unavailableText through the fetched flag
    // below.
    const auto failed = [](std::exception_ptr failure) {
        AppLogger::e(QStringLiteral("Payment screenshot could not be loaded"), describeException(failure));
    };
    const bool fetched = co_await runLoad(read, failed);
    if (!self || isClosed())
        co_return;
    QImage image;
    // If the fetch failed, or the bytes are empty or cannot be decoded as an image,
    // unavailableText is shown.
    if (!fetched || !image.loadFromData(bytes)) {
        showMessage(unavailableText);
        co_return;
    }
    m_image = image;
    m_phase = Phase::shown;
    emit changed();
}
