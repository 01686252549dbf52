#pragma once

// The quick path of json::parse (see there); not for direct use.

#include "helpers/json.h"

#include <optional>

namespace json::detail {

struct FastParse {
    std::optional<Json> value; // none: declined
    bool tooDeep = false;      // declined because arrays and objects nest deeper than maxNesting
};

FastParse fastParse(const char* begin, const char* end);

} // namespace json::detail
