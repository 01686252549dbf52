#pragma once

#include "client/order_requests.h"

// The live order calls.
// Each operation forwards to the backend client operation of the same name
// and hands back its result or its error unchanged.
class OrderApiHandler {
public:
    static OrderApiHandler& instance();

    QCoro::Task<QList<Json>> fetchAdminOrders(QString accessToken, AdminOrdersQuery query);
    QCoro::Task<ListPage> fetchAdminOrdersPage(QString accessToken, AdminOrdersQuery query);
    QCoro::Task<Json> fetchAdminOrderDetails(QString accessToken, QString orderId);
    QCoro::Task<Json> updateAdminOrderStatus(QString accessToken, AdminOrderStatusUpdate update);

private:
    OrderApiHandler() = default;
};
