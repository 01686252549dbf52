#pragma once

#include "client/auth_response.h"

// The staff sign-in, token refresh and sign-out calls.
// Each operation forwards to the backend client operation of the same name
// and hands back its result or its error unchanged.
class AuthenticationApiHandler {
public:
    static AuthenticationApiHandler& instance();

    QCoro::Task<AdminAuthResponse> login(
        QString identifier, QString password, std::optional<QString> tenantHint = std::nullopt);
    QCoro::Task<AdminAuthResponse> refresh(QString refreshToken);
    QCoro::Task<void> logout(QString refreshToken);

private:
    AuthenticationApiHandler() = default;
};
