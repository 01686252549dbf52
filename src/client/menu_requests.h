#pragma once

// Parameters of the menu item operations.

#include "client/api_operation.h"

struct MenuItemLookup {
    QString itemId;
    QString branchId; // narrows the answer only when it is a UUID
};

struct MenuItemUpdate {
    QString itemId;
    Json payload; // copied; "categoryId" and "branchId" normalised
    std::optional<QByteArray> imageBytes;
    std::optional<QString> imageFileName;
};

struct BranchItemOverride {
    QString branchId; // a UUID
    QString itemId;   // a UUID
    Json fields;      // copied without its null members; must not end up empty
    std::optional<QByteArray> imageBytes; // none: a JSON call instead of a multipart one
    std::optional<QString> imageFileName;
};

struct ItemFeaturedUpdate {
    QString itemId;
    bool isFeatured = false;
    QString scope;    // "BRANCH" in any case, blanks around: the branch; anything else: "TENANT"
    QString branchId; // a UUID, needed for the branch scope
};

struct ItemAvailabilityUpdate {
    QString itemId;
    bool isAvailable = false;
    QString scope;    // sent as given; only exactly "BRANCH" names the branch
    QString branchId; // a UUID, needed for the branch scope
};
