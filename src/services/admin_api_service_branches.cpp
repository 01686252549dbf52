// Branch endpoints of the backend client.

#include "services/admin_api_service.h"

// Every branch from the menu branches endpoint; fetchList takes the list from the response's
// "content" field.
QCoro::Task<QList<Json>> AdminApiService::fetchBranches(QString accessToken)
{
    ApiCall call = ApiCall::get(QStringLiteral("/api/v1/menu/branches"), accessToken);
    co_return co_await fetchList(std::move(call), "content");
}

// The branches open to the token's member, taken from the response's "branches" field.
QCoro::Task<QList<Json>> AdminApiService::fetchAccessibleBranches(QString accessToken)
{
    ApiCall call = ApiCall::get(QStringLiteral("/api/v1/menu/branches/me"), accessToken);
    co_return co_await fetchList(std::move(call), "branches");
}
