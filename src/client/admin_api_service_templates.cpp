// Add-on groups, variation templates and the promotion banners of a branch.

#include "client/admin_api_service.h"
#include "client/promotion_requests.h"
#include "client/template_requests.h"

#include "client/admin_api_endpoint_values.h"

using endpoint_values::objectList;
using endpoint_values::trimmedIdList;

namespace {

// Every banner upload, create or update, is labelled with this one file name, whatever the bytes
// are.
const QString kBannerFileName = QStringLiteral("promotion.png");

} // namespace

// ---- Add-on groups --------------------------------------------------------------

QCoro::Task<QList<Json>> AdminApiService::fetchAddonGroups(QString accessToken)
{
    ApiCall call = ApiCall::get("/api/v1/menu/addon-groups", accessToken);
    // Groups are read from the "groups" member.
    co_return co_await fetchList(std::move(call), "groups");
}

QCoro::Task<Json> AdminApiService::createAddonGroup(QString accessToken, AddonGroupFields group)
{
    // A create always sends isRequired false. updateAddonGroup leaves isRequired out of its body.
    ApiCall call = ApiCall::post("/api/v1/menu/addon-groups", accessToken)
                       .withBody(Json{{"name", group.name.trimmed().toStdString()}, {"minSelect", group.minSelect},
                           {"maxSelect", group.maxSelect}, {"isRequired", false}, {"sortOrder", group.sortOrder}})
                       .accepting({200, 201});
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::updateAddonGroup(QString accessToken, QString groupId, AddonGroupFields group)
{
    ApiCall call = ApiCall::put("/api/v1/menu/addon-groups/" + pathSegment(groupId), accessToken)
                       .withBody(Json{{"name", group.name.trimmed().toStdString()}, {"minSelect", group.minSelect},
                           {"maxSelect", group.maxSelect}, {"sortOrder", group.sortOrder}});
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<void> AdminApiService::deleteAddonGroup(QString accessToken, QString groupId)
{
    // A delete accepts 200 or 204, like the other deletes here.
    ApiCall call = ApiCall::del("/api/v1/menu/addon-groups/" + pathSegment(groupId), accessToken).accepting({200, 204});
    co_await sendNoResult(std::move(call));
}

QCoro::Task<QList<Json>> AdminApiService::fetchAddonGroupOptions(QString accessToken, QString groupId)
{
    ApiCall call = ApiCall::get("/api/v1/menu/addon-groups/" + pathSegment(groupId) + "/options", accessToken);
    // The option fetch, add and update calls all read their rows from "options".
    co_return co_await fetchList(std::move(call), "options");
}

QCoro::Task<QList<Json>> AdminApiService::addAddonGroupOptions(
    QString accessToken, QString groupId, const QList<Json>& options)
{
    // Copies: the caller's option maps stay as they are.
    Json sent = Json::array();
    // Each option is copied. An object without isActive, or with a null one, gets true, and an
    // explicit false is kept. {"name":"x"} goes out as {"name":"x","isActive":true}, and
    // non-object entries are sent unchanged.
    for (const Json& option : options) {
        Json copy = option;
        if (copy.is_object()) {
            const auto it = copy.find("isActive");
            if (it == copy.end() || it->is_null())
                copy["isActive"] = true;
        }
        sent.push_back(std::move(copy));
    }
    // The copies are wrapped as {"options": [...]}, and the new options come back as a list.
    ApiCall call = ApiCall::post("/api/v1/menu/addon-groups/" + pathSegment(groupId) + "/options", accessToken)
                       .withBody(Json{{"options", std::move(sent)}})
                       .accepting({200, 201});
    co_return co_await fetchList(std::move(call), "options");
}

QCoro::Task<Json> AdminApiService::updateAddonGroupOption(QString accessToken, AddonGroupOptionUpdate option)
{
    // An option update always sends isActive true, together with the trimmed name.
    ApiCall call = ApiCall::put("/api/v1/menu/addon-groups/options/" + pathSegment(option.optionId), accessToken)
                       .withBody(Json{{"name", option.name.trimmed().toStdString()}, {"priceDelta", option.priceDelta},
                           {"sortOrder", option.sortOrder}, {"isActive", true}});
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<void> AdminApiService::deleteAddonGroupOption(QString accessToken, QString optionId)
{
    ApiCall call
        = ApiCall::del("/api/v1/menu/addon-groups/options/" + pathSegment(optionId), accessToken).accepting({200, 204});
    co_await sendNoResult(std::move(call));
}

// ---- Variation templates --------------------------------------------------------

namespace {

// This body is shared by createVariationTemplate and updateVariationTemplate. A blank selection
// title falls back to the trimmed name: name " Size " with selectionTitle "  " sends "Size" for
// both. The description is trimmed and sent even when empty.
Json variationTemplateBody(const VariationTemplateFields& fields)
{
    const QString trimmedName = fields.name.trimmed();
    const QString title = fields.selectionTitle.trimmed().isEmpty() ? trimmedName : fields.selectionTitle.trimmed();
    return Json{{"name", trimmedName.toStdString()}, {"selectionTitle", title.toStdString()},
        {"description", fields.description.trimmed().toStdString()}};
}

} // namespace

QCoro::Task<QList<Json>> AdminApiService::fetchVariationTemplates(QString accessToken)
{
    ApiCall call = ApiCall::get("/api/v1/menu/variation-templates", accessToken);
    // Templates are read from the "templates" member.
    co_return co_await fetchList(std::move(call), "templates");
}

QCoro::Task<Json> AdminApiService::createVariationTemplate(QString accessToken, VariationTemplateFields fields)
{
    ApiCall call = ApiCall::post("/api/v1/menu/variation-templates", accessToken)
                       .withBody(variationTemplateBody(fields))
                       .accepting({200, 201});
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::updateVariationTemplate(
    QString accessToken, QString templateId, VariationTemplateFields fields)
{
    ApiCall call = ApiCall::put("/api/v1/menu/variation-templates/" + pathSegment(templateId), accessToken)
                       .withBody(variationTemplateBody(fields));
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<void> AdminApiService::deleteVariationTemplate(QString accessToken, QString templateId)
{
    ApiCall call = ApiCall::del("/api/v1/menu/variation-templates/" + pathSegment(templateId), accessToken)
                       .accepting({200, 204});
    co_await sendNoResult(std::move(call));
}

QCoro::Task<QList<Json>> AdminApiService::fetchVariationTemplateOptions(QString accessToken, QString templateId)
{
    ApiCall call
        = ApiCall::get("/api/v1/menu/variation-templates/" + pathSegment(templateId) + "/options", accessToken);
    co_return co_await fetchList(std::move(call), "options");
}

QCoro::Task<QList<Json>> AdminApiService::addVariationTemplateOptions(
    QString accessToken, const QList<Json>& options, QString templateId)
{
    // Unlike addAddonGroupOptions, no isActive default is added here. The options pass through
    // objectList, and what it keeps is decided in that helper.
    Json body = {{"options", objectList(options)}};
    ApiCall call
        = ApiCall::post("/api/v1/menu/variation-templates/" + pathSegment(templateId) + "/options", accessToken)
              .withBody(std::move(body))
              .accepting({200, 201});
    co_return co_await fetchList(std::move(call), "options");
}

QCoro::Task<Json> AdminApiService::updateVariationTemplateOption(
    QString accessToken, VariationTemplateOptionUpdate option)
{
    // The attributes are forwarded exactly as given. Only the name is trimmed.
    Json body = {{"name", option.name.trimmed().toStdString()}, {"priceDelta", option.priceDelta},
        {"displayOrder", option.displayOrder}, {"attributes", option.attributes}};
    ApiCall call = ApiCall::put("/api/v1/menu/variation-templates/options/" + pathSegment(option.optionId), accessToken)
                       .withBody(std::move(body));
    co_return co_await fetchObject(std::move(call));
}

QCoro::Task<void> AdminApiService::deleteVariationTemplateOption(QString accessToken, QString optionId)
{
    // A template option delete accepts 200 or 204.
    ApiCall call = ApiCall::del("/api/v1/menu/variation-templates/options/" + pathSegment(optionId), accessToken)
                       .accepting({200, 204});
    co_await sendNoResult(std::move(call));
}

// ---- Branch banners -------------------------------------------------------------

QCoro::Task<QList<Json>> AdminApiService::fetchManageBranchBanners(QString accessToken, QString branchId)
{
    // The branch id goes into the query as given, even blank.
    ApiCall call = ApiCall::get("/api/v1/menu/banners/manage", accessToken)
                       .withQuery(QueryParams{{QStringLiteral("branchId"), branchId}});
    co_return co_await fetchList(std::move(call), "banners");
}

QCoro::Task<Json> AdminApiService::createBranchBannerMultipart(
    QString accessToken, QString branchId, const Json& payload, QByteArray pngBytes)
{
    // A payload that is not a JSON object is replaced by an empty object instead of being sent.
    Json data = payload.is_object() ? payload : Json::object(); // the caller's map stays as it is
    // A missing applyToAllBranches is filled in as false before it is read below.
    if (!data.contains("applyToAllBranches"))
        data["applyToAllBranches"] = false;
    const Json& applyToAll = data["applyToAllBranches"];
    // Only a JSON boolean true counts: the string "true" or the number 1 leaves appliesToAll
    // false, so a branchId gets added.
    const bool appliesToAll = applyToAll.is_boolean() && applyToAll.get<bool>();
    if (!appliesToAll && !data.contains("branchId")) // a present member, even null, is kept
        data["branchId"] = branchId.toStdString();
    // A create accepts 200 or 201 and always uploads the given PNG bytes under kBannerFileName.
    MultipartCall call{.method = "POST",
        .path = "/api/v1/menu/banners",
        .data = std::move(data),
        .imageBytes = std::move(pngBytes),
        .imageFileName = kBannerFileName,
        .accessToken = accessToken,
        .successStatuses = {200, 201}};
    co_return co_await sendMultipartForObject(std::move(call));
}

QCoro::Task<Json> AdminApiService::updateBranchBannerMultipart(QString accessToken, BranchBannerUpdate update)
{
    // The payload is sent untouched, without the defaults the create adds. The update accepts only
    // 200.
    MultipartCall call{.method = "PUT",
        .path = "/api/v1/menu/branches/" + pathSegment(update.branchId) + "/banners/" + pathSegment(update.bannerId),
        .data = std::move(update.payload),
        .imageBytes = std::move(update.pngBytes),
        .imageFileName = kBannerFileName,
        .accessToken = accessToken,
        .successStatuses = {200}};
    co_return co_await sendMultipartForObject(std::move(call));
}

QCoro::Task<void> AdminApiService::deleteBranchBanner(QString accessToken, BranchBannerRef banner)
{
    // The branch and banner ids are both escaped into the path, and a delete accepts 200 or 204.
    ApiCall call = ApiCall::del(
        "/api/v1/menu/branches/" + pathSegment(banner.branchId) + "/banners/" + pathSegment(banner.bannerId), accessToken)
                       .accepting({200, 204});
    co_await sendNoResult(std::move(call));
}

QCoro::Task<QList<Json>> AdminApiService::bulkUpdateBranchBannerDisplayOrder(
    QString accessToken, QStringList bannerIds, QString branchId)
{
    // When trimmedIdList yields nothing, an empty list is returned and no PATCH is sent.
    Json ids = trimmedIdList(bannerIds);
    if (ids.empty())
        co_return QList<Json>{};
    ApiCall call
        = ApiCall::patch("/api/v1/menu/branches/" + pathSegment(branchId) + "/banners/display-order/bulk", accessToken)
              .withBody(Json{{"bannerIds", std::move(ids)}})
              .accepting({200, 204});
    // sendJson gives back the raw response, unlike fetchList, so the answer can be read loosely
    // below. 204 is accepted because the body may be absent.
    const HttpResponse response = co_await sendJson(std::move(call));

    // The answer is optional: an empty body, text that is not JSON or JSON
    // that is not an object all mean "no list", not a failure.
    QString text;
    // A body that cannot be decoded as text is treated as no list, not as an error.
    try {
        text = response.bodyText();
    } catch (const HttpBodyDecodeError&) {
        co_return QList<Json>{};
    }
    if (text.trimmed().isEmpty())
        co_return QList<Json>{};
    // json::parse returns nullopt for text that is not JSON.
    const std::optional<Json> parsed = json::parse(text);
    if (!parsed || !parsed->is_object())
        co_return QList<Json>{};
    // "banners" is tried first, then "content" when "banners" is missing or null. A non-null
    // "banners" that is not an array, such as a string, blocks the fallback and yields an empty
    // result.
    const Json* list = json::find(*parsed, "banners");
    if (!list || list->is_null())
        list = json::find(*parsed, "content");
    QList<Json> banners;
    // Entries that are not objects are dropped: [{"id":1}, 5, null] gives one row.
    if (list && list->is_array()) {
        for (const Json& element : *list) {
            if (element.is_object())
                banners.append(element);
        }
    }
    co_return banners;
}
