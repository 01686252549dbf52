/*
 * Holds the canned admin data of one restaurant (branches, orders, menu, banners, riders, delivery
 * and payment settings) as builder functions, small readers for request paths, query strings and
 * bodies, and installAdminRoutes, which answers every admin API route on a FakeBackend from that
 * data. Every handler rebuilds its answer from the builders or from a value fixed at registration,
 * so a write is answered as if saved but nothing is kept: a later GET still returns the seed. Ids
 * are read by path position, and the indexes used count "api" as segment 0. A `*` in a route
 * pattern stands for one path segment.
 */
#include "support/fake_admin_routes.h"

#include "support/fake_backend.h"

#include <QStringList>
#include <QUrl>

namespace testsupport {
namespace admin_seed {

namespace {

// Json takes std::string, so every QString id from the header passes through here before going
// into a record.
std::string s(const QString& text)
{
    return text.toStdString();
}

// The bill is derived from `total` with a fixed fee of 150: total 1450 gives subtotal 1300 and one
// line with unitPrice and lineTotal 1300. Every order is placed on `branchId`, never on the second
// branch.
Json orderRecord(
    const char* id, const char* number, const char* status, const char* createdAt, qint64 total, const char* customer)
{
    return Json{{"id", id}, {"orderNumber", number}, {"status", status}, {"createdAt", createdAt},
        {"branchId", s(branchId)}, {"branchName", "Ovenlark Central"}, {"customerName", customer},
        {"customerPhone", "+923001234567"},
        {"deliveryAddress",
            {{"formattedAddress", "12 Garden Road, Block B"}, {"notes", "Ring twice"}, {"lat", 24.8607},
                {"lng", 67.0011}}},
        {"paymentMethod", "CASH_ON_DELIVERY"}, {"total", total},
        {"bill", {{"subtotal", total - 150}, {"deliveryFee", 150}, {"discount", 0}, {"total", total}}},
        {"items",
            Json::array({Json{{"name", "Margherita Pizza"}, {"quantity", 1}, {"unitPrice", total - 150},
                {"lineTotal", total - 150}, {"selections", {{"Size", "Large"}}}}})}};
}

// Finds the element of `list` whose "id" is `id`; none when absent.
std::optional<Json> byId(const Json& list, const QString& id)
{
    // A linear scan that returns a copy of the first match, so callers may edit the result without
    // touching the list.
    for (const Json& element : list) {
        if (element.value("id", std::string()) == id.toStdString())
            return element;
    }
    return std::nullopt;
}

// Past the end it gives an empty string rather than failing, so a handler reading an id from a
// shorter path than expected gets "" and falls into its not-found or placeholder case.
QString segment(const FakeRequest& request, int index)
{
    const QStringList segments = request.pathSegments();
    return index < segments.size() ? segments.at(index) : QString();
}

QString lastSegment(const FakeRequest& request)
{
    const QStringList segments = request.pathSegments();
    return segments.isEmpty() ? QString() : segments.last();
}

// A missing body, unparsable text or a JSON array all become {}, so handlers can call value() and
// items() on the result without checking.
Json bodyObject(const FakeRequest& request)
{
    const std::optional<Json> body = request.json();
    return body && body->is_object() ? *body : Json::object();
}

// Menu items and banners send their fields as JSON in a part named "data"; a missing part,
// unparsable bytes or a non-object all give {}.
Json multipartData(const FakeRequest& request)
{
    if (const FakePart* part = request.part("data")) {
        if (const auto data = json::parse(part->bytes); data && data->is_object())
            return *data;
    }
    return Json::object();
}

// {"id": id} followed by the members of `body` (an "id" in the body is replaced).
Json withId(const QString& id, const Json& body)
{
    // Putting the path id first and skipping the body's "id" means the body can't replace it:
    // withId("rider-9", {"id":"x","name":"A"}) gives id "rider-9" and name "A".
    Json result = {{"id", s(id)}};
    for (const auto& [key, value] : body.items()) {
        if (key != "id")
            result[key] = value;
    }
    return result;
}

// Answers a create with 201, echoing what was sent under the given fixed id.
FakeResponse echoCreated(const QString& id, const Json& body)
{
    return FakeResponse::json(201, withId(id, body));
}

// 200 with the record when `id` is in `list`, otherwise 404 with a message.
FakeResponse found(const Json& list, const QString& id)
{
    if (const auto record = byId(list, id))
        return FakeResponse::json(200, *record);
    return FakeResponse::json(404, {{"message", "Not found"}});
}

// Takes the request only to fit the handler shape; the answer is a bare 204.
FakeResponse noContent(const FakeRequest&)
{
    return FakeResponse::status(204);
}

// The table doesn't look at the current status, so "ACCEPT" on a DELIVERED order still gives
// ACCEPTED; an action not in it, or none at all, keeps `current`, e.g. ("REJECT", "PLACED") stays
// PLACED.
QString statusAfterAction(const QString& action, const QString& current)
{
    static const QList<std::pair<QString, QString>> next = {{"ACCEPT", "ACCEPTED"}, {"START_COOKING", "PREPARING"},
        {"MARK_READY", "READY"}, {"DISPATCH", "DISPATCHED"}, {"MARK_DELIVERED", "DELIVERED"}, {"CANCEL", "CANCELLED"}};
    for (const auto& [from, to] : next) {
        if (from == action)
            return to;
    }
    return current;
}

// One fixed timestamp for review and history times, so those answers don't depend on the clock.
const char* kIsoNow = "2025-01-31T18:30:00.000Z";

} // namespace

// The second branch is inactive, so screens can be checked with one active and one inactive
// branch.
Json branches()
{
    return Json::array(
        {Json{{"id", s(branchId)}, {"name", "Ovenlark Central"}, {"restaurantName", "Ovenlark"}, {"isActive", true},
             {"address", "12 Garden Road"}, {"phone", "+922134567890"}, {"lat", 24.8607}, {"lng", 67.0011}},
            Json{{"id", s(secondBranchId)}, {"name", "Ovenlark Harbour"}, {"restaurantName", "Ovenlark"},
                {"isActive", false}, {"address", "4 Harbour Front"}, {"phone", "+922134567891"}, {"lat", 24.8138},
                {"lng", 67.0300}}});
}

// Seven orders, newest first, one for each status from PLACED to CANCELLED; no order is REJECTED.
Json orders()
{
    return Json::array({orderRecord("ord-1001", "1001", "PLACED", "2025-01-31T18:25:00Z", 1450, "Ayesha Khan"),
        orderRecord("ord-1000", "1000", "ACCEPTED", "2025-01-31T18:10:00Z", 2100, "Bilal Ahmed"),
        orderRecord("ord-0999", "999", "PREPARING", "2025-01-31T17:55:00Z", 980, "Sara Malik"),
        orderRecord("ord-0998", "998", "READY", "2025-01-31T17:40:00Z", 1650, "Omar Farooq"),
        orderRecord("ord-0997", "997", "DISPATCHED", "2025-01-31T17:20:00Z", 1200, "Hina Raza"),
        orderRecord("ord-0996", "996", "DELIVERED", "2025-01-31T16:45:00Z", 3050, "Usman Ali"),
        orderRecord("ord-0995", "995", "CANCELLED", "2025-01-31T16:10:00Z", 750, "Zara Sheikh")});
}

// The second item has a null imageUrl, covering an item with no picture.
Json menuItems()
{
    return Json::array(
        {Json{{"id", s(menuItemId)}, {"name", "Margherita Pizza"}, {"description", "Tomato, mozzarella, basil"},
             {"price", 1300}, {"categoryId", s(categoryId)}, {"imageUrl", "menu/margherita.png"}, {"isAvailable", true},
             {"isFeatured", true}, {"displayOrder", 1}},
            Json{{"id", s(secondMenuItemId)}, {"name", "Mint Lemonade"}, {"description", "Fresh mint and lime"},
                {"price", 350}, {"categoryId", s(secondCategoryId)}, {"imageUrl", nullptr}, {"isAvailable", true},
                {"isFeatured", false}, {"displayOrder", 2}}});
}

// Display orders 1 and 2 match the list order.
Json categories()
{
    return Json::array(
        {Json{{"id", s(categoryId)}, {"name", "Pizzas"}, {"description", ""}, {"displayOrder", 1}, {"isActive", true}},
            Json{{"id", s(secondCategoryId)}, {"name", "Drinks"}, {"description", ""}, {"displayOrder", 2},
                {"isActive", true}}});
}

Json addonGroups()
{
    return Json::array({Json{{"id", "addon-group-1"}, {"name", "Extra toppings"}, {"minSelect", 0}, {"maxSelect", 3},
        {"isRequired", false}, {"sortOrder", 1}}});
}

Json addonOptions()
{
    return Json::array(
        {Json{{"id", "addon-option-1"}, {"name", "Olives"}, {"priceDelta", 120}, {"sortOrder", 1}, {"isActive", true}},
            Json{{"id", "addon-option-2"}, {"name", "Jalapenos"}, {"priceDelta", 100}, {"sortOrder", 2},
                {"isActive", true}}});
}

// One template; its options come from variationOptions on a separate route.
Json variationTemplates()
{
    return Json::array({Json{{"id", "template-1"}, {"name", "Pizza size"}, {"selectionTitle", "Choose a size"},
        {"description", "Regular to large"}}});
}

// The first option has null attributes and the second an object, so both shapes are served.
Json variationOptions()
{
    return Json::array({Json{{"id", "variation-option-1"}, {"name", "Regular"}, {"priceDelta", 0}, {"displayOrder", 1},
                            {"attributes", nullptr}},
        Json{{"id", "variation-option-2"}, {"name", "Large"}, {"priceDelta", 400}, {"displayOrder", 2},
            {"attributes", {{"inches", 14}}}}});
}

// One banner is tied to `branchId`, the other applies to all branches with a null branchId.
Json banners()
{
    return Json::array({Json{{"id", "banner-1"}, {"title", "Weekend deal"}, {"subtitle", "Two large pizzas"},
                            {"imageUrl", "banners/weekend.png"}, {"branchId", s(branchId)},
                            {"applyToAllBranches", false}, {"displayOrder", 1}, {"isActive", true}},
        Json{{"id", "banner-2"}, {"title", "Free delivery"}, {"subtitle", "Orders above 2000"},
            {"imageUrl", "banners/delivery.png"}, {"branchId", nullptr}, {"applyToAllBranches", true},
            {"displayOrder", 2}, {"isActive", true}}});
}

// `riderId` works only the first branch; the second rider works both.
Json riders()
{
    return Json::array({Json{{"id", s(riderId)}, {"name", "Kamran Iqbal"}, {"phone", "+923331112223"},
                            {"isActive", true}, {"branchIds", Json::array({s(branchId)})}, {"vehicle", "BIKE"}},
        Json{{"id", "rider-8"}, {"name", "Faisal Noor"}, {"phone", "+923334445556"}, {"isActive", true},
            {"branchIds", Json::array({s(branchId), s(secondBranchId)})}, {"vehicle", "BIKE"}}});
}

// The flag is stored as "active" here, while a PUT sends "isActive"; the PUT handler maps one onto
// the other.
Json deliverySettings()
{
    return Json{{"activeRadiusKm", 8.0}, {"fixedFeeMinor", 15000}, {"fixedFeeUptoKm", 3.0},
        {"extraFeePerKmMinor", 2000}, {"active", true}};
}

// Seven slots, days 0 to 6, all with the same hours, wrapped under "slots".
Json openingSlots()
{
    Json list = Json::array();
    for (int day = 0; day < 7; ++day)
        list.push_back(Json{{"dayOfWeek", day}, {"opensAt", "11:00"}, {"closesAt", "23:00"}, {"isActive", true}});
    return Json{{"slots", list}};
}

Json appVersionInfo()
{
    return Json{{"windows",
                    {{"minimumVersion", "1.0.0"}, {"latestVersion", "1.2.0"},
                        {"downloadUrl", "https://downloads.ovenlark.example/admin/ovenlark_admin_setup.exe"}}},
        {"forceUpdate", false}, {"releaseNotes", "Faster order list"}};
}

// NEW and CANCELLED each cover two statuses; any other bucket is taken as one status name, so
// "READY" matches READY and an unknown bucket matches no order.
QStringList statusesOfBucket(const QString& bucket)
{
    if (bucket == QLatin1String("NEW"))
        return {"PLACED", "ACCEPTED"};
    if (bucket == QLatin1String("CANCELLED"))
        return {"CANCELLED", "REJECTED"};
    return {bucket};
}

// The first pair whose decoded name equals `key` wins; a pair without '=' gives an empty value.
// For "bucket=NEW&page=2", key "page" gives "2"; with no query at all the answer is none.
std::optional<QString> queryValue(const FakeRequest& request, const QString& key)
{
    if (!request.query)
        return std::nullopt;
    for (const QByteArray& pair : request.query->split('&')) {
        const qsizetype eq = pair.indexOf('=');
        QByteArray name = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // '+' becomes a space before percent decoding, so an encoded "%2B" still comes out as '+'.
        name.replace('+', ' ');
        value.replace('+', ' ');
        if (QUrl::fromPercentEncoding(name) == key)
            return QUrl::fromPercentEncoding(value);
    }
    return std::nullopt;
}

} // namespace admin_seed

using namespace admin_seed;

// Fixed answers are built once at registration; handlers build theirs per request, always from the
// seed.
void FakeBackend::installAdminRoutes()
{
    // ---- Orders and notifications
    on("GET", "/api/v1/admin/orders", [](const FakeRequest& r) {
        // Defaults: bucket NEW, page 0, size 20. A non-numeric page reads as 0, and size is held
        // at 1 or more so a zero or negative size still yields a window.
        const QStringList statuses = statusesOfBucket(queryValue(r, "bucket").value_or("NEW"));
        const int page = queryValue(r, "page").value_or("0").toInt();
        const int size = qMax(1, queryValue(r, "size").value_or("20").toInt());
        Json matching = Json::array();
        for (const Json& order : orders()) {
            // Orders are filtered before paging, so totalElements counts the bucket, not the whole
            // seed.
            if (statuses.contains(QString::fromStdString(order["status"].get<std::string>())))
                matching.push_back(order);
        }
        Json content = Json::array();
        // The window is [page*size, (page+1)*size) of the matches: bucket NEW has two, so size 1
        // page 1 gives the second; page 5 gives empty content with totalElements still 2.
        for (int i = page * size; i < int(matching.size()) && i < (page + 1) * size; ++i)
            content.push_back(matching[size_t(i)]);
        return FakeResponse::json(
            200, {{"content", content}, {"page", page}, {"size", size}, {"totalElements", matching.size()}});
    });
    on("GET", "/api/v1/admin/orders/*", [](const FakeRequest& r) { return found(orders(), lastSegment(r)); });
    on("PUT", "/api/v1/admin/orders/*/status", [](const FakeRequest& r) {
        // Segment 4 is the order id in /api/v1/admin/orders/{id}/status.
        std::optional<Json> order = byId(orders(), segment(r, 4));
        if (!order)
            return FakeResponse::json(404, {{"message", "Order not found"}});
        const Json body = bodyObject(r);
        const QString action = QString::fromStdString(body.value("action", std::string()));
        (*order)["status"]
            = s(statusAfterAction(action, QString::fromStdString((*order)["status"].get<std::string>())));
        // A cancel reason appears in the answer only when the request sent one.
        if (body.contains("cancelReason"))
            (*order)["cancelReason"] = body["cancelReason"];
        return FakeResponse::json(200, *order);
    });
    on("POST", "/api/v1/admin/notifications/broadcast", noContent);

    // ---- Menu items
    on("GET", "/api/v1/menu/items", FakeResponse::json(200, {{"content", menuItems()}, {"totalElements", 2}}));
    // An unknown item id gets a 404.
    on("GET", "/api/v1/menu/items/*", [](const FakeRequest& r) { return found(menuItems(), lastSegment(r)); });
    on("POST", "/api/v1/menu/items",
        [](const FakeRequest& r) { return echoCreated("9b2d1f0e-5c3a-4e8b-a1d2-3f4e5a6b7c8d", multipartData(r)); });
    on("PUT", "/api/v1/menu/items/*",
        [](const FakeRequest& r) { return FakeResponse::json(200, withId(lastSegment(r), multipartData(r))); });
    on("DELETE", "/api/v1/menu/items/*", noContent);
    // Fields come from the JSON body when no parts were sent, otherwise from the "data" part.
    // Segments 4 and 6 are the branch and item ids, and fields are copied after them, so a field
    // with either name replaces the path value.
    on("PUT", "/api/v1/menu/branches/*/items/*/override", [](const FakeRequest& r) {
        const Json fields = r.parts.isEmpty() ? bodyObject(r) : multipartData(r);
        Json answer = {{"branchId", s(segment(r, 4))}, {"itemId", s(segment(r, 6))}};
        for (const auto& [key, value] : fields.items())
            answer[key] = value;
        return FakeResponse::json(200, answer);
    });
    // Both flags share one handler, which doesn't read the flag. An unknown item id gets a bare
    // {"id"} record, and every body key is laid over the item.
    for (const char* flag : {"featured", "availability"}) {
        on("PUT", QByteArray("/api/v1/menu/items/*/") + flag, [](const FakeRequest& r) {
            Json item = byId(menuItems(), segment(r, 4)).value_or(Json{{"id", s(segment(r, 4))}});
            const Json body = bodyObject(r);
            for (const auto& [key, value] : body.items())
                item[key] = value;
            return FakeResponse::json(200, item);
        });
    }

    // ---- Categories
    on("GET", "/api/v1/menu/categories", FakeResponse::json(200, {{"categories", categories()}}));
    on("POST", "/api/v1/menu/categories",
        [](const FakeRequest& r) { return echoCreated("c3d4e5f6-a7b8-4c9d-8e0f-1a2b3c4d5e6f", bodyObject(r)); });
    on("PUT", "/api/v1/menu/categories/*", [](const FakeRequest& r) {
        // Body keys, "id" included, overwrite the stored category, unlike withId, which keeps the
        // path id.
        Json category = byId(categories(), lastSegment(r)).value_or(Json{{"id", s(lastSegment(r))}});
        const Json body = bodyObject(r);
        for (const auto& [key, value] : body.items())
            category[key] = value;
        return FakeResponse::json(200, category);
    });
    on("DELETE", "/api/v1/menu/categories/*", noContent);
    on("PATCH", "/api/v1/menu/categories/display-order/bulk", [](const FakeRequest& r) {
        Json ordered = Json::array();
        int position = 1;
        // Categories come back in the order sent with displayOrder 1, 2, 3…: ["b","a"] gives b
        // first with 1. An unknown id gets a record with the generic name "Category".
        for (const Json& id : bodyObject(r).value("categoryIds", Json::array())) {
            Json category = byId(categories(), QString::fromStdString(id.get<std::string>()))
                                .value_or(Json{{"id", id}, {"name", "Category"}});
            category["displayOrder"] = position++;
            ordered.push_back(category);
        }
        return FakeResponse::json(200, {{"categories", ordered}});
    });

    // ---- Add-on groups
    on("GET", "/api/v1/menu/addon-groups", FakeResponse::json(200, {{"groups", addonGroups()}}));
    on("POST", "/api/v1/menu/addon-groups",
        [](const FakeRequest& r) { return echoCreated("addon-group-2", bodyObject(r)); });
    on("PUT", "/api/v1/menu/addon-groups/*",
        [](const FakeRequest& r) { return FakeResponse::json(200, withId(lastSegment(r), bodyObject(r))); });
    on("DELETE", "/api/v1/menu/addon-groups/*", noContent);
    on("GET", "/api/v1/menu/addon-groups/*/options", FakeResponse::json(200, {{"options", addonOptions()}}));
    // New options are numbered from 10 in the order sent; the counter restarts on each request, so
    // two calls hand out the same ids.
    on("POST", "/api/v1/menu/addon-groups/*/options", [](const FakeRequest& r) {
        Json created = Json::array();
        int serial = 10;
        for (const Json& option : bodyObject(r).value("options", Json::array()))
            created.push_back(withId(QStringLiteral("addon-option-%1").arg(serial++), option));
        return FakeResponse::json(201, {{"options", created}});
    });
    on("PUT", "/api/v1/menu/addon-groups/options/*",
        [](const FakeRequest& r) { return FakeResponse::json(200, withId(lastSegment(r), bodyObject(r))); });
    on("DELETE", "/api/v1/menu/addon-groups/options/*", noContent);

    // ---- Variation templates
    on("GET", "/api/v1/menu/variation-templates", FakeResponse::json(200, {{"templates", variationTemplates()}}));
    on("POST", "/api/v1/menu/variation-templates",
        [](const FakeRequest& r) { return echoCreated("template-2", bodyObject(r)); });
    on("PUT", "/api/v1/menu/variation-templates/*",
        [](const FakeRequest& r) { return FakeResponse::json(200, withId(lastSegment(r), bodyObject(r))); });
    on("DELETE", "/api/v1/menu/variation-templates/*", noContent);
    on("GET", "/api/v1/menu/variation-templates/*/options", FakeResponse::json(200, {{"options", variationOptions()}}));
    on("POST", "/api/v1/menu/variation-templates/*/options", [](const FakeRequest& r) {
        Json created = Json::array();
        int serial = 10;
        for (const Json& option : bodyObject(r).value("options", Json::array()))
            created.push_back(withId(QStringLiteral("variation-option-%1").arg(serial++), option));
        return FakeResponse::json(201, {{"options", created}});
    });
    on("PUT", "/api/v1/menu/variation-templates/options/*",
        [](const FakeRequest& r) { return FakeResponse::json(200, withId(lastSegment(r), bodyObject(r))); });
    on("DELETE", "/api/v1/menu/variation-templates/options/*", noContent);

    // ---- Banners
    on("GET", "/api/v1/menu/banners/manage", FakeResponse::json(200, {{"banners", banners()}}));
    // The new banner always gets id banner-3 and a fixed imageUrl, whatever image was uploaded.
    on("POST", "/api/v1/menu/banners", [](const FakeRequest& r) {
        Json banner = withId("banner-3", multipartData(r));
        banner["imageUrl"] = "banners/banner-3.png";
        return FakeResponse::json(201, banner);
    });
    on("PUT", "/api/v1/menu/branches/*/banners/*",
        [](const FakeRequest& r) { return FakeResponse::json(200, withId(lastSegment(r), multipartData(r))); });
    on("DELETE", "/api/v1/menu/branches/*/banners/*", noContent);
    // Same ordering rule as the category bulk route, with "Banner" as the title for unknown ids.
    on("PATCH", "/api/v1/menu/branches/*/banners/display-order/bulk", [](const FakeRequest& r) {
        Json ordered = Json::array();
        int position = 1;
        for (const Json& id : bodyObject(r).value("bannerIds", Json::array())) {
            Json banner = byId(banners(), QString::fromStdString(id.get<std::string>()))
                              .value_or(Json{{"id", id}, {"title", "Banner"}});
            banner["displayOrder"] = position++;
            ordered.push_back(banner);
        }
        return FakeResponse::json(200, {{"banners", ordered}});
    });

    // ---- Branches
    on("GET", "/api/v1/menu/branches", FakeResponse::json(200, {{"content", branches()}, {"totalElements", 2}}));
    on("GET", "/api/v1/menu/branches/me", FakeResponse::json(200, {{"branches", branches()}}));
    // Body keys are laid over the seed branch, or over a bare {"id"} when the id is unknown.
    on("PUT", "/api/v1/menu/branches/*", [](const FakeRequest& r) {
        Json branch = byId(branches(), lastSegment(r)).value_or(Json{{"id", s(lastSegment(r))}});
        const Json body = bodyObject(r);
        for (const auto& [key, value] : body.items())
            branch[key] = value;
        return FakeResponse::json(200, branch);
    });
    on("GET", "/api/v1/admin/branches/*/delivery-settings", FakeResponse::json(200, deliverySettings()));
    // Only the four fee and radius keys are copied, and "isActive" goes to "active"; other keys
    // are ignored. {"fixedFeeMinor":20000,"isActive":false} returns the seed with those two values
    // changed.
    on("PUT", "/api/v1/admin/branches/*/delivery-settings", [](const FakeRequest& r) {
        Json body = bodyObject(r);
        Json saved = deliverySettings();
        for (const char* key : {"activeRadiusKm", "fixedFeeMinor", "fixedFeeUptoKm", "extraFeePerKmMinor"}) {
            if (body.contains(key))
                saved[key] = body[key];
        }
        if (body.contains("isActive"))
            saved["active"] = body["isActive"];
        return FakeResponse::json(200, saved);
    });
    on("GET", "/api/v1/admin/branches/*/opening-slots", FakeResponse::json(200, openingSlots()));
    // Echoes the sent slots, or an empty list when none were sent.
    on("PUT", "/api/v1/admin/branches/*/opening-slots", [](const FakeRequest& r) {
        return FakeResponse::json(200, {{"slots", bodyObject(r).value("slots", Json::array())}});
    });

    // ---- Deliveries
    const Json queue
        = Json::array({Json{{"orderId", "ord-0998"}, {"orderNumber", "998"}, {"status", "READY"}, {"riderId", nullptr},
                           {"customerName", "Omar Farooq"}, {"total", 1650}, {"paymentMethod", "CASH_ON_DELIVERY"}},
            Json{{"orderId", "ord-0997"}, {"orderNumber", "997"}, {"status", "DISPATCHED"}, {"riderId", s(riderId)},
                {"customerName", "Hina Raza"}, {"total", 1200}, {"paymentMethod", "CASH_ON_DELIVERY"}}});
    // The queue holds one READY order without a rider and one DISPATCHED with `riderId`, matching
    // those orders in the seed.
    on("GET", "/api/v1/admin/deliveries/queue", FakeResponse::json(200, {{"content", queue}}));
    on("GET", "/api/v1/admin/deliveries/summary",
        FakeResponse::json(200,
            {{"activeDeliveries", 3}, {"delayedDeliveries", 1}, {"completedDeliveries", 38}}));
    on("GET", "/api/v1/admin/deliveries/riders/performance",
        FakeResponse::json(200,
            {{"performance",
                Json::array({Json{{"riderId", s(riderId)}, {"riderName", "Kamran Iqbal"}, {"deliveries", 21},
                    {"onTimeRate", 0.95}, {"averageMinutes", 24.0}}})}}));
    on("GET", "/api/v1/admin/deliveries/riders/workload",
        FakeResponse::json(200,
            {{"workload",
                Json::array({Json{{"riderId", s(riderId)}, {"riderName", "Kamran Iqbal"}, {"activeOrders", 1},
                    {"status", "ON_DELIVERY"}}})}}));
    on("GET", "/api/v1/admin/deliveries/map/live",
        FakeResponse::json(200,
            {{"riders",
                Json::array({Json{{"riderId", s(riderId)}, {"name", "Kamran Iqbal"}, {"lat", 24.8555}, {"lng", 67.0102},
                    {"updatedAt", kIsoNow}}})}}));
    on("GET", "/api/v1/admin/deliveries/cash-collections",
        FakeResponse::json(200,
            {{"cashCollections",
                Json::array({Json{{"id", "cash-1"}, {"riderId", s(riderId)}, {"orderId", "ord-0996"},
                    {"amountMinor", 305000}, {"status", "PENDING"}}})}}));
    on("GET", "/api/v1/admin/deliveries/riders/*/route",
        FakeResponse::json(200,
            {{"points",
                Json::array({Json{{"lat", 24.8607}, {"lng", 67.0011}, {"recordedAt", "2025-01-31T17:21:00.000Z"}},
                    Json{{"lat", 24.8555}, {"lng", 67.0102}, {"recordedAt", "2025-01-31T17:29:00.000Z"}}})}}));
    // Segment 5 is the order id in /api/v1/admin/deliveries/orders/{id}/history; the answer is a
    // bare array, not an object.
    on("GET", "/api/v1/admin/deliveries/orders/*/history", [](const FakeRequest& r) {
        return FakeResponse::json(200,
            Json::array({Json{
                {"orderId", s(segment(r, 5))}, {"riderId", s(riderId)}, {"action", "ASSIGNED"}, {"at", kIsoNow}}}));
    });
    // Echoes the rider (null when not sent) and the sent order ids as "assigned".
    on("POST", "/api/v1/admin/deliveries/assign", [](const FakeRequest& r) {
        const Json body = bodyObject(r);
        return FakeResponse::json(
            200, {{"riderId", body.value("riderId", Json())}, {"assigned", body.value("orderIds", Json::array())}});
    });
    // Reassign and unassign share one handler that echoes the path order id with the body's keys.
    for (const char* change : {"reassign", "unassign"}) {
        on("PUT", QByteArray("/api/v1/admin/deliveries/orders/*/") + change, [](const FakeRequest& r) {
            Json answer = {{"orderId", s(segment(r, 5))}};
            const Json body = bodyObject(r);
            for (const auto& [key, value] : body.items())
                answer[key] = value;
            return FakeResponse::json(200, answer);
        });
    }

    // ---- Riders
    on("GET", "/api/v1/admin/riders", FakeResponse::json(200, {{"content", riders()}, {"totalElements", 2}}));
    on("GET", "/api/v1/admin/riders/*", [](const FakeRequest& r) { return found(riders(), lastSegment(r)); });
    on("POST", "/api/v1/admin/riders", [](const FakeRequest& r) { return echoCreated("rider-9", bodyObject(r)); });
    on("PUT", "/api/v1/admin/riders/*",
        [](const FakeRequest& r) { return FakeResponse::json(200, withId(lastSegment(r), bodyObject(r))); });
    on("DELETE", "/api/v1/admin/riders/*", noContent);
    // The rider's branches are replaced by the sent list, or emptied when none is sent.
    on("PUT", "/api/v1/admin/riders/*/branches", [](const FakeRequest& r) {
        Json rider = byId(riders(), segment(r, 4)).value_or(Json{{"id", s(segment(r, 4))}});
        rider["branchIds"] = bodyObject(r).value("branchIds", Json::array());
        return FakeResponse::json(200, rider);
    });

    // ---- Dashboard and reviews
    on("GET", "/api/v1/admin/dashboard/summary",
        FakeResponse::json(200,
            {{"revenueTodayMinor", 25430000}, {"revenueDeltaPct", 8.4}, {"ordersToday", 187}, {"ordersDeltaPct", -2.1},
                {"satisfactionAvg", 4.6}, {"cancelledToday", 4}, {"cancelledDeltaPct", 0}}));
    on("GET", "/api/v1/admin/dashboard/revenue-heatmap",
        FakeResponse::json(200,
            {{"data",
                Json::array({Json{{"hour", 12}, {"revenueMinor", 4820000}}, Json{{"hour", 13}, {"revenueMinor", 5190000}}})}}));
    on("GET", "/api/v1/admin/dashboard/top-sellers",
        FakeResponse::json(200,
            {{"data",
                Json::array({Json{{"itemName", "Margherita Pizza"}, {"units", 96}, {"revenueMinor", 12480000},
                                 {"unitsDeltaPct", 6.5}},
                    Json{{"itemName", "Mint Lemonade"}, {"units", 71}, {"revenueMinor", 2485000}, {"unitsDeltaPct", -3}}})}}));
    on("GET", "/api/v1/admin/dashboard/sales-by-category",
        FakeResponse::json(200,
            {{"data",
                Json::array({Json{{"categoryName", "Pizzas"}, {"revenueMinor", 19840000}, {"units", 152}},
                    Json{{"categoryName", "Drinks"}, {"revenueMinor", 5590000}, {"units", 203}}})}}));
    // Every branch gets the same single review.
    on("GET", "/api/v1/admin/reviews/branches/*",
        FakeResponse::json(200,
            {{"content",
                 Json::array({Json{{"id", "review-1"}, {"orderId", "ord-0996"}, {"orderNumber", "996"},
                     {"customerName", "Usman Ali"}, {"customerPhone", "+923001234567"}, {"createdAt", kIsoNow},
                     {"food", {{"rating", 5}, {"text", "Hot and fresh"}}},
                     {"rider", {{"rating", 4}, {"text", "On time"}}}}})},
                {"totalElements", 1}}));

    // ---- Order charges and payment method settings
    const Json chargeRules = Json::array({Json{{"id", "charge-1"}, {"name", "GST"}, {"chargeKind", "TAX"},
        {"deductionType", "PERCENTAGE"},
        {"paymentMethodValues", Json::array({Json{{"paymentMethod", "CASH"}, {"value", 16.0}},
                                    Json{{"paymentMethod", "ONLINE"}, {"value", 16.0}},
                                    Json{{"paymentMethod", "CARD"}, {"value", 16.0}}})},
        {"branchIds", Json::array({s(branchId)})}, {"isActive", true}}});
    // One GST rule at the same rate for every payment method, on `branchId` only.
    on("GET", "/api/v1/admin/order-charges", FakeResponse::json(200, {{"rules", chargeRules}}));
    on("POST", "/api/v1/admin/order-charges",
        [](const FakeRequest& r) { return echoCreated("charge-2", bodyObject(r)); });
    on("PUT", "/api/v1/admin/order-charges/*",
        [](const FakeRequest& r) { return FakeResponse::json(200, withId(lastSegment(r), bodyObject(r))); });
    on("DELETE", "/api/v1/admin/order-charges/*", noContent);
    // Card payment stored for the branch; online payment never stored.
    const Json paymentMethods = Json::array({Json{{"id", "pay-card"}, {"paymentMethod", "CARD"}, {"isEnabled", true},
        {"applyToAllBranches", false}, {"branchId", s(branchId)}}});
    // Answers with the card setting only.
    on("GET", "/api/v1/admin/payment-method-settings", FakeResponse::json(200, {{"paymentMethods", paymentMethods}}));
    on("POST", "/api/v1/admin/payment-method-settings",
        [](const FakeRequest& r) { return echoCreated("pay-3", bodyObject(r)); });
    on("PUT", "/api/v1/admin/payment-method-settings/*",
        [](const FakeRequest& r) { return FakeResponse::json(200, withId(lastSegment(r), bodyObject(r))); });

    // ---- App version (no token)
    on("GET", "/api/v1/app-versions/admin", FakeResponse::json(200, appVersionInfo()));
}

} // namespace testsupport
