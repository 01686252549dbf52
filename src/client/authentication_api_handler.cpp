/*
 * Routes sign-in, token refresh and sign-out to AdminApiService and passes its results and errors
 * through unchanged. The handler has no fields of its own; instance() builds one object on first
 * use, and tenantHint may be left as std::nullopt.
 */
#include "client/authentication_api_handler.h"

#include "client/admin_api_service.h"

AuthenticationApiHandler& AuthenticationApiHandler::instance()
{
    static AuthenticationApiHandler handler;
    return handler;
}

QCoro::Task<AdminAuthResponse> AuthenticationApiHandler::login(
    QString identifier, QString password, std::optional<QString> tenantHint)
{
    return AdminApiService::instance().login(std::move(identifier), std::move(password), std::move(tenantHint));
}

QCoro::Task<AdminAuthResponse> AuthenticationApiHandler::refresh(QString refreshToken)
{
    return AdminApiService::instance().refresh(std::move(refreshToken));
}

QCoro::Task<void> AuthenticationApiHandler::logout(QString refreshToken)
{
    return AdminApiService::instance().logout(std::move(refreshToken));
}
