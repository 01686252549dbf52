/*
 * Wraps the delivery and rider calls of AdminApiService in one pattern: read the caller's
 * RequestScope, await a session token, then start the client call with that scope entered and
 * await its result. A missing or blank token throws sessionExpired before any request is made.
 * Every method hands back what the client call yields, except deactivateRider, which discards it.
 */
#include "services/delivery_management_service.h"

#include "client/admin_api_exception.h"
#include "client/admin_api_service.h"
#include "client/delivery_requests.h"
#include "platform/request_scope.h"
#include "services/admin_session.h"

namespace {

// Shorthand for the shared API client instance used by every method below.
AdminApiService& api() { return AdminApiService::instance(); }

// Starts the client call with `scope` current (the caller's scope, read when
// the operation began), so that the token step in between leaves it unchanged.
template <typename F>
auto startIn(const RequestScope::Ref& scope, const F& startCall)
{
    // Enter makes `scope` current for this block only. The client call is started while the scope
    // holds, and the scope is left when startIn returns, before the request completes.
    const RequestScope::Enter enter(scope);
    return startCall();
}

} // namespace

DeliveryManagementService& DeliveryManagementService::instance()
{
    static DeliveryManagementService service;
    return service;
}

// A token that is blank after trimming counts as signed out; a valid token is returned untrimmed.
QCoro::Task<QString> DeliveryManagementService::token()
{
    const std::optional<QString> token = co_await AdminSession::instance().getValidAccessToken();
    if (!token || token->trimmed().isEmpty())
        throw AdminApiException(notSignedInMessage, AdminApiException::Kind::sessionExpired);
    co_return *token;
}

QCoro::Task<Json> DeliveryManagementService::summary(DeliveryPeriod period)
{
    // Read before the first await, because once the token step resumes this coroutine, the current
    // scope may be another caller's.
    const RequestScope::Ref scope = RequestScope::current();
    const QString t = co_await token();
    // Invoked exactly once, inside startIn, before this coroutine awaits again. The by-reference
    // captures of t and period are therefore used while both live, and period is moved into the
    // call.
    const auto call = [&] { return api().deliverySummary(t, std::move(period)); };
    co_return co_await startIn(scope, call);
}

QCoro::Task<QList<Json>> DeliveryManagementService::workload(QString branchId)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString t = co_await token();
    const auto call = [&] { return api().riderWorkload(t, branchId); };
    co_return co_await startIn(scope, call);
}

QCoro::Task<QList<Json>> DeliveryManagementService::liveMap(QString branchId)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString t = co_await token();
    const auto call = [&] { return api().liveRiderMap(t, branchId); };
    co_return co_await startIn(scope, call);
}

QCoro::Task<QList<Json>> DeliveryManagementService::queue(DeliveryQueueQuery query)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString t = co_await token();
    const auto call = [&] { return api().deliveryQueue(t, std::move(query)); };
    co_return co_await startIn(scope, call);
}

QCoro::Task<QList<Json>> DeliveryManagementService::listRiders(QString branchId)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString t = co_await token();
    const auto call = [&] { return api().listRiders(t, branchId); };
    co_return co_await startIn(scope, call);
}

QCoro::Task<QList<Json>> DeliveryManagementService::performance(DeliveryPeriod period)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString t = co_await token();
    const auto call = [&] { return api().riderPerformance(t, std::move(period)); };
    co_return co_await startIn(scope, call);
}

QCoro::Task<QList<Json>> DeliveryManagementService::cashCollections(QString status)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString t = co_await token();
    const auto call = [&] { return api().cashCollections(t, status); };
    co_return co_await startIn(scope, call);
}

QCoro::Task<Json> DeliveryManagementService::getRider(QString riderId)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString t = co_await token();
    const auto call = [&] { return api().getRider(t, riderId); };
    co_return co_await startIn(scope, call);
}

QCoro::Task<void> DeliveryManagementService::deactivateRider(QString riderId)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString t = co_await token();
    const auto call = [&] { return api().deactivateRider(t, riderId); };
    // The client's result is awaited only so that failures surface, then discarded.
    co_await startIn(scope, call);
}

QCoro::Task<QList<Json>> DeliveryManagementService::history(QString orderId)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString t = co_await token();
    const auto call = [&] { return api().deliveryAssignmentHistory(t, orderId); };
    co_return co_await startIn(scope, call);
}

QCoro::Task<QList<Json>> DeliveryManagementService::routeTrail(RiderRouteQuery query)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString t = co_await token();
    const auto call = [&] { return api().riderRouteTrail(t, std::move(query)); };
    co_return co_await startIn(scope, call);
}

QCoro::Task<Json> DeliveryManagementService::assignDeliveries(QStringList orderIds, QString riderId)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString t = co_await token();
    // The order ids come before the rider id in the client call.
    const auto call = [&] { return api().assignDeliveries(t, orderIds, riderId); };
    co_return co_await startIn(scope, call);
}

QCoro::Task<Json> DeliveryManagementService::reassignOrder(DeliveryReassignment reassignment)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString t = co_await token();
    const auto call = [&] { return api().reassignDeliveryOrder(t, std::move(reassignment)); };
    co_return co_await startIn(scope, call);
}

QCoro::Task<Json> DeliveryManagementService::unassignOrder(DeliveryUnassignment unassignment)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString t = co_await token();
    const auto call = [&] { return api().unassignDeliveryOrder(t, std::move(unassignment)); };
    co_return co_await startIn(scope, call);
}

QCoro::Task<Json> DeliveryManagementService::createRider(Json payload)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString t = co_await token();
    // The payload is forwarded as given; no field is checked here.
    const auto call = [&] { return api().createRider(t, payload); };
    co_return co_await startIn(scope, call);
}

QCoro::Task<Json> DeliveryManagementService::updateRider(QString riderId, Json payload)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString t = co_await token();
    // The client takes the payload before the rider id.
    const auto call = [&] { return api().updateRider(t, payload, riderId); };
    co_return co_await startIn(scope, call);
}

QCoro::Task<Json> DeliveryManagementService::assignRiderBranches(QString riderId, QStringList branchIds)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString t = co_await token();
    // The branch ids come before the rider id, as in assignDeliveries.
    const auto call = [&] { return api().assignRiderBranches(t, branchIds, riderId); };
    co_return co_await startIn(scope, call);
}
