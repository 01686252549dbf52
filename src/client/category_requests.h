#pragma once

// Parameters of the category operations.

#include "client/api_operation.h"

struct CategoryUpdate {
    QString categoryId;
    int displayOrder = 0;
    std::optional<QString> name; // trimmed; not sent when blank
};
