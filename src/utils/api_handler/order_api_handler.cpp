/*
 * Order calls return the matching AdminApiService task unawaited, so the results and errors are
 * the service's own.
 */
#include "utils/api_handler/order_api_handler.h"

OrderApiHandler& OrderApiHandler::instance()
{
    static OrderApiHandler handler;
    return handler;
}

// page and size are forwarded as given. branchId, bucket and time are QStrings kept in the
// service's order.
QCoro::Task<QList<Json>> OrderApiHandler::fetchAdminOrders(
    QString accessToken, QString branchId, QString bucket, int page, int size, QString time)
{
    return AdminApiService::instance().fetchAdminOrders(
        std::move(accessToken), std::move(branchId), std::move(bucket), page, size, std::move(time));
}

QCoro::Task<Json> OrderApiHandler::fetchAdminOrderDetails(QString accessToken, QString orderId)
{
    return AdminApiService::instance().fetchAdminOrderDetails(std::move(accessToken), std::move(orderId));
}

// cancelReason is optional, and orderId comes last, after the action.
QCoro::Task<Json> OrderApiHandler::updateAdminOrderStatus(
    QString accessToken, QString action, std::optional<QString> cancelReason, QString orderId)
{
    return AdminApiService::instance().updateAdminOrderStatus(
        std::move(accessToken), std::move(action), std::move(cancelReason), std::move(orderId));
}
