/*
 * Wraps the order API for the admin client and adds a polling watch on top of it. Each request
 * method first gets an access token, and the list fetch also resolves a branch; when either is
 * missing it returns empty or nullopt without sending anything. The caller's RequestScope is
 * captured before the first await and re-entered only while the API call is created, so the
 * request belongs to the caller's scope. OrderWatch, made by watchOrders, refetches page 0 on a
 * timer, with at most one fetch pending, and reports each result through ordersReceived or
 * errorOccurred.
 */
#include "services/order_service.h"

#include "services/admin_session.h"
#include "services/branch_service.h"
#include "client/order_api_handler.h"
#include "helpers/async.h"
#include "helpers/clock.h"
#include "platform/request_scope.h"

#include "helpers/clock_timer.h"

#include <QTimer>

// ---- OrderService -----------------------------------------------------------------

OrderService& OrderService::instance()
{
    static OrderService service;
    return service;
}

QCoro::Task<std::optional<QString>> OrderService::accessToken()
{
    const std::optional<QString> token = co_await AdminSession::instance().getValidAccessToken();
    // A blank token counts as no token, so callers never send an empty credential.
    if (!token || token->trimmed().isEmpty())
        co_return std::nullopt;
    co_return token;
}

QCoro::Task<std::optional<QString>> OrderService::effectiveBranchId(std::optional<QString> branchId)
{
    // A given branch wins only when it is non-blank after trimming; "  " falls through to the
    // selected branch.
    const QString given = branchId.value_or(QString()).trimmed();
    if (!given.isEmpty())
        co_return given;
    // The selection is read only after it has been loaded; reading it earlier could find no
    // branch.
    co_await BranchService::instance().ensureSelectedBranchLoaded();
    const std::optional<QString> selected = BranchService::instance().selectedBranchIdForApi();
    if (!selected || selected->trimmed().isEmpty())
        co_return std::nullopt;
    co_return selected->trimmed();
}

QCoro::Task<QList<Json>> OrderService::fetchOrders(std::optional<QString> branchId, AdminOrderBucket bucket,
    int size, AdminOrderTimeFilter timeFilter, int page)
{
    // The caller's scope goes on with the request.
    QCoro::Task<ListPage> call = fetchOrdersPage(std::move(branchId), bucket, size, timeFilter, page);
    ListPage fetched = co_await std::move(call);
    co_return std::move(fetched.rows);
}

QCoro::Task<ListPage> OrderService::fetchOrdersPage(std::optional<QString> branchId, AdminOrderBucket bucket,
    int size, AdminOrderTimeFilter timeFilter, int page)
{
    // The caller's scope, kept for the request sent after the awaits below.
    const RequestScope::Ref scope = RequestScope::current();
    const std::optional<QString> token = co_await accessToken();
    if (!token)
        co_return ListPage();
    const std::optional<QString> branch = co_await effectiveBranchId(std::move(branchId));
    if (!branch)
        co_return ListPage();
    AdminOrdersQuery query{.branchId = *branch,
        .bucket = order_record::apiValue(bucket),
        .time = order_record::apiValue(timeFilter),
        .page = page,
        .size = size};
    QCoro::Task<ListPage> call;
    {
        // Enter is scoped to creating the call only, so the request joins the caller's scope
        // rather than whatever scope is current after the awaits.
        const RequestScope::Enter enter(scope);
        call = OrderApiHandler::instance().fetchAdminOrdersPage(*token, std::move(query));
    }
    ListPage fetched = co_await std::move(call);
    // The page asked for, each order once: rows past the page size are
    // dropped, and a repeated order keeps its first copy, before any list,
    // alarm, notification or dialog sees them.
    if (size > 0 && fetched.rows.size() > size)
        fetched.rows.resize(size);
    fetched.rows = order_record::uniqueById(std::move(fetched.rows));
    co_return fetched;
}

QCoro::Task<std::optional<Json>> OrderService::fetchOrderDetails(QString orderId)
{
    const RequestScope::Ref scope = RequestScope::current();
    const std::optional<QString> token = co_await accessToken();
    if (!token)
        co_return std::nullopt;
    QCoro::Task<Json> call;
    {
        const RequestScope::Enter enter(scope);
        call = OrderApiHandler::instance().fetchAdminOrderDetails(*token, std::move(orderId));
    }
    Json order = co_await std::move(call);
    co_return std::optional<Json>(std::move(order));
}

QCoro::Task<std::optional<Json>> OrderService::fetchOrderDetailsOrNone(QString orderId)
{
    // Any exception, from the token, the request or the reply, becomes nullopt, the same result as
    // having no token.
    try {
        co_return co_await fetchOrderDetails(std::move(orderId));
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<Json>> OrderService::updateOrderAction(
    QString action, QString orderId, std::optional<QString> cancelReason)
{
    const RequestScope::Ref scope = RequestScope::current();
    const std::optional<QString> token = co_await accessToken();
    if (!token)
        co_return std::nullopt;
    std::optional<QString> reason;
    // A blank cancel reason is sent as no reason at all; otherwise it is sent trimmed.
    if (cancelReason && !cancelReason->trimmed().isEmpty())
        reason = cancelReason->trimmed();
    AdminOrderStatusUpdate update{
        .orderId = std::move(orderId), .action = std::move(action), .cancelReason = std::move(reason)};
    QCoro::Task<Json> call;
    {
        const RequestScope::Enter enter(scope);
        call = OrderApiHandler::instance().updateAdminOrderStatus(*token, std::move(update));
    }
    Json order = co_await std::move(call);
    co_return std::optional<Json>(std::move(order));
}

std::unique_ptr<OrderWatch> OrderService::watchOrders(
    std::optional<QString> branchId, AdminOrderBucket bucket, AdminOrderTimeFilter timeFilter, int size)
{
    // The caller owns the watch; destroying it runs stop.
    return std::unique_ptr<OrderWatch>(new OrderWatch(std::move(branchId), bucket, timeFilter, size));
}

// ---- OrderWatch -------------------------------------------------------------------

OrderWatch::OrderWatch(
    std::optional<QString> branchId, AdminOrderBucket bucket, AdminOrderTimeFilter timeFilter, int size)
    : m_branchId(std::move(branchId))
    , m_bucket(bucket)
    , m_timeFilter(timeFilter)
    , m_size(size)
    , m_requests(std::make_unique<RequestScope>(RequestScope::current()))
{
    // Starting on the next event-loop turn lets the caller connect to the signals before the first
    // tick emits.
    QTimer::singleShot(0, this, &OrderWatch::start);
}

OrderWatch::~OrderWatch()
{
    stop();
}

void OrderWatch::start()
{
    // start runs at most once, and a watch stopped before then never starts.
    if (m_started || m_stopped)
        return;
    m_started = true;
    m_timer = new ClockTimer(this);
    m_timer->setInterval(Timings::current().orderWatchPeriodMs);
    connect(m_timer, &ClockTimer::timeout, this, &OrderWatch::tick);
    tick();
    if (!m_stopped) // a listener may have stopped it from inside the first tick
        m_timer->start();
}

void OrderWatch::stop()
{
    m_stopped = true;
    if (m_timer)
        m_timer->stop();
    // Aborting the watch's own scope cancels a pending fetch without touching other requests.
    m_requests->abortAll();
}

void OrderWatch::tick()
{
    // While a fetch is pending, timer ticks are skipped, so slow replies never pile up.
    if (m_inFlight || m_stopped)
        return;
    spawnDetached(runTick());
}

QCoro::Task<void> OrderWatch::runTick()
{
    m_inFlight = true;
    // The guard notices if the watch was destroyed while the fetch was awaited, so members are not
    // touched afterwards.
    QPointer<OrderWatch> self(this);
    std::optional<QList<Json>> orders;
    std::exception_ptr error;
    try {
        const auto fetch = [this] {
            return OrderService::instance().fetchOrders(m_branchId, m_bucket, m_size, m_timeFilter, 0);
        };
        orders = co_await m_requests->start(fetch);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) // destroyed while fetching: nobody to tell
        co_return;
    // m_inFlight is cleared even after stop; a stopped watch emits nothing.
    m_inFlight = false;
    if (m_stopped)
        co_return;
    // orders is empty only when the fetch threw, so errorOccurred carries that exception.
    if (orders)
        emit ordersReceived(*orders);
    else
        emit errorOccurred(error);
}
