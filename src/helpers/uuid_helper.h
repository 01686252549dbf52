#pragma once

#include "helpers/json.h"

#include <QString>

#include <optional>

// UUID test: 8-4-4-4-12 hexadecimal digits, version 1 to 5, variant 8, 9, a or b.
class UuidHelper {
public:
    // The trimmed text is a UUID (a null or empty text is not).
    static bool isUuid(const QString& text);
    static bool isUuid(const std::optional<QString>& text) { return text && isUuid(*text); }
    static bool isUuid(const char* text) { return isUuid(QString::fromUtf8(text)); }
    // The trimmed text form of `value` when it is a UUID, else none (null gives none).
    static std::optional<QString> uuidOrNull(const Json& value);
    static std::optional<QString> uuidOrNull(const Json* value);
};
