/*
 * Only instance() hands out the one handler, because the constructor is private.
 */
#pragma once

#include "services/admin_api_service.h"

// Staff authentication calls, forwarded unchanged to AdminApiService.
class AuthenticationApiHandler {
public:
    static AuthenticationApiHandler& instance();

    // tenantHint defaults to std::nullopt, so callers may pass just the identifier and password.
    QCoro::Task<AdminAuthResponse> login(QString identifier, QString password,
                                         std::optional<QString> tenantHint = std::nullopt);
    QCoro::Task<AdminAuthResponse> refresh(QString refreshToken);
    QCoro::Task<void> logout(QString refreshToken);

private:
    AuthenticationApiHandler() = default;
};
