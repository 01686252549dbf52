/*
 * Hands the update check's version lookup to AdminApiService through a single handler built on
 * first use, passing its result and errors straight through.
 */
#include "client/app_version_api_handler.h"

#include "client/admin_api_service.h"

AppVersionApiHandler& AppVersionApiHandler::instance()
{
    static AppVersionApiHandler handler;
    return handler;
}

QCoro::Task<Json> AppVersionApiHandler::fetchAdminVersionInfo(QString tenantId)
{
    return AdminApiService::instance().fetchAdminAppVersionInfo(std::move(tenantId));
}
