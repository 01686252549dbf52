#pragma once

#include "utils/helper/json.h"

#include <QString>

#include <optional>

// UUID test: 8-4-4-4-12 hexadecimal digits, version digit 1 to 5, variant
// digit 8, 9, a or b; either letter case; surrounding blanks are trimmed.
class UuidHelper {
public:
    // The trimmed text is a UUID (a null or empty text is not).
    static bool isUuid(const std::optional<QString>& text);
    // The trimmed text form of `value` when it is a UUID; none otherwise
    // (null, a blank text, anything else).
    static std::optional<QString> uuidOrNull(const Json& value);
    static std::optional<QString> uuidOrNull(const Json* value);
};
