/*
 * Forwards the order list, its paged form, the order details and status updates to
 * AdminApiService, returning each task unchanged. fetchAdminOrders and fetchAdminOrdersPage take
 * the same AdminOrdersQuery; the second answers with a ListPage, which can also carry the total
 * row count.
 */
#include "client/order_api_handler.h"

#include "client/admin_api_service.h"
#include "client/order_requests.h"

OrderApiHandler& OrderApiHandler::instance()
{
    static OrderApiHandler handler;
    return handler;
}

QCoro::Task<QList<Json>> OrderApiHandler::fetchAdminOrders(QString accessToken, AdminOrdersQuery query)
{
    return AdminApiService::instance().fetchAdminOrders(std::move(accessToken), std::move(query));
}

QCoro::Task<ListPage> OrderApiHandler::fetchAdminOrdersPage(QString accessToken, AdminOrdersQuery query)
{
    return AdminApiService::instance().fetchAdminOrdersPage(std::move(accessToken), std::move(query));
}

QCoro::Task<Json> OrderApiHandler::fetchAdminOrderDetails(QString accessToken, QString orderId)
{
    return AdminApiService::instance().fetchAdminOrderDetails(std::move(accessToken), std::move(orderId));
}

QCoro::Task<Json> OrderApiHandler::updateAdminOrderStatus(QString accessToken, AdminOrderStatusUpdate update)
{
    return AdminApiService::instance().updateAdminOrderStatus(std::move(accessToken), std::move(update));
}
