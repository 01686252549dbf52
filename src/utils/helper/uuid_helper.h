#pragma once

#include "utils/helper/json.h"

#include <QString>

#include <optional>

// UUID test used wherever a backend id must be a UUID: 8-4-4-4-12 hexadecimal
// digits, version digit 1 to 5, variant digit 8, 9, a or b; surrounding blanks
// are ignored.
class UuidHelper {
public:
    static bool isUuid(const std::optional<QString>& text);
    // The trimmed text when it is a UUID, else none.
    static std::optional<QString> uuidOrNull(const std::optional<QString>& text);
};
