#pragma once

// The answer of a sign-in or a token refresh.

#include "client/api_operation.h"

// The result of a sign-in or a token refresh.
struct AdminAuthResponse {
    QString accessToken;  // "accessToken" in its text form, "" when missing or null; not trimmed
    QString refreshToken; // "refreshToken", the same way
    qint64 expiresIn = 0; // seconds: a number truncated, a text parsed as a decimal integer, else 0
    Json user = Json::object(); // "user" when it is an object, else empty
    QString tenantId;     // JwtHelper::tenantIdFromJwt(accessToken)
    QString maskedIdentifier; // the sign-in's identifier as the log shows it ("" for a refresh)

    // Tokens must be JSON strings (or missing/null: ""); any other type raises
    // the format error (invalidResponse, no status).
    static AdminAuthResponse fromJson(const Json& reply);
    // Raises the format error unless the tokens hold visible characters only
    // (blanks around them aside), the token's tenant claim is a UUID when it
    // has one, and the user's role is a JSON string when present: nothing of
    // such an answer may reach a request header, the store or a role check.
    void requireSafe() const;
};
