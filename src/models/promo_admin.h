#pragma once

#include "helpers/json.h"

#include <QString>

// One promotion: a banner that customers of a branch see on the ordering
// platform, read leniently from the backend's banner map.
struct PromoAdmin {
    QString id;
    QString imageUrl;
    qint64 displayOrder = 0;
    bool active = true;
    QString title;
    QString subtitle;
    QString actionType;     // "ITEM", "CATEGORY" or "EXTERNAL_URL", in any letter case
    QString actionTargetId; // a menu item id or a category id
    QString actionUrl;
    QString startsAt;       // carried unchanged, so that a save keeps it
    QString endsAt;

    // Texts are trimmed ("" when missing or null); "displayOrder" is an
    // integer (a decimal truncated, numeric text parsed, else 0); "active",
    // else "isActive", counts only as the JSON boolean true, and a banner
    // with neither is active.
    static PromoAdmin fromApi(const Json& map);

    bool operator==(const PromoAdmin&) const = default;
};
