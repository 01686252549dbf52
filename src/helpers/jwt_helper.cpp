/*
 * Reads a token's middle part as JSON: payload splits on '.', pads and strictly decodes base64url,
 * decodes UTF-8 and parses it, and tenantIdFromJwt looks up "tenantId" in that object and renders
 * it with claimText.
 */
#include "helpers/jwt_helper.h"

#include <QByteArray>
#include <QStringDecoder>

std::optional<Json> JwtHelper::payload(const QString& token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return std::nullopt;
    QByteArray part = parts[1].toUtf8();
    // For example, a part of 22 characters gets two '=' to reach 24.
    while (part.size() % 4 != 0)
        part.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        part, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(*decoded);
    // Invalid UTF-8 gives none here instead of reaching the JSON parser.
    if (utf8.hasError())
        return std::nullopt;
    return json::parse(text);
}

QString JwtHelper::claimText(const Json* value)
{
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return json::toQString(value->get<std::string>());
    return json::dump(*value);
}

QString JwtHelper::tenantIdFromJwt(const QString& token)
{
    const auto body = payload(token);
    if (!body || !body->is_object())
        return {};
    return claimText(json::find(*body, "tenantId"));
}
