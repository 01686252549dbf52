/*
 * Loads one order's details for the page and keeps the outcome. load clears any earlier error
 * text, then passes runLoad a read step and a failure step along with m_loading. The read fetches
 * the order through OrderService under the state's scope and stores the normalised JSON in
 * m_order. The failure step reports the exception and sets loadErrorText unless the failure is a
 * service-unavailable error.
 */
#include "screens/orders/order_details_state.h"

#include "models/order_details.h"
#include "services/order_service.h"
#include "services/user_feedback.h"

#include <QPointer>

namespace od = order_details;

OrderDetailsState::OrderDetailsState(QString orderId, QObject* parent) : ScreenState(parent), m_orderId(std::move(orderId))
{
}

QCoro::Task<void> OrderDetailsState::load()
{
    // Clearing the old error first and emitting lets the view drop its error text before the new
    // read starts.
    if (m_errorText) {
        m_errorText.reset();
        emit changed();
    }
    const auto read = [this]() -> QCoro::Task<void> {
        QPointer<OrderDetailsState> self = this;
        const auto fetch = [&] { return OrderService::instance().fetchOrderDetails(m_orderId); };
        std::optional<Json> result = co_await scoped(fetch);
        // The fetch is awaited, so the state may have been destroyed meanwhile; the QPointer turns
        // null then and nothing is written.
        if (!self)
            co_return;
        // An empty result clears m_order, so an earlier order does not outlive a read that
        // returned nothing.
        if (result)
            m_order = od::normalizeOrderData(*result);
        else
            m_order.reset();
    };
    const auto failed = [this](std::exception_ptr failure) {
        report(UserMessage::failure(QString(), failure));
        // A service-unavailable failure leaves m_errorText empty, and the reported message is all
        // that is shown; any other failure shows loadErrorText.
        m_errorText = UserFeedback::isServiceUnavailableError(failure) ? std::nullopt : std::optional(loadErrorText);
        emit changed();
    };
    co_await runLoad(m_loading, read, failed);
}
