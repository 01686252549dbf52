#pragma once

#include "helpers/json.h"

#include <QString>

#include <optional>

// Reads claims of an access token. Neither the signature nor the expiry is
// checked: the claim only picks the tenant header and is remembered.
class JwtHelper {
public:
    // The "tenantId" claim in its text form, not trimmed; "" when the token is
    // not a JWT, its payload does not decode, or the claim is missing or null.
    static QString tenantIdFromJwt(const QString& token);

    // The payload of a token: the second "."-separated part, padded with "="
    // to a multiple of 4, decoded as base64url (strictly), UTF-8 and JSON.
    // None for any failure on the way.
    static std::optional<Json> payload(const QString& token);

    // Text form of a claim value: a string as it is, a number by its digits,
    // other values as compact JSON; "" for a missing or null value.
    static QString claimText(const Json* value);
};
