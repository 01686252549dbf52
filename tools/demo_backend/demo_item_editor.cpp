// The item editor's side of the demo menu: one item read with its
// variation and add-on groups (as the backend stores them: a group that
// follows its template without options of its own, flat legacy variations,
// add-on groups with and without options and ids), and the three writes:
// create, the restaurant-wide update and a branch's override, with a
// picture uploaded as part of a multipart request.

#include "demo_backend.h"

#include <QRandomGenerator>
#include <QUrlQuery>
#include <QUuid>

namespace demo {

namespace {

const std::string pizzaSize = "9a7e1c40-2b3d-4e5f-8a6b-1c2d3e4f5a01";
const std::string extraToppings = "5b8f2d51-3c4e-4f60-9b7c-2d3e4f5a6b01";
const std::string sauces = "5b8f2d51-3c4e-4f60-9b7c-2d3e4f5a6b03";

// Builds an error reply whose JSON body carries the text under "message".
Reply refusal(int status, const char* message) { return Reply{status, Json{{"message", message}}}; }

// Makes a fresh random UUID as text without braces, used for item, group and option ids.
std::string newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

// Reads a field as text: a missing or null field gives an empty string, a string is returned as
// is, and any other value gives its JSON dump, so a number 42 reads as "42" and can be compared
// with a path capture.
QString textOf(const Json& map, const char* key)
{
    const auto it = map.find(key);
    if (it == map.end() || it->is_null())
        return {};
    return QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
}

// Gives every group and option without an id one of its own.
Json withIds(Json groups, const char* optionsKey)
{
    // A value that is not an array, such as null or an object, becomes an empty array, so sending
    // one clears the groups.
    if (!groups.is_array())
        return Json::array();
    for (Json& group : groups) {
        if (!group.is_object())
            continue;
        // Ids that are already present are kept, so resending a group keeps its identity and only
        // new groups and options get one.
        if (!group.contains("id"))
            group["id"] = newUuid();
        // The option list's key is passed in: "variations" for variation groups and "options" for
        // add-on groups.
        if (group.contains(optionsKey) && group[optionsKey].is_array()) {
            for (Json& option : group[optionsKey]) {
                if (option.is_object() && !option.contains("id"))
                    option["id"] = newUuid();
            }
        }
    }
    return groups;
}

// The item fields of a create or restaurant-wide update body, as the demo
// keeps them ("available" and "featured" for the flags).
void applyItemFields(Json& item, const Json& data)
{
    // Only these keys are copied, each value as sent, including null, and keys left out of the
    // body leave the item's field unchanged.
    for (const char* key : {"categoryId", "name", "description", "basePrice", "discountPercent", "itemType",
             "displayOrder"}) {
        if (data.contains(key))
            item[key] = data.value(key, Json());
    }
    // The body's isActive and isFeatured are stored under the demo's own names, available and
    // featured.
    if (data.contains("isActive"))
        item["available"] = data.value("isActive", Json());
    if (data.contains("isFeatured"))
        item["featured"] = data.value("isFeatured", Json());
    if (data.contains("variationGroups"))
        item["variationGroups"] = withIds(data.value("variationGroups", Json()), "variations");
    if (data.contains("addOnGroups"))
        item["addOnGroups"] = withIds(data.value("addOnGroups", Json()), "options");
    // The restaurant's price is the base price again.
    item.erase("priceOverride");
}

// Current UTC time as ISO text with milliseconds, used for imageUpdatedAt.
QString nowText() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs); }

} // namespace

// Linear search comparing each id as text, so a numeric id 7 matches the path segment "7". Items
// without an id are skipped. The result points into menuItems, so it should not be kept across any
// change to that array.
Json* DemoStore::menuItem(const QString& id)
{
    for (Json& item : menuItems) {
        const auto it = item.find("id");
        if (it == item.end())
            continue;
        const QString itemId = QString::fromStdString(it->is_string() ? it->get<std::string>() : it->dump());
        if (itemId == id)
            return &item;
    }
    return nullptr;
}

// Works on a copy of the item, so the stored item never takes on a branch's values. The branch id
// is trimmed before the lookup.
Json DemoStore::withBranchOverride(Json item, const QString& branchId) const
{
    const QString itemId = textOf(item, "id");
    const auto branch = menuBranchOverrides.constFind(branchId.trimmed());
    if (branch == menuBranchOverrides.cend())
        return item;
    // found is this item's override map within the branch. With no branch entry or no item entry,
    // the item is returned unchanged.
    const auto found = branch->constFind(itemId);
    if (found == branch->cend())
        return item;
    // Each override key replaces the item's field, except that "reason" is skipped and isAvailable
    // and isFeatured land on available and featured; for example {isAvailable: false} makes the
    // copy's available false.
    for (auto it = found->begin(); it != found->end(); ++it) {
        if (it.key() == "reason")
            continue;
        if (it.key() == "isAvailable")
            item["available"] = it.value();
        else if (it.key() == "isFeatured")
            item["featured"] = it.value();
        else
            item[it.key()] = it.value();
    }
    return item;
}

// The serial is bumped before use, so the first upload gets the key upload-1 and the address
// /demo/menu-uploads/upload-1.png, which the picture route below serves back.
QString DemoStore::storeMenuUpload(const QByteArray& png)
{
    const QString key = QStringLiteral("upload-%1").arg(++menuUploadSerial);
    uploadedMenuPictures.insert(key, png);
    return QStringLiteral("/demo/menu-uploads/") + key + QStringLiteral(".png");
}

void DemoStore::seedItemGroups()
{
    // Returns the first item whose name matches exactly; when no item has that name, its groups
    // are simply not seeded.
    const auto named = [this](const char* name) -> Json* {
        for (Json& item : menuItems) {
            if (item.value("name", std::string()) == name)
                return &item;
        }
        return nullptr;
    };
    if (Json* margherita = named("Margherita")) {
        // A size that follows its template (its options are the template's),
        // a crust of its own, toppings from a template without options, and
        // dips of the item's own.
        (*margherita)["variationGroups"] = Json::array({
            Json{{"id", "7f3e2d10-4c5b-4a69-8d7e-1f2a3b4c5d01"}, {"title", "Size"}, {"displayOrder", 0},
                {"isTemplateLinked", true}, {"templateId", pizzaSize}, {"templateName", "Pizza Size"}},
            Json{{"id", "7f3e2d10-4c5b-4a69-8d7e-1f2a3b4c5d02"}, {"title", "Crust"}, {"displayOrder", 1},
                {"variations", Json::array({Json{{"id", "7f3e2d10-4c5b-4a69-8d7e-1f2a3b4c5e01"}, {"name", "Classic"},
                                               {"price", 999}},
                                   Json{{"id", "7f3e2d10-4c5b-4a69-8d7e-1f2a3b4c5e02"}, {"name", "Stuffed"},
                                       {"price", 1249}}})}},
        });
        (*margherita)["addOnGroups"] = Json::array({
            Json{{"id", "7f3e2d10-4c5b-4a69-8d7e-1f2a3b4c5f01"}, {"templateId", extraToppings},
                {"name", "Extra Toppings"}, {"minSelect", 0}, {"maxSelect", 4}, {"isRequired", false}},
            Json{{"id", "7f3e2d10-4c5b-4a69-8d7e-1f2a3b4c5f02"}, {"name", "Dips"}, {"minSelect", 0},
                {"maxSelect", 2}, {"isRequired", "no"},
                {"options", Json::array({Json{{"name", "Garlic Mayo"}, {"priceDelta", 60}},
                                Json{{"name", "Ranch"}, {"price", 60}}})}},
        });
    }
    if (Json* pepperoni = named("Pepperoni")) {
        // Flat variations from before groups existed.
        (*pepperoni)["variations"] = Json::array(
            {Json{{"name", "Regular"}, {"price", 1450}}, Json{{"name", "Large"}, {"price", 1850}}});
    }
    if (Json* beef = named("Classic Beef")) {
        // A group from a template, with options but no id of its own.
        (*beef)["addOnGroups"] = Json::array({Json{{"templateId", sauces}, {"isRequired", "yes"},
            {"options", Json::array({Json{{"name", "Ketchup"}, {"priceDelta", 0}},
                            Json{{"name", "Chilli Garlic"}, {"priceDelta", 30}}})}}});
    }
}

void DemoBackend::installItemEditorRoutes()
{
    using M = QHttpServerRequest::Method;
    // Matches one path segment. In the override route the first capture is the branch and the
    // second is the item.
    const QString id = QStringLiteral("([^/]+)");
    // Builds scheme, host and port from the request URL, with 80 used when the URL names no port;
    // reads put it in front of stored picture addresses.
    const auto originOf = [](const QHttpServerRequest& request) {
        const QUrl url = request.url();
        return QStringLiteral("http://%1:%2").arg(url.host()).arg(url.port(80));
    };
    // The data part of a multipart body, else the JSON body; the picture's
    // address when one came along.
    const auto readWrite = [this](RequestContext& c, Json& data, std::optional<QString>& picture) -> std::optional<Reply> {
        // Without multipart parts, the already parsed JSON body is taken as the payload.
        const std::vector<Part> parts = multipartParts(c.request);
        if (parts.empty()) {
            data = c.body;
        } else {
            const Part* part = partNamed(parts, "data");
            if (!part)
                return refusal(400, "data part is required");
            // Parsing runs with exceptions off, so a data part that does not parse gives no object
            // and is refused by the object check below.
            data = Json::parse(part->bytes.constBegin(), part->bytes.constEnd(), nullptr, false);
            // The image part is optional. When one comes, its bytes are stored at once and its
            // address is handed back through picture.
            if (const Part* image = partNamed(parts, "image")) {
                if (image->bytes.isEmpty())
                    return refusal(400, "image is empty");
                picture = m_store.storeMenuUpload(image->bytes);
            }
        }
        if (!data.is_object())
            return refusal(400, "Invalid item payload");
        return std::nullopt;
    };
    // Without a picture the target is left as it was, so a write with no image keeps the current
    // picture fields.
    const auto stamp = [](Json& target, const std::optional<QString>& picture) {
        if (!picture)
            return;
        // The address alone, as the seeded items have it: lists and reads
        // show it with the origin in front, and a reader without a storage
        // path takes it as the picture's reference.
        target["imageUrl"] = picture->toStdString();
        // The storage path is dropped so that a reader takes imageUrl as the picture's reference.
        target.erase("storagePath");
        target["imageUpdatedAt"] = nowText().toStdString();
    };

    addRoute(M::Get, QStringLiteral("/demo/menu-uploads/([A-Za-z0-9-]+)\\.png"), false, [this](RequestContext& c) {
        // An unknown key yields an empty array, which is answered with 404.
        const QByteArray png = m_store.uploadedMenuPictures.value(c.match.captured(1));
        if (png.isEmpty())
            return refusal(404, "Not found");
        Reply reply;
        reply.bytes = png;
        reply.contentType = "image/png";
        return reply;
    });
    // The branchId query parameter is optional; when it is given, that branch's override is laid
    // over the item before it is shown.
    addRoute(M::Get, QStringLiteral("/api/v1/menu/items/") + id, true, [this, originOf](RequestContext& c) {
        const QString branchId
            = c.request.query().queryItemValue(QStringLiteral("branchId"), QUrl::FullyDecoded).trimmed();
        const Json* item = m_store.menuItem(c.match.captured(1));
        if (!item)
            return refusal(404, "Menu item not found");
        Json shown = m_store.withBranchOverride(*item, branchId);
        // Branch membership is kept in the store but left out of the read.
        shown.erase("branchIds");
        shown["imageUrl"] = originOf(c.request).toStdString() + shown.value("imageUrl", std::string());
        return Reply{200, shown};
    });
    addRoute(M::Post, QStringLiteral("/api/v1/menu/items"), true, [this, readWrite, stamp](RequestContext& c) {
        Json data;
        std::optional<QString> picture;
        if (const auto refused = readWrite(c, data, picture))
            return *refused;
        // A name made only of whitespace counts as missing.
        if (textOf(data, "name").trimmed().isEmpty())
            return refusal(400, "name is required");
        Json branchIds = Json::array();
        // THIS_BRANCH_ONLY ties the item to the one branch named in the body; any other scope
        // lists every branch that exists at creation time.
        if (data.value("availabilityScope", std::string()) == "THIS_BRANCH_ONLY") {
            const QString branch = textOf(data, "branchId");
            if (!m_store.branch(branch))
                return refusal(400, "branchId must name a branch");
            branchIds.push_back(branch.toStdString());
        } else {
            for (const Json& b : m_store.branches)
                branchIds.push_back(b.value("id", std::string()));
        }
        // These defaults stand unless the body sends isActive or isFeatured.
        Json item{{"id", newUuid()}, {"available", true}, {"featured", false}};
        applyItemFields(item, data);
        // The picture field starts empty after the fields are applied; stamp then fills it only
        // when an image came along.
        item["imageUrl"] = "";
        stamp(item, picture);
        // branchIds is set last, from the scope above, and the create reply includes it, whereas
        // reads leave it out.
        item["branchIds"] = branchIds;
        m_store.menuItems.push_back(item);
        return Reply{201, item};
    });
    addRoute(M::Put, QStringLiteral("/api/v1/menu/items/") + id, true, [this, readWrite, stamp](RequestContext& c) {
        // The item is looked up before the payload is read, so an unknown id gets 404 even when
        // the body is invalid.
        Json* item = m_store.menuItem(c.match.captured(1));
        if (!item)
            return refusal(404, "Menu item not found");
        Json data;
        std::optional<QString> picture;
        if (const auto refused = readWrite(c, data, picture))
            return *refused;
        // Only the fields the body names change, and unlike create there is no name check here.
        applyItemFields(*item, data);
        stamp(*item, picture);
        return Reply{200, *item};
    });
    addRoute(M::Delete, QStringLiteral("/api/v1/menu/items/") + id, true, [this](RequestContext& c) {
        // Found as reads find it: some seeded items have numeric ids.
        const Json* found = m_store.menuItem(c.match.captured(1));
        if (!found)
            return refusal(404, "Menu item not found");
        Json& items = m_store.menuItems;
        // The element is erased by matching its address with the found pointer, so the exact item
        // found is removed whatever form its id takes.
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (&*it == found) {
                items.erase(it);
                break;
            }
        }
        // Every branch's override for this id is dropped too, so a later item can never pick up a
        // stale override.
        for (auto& overrides : m_store.menuBranchOverrides)
            overrides.remove(c.match.captured(1));
        return Reply{204, {}, true};
    });
    addRoute(M::Put, QStringLiteral("/api/v1/menu/branches/") + id + QStringLiteral("/items/") + id
            + QStringLiteral("/override"),
        true, [this, readWrite, stamp](RequestContext& c) {
            // captured(1) is the branch and captured(2) is the item, in path order.
            const QString branchId = c.match.captured(1);
            const QString itemId = c.match.captured(2);
            if (!m_store.branch(branchId))
                return refusal(404, "Branch not found");
            if (!m_store.menuItem(itemId))
                return refusal(404, "Menu item not found");
            Json data;
            std::optional<QString> picture;
            if (const auto refused = readWrite(c, data, picture))
                return *refused;
            // Indexing creates the branch's map and the item's entry on the first write, and a new
            // entry starts out null.
            Json& kept = m_store.menuBranchOverrides[branchId][itemId];
            if (!kept.is_object())
                kept = Json::object();
            // Merges into what is kept: the keys sent replace earlier ones, other keys stay, and
            // group lists get their missing ids.
            for (auto it = data.begin(); it != data.end(); ++it) {
                if (it.key() == "variationGroups")
                    kept[it.key()] = withIds(it.value(), "variations");
                else if (it.key() == "addOnGroups")
                    kept[it.key()] = withIds(it.value(), "options");
                else
                    kept[it.key()] = it.value();
            }
            // A picture sent here goes into the branch override only, leaving the restaurant-wide
            // item's picture unchanged.
            stamp(kept, picture);
            // The branch and item ids are added to the reply copy only and are not stored in the
            // override.
            Json answer = kept;
            answer["branchId"] = branchId.toStdString();
            answer["itemId"] = itemId.toStdString();
            return Reply{200, answer};
        });
}

} // namespace demo
