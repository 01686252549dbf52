/*
 * Builds the table of wire cases. Each row holds a client call variant, the exact request the fake
 * backend must record, the canned answer, the value the call must decode to and the statuses it
 * accepts. Every call is wrapped by an asJson overload, so list, void, object and token results
 * all compare as one Json value. buildCases runs once, on the first use of cases(), and
 * operationNames derives the operation list from the row names. Many rows feed padded, blank or
 * null inputs to pin down how the client normalizes them before sending.
 */
#include "wire_cases.h"

// The rows name only the fields that matter to them; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include "client/admin_api_service.h"
#include "client/branch_requests.h"
#include "client/category_requests.h"
#include "client/dashboard_requests.h"
#include "client/delivery_requests.h"
#include "client/menu_requests.h"
#include "client/notification_requests.h"
#include "client/order_requests.h"
#include "client/promotion_requests.h"
#include "client/template_requests.h"
#include "support/fake_admin_routes.h"

#include <QDateTime>
#include <QTimeZone>

namespace wire {

// Pass-through overload, so a row's call lambda can return QCoro::Task<Json> whatever the client
// method returns.
QCoro::Task<Json> asJson(QCoro::Task<Json> task)
{
    co_return co_await std::move(task);
}

// Copies the list into a JSON array in the same order, so the expected result can be written as an
// array literal.
QCoro::Task<Json> asJson(QCoro::Task<QList<Json>> task)
{
    const QList<Json> list = co_await std::move(task);
    Json array = Json::array();
    for (const Json& element : list)
        array.push_back(element);
    co_return array;
}

// Void operations decode to a null Json. Awaiting the task still surfaces a failed request, which
// failedStatus depends on.
QCoro::Task<Json> asJson(QCoro::Task<void> task)
{
    co_await std::move(task);
    co_return Json();
}

// Keeps only the three token fields. Anything else in the answer, such as the user object in the
// login answer, never reaches the comparison.
static QCoro::Task<Json> asJson(QCoro::Task<AdminAuthResponse> task)
{
    const AdminAuthResponse auth = co_await std::move(task);
    co_return Json{{"accessToken", auth.accessToken.toStdString()}, {"refreshToken", auth.refreshToken.toStdString()},
        {"expiresIn", auth.expiresIn}};
}

// The literal must be valid JSON. There is no fallback when parsing fails.
Json parsed(const char* text)
{
    return json::parse(QByteArray(text)).value();
}

namespace {

using namespace testsupport::admin_seed;

AdminApiService& api()
{
    return AdminApiService::instance();
}

// UTF-8 copy of an id, for splicing seeded ids into expected targets and bodies.
QByteArray b(const QString& text)
{
    return text.toUtf8();
}

// A local time three hours east of Greenwich, an hour and a half after
// midnight: the day before in UTC.
QDateTime localFrom()
{
    // The QTimeZone offset constructor takes seconds. So 01:30 at +03:00 is 22:30 on 31 January in
    // UTC, which kFrom expects.
    return QDateTime(QDate(2025, 2, 1), QTime(1, 30), QTimeZone(3 * 3600));
}

// Already in UTC and carrying milliseconds, so kTo shows no shift and the .999 kept.
QDateTime utcTo()
{
    return QDateTime(QDate(2025, 2, 1), QTime(23, 59, 59, 999), QTimeZone::utc());
}

// Query forms of localFrom and utcTo as the client writes them: ISO 8601 in UTC with milliseconds,
// each ':' percent-encoded as %3A.
const QByteArray kFrom = "from=2025-01-31T22%3A30%3A00.000Z";
const QByteArray kTo = "to=2025-02-01T23%3A59%3A59.999Z";

// The same constant is passed to every image call and expected in every image part, so parts are
// compared byte for byte. The explicit length makes the array take exactly that many bytes of the
// literal.
const QByteArray kImage = QByteArray("\x89PNG\r\n\x1a\n-image-bytes", 19);

// Expected JSON part of a multipart body: field name data, no file name, media type
// application/json (the test strips any parameters) and the exact JSON text.
ExpectedPart dataPart(const QByteArray& jsonText)
{
    return {"data", std::nullopt, "application/json", jsonText};
}

// Expected image part: field name image, the file name the client was given or chose itself, and a
// generic binary media type.
ExpectedPart imagePart(const QByteArray& fileName)
{
    return {"image", fileName, "application/octet-stream", kImage};
}

QList<WireCase> buildCases()
{
    // Ids from admin_seed. The QString copies are captured by the call lambdas, and the UTF-8
    // copies are spliced into expected targets and bodies.
    const QString B = branchId;
    const QString I = menuItemId;
    const QByteArray bB = b(B);
    const QByteArray bI = b(I);

    // The order of appends fixes each row's index, which is all the test data carries to identify
    // a case.
    QList<WireCase> c;

    // ---- Staff authentication
    c.append({.name = "login",
        .call = [] { return asJson(api().login(" owner@example.com ", "pw ")); },
        .method = "POST",
        .target = "/api/v1/auth/staff/login",
        .body = R"({"identifier":"owner@example.com","secret":"pw "})",
        .answerBody = R"({"accessToken":"a1","refreshToken":"r1","expiresIn":3600,"user":{"id":"u1"}})",
        .result = parsed(R"({"accessToken":"a1","refreshToken":"r1","expiresIn":3600})"),
        .auth = Auth::None,
        .adminRoute = false});
    // The answer gives expiresIn as the string "60" and the row expects the number 60, so the
    // token decoder converts it. In the login row above, the identifier is trimmed but the secret
    // keeps its trailing space, and the user object is dropped.
    c.append({.name = "refresh",
        .call = [] { return asJson(api().refresh("r0")); },
        .method = "POST",
        .target = "/api/v1/auth/staff/refresh",
        .body = R"({"refreshToken":"r0"})",
        .answerBody = R"({"accessToken":"a2","refreshToken":"r2","expiresIn":"60"})",
        .result = parsed(R"({"accessToken":"a2","refreshToken":"r2","expiresIn":60})"),
        .auth = Auth::None,
        .adminRoute = false});
    // The answer is a 204 with no body, and both 200 and 204 count as success, so failedStatus
    // tries 201 and 409 here.
    c.append({.name = "logout",
        .call = [] { return asJson(api().logout("r0")); },
        .method = "POST",
        .target = "/api/v1/auth/staff/logout",
        .body = R"({"refreshToken":"r0"})",
        .answerStatus = 204,
        .success = {200, 204},
        .auth = Auth::None,
        .adminRoute = false});

    // ---- Orders and notifications
    c.append({.name = "fetchAdminOrders",
        .call = [B] { return asJson(api().fetchAdminOrders(kToken, {.branchId = B, .bucket = "NEW", .time = "DAY", .page = 0, .size = 20})); },
        .method = "GET",
        .target = "/api/v1/admin/orders?branchId=" + bB + "&bucket=NEW&time=DAY&page=0&size=20",
        .answerBody = R"({"content":[{"id":"ord-1001"},7,"x",{"id":"ord-1000"}],"totalElements":2})",
        .result = parsed(R"([{"id":"ord-1001"},{"id":"ord-1000"}])")});
    // The row above reads a list from content and drops the non-object entries 7 and "x". It also
    // writes its filter keys in a fixed query order. This row passes the order object through
    // unchanged.
    c.append({.name = "fetchAdminOrderDetails",
        .call = [] { return asJson(api().fetchAdminOrderDetails(kToken, placedOrderId)); },
        .method = "GET",
        .target = "/api/v1/admin/orders/ord-1001",
        .answerBody = R"({"id":"ord-1001","status":"PLACED","total":1450})",
        .result = parsed(R"({"id":"ord-1001","status":"PLACED","total":1450})")});
    // The cancel reason is trimmed before sending.
    c.append({.name = "updateAdminOrderStatus",
        .call = [] { return asJson(api().updateAdminOrderStatus(kToken,
                                       {.orderId = placedOrderId, .action = "CANCEL", .cancelReason = "  Out of stock "})); },
        .method = "PUT",
        .target = "/api/v1/admin/orders/ord-1001/status",
        .body = R"({"action":"CANCEL","cancelReason":"Out of stock"})",
        .answerBody = R"({"id":"ord-1001","status":"CANCELLED"})",
        .result = parsed(R"({"id":"ord-1001","status":"CANCELLED"})")});
    // A reason that trims to nothing is left out of the body entirely, so only the action is sent.
    c.append({.name = "updateAdminOrderStatus blank reason",
        .call = [] { return asJson(api().updateAdminOrderStatus(
                                       kToken, {.orderId = placedOrderId, .action = "ACCEPT", .cancelReason = "   "})); },
        .method = "PUT",
        .target = "/api/v1/admin/orders/ord-1001/status",
        .body = R"({"action":"ACCEPT"})",
        .answerBody = R"({"id":"ord-1001","status":"ACCEPTED"})",
        .result = parsed(R"({"id":"ord-1001","status":"ACCEPTED"})")});
    // The message goes out under the key text, with both fields trimmed. An empty 204 answer is
    // accepted.
    c.append({.name = "broadcastNotification",
        .call = [] { return asJson(api().broadcastNotification(
                                       kToken, {.title = " Weekend ", .message = "  Free delivery today "})); },
        .method = "POST",
        .target = "/api/v1/admin/notifications/broadcast",
        .body = R"({"title":"Weekend","text":"Free delivery today"})",
        .answerStatus = 204,
        .success = {200, 204}});

    // ---- Menu items
    c.append({.name = "fetchMenuItems uuid branch",
        .call = [B] { return asJson(api().fetchMenuItems(kToken, "  " + B + " ")); },
        .method = "GET",
        .target = "/api/v1/menu/items?branchId=" + bB,
        .answerBody = R"({"content":[{"id":"m1"}]})",
        .result = parsed(R"([{"id":"m1"}])")});
    // A branch value such as "Main branch" is left out of the query, while the row above trims a
    // padded seeded id into branchId. A null content decodes to an empty list.
    c.append({.name = "fetchMenuItems name as branch",
        .call = [] { return asJson(api().fetchMenuItems(kToken, "Main branch")); },
        .method = "GET",
        .target = "/api/v1/menu/items",
        .answerBody = R"({"content":null})",
        .result = Json::array()});
    // The item id goes in the path and the branch in the query. The answer object passes through
    // with 8.0 still written as a decimal.
    c.append({.name = "fetchMenuItemById",
        .call = [B, I] { return asJson(api().fetchMenuItemById(kToken, {.itemId = I, .branchId = B})); },
        .method = "GET",
        .target = "/api/v1/menu/items/" + bI + "?branchId=" + bB,
        .answerBody = R"({"id":"m1","price":8.0})",
        .result = parsed(R"({"id":"m1","price":8.0})")});
    // In the data part, categoryId is trimmed and a blank branchId becomes null. The image follows
    // as a second part under the given file name, and a 201 answer succeeds.
    c.append({.name = "createMenuItemMultipart",
        .call =
            [payload = parsed(
                 R"({"name":"Tea","categoryId":" 6fa459ea-ee8a-4ca4-894e-db77e160355e ","branchId":"  ","price":8.0})")] {
                return asJson(api().createMenuItemMultipart(kToken, payload, kImage, QStringLiteral("tea.jpg")));
            },
        .method = "POST",
        .target = "/api/v1/menu/items",
        .parts
        = {dataPart(
               R"({"name":"Tea","categoryId":"6fa459ea-ee8a-4ca4-894e-db77e160355e","branchId":null,"price":8.0})"),
            imagePart("tea.jpg")},
        .answerStatus = 201,
        .answerBody = R"({"id":"m9"})",
        .result = parsed(R"({"id":"m9"})"),
        .success = {200, 201}});
    // Unlike in the create row, a blank categoryId is removed from the data part rather than set
    // to null. With no image bytes, only the data part is sent.
    c.append({.name = "updateMenuItemMultipart",
        .call =
            [I, payload = parsed(R"({"name":"Tea","categoryId":"  "})")] {
                return asJson(api().updateMenuItemMultipart(kToken, {.itemId = I, .payload = payload}));
            },
        .method = "PUT",
        .target = "/api/v1/menu/items/" + bI,
        .parts = {dataPart(R"({"name":"Tea"})")},
        .answerBody = R"({"id":"m1"})",
        .result = parsed(R"({"id":"m1"})")});
    // An empty 204 is accepted, and the void call decodes to a null Json.
    c.append({.name = "deleteMenuItem",
        .call = [I] { return asJson(api().deleteMenuItem(kToken, I)); },
        .method = "DELETE",
        .target = "/api/v1/menu/items/" + bI,
        .answerStatus = 204,
        .success = {200, 204}});
    // Nulls are stripped at every depth, from nested objects and arrays alike: {"a":null} becomes
    // {} and [1,null,2] becomes [1,2]. Both ids are trimmed before going into the path. Without an
    // image, the fields go out as a plain JSON body, not multipart.
    c.append({.name = "upsertBranchItemOverride",
        .call =
            [B, I, fields = parsed(R"({"price":300,"note":null,"extra":{"a":null},"tags":[1,null,2]})")] {
                return asJson(
                    api().upsertBranchItemOverride(kToken, {.branchId = " " + B + " ", .itemId = I + " ", .fields = fields}));
            },
        .method = "PUT",
        .target = "/api/v1/menu/branches/" + bB + "/items/" + bI + "/override",
        .body = R"({"price":300,"extra":{},"tags":[1,2]})",
        .answerBody = R"({"price":300})",
        .result = parsed(R"({"price":300})"),
        .success = {200, 201}});
    // With image bytes, the same fields travel as a multipart data part, nulls still stripped, and
    // the image goes under the given file name.
    c.append({.name = "upsertBranchItemOverride with image",
        .call =
            [B, I, fields = parsed(R"({"price":300,"note":null})")] {
                return asJson(api().upsertBranchItemOverride(kToken,
                    {.branchId = B, .itemId = I, .fields = fields, .imageBytes = kImage, .imageFileName = "item.png"}));
            },
        .method = "PUT",
        .target = "/api/v1/menu/branches/" + bB + "/items/" + bI + "/override",
        .parts = {dataPart(R"({"price":300})"), imagePart("item.png")},
        .answerStatus = 201,
        .answerBody = R"({"price":300})",
        .result = parsed(R"({"price":300})"),
        .success = {200, 201}});
    // " branch " is trimmed and upper-cased to BRANCH, and only then is the branch id added to the
    // body.
    c.append({.name = "setItemFeatured branch",
        .call = [B, I] { return asJson(api().setItemFeatured(
                                       kToken, {.itemId = I, .isFeatured = true, .scope = " branch ", .branchId = B})); },
        .method = "PUT",
        .target = "/api/v1/menu/items/" + bI + "/featured",
        .body = R"({"isFeatured":true,"scope":"BRANCH","branchId":")" + bB + R"("})",
        .answerBody = R"({"id":"m1","isFeatured":true})",
        .result = parsed(R"({"id":"m1","isFeatured":true})")});
    // Any other scope, here "shop", is sent as TENANT, and the branch id is dropped even though
    // one was given.
    c.append({.name = "setItemFeatured other scope",
        .call = [B, I] { return asJson(api().setItemFeatured(
                                       kToken, {.itemId = I, .isFeatured = false, .scope = "shop", .branchId = B})); },
        .method = "PUT",
        .target = "/api/v1/menu/items/" + bI + "/featured",
        .body = R"({"isFeatured":false,"scope":"TENANT"})",
        .answerBody = R"({"id":"m1"})",
        .result = parsed(R"({"id":"m1"})")});
    // For BRANCH scope, the padded branch id is trimmed into the body.
    c.append({.name = "setItemAvailability branch",
        .call = [B, I] { return asJson(api().setItemAvailability(
                                       kToken, {.itemId = I, .isAvailable = true, .scope = "BRANCH", .branchId = " " + B})); },
        .method = "PUT",
        .target = "/api/v1/menu/items/" + bI + "/availability",
        .body = R"({"isAvailable":true,"scope":"BRANCH","branchId":")" + bB + R"("})",
        .answerBody = R"({"id":"m1"})",
        .result = parsed(R"({"id":"m1"})")});
    // With no branch id, the scope string goes out exactly as given, lower case included, and no
    // branchId key is written.
    c.append({.name = "setItemAvailability scope as given",
        .call = [I] { return asJson(api().setItemAvailability(
                                    kToken, {.itemId = I, .isAvailable = false, .scope = "branch", .branchId = QString()})); },
        .method = "PUT",
        .target = "/api/v1/menu/items/" + bI + "/availability",
        .body = R"({"isAvailable":false,"scope":"branch"})",
        .answerBody = R"({"id":"m1"})",
        .result = parsed(R"({"id":"m1"})")});

    // ---- Categories
    c.append({.name = "fetchCategories active false",
        .call = [] { return asJson(api().fetchCategories(kToken, false)); },
        .method = "GET",
        .target = "/api/v1/menu/categories?active=false",
        .answerBody = R"({"categories":[{"id":"c1"}]})",
        .result = parsed(R"([{"id":"c1"}])")});
    // Lists are read from categories. A list under content alone gives an empty result. The row
    // above shows active=false as the only query parameter when the filter is passed.
    c.append({.name = "fetchCategories no filter",
        .call = [] { return asJson(api().fetchCategories(kToken)); },
        .method = "GET",
        .target = "/api/v1/menu/categories",
        .answerBody = R"({"content":[{"id":"c1"}]})",
        .result = Json::array()});
    // The name is trimmed, and the body adds an empty description and isActive true around
    // displayOrder. Either 200 or 201 counts as success.
    c.append({.name = "createCategory",
        .call = [] { return asJson(api().createCategory(kToken, 3, " Drinks ")); },
        .method = "POST",
        .target = "/api/v1/menu/categories",
        .body = R"({"name":"Drinks","description":"","displayOrder":3,"isActive":true})",
        .answerStatus = 201,
        .answerBody = R"({"id":"c3"})",
        .result = parsed(R"({"id":"c3"})"),
        .success = {200, 201}});
    // A name that trims to nothing is left out, so only displayOrder changes.
    c.append({.name = "updateCategory blank name",
        .call = [] { return asJson(api().updateCategory(kToken, {.categoryId = "c1", .displayOrder = 2, .name = "  "})); },
        .method = "PUT",
        .target = "/api/v1/menu/categories/c1",
        .body = R"({"displayOrder":2})",
        .answerBody = R"({"id":"c1"})",
        .result = parsed(R"({"id":"c1"})")});
    // A non-blank name is trimmed and written ahead of displayOrder.
    c.append({.name = "updateCategory with name",
        .call = [] { return asJson(api().updateCategory(kToken, {.categoryId = "c1", .displayOrder = 2, .name = " Hot "})); },
        .method = "PUT",
        .target = "/api/v1/menu/categories/c1",
        .body = R"({"name":"Hot","displayOrder":2})",
        .answerBody = R"({"id":"c1"})",
        .result = parsed(R"({"id":"c1"})")});
    // The {"deleted":true} answer is ignored because the call returns nothing.
    c.append({.name = "deleteCategory",
        .call = [] { return asJson(api().deleteCategory(kToken, "c1")); },
        .method = "DELETE",
        .target = "/api/v1/menu/categories/c1",
        .answerBody = R"({"deleted":true})",
        .success = {200, 204}});
    c.append({.name = "bulkUpdateCategoryDisplayOrder",
        .call =
            [] {
                // Ids are trimmed and empty ones dropped, with the order kept: {" c2 ", "", "c1"}
                // is sent as ["c2","c1"].
                return asJson(api().bulkUpdateCategoryDisplayOrder(kToken, {" c2 ", "", "c1"}));
            },
        .method = "PATCH",
        .target = "/api/v1/menu/categories/display-order/bulk",
        .body = R"({"categoryIds":["c2","c1"]})",
        .answerBody = R"({"categories":[{"id":"c2"},{"id":"c1"}]})",
        .result = parsed(R"([{"id":"c2"},{"id":"c1"}])")});

    // ---- Add-on groups
    c.append({.name = "fetchAddonGroups",
        .call = [] { return asJson(api().fetchAddonGroups(kToken)); },
        .method = "GET",
        .target = "/api/v1/menu/addon-groups",
        .answerBody = R"({"groups":[{"id":"g1"}]})",
        .result = parsed(R"([{"id":"g1"}])")});
    // The name is trimmed, and isRequired false is inserted before sortOrder.
    c.append({.name = "createAddonGroup",
        .call = [] { return asJson(api().createAddonGroup(kToken, {.name = " Sauces ", .minSelect = 1, .maxSelect = 3, .sortOrder = 2})); },
        .method = "POST",
        .target = "/api/v1/menu/addon-groups",
        .body = R"({"name":"Sauces","minSelect":1,"maxSelect":3,"isRequired":false,"sortOrder":2})",
        .answerBody = R"({"id":"g2"})",
        .result = parsed(R"({"id":"g2"})"),
        .success = {200, 201}});
    // The update trims the name too but, unlike create, writes no isRequired.
    c.append({.name = "updateAddonGroup",
        .call = [] { return asJson(api().updateAddonGroup(kToken, "g1", {.name = "Sauces ", .minSelect = 0, .maxSelect = 3, .sortOrder = 4})); },
        .method = "PUT",
        .target = "/api/v1/menu/addon-groups/g1",
        .body = R"({"name":"Sauces","minSelect":0,"maxSelect":3,"sortOrder":4})",
        .answerBody = R"({"id":"g1"})",
        .result = parsed(R"({"id":"g1"})")});
    c.append({.name = "deleteAddonGroup",
        .call = [] { return asJson(api().deleteAddonGroup(kToken, "g1")); },
        .method = "DELETE",
        .target = "/api/v1/menu/addon-groups/g1",
        .answerStatus = 204,
        .success = {200, 204}});
    // The option list is read from the options key.
    c.append({.name = "fetchAddonGroupOptions",
        .call = [] { return asJson(api().fetchAddonGroupOptions(kToken, "g1")); },
        .method = "GET",
        .target = "/api/v1/menu/addon-groups/g1/options",
        .answerBody = R"({"options":[{"id":"o1"}]})",
        .result = parsed(R"([{"id":"o1"}])")});
    c.append({.name = "addAddonGroupOptions",
        .call =
            [options = QList<Json>{parsed(R"({"name":"Mayo","isActive":false})"),
                 parsed(R"({"name":"Ketchup","priceDelta":50})"),
                 parsed(R"({"name":"Mustard","isActive":null,"priceDelta":0})")}] {
                // Each option gets isActive true when the key is missing or null, and an explicit
                // false is kept. A missing key is appended at the end of the object, while a null
                // is replaced in place. The byte-exact body comparison checks that order.
                return asJson(api().addAddonGroupOptions(kToken, "g1", options));
            },
        .method = "POST",
        .target = "/api/v1/menu/addon-groups/g1/options",
        .body = R"({"options":[{"name":"Mayo","isActive":false},{"name":"Ketchup","priceDelta":50,"isActive":true},)"
                R"({"name":"Mustard","isActive":true,"priceDelta":0}]})",
        .answerStatus = 201,
        .answerBody = R"({"options":[{"id":"o2"}]})",
        .result = parsed(R"([{"id":"o2"}])"),
        .success = {200, 201}});
    // isActive true is appended after the given fields, and the name is trimmed.
    c.append({.name = "updateAddonGroupOption",
        .call = [] { return asJson(api().updateAddonGroupOption(kToken, {.optionId = "o1", .name = " Mayo ", .priceDelta = 25, .sortOrder = 1})); },
        .method = "PUT",
        .target = "/api/v1/menu/addon-groups/options/o1",
        .body = R"({"name":"Mayo","priceDelta":25,"sortOrder":1,"isActive":true})",
        .answerBody = R"({"id":"o1"})",
        .result = parsed(R"({"id":"o1"})")});
    c.append({.name = "deleteAddonGroupOption",
        .call = [] { return asJson(api().deleteAddonGroupOption(kToken, "o1")); },
        .method = "DELETE",
        .target = "/api/v1/menu/addon-groups/options/o1",
        .success = {200, 204}});

    // ---- Variation templates
    c.append({.name = "fetchVariationTemplates",
        .call = [] { return asJson(api().fetchVariationTemplates(kToken)); },
        .method = "GET",
        .target = "/api/v1/menu/variation-templates",
        .answerBody = R"({"templates":[{"id":"t1"}]})",
        .result = parsed(R"([{"id":"t1"}])")});
    // A selectionTitle that trims to nothing falls back to the trimmed name, Size here, while an
    // empty description is still sent.
    c.append({.name = "createVariationTemplate",
        .call = [] { return asJson(api().createVariationTemplate(kToken, {.name = " Size ", .selectionTitle = "  ", .description = ""})); },
        .method = "POST",
        .target = "/api/v1/menu/variation-templates",
        .body = R"({"name":"Size","selectionTitle":"Size","description":""})",
        .answerStatus = 201,
        .answerBody = R"({"id":"t2"})",
        .result = parsed(R"({"id":"t2"})"),
        .success = {200, 201}});
    // All three text fields are trimmed before sending.
    c.append({.name = "updateVariationTemplate",
        .call = [] { return asJson(api().updateVariationTemplate(kToken, "t1", {.name = "Size", .selectionTitle = " Pick one ", .description = " Cup sizes "})); },
        .method = "PUT",
        .target = "/api/v1/menu/variation-templates/t1",
        .body = R"({"name":"Size","selectionTitle":"Pick one","description":"Cup sizes"})",
        .answerBody = R"({"id":"t1"})",
        .result = parsed(R"({"id":"t1"})")});
    c.append({.name = "deleteVariationTemplate",
        .call = [] { return asJson(api().deleteVariationTemplate(kToken, "t1")); },
        .method = "DELETE",
        .target = "/api/v1/menu/variation-templates/t1",
        .answerStatus = 204,
        .success = {200, 204}});
    // An options value that is an object instead of a list decodes to an empty list.
    c.append({.name = "fetchVariationTemplateOptions",
        .call = [] { return asJson(api().fetchVariationTemplateOptions(kToken, "t1")); },
        .method = "GET",
        .target = "/api/v1/menu/variation-templates/t1/options",
        .answerBody = R"({"options":{"id":"not-a-list"}})",
        .result = Json::array()});
    c.append({.name = "addVariationTemplateOptions",
        .call =
            [options = QList<Json>{parsed(R"({"name":"Large","priceDelta":100,"isActive":null})")}] {
                // Options go out unchanged, isActive null included, unlike the add-on group
                // options. This call takes the template id after the list.
                return asJson(api().addVariationTemplateOptions(kToken, options, "t1"));
            },
        .method = "POST",
        .target = "/api/v1/menu/variation-templates/t1/options",
        .body = R"({"options":[{"name":"Large","priceDelta":100,"isActive":null}]})",
        .answerBody = R"({"options":[{"id":"vo1"}]})",
        .result = parsed(R"([{"id":"vo1"}])"),
        .success = {200, 201}});
    // A null attributes value is written as null rather than left out, and the name is trimmed.
    c.append({.name = "updateVariationTemplateOption no attributes",
        .call = [] { return asJson(api().updateVariationTemplateOption(kToken, {.optionId = "vo1", .name = " Large ", .priceDelta = 100, .displayOrder = 2, .attributes = Json()})); },
        .method = "PUT",
        .target = "/api/v1/menu/variation-templates/options/vo1",
        .body = R"({"name":"Large","priceDelta":100,"displayOrder":2,"attributes":null})",
        .answerBody = R"({"id":"vo1"})",
        .result = parsed(R"({"id":"vo1"})")});
    c.append({.name = "updateVariationTemplateOption attributes",
        .call =
            [attributes = parsed(R"({"inches":14,"ratio":1.0})")] {
                // The attributes object is sent as given, with 1.0 keeping its decimal point and
                // the negative priceDelta passing through.
                return asJson(api().updateVariationTemplateOption(kToken, {.optionId = "vo1", .name = "Large", .priceDelta = -50, .displayOrder = 0, .attributes = attributes}));
            },
        .method = "PUT",
        .target = "/api/v1/menu/variation-templates/options/vo1",
        .body = R"({"name":"Large","priceDelta":-50,"displayOrder":0,"attributes":{"inches":14,"ratio":1.0}})",
        .answerBody = R"({"id":"vo1"})",
        .result = parsed(R"({"id":"vo1"})")});
    c.append({.name = "deleteVariationTemplateOption",
        .call = [] { return asJson(api().deleteVariationTemplateOption(kToken, "vo1")); },
        .method = "DELETE",
        .target = "/api/v1/menu/variation-templates/options/vo1",
        .answerStatus = 204,
        .success = {200, 204}});

    // ---- Branch banners
    c.append({.name = "fetchManageBranchBanners blank branch",
        .call = [] { return asJson(api().fetchManageBranchBanners(kToken, QString())); },
        .method = "GET",
        .target = "/api/v1/menu/banners/manage?branchId=",
        .answerBody = R"({"banners":[{"id":"bn1"}]})",
        .result = parsed(R"([{"id":"bn1"}])")});
    // The row above sends a blank branch as an empty branchId parameter. Here the client appends
    // applyToAllBranches false and the branch id to the payload. It names the image promotion.png,
    // since no file name is passed.
    c.append({.name = "createBranchBannerMultipart",
        .call =
            [B, payload = parsed(R"({"title":"Sale","isActive":true})")] {
                return asJson(api().createBranchBannerMultipart(kToken, B, payload, kImage));
            },
        .method = "POST",
        .target = "/api/v1/menu/banners",
        .parts = {dataPart(R"({"title":"Sale","isActive":true,"applyToAllBranches":false,"branchId":")" + bB + R"("})"),
            imagePart("promotion.png")},
        .answerStatus = 201,
        .answerBody = R"({"id":"bn3"})",
        .result = parsed(R"({"id":"bn3"})"),
        .success = {200, 201}});
    // Without png bytes, only the data part is sent, and the payload's null branchId is kept,
    // unlike in the menu item and override rows.
    c.append({.name = "updateBranchBannerMultipart without image",
        .call =
            [B, payload = parsed(R"({"title":"Sale","branchId":null})")] {
                return asJson(api().updateBranchBannerMultipart(kToken, {.branchId = B, .bannerId = "bn1", .payload = payload}));
            },
        .method = "PUT",
        .target = "/api/v1/menu/branches/" + bB + "/banners/bn1",
        .parts = {dataPart(R"({"title":"Sale","branchId":null})")},
        .answerBody = R"({"id":"bn1"})",
        .result = parsed(R"({"id":"bn1"})")});
    // The png bytes add an image part under the fixed name promotion.png.
    c.append({.name = "updateBranchBannerMultipart with image",
        .call =
            [B, payload = parsed(R"({"title":"Sale"})")] {
                return asJson(api().updateBranchBannerMultipart(
                    kToken, {.branchId = B, .bannerId = "bn1", .payload = payload, .pngBytes = kImage}));
            },
        .method = "PUT",
        .target = "/api/v1/menu/branches/" + bB + "/banners/bn1",
        .parts = {dataPart(R"({"title":"Sale"})"), imagePart("promotion.png")},
        .answerBody = R"({"id":"bn1"})",
        .result = parsed(R"({"id":"bn1"})")});
    c.append({.name = "deleteBranchBanner",
        .call = [B] { return asJson(api().deleteBranchBanner(kToken, {.branchId = B, .bannerId = "bn1"})); },
        .method = "DELETE",
        .target = "/api/v1/menu/branches/" + bB + "/banners/bn1",
        .answerStatus = 204,
        .success = {200, 204}});
    c.append({.name = "bulkUpdateBranchBannerDisplayOrder",
        .call =
            [B] {
                // Ids are trimmed and blank ones dropped, so " " disappears. The non-object 3 in
                // the answer is dropped from the result.
                return asJson(api().bulkUpdateBranchBannerDisplayOrder(kToken, {" bn2 ", " ", "bn1"}, B));
            },
        .method = "PATCH",
        .target = "/api/v1/menu/branches/" + bB + "/banners/display-order/bulk",
        .body = R"({"bannerIds":["bn2","bn1"]})",
        .answerBody = R"({"banners":[{"id":"bn2"},3,{"id":"bn1"}]})",
        .result = parsed(R"([{"id":"bn2"},{"id":"bn1"}])"),
        .success = {200, 204}});

    // ---- Branches
    c.append({.name = "fetchBranches",
        .call = [] { return asJson(api().fetchBranches(kToken)); },
        .method = "GET",
        .target = "/api/v1/menu/branches",
        .answerBody = R"({"content":[{"id":"b1"}]})",
        .result = parsed(R"([{"id":"b1"}])")});
    // When both keys are present, the list comes from branches and content is ignored.
    c.append({.name = "fetchAccessibleBranches",
        .call = [] { return asJson(api().fetchAccessibleBranches(kToken)); },
        .method = "GET",
        .target = "/api/v1/menu/branches/me",
        .answerBody = R"({"branches":[{"id":"b1"}],"content":[{"id":"x"}]})",
        .result = parsed(R"([{"id":"b1"}])")});
    c.append({.name = "updateBranchActive",
        .call = [B] { return asJson(api().updateBranchActive(kToken, B, false)); },
        .method = "PUT",
        .target = "/api/v1/menu/branches/" + bB,
        .body = R"({"isActive":false})",
        .answerBody = R"({"id":"b1"})",
        .result = parsed(R"({"id":"b1"})")});
    // The settings object comes back unchanged.
    c.append({.name = "fetchDeliverySettings",
        .call = [B] { return asJson(api().fetchDeliverySettings(kToken, B)); },
        .method = "GET",
        .target = "/api/v1/admin/branches/" + bB + "/delivery-settings",
        .answerBody = R"({"activeRadiusKm":8.0,"active":true})",
        .result = parsed(R"({"activeRadiusKm":8.0,"active":true})")});
    // The integer radius 5 is written as 5.0. The fee fields follow in a fixed order, with
    // isActive last.
    c.append({.name = "updateDeliverySettings",
        .call = [B] { return asJson(api().updateDeliverySettings(kToken,
                                    {.branchId = B,
                                        .isActive = true,
                                        .activeRadiusKm = 5,
                                        .fixedFeeMinor = 15000,
                                        .fixedFeeUptoKm = 2.5,
                                        .extraFeePerKmMinor = 2000})); },
        .method = "PUT",
        .target = "/api/v1/admin/branches/" + bB + "/delivery-settings",
        .body
        = R"({"activeRadiusKm":5.0,"fixedFeeMinor":15000,"fixedFeeUptoKm":2.5,"extraFeePerKmMinor":2000,"isActive":true})",
        .answerBody = R"({"activeRadiusKm":5.0})",
        .result = parsed(R"({"activeRadiusKm":5.0})")});
    // The answer object is returned whole, not unwrapped to its slots list.
    c.append({.name = "fetchOpeningSlots",
        .call = [B] { return asJson(api().fetchOpeningSlots(kToken, B)); },
        .method = "GET",
        .target = "/api/v1/admin/branches/" + bB + "/opening-slots",
        .answerBody = R"({"slots":[]})",
        .result = parsed(R"({"slots":[]})")});
    c.append({.name = "updateOpeningSlots",
        .call =
            [B, openingSlots = QList<Json>{parsed(R"({"dayOfWeek":1,"opensAt":"09:00","closesAt":"17:00","isActive":true})")}] {
                // The slot list is wrapped under slots in the request body.
                return asJson(api().updateOpeningSlots(kToken, B, openingSlots));
            },
        .method = "PUT",
        .target = "/api/v1/admin/branches/" + bB + "/opening-slots",
        .body = R"({"slots":[{"dayOfWeek":1,"opensAt":"09:00","closesAt":"17:00","isActive":true}]})",
        .answerBody = R"({"slots":[]})",
        .result = parsed(R"({"slots":[]})")});

    // ---- Deliveries
    c.append({.name = "deliveryQueue without branch",
        .call = [] { return asJson(api().deliveryQueue(kToken, {.branchId = "  ", .view = "ACTIVE"})); },
        .method = "GET",
        .target = "/api/v1/admin/deliveries/queue?view=ACTIVE&limit=100",
        .answerBody = R"([{"orderId":"o1"},"x"])",
        .result = parsed(R"([{"orderId":"o1"}])")});
    // The padded branch is trimmed and placed between view and the fixed limit=100. The row above
    // leaves out a blank branch and accepts a bare array answer, dropping its "x".
    c.append({.name = "deliveryQueue with branch",
        .call = [] { return asJson(api().deliveryQueue(kToken, {.branchId = " b1 ", .view = "ACTIVE"})); },
        .method = "GET",
        .target = "/api/v1/admin/deliveries/queue?view=ACTIVE&branchId=b1&limit=100",
        .answerBody = R"({"deliveries":[{"orderId":"o1"}]})",
        .result = parsed(R"([{"orderId":"o1"}])")});
    // The branch id comes first, then from and to in UTC with milliseconds. localFrom shifts back
    // to 22:30 the previous day.
    c.append({.name = "deliverySummary",
        .call = [] { return asJson(api().deliverySummary(kToken, {.branchId = " b1 ", .from = localFrom(), .to = utcTo()})); },
        .method = "GET",
        .target = "/api/v1/admin/deliveries/summary?branchId=b1&" + kFrom + "&" + kTo,
        .answerBody = R"({"delivered":38})",
        .result = parsed(R"({"delivered":38})")});
    // An empty branch id is left out, so only the time range remains.
    c.append({.name = "riderPerformance",
        .call = [] { return asJson(api().riderPerformance(kToken, {.branchId = "", .from = localFrom(), .to = utcTo()})); },
        .method = "GET",
        .target = "/api/v1/admin/deliveries/riders/performance?" + kFrom + "&" + kTo,
        .answerBody = R"({"performance":[{"riderId":"r1"}]})",
        .result = parsed(R"([{"riderId":"r1"}])")});
    // Without a branch, the target still ends in a bare '?' with nothing after it.
    c.append({.name = "riderWorkload without branch",
        .call = [] { return asJson(api().riderWorkload(kToken)); },
        .method = "GET",
        .target = "/api/v1/admin/deliveries/riders/workload?",
        .answerBody = R"({"workload":[{"riderId":"r1"}]})",
        .result = parsed(R"([{"riderId":"r1"}])")});
    // The workload list is read from either workload or riderWorkload.
    c.append({.name = "riderWorkload with branch",
        .call = [] { return asJson(api().riderWorkload(kToken, "b1")); },
        .method = "GET",
        .target = "/api/v1/admin/deliveries/riders/workload?branchId=b1",
        .answerBody = R"({"riderWorkload":[{"riderId":"r1"}]})",
        .result = parsed(R"([{"riderId":"r1"}])")});
    c.append({.name = "liveRiderMap",
        .call = [] { return asJson(api().liveRiderMap(kToken)); },
        .method = "GET",
        .target = "/api/v1/admin/deliveries/map/live?",
        .answerBody = R"({"riders":[{"riderId":"r1","lat":24.8}]})",
        .result = parsed(R"([{"riderId":"r1","lat":24.8}])")});
    // The status filter is the only query parameter, and the list comes from cashCollections.
    c.append({.name = "cashCollections",
        .call = [] { return asJson(api().cashCollections(kToken, "PENDING")); },
        .method = "GET",
        .target = "/api/v1/admin/deliveries/cash-collections?status=PENDING",
        .answerBody = R"({"cashCollections":[{"id":"cash-1"}]})",
        .result = parsed(R"([{"id":"cash-1"}])")});
    // The seeded rider id, rider-7 as the target shows, goes in the path, and the points come from
    // trail.
    c.append({.name = "riderRouteTrail",
        .call = [] { return asJson(api().riderRouteTrail(kToken, {.riderId = riderId, .from = localFrom(), .to = utcTo()})); },
        .method = "GET",
        .target = "/api/v1/admin/deliveries/riders/rider-7/route?" + kFrom + "&" + kTo,
        .answerBody = R"({"trail":[{"lat":1.5}]})",
        .result = parsed(R"([{"lat":1.5}])")});
    // Neither a content object nor an items list yields entries, so the decoded list is empty.
    c.append({.name = "deliveryAssignmentHistory",
        .call = [] { return asJson(api().deliveryAssignmentHistory(kToken, "ord-0997")); },
        .method = "GET",
        .target = "/api/v1/admin/deliveries/orders/ord-0997/history",
        .answerBody = R"({"content":{"id":"h"},"items":[{"id":"h1"}]})",
        .result = Json::array()});
    c.append({.name = "assignDeliveries",
        .call =
            [] {
                // The body writes riderId before orderIds, although the call takes the order ids
                // first.
                return asJson(api().assignDeliveries(kToken, {"o1", "o2"}, riderId));
            },
        .method = "POST",
        .target = "/api/v1/admin/deliveries/assign",
        .body = R"({"riderId":"rider-7","orderIds":["o1","o2"]})",
        .answerStatus = 201,
        .answerBody = R"({"assigned":2})",
        .result = parsed(R"({"assigned":2})"),
        .success = {200, 201}});
    c.append({.name = "reassignDeliveryOrder",
        .call = [] { return asJson(api().reassignDeliveryOrder(
                                       kToken, {.orderId = "o1", .riderId = "rider-8", .reason = "Rider unwell"})); },
        .method = "PUT",
        .target = "/api/v1/admin/deliveries/orders/o1/reassign",
        .body = R"({"riderId":"rider-8","reason":"Rider unwell"})",
        .answerBody = R"({"orderId":"o1"})",
        .result = parsed(R"({"orderId":"o1"})")});
    c.append({.name = "unassignDeliveryOrder",
        .call = [] { return asJson(api().unassignDeliveryOrder(kToken, {.orderId = "o1", .reason = "Customer pickup"})); },
        .method = "PUT",
        .target = "/api/v1/admin/deliveries/orders/o1/unassign",
        .body = R"({"reason":"Customer pickup"})",
        .answerBody = R"({"orderId":"o1"})",
        .result = parsed(R"({"orderId":"o1"})")});

    // ---- Riders
    c.append({.name = "listRiders without branch",
        .call = [] { return asJson(api().listRiders(kToken)); },
        .method = "GET",
        .target = "/api/v1/admin/riders?active=true&page=0&size=50",
        .answerBody = R"({"content":[{"id":"rider-7"}]})",
        .result = parsed(R"([{"id":"rider-7"}])")});
    // A padded branch is trimmed and put ahead of the fixed active=true&page=0&size=50. The row
    // above uses the same defaults without branchId. Lists are read from content or riders.
    c.append({.name = "listRiders with branch",
        .call = [] { return asJson(api().listRiders(kToken, " b1 ")); },
        .method = "GET",
        .target = "/api/v1/admin/riders?branchId=b1&active=true&page=0&size=50",
        .answerBody = R"({"riders":[{"id":"rider-7"}]})",
        .result = parsed(R"([{"id":"rider-7"}])")});
    c.append({.name = "getRider",
        .call = [] { return asJson(api().getRider(kToken, riderId)); },
        .method = "GET",
        .target = "/api/v1/admin/riders/rider-7",
        .answerBody = R"({"id":"rider-7"})",
        .result = parsed(R"({"id":"rider-7"})")});
    c.append({.name = "createRider",
        .call =
            [rider = parsed(R"({"name":"Ali","phone":null,"rating":8.0,"branchIds":["b1"]})")] {
                // The rider object is sent as given, with its null phone and 8.0 intact.
                return asJson(api().createRider(kToken, rider));
            },
        .method = "POST",
        .target = "/api/v1/admin/riders",
        .body = R"({"name":"Ali","phone":null,"rating":8.0,"branchIds":["b1"]})",
        .answerStatus = 201,
        .answerBody = R"({"id":"rider-9"})",
        .result = parsed(R"({"id":"rider-9"})"),
        .success = {200, 201}});
    // This call takes the rider object before the id, and nulls are kept here too.
    c.append({.name = "updateRider",
        .call = [rider = parsed(
                     R"({"name":"Ali","phone":null})")] { return asJson(api().updateRider(kToken, rider, riderId)); },
        .method = "PUT",
        .target = "/api/v1/admin/riders/rider-7",
        .body = R"({"name":"Ali","phone":null})",
        .answerBody = R"({"id":"rider-7"})",
        .result = parsed(R"({"id":"rider-7"})")});
    // An answer that isn't JSON still succeeds, since the void call doesn't decode it.
    c.append({.name = "deactivateRider",
        .call = [] { return asJson(api().deactivateRider(kToken, riderId)); },
        .method = "DELETE",
        .target = "/api/v1/admin/riders/rider-7",
        .answerBody = "not json at all",
        .success = {200, 204}});
    c.append({.name = "assignRiderBranches",
        .call =
            [] {
                // The branch list goes under branchIds, with the rider id in the path.
                return asJson(api().assignRiderBranches(kToken, {"b1", "b2"}, riderId));
            },
        .method = "PUT",
        .target = "/api/v1/admin/riders/rider-7/branches",
        .body = R"({"branchIds":["b1","b2"]})",
        .answerBody = R"({"id":"rider-7"})",
        .result = parsed(R"({"id":"rider-7"})")});

    // ---- Dashboard and reviews
    c.append({.name = "fetchDashboardSummary",
        .call = [B] { return asJson(api().fetchDashboardSummary(kToken, B)); },
        .method = "GET",
        .target = "/api/v1/admin/dashboard/summary?branchId=" + bB,
        .answerBody = R"({"totalOrders":187})",
        .result = parsed(R"({"totalOrders":187})")});
    // period comes before branchId, and a blank branch is still sent as an empty parameter. Lists
    // come from data.
    c.append({.name = "fetchRevenueHeatmap blank branch",
        .call = [] { return asJson(api().fetchRevenueHeatmap(kToken, {.branchId = QString(), .period = "WEEK"})); },
        .method = "GET",
        .target = "/api/v1/admin/dashboard/revenue-heatmap?period=WEEK&branchId=",
        .answerBody = R"({"data":[{"hour":20}]})",
        .result = parsed(R"([{"hour":20}])")});
    c.append({.name = "fetchTopSellers",
        .call = [B] { return asJson(api().fetchTopSellers(kToken, {.branchId = B, .period = "MONTH"})); },
        .method = "GET",
        .target = "/api/v1/admin/dashboard/top-sellers?period=MONTH&branchId=" + bB,
        .answerBody = R"({"data":[{"name":"Pizza"}]})",
        .result = parsed(R"([{"name":"Pizza"}])")});
    c.append({.name = "fetchSalesByCategory",
        .call = [B] { return asJson(api().fetchSalesByCategory(kToken, {.branchId = B, .period = "TODAY"})); },
        .method = "GET",
        .target = "/api/v1/admin/dashboard/sales-by-category?period=TODAY&branchId=" + bB,
        .answerBody = R"({"data":[{"name":"Pizzas"}]})",
        .result = parsed(R"([{"name":"Pizzas"}])")});
    // The branch goes in the path, followed by the fixed page=0&size=50.
    c.append({.name = "fetchAdminReviews",
        .call = [B] { return asJson(api().fetchAdminReviews(kToken, B)); },
        .method = "GET",
        .target = "/api/v1/admin/reviews/branches/" + bB + "?page=0&size=50",
        .answerBody = R"({"content":[{"rating":5}]})",
        .result = parsed(R"([{"rating":5}])")});

    // ---- Order charges and payment method settings
    c.append({.name = "fetchOrderChargeRules blank branch",
        .call = [] { return asJson(api().fetchOrderChargeRules(kToken, "  ")); },
        .method = "GET",
        .target = "/api/v1/admin/order-charges?",
        .answerBody = R"({"rules":[{"id":"charge-1"}]})",
        .result = parsed(R"([{"id":"charge-1"}])")});
    // The row above shows that a branch which trims to nothing leaves a bare '?'. Here the trimmed
    // id fills branchId. Rules are read from either charges or rules.
    c.append({.name = "fetchOrderChargeRules with branch",
        .call = [] { return asJson(api().fetchOrderChargeRules(kToken, " b1 ")); },
        .method = "GET",
        .target = "/api/v1/admin/order-charges?branchId=b1",
        .answerBody = R"({"charges":[{"id":"charge-1"}]})",
        .result = parsed(R"([{"id":"charge-1"}])")});
    c.append({.name = "createOrderChargeRule",
        .call =
            [rule = parsed(R"({"name":"Service","value":5.0,"branchId":null})")] {
                // The rule is sent as given, with its null branchId kept.
                return asJson(api().createOrderChargeRule(kToken, rule));
            },
        .method = "POST",
        .target = "/api/v1/admin/order-charges",
        .body = R"({"name":"Service","value":5.0,"branchId":null})",
        .answerBody = R"({"id":"charge-2"})",
        .result = parsed(R"({"id":"charge-2"})"),
        .success = {200, 201}});
    c.append({.name = "updateOrderChargeRule",
        .call =
            [rule = parsed(R"({"name":"Service","value":7.5})")] {
                return asJson(api().updateOrderChargeRule(kToken, rule, "charge-1"));
            },
        .method = "PUT",
        .target = "/api/v1/admin/order-charges/charge-1",
        .body = R"({"name":"Service","value":7.5})",
        .answerBody = R"({"id":"charge-1"})",
        .result = parsed(R"({"id":"charge-1"})")});
    c.append({.name = "deleteOrderChargeRule",
        .call = [] { return asJson(api().deleteOrderChargeRule(kToken, "charge-1")); },
        .method = "DELETE",
        .target = "/api/v1/admin/order-charges/charge-1",
        .success = {200, 204}});
    // The list is read from paymentMethods.
    c.append({.name = "fetchPaymentMethodSettings",
        .call = [] { return asJson(api().fetchPaymentMethodSettings(kToken, "b1")); },
        .method = "GET",
        .target = "/api/v1/admin/payment-method-settings?branchId=b1",
        .answerBody = R"({"paymentMethods":[{"id":"pay-1"}]})",
        .result = parsed(R"([{"id":"pay-1"}])")});
    // An empty branch leaves a bare '?'. The row expects an empty result although paymentMethods
    // holds a list, so a content key that isn't a list wins over it.
    c.append({.name = "fetchPaymentMethodSettings content not a list",
        .call = [] { return asJson(api().fetchPaymentMethodSettings(kToken, "")); },
        .method = "GET",
        .target = "/api/v1/admin/payment-method-settings?",
        .answerBody = R"({"content":{"id":"x"},"paymentMethods":[{"id":"pay-1"}]})",
        .result = Json::array()});
    c.append({.name = "createPaymentMethodSetting",
        .call =
            [setting = parsed(R"({"method":"BANK_TRANSFER","isEnabled":true})")] {
                return asJson(api().createPaymentMethodSetting(kToken, setting));
            },
        .method = "POST",
        .target = "/api/v1/admin/payment-method-settings",
        .body = R"({"method":"BANK_TRANSFER","isEnabled":true})",
        .answerStatus = 201,
        .answerBody = R"({"id":"pay-3"})",
        .result = parsed(R"({"id":"pay-3"})"),
        .success = {200, 201}});
    c.append({.name = "updatePaymentMethodSetting",
        .call =
            [setting = parsed(R"({"isEnabled":false})")] {
                // This call takes the setting before its id.
                return asJson(api().updatePaymentMethodSetting(kToken, setting, "pay-1"));
            },
        .method = "PUT",
        .target = "/api/v1/admin/payment-method-settings/pay-1",
        .body = R"({"isEnabled":false})",
        .answerBody = R"({"id":"pay-1"})",
        .result = parsed(R"({"id":"pay-1"})")});

    // ---- App version
    c.append({.name = "fetchAdminAppVersionInfo",
        .call = [] { return asJson(api().fetchAdminAppVersionInfo(" tenant-9 ")); },
        .method = "GET",
        .target = "/api/v1/app-versions/admin",
        .answerBody = R"({"latestVersion":"1.2.0"})",
        .result = parsed(R"({"latestVersion":"1.2.0"})"),
        .auth = Auth::AppVersion});
    return c;
}

} // namespace

const QList<WireCase>& cases()
{
    // A function-local static, so the list is built once on the first call, even under concurrent
    // first calls. The test indexes into this same list.
    static const QList<WireCase> all = buildCases();
    return all;
}

QStringList operationNames()
{
    QStringList names;
    for (const WireCase& c : cases()) {
        // The text before the first space names the operation, so variant rows such as the two
        // fetchMenuItems rows count once. Names keep their first-seen order.
        const QString op = c.name.section(' ', 0, 0);
        if (!names.contains(op))
            names.append(op);
    }
    return names;
}

} // namespace wire
