/*
 * Builds a PromoAdmin from the backend's banner map, trimming each text and reading the display
 * order as an integer.
 */
#include "models/promo_admin.h"

#include "helpers/number_helper.h"

PromoAdmin PromoAdmin::fromApi(const Json& map)
{
    const auto text = [&map](const char* key) { return json::trimmedText(json::find(map, key)); };
    PromoAdmin p;
    p.id = text("id");
    p.imageUrl = text("imageUrl");
    p.displayOrder = NumberHelper::toInt(json::find(map, "displayOrder"));
    const Json* activeValue = json::firstPresent(map, {"active", "isActive"});
    // With no active key the banner stays active; otherwise only JSON true counts, so text "true"
    // or the number 1 gives inactive.
    p.active = !activeValue || (activeValue->is_boolean() && activeValue->get<bool>());
    p.title = text("title");
    p.subtitle = text("subtitle");
    p.actionType = text("actionType");
    p.actionTargetId = text("actionTargetId");
    p.actionUrl = text("actionUrl");
    p.startsAt = text("startsAt");
    p.endsAt = text("endsAt");
    return p;
}
