#include "helpers/async.h"

#include "helpers/app_logger.h"

#include <QCoro/QCoroTimer>

namespace {
UnhandledErrorHandler& handlerSlot()
{
    static UnhandledErrorHandler handler;
    return handler;
}
} // namespace

QString describeException(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (const QString& s) {
        return s;
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void setUnhandledErrorHandler(UnhandledErrorHandler handler) { handlerSlot() = std::move(handler); }

void reportUnhandledError(std::exception_ptr error)
{
    try {
        if (handlerSlot()) {
            handlerSlot()(error);
            return;
        }
        AppLogger::e(QStringLiteral("Unhandled application error"), describeException(error));
    } catch (...) {
        // Reporting must never raise.
    }
}

QCoro::Task<void> delayMs(int ms)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(qMax(0, ms)));
}
