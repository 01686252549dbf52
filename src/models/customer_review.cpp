/*
 * Builds a CustomerReview from one feedback map, reading each rating and text from nested food and
 * rider objects. It then derives an averaged rating and a rounded star count from the two ratings.
 */
#include "models/customer_review.h"

#include "helpers/local_time.h"
#include "helpers/number_helper.h"

#include <cmath>

CustomerReview CustomerReview::fromApi(const Json& map)
{
    const auto text = [](const Json& object, const char* key) { return json::trimmedText(json::find(object, key)); };
    // A missing or non-object food or rider part reads as this empty object, so its rating and
    // text come out as defaults.
    static const Json emptyObject = Json::object();
    const Json* food = json::find(map, "food");
    const Json* rider = json::find(map, "rider");
    const Json& foodMap = food && food->is_object() ? *food : emptyObject;
    const Json& riderMap = rider && rider->is_object() ? *rider : emptyObject;
    CustomerReview r;
    r.orderId = text(map, "orderId");
    r.orderNumber = text(map, "orderNumber");
    r.customerName = text(map, "customerName");
    r.customerPhone = text(map, "customerPhone");
    r.createdAt = LocalTime::parse(json::find(map, "createdAt"));
    r.foodRating = NumberHelper::toInt(json::find(foodMap, "rating"));
    r.foodText = text(foodMap, "text");
    r.riderRating = NumberHelper::toInt(json::find(riderMap, "rating"));
    r.riderText = text(riderMap, "text");
    return r;
}

double CustomerReview::overall() const
{
    // Adding with saturation keeps extreme ratings from overflowing. Food 4 and rider 5 give 4.5;
    // food 5 with rider 0 gives 2.5, not 5.
    const qint64 sum = NumberHelper::saturatingAdd(foodRating, riderRating);
    return sum > 0 ? double(sum) / 2.0 : 0.0;
}

qint64 CustomerReview::stars() const { return std::llround(overall()); }
