#pragma once

#include "client/api_operation.h"
#include "models/order_record.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

class ClockTimer;
class RequestScope;

// One order list polled for one caller: a fetch at once (on the next turn of
// the event loop, so the owner can connect first), then one every
// Timings::orderWatchPeriodMs. A tick that comes while a fetch is running is
// dropped, never queued. Its fetches belong to the scope that was current
// when the watch was made (a screen's): ending that scope ends them. Once
// stopped or destroyed it never polls again and aborts a fetch still running.
class OrderWatch final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OrderWatch)
public:
    ~OrderWatch() override;

    // Starts polling now rather than on the next turn; does nothing once
    // started or stopped.
    void start();
    // Ends the polling for good.
    void stop();
    bool isStopped() const { return m_stopped; }
    bool isFetching() const { return m_inFlight; }

signals:
    // Each list, as the backend answered it.
    void ordersReceived(const QList<Json>& orders);
    // Each failed fetch; polling goes on with the next tick.
    void errorOccurred(std::exception_ptr error);

private:
    friend class OrderService;
    OrderWatch(std::optional<QString> branchId, AdminOrderBucket bucket, AdminOrderTimeFilter timeFilter, int size);
    void tick();
    QCoro::Task<void> runTick();

    std::optional<QString> m_branchId;
    AdminOrderBucket m_bucket;
    AdminOrderTimeFilter m_timeFilter;
    int m_size;
    ClockTimer* m_timer = nullptr;
    bool m_started = false;
    bool m_stopped = false;
    bool m_inFlight = false;
    std::unique_ptr<RequestScope> m_requests;
};

// Lists, reads, moves and watches orders. Holds no state; one instance for
// the whole process.
class OrderService {
public:
    static OrderService& instance();

    // One page of the orders of `branchId` (blank: the selected API branch)
    // in `bucket` and `timeFilter`. Without a token or a branch: an empty list
    // and no request. Request failures reach the caller unchanged. At most
    // `size` rows, each order once (the first copy kept).
    QCoro::Task<QList<Json>> fetchOrders(std::optional<QString> branchId, AdminOrderBucket bucket, int size,
        AdminOrderTimeFilter timeFilter, int page = 0);
    // The same page with the backend's count of all its pages, when it gives one.
    QCoro::Task<ListPage> fetchOrdersPage(std::optional<QString> branchId, AdminOrderBucket bucket, int size,
        AdminOrderTimeFilter timeFilter, int page = 0);
    // The full order; none, without a request, when there is no token.
    QCoro::Task<std::optional<Json>> fetchOrderDetails(QString orderId);
    // The same, read again after a failed action: none also when the read fails.
    QCoro::Task<std::optional<Json>> fetchOrderDetailsOrNone(QString orderId);
    // Moves the order on with `action`; the backend's updated order, or none,
    // without a request, when there is no token. A blank cancel reason is
    // not sent.
    QCoro::Task<std::optional<Json>> updateOrderAction(
        QString action, QString orderId, std::optional<QString> cancelReason = std::nullopt);
    // A new watch of one order list, owned by the caller.
    std::unique_ptr<OrderWatch> watchOrders(std::optional<QString> branchId, AdminOrderBucket bucket,
        AdminOrderTimeFilter timeFilter, int size = 20);

private:
    OrderService() = default;
    static QCoro::Task<std::optional<QString>> accessToken();
    static QCoro::Task<std::optional<QString>> effectiveBranchId(std::optional<QString> branchId);
};
