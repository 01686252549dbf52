// Variation templates and add-on groups of the demo restaurant, with their
// options: the seeded sets and the routes that list, create, change and
// delete them.

#include "demo_backend.h"

#include <QUuid>

namespace demo {

namespace {

// Each call yields a fresh UUID as text without braces; it is the id of every new template, group
// and option.
std::string newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(); }

// A body that is not an object, a missing member or a non-string value all give "". Whitespace is
// trimmed, so a name of "   " counts as missing.
std::string textAt(const Json& body, const char* key)
{
    if (!body.is_object())
        return {};
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>()).trimmed().toStdString();
}

// An integer member; `fallback` when it is missing or not a number.
qint64 intAt(const Json& body, const char* key, qint64 fallback)
{
    if (!body.is_object())
        return fallback;
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number())
        return fallback;
    // Fractional numbers are truncated toward zero: 2.9 becomes 2 and -2.9 becomes -2.
    return it->is_number_integer() ? it->get<qint64>() : qint64(it->get<double>());
}

// Linear scan returning the first entry whose "id" matches; the pointer stays valid only until the
// array is changed.
Json* findById(Json& list, const QString& id)
{
    for (Json& entry : list) {
        if (entry.value("id", std::string()) == id.toStdString())
            return &entry;
    }
    return nullptr;
}

// Erases only the first match and reports whether one was found, which the routes turn into a 404.
bool removeById(Json& list, const QString& id)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->value("id", std::string()) == id.toStdString()) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

// Rebuilds the array from the options whose owner key differs, moving them out before the old
// array is replaced.
void removeOwnedBy(Json& options, const char* ownerKey, const QString& ownerId)
{
    Json kept = Json::array();
    for (Json& option : options) {
        if (option.value(ownerKey, std::string()) != ownerId.toStdString())
            kept.push_back(std::move(option));
    }
    options = std::move(kept);
}

// Copies the matching options in stored order.
Json ownedBy(const Json& options, const char* ownerKey, const QString& ownerId)
{
    Json list = Json::array();
    for (const Json& option : options) {
        if (option.value(ownerKey, std::string()) == ownerId.toStdString())
            list.push_back(option);
    }
    return list;
}

} // namespace

void DemoStore::seedTemplates()
{
    const auto variation = [this](const char* id, const char* name, const char* title, const char* description,
                               std::initializer_list<std::pair<const char*, qint64>> options) {
        variationTemplates.push_back(
            Json{{"id", id}, {"name", name}, {"selectionTitle", title}, {"description", description}});
        // displayOrder restarts at 1 for each template, so the Pizza Size options get 1, 2 and 3.
        int order = 1;
        for (const auto& [optionName, delta] : options) {
            variationTemplateOptions.push_back(Json{{"id", newId()}, {"templateId", id}, {"name", optionName},
                {"priceDelta", delta}, {"displayOrder", order++}, {"attributes", Json::object()}});
        }
    };
    variation("9a7e1c40-2b3d-4e5f-8a6b-1c2d3e4f5a01", "Pizza Size", "Choose your size", "",
        {{"Small", 0}, {"Medium", 300}, {"Large", 600}});
    variation("9a7e1c40-2b3d-4e5f-8a6b-1c2d3e4f5a02", "Crust", "", "Thin, classic or stuffed",
        {{"Classic", 0}, {"Thin", 0}, {"Stuffed", 250}});
    // After these three calls the options array begins with Small, Medium and Large of Pizza Size,
    // so index 2 below is Large.
    variation("9a7e1c40-2b3d-4e5f-8a6b-1c2d3e4f5a03", "Drink Size", "Drink size", "",
        {{"Regular", 0}, {"Large", 80}});
    // One option carries attributes, which the console sends back unchanged.
    variationTemplateOptions[2]["attributes"] = Json{{"servings", 4}, {"diameterCm", 35}};

    const auto group = [this](const char* id, const char* name, Json minSelect, Json maxSelect, int sortOrder,
                           std::initializer_list<std::pair<const char*, qint64>> options) {
        Json record{{"id", id}, {"name", name}, {"minSelect", minSelect}, {"maxSelect", maxSelect},
            {"isRequired", false}, {"sortOrder", sortOrder}, {"applicableItemType", "ALL"}};
        // A null maxSelect drops the member, so Dips is listed with no maxSelect at all rather
        // than with null.
        if (maxSelect.is_null())
            record.erase("maxSelect");
        addonGroups.push_back(std::move(record));
        int order = 1;
        for (const auto& [optionName, delta] : options) {
            addonGroupOptions.push_back(Json{{"id", newId()}, {"groupId", id}, {"name", optionName},
                {"priceDelta", delta}, {"sortOrder", order++}, {"isActive", true}});
        }
    };
    // Extra Toppings allows 0 to 4 picks. Sauces needs at least 1 and at most 2, yet is still
    // stored with isRequired false.
    group("5b8f2d51-3c4e-4f60-9b7c-2d3e4f5a6b01", "Extra Toppings", 0, 4, 0,
        {{"Olives", 80}, {"Jalapenos", 80}, {"Mushrooms", 100}, {"Extra Cheese", 150}, {"Chicken", 200},
            {"Pepperoni", 220}});
    group("5b8f2d51-3c4e-4f60-9b7c-2d3e4f5a6b02", "Dips", 0, Json(), 1,
        {{"Garlic Mayo", 60}, {"Ranch", 60}, {"Chipotle", 70}});
    group("5b8f2d51-3c4e-4f60-9b7c-2d3e4f5a6b03", "Sauces", 1, 2, 1,
        {{"Ketchup", 0}, {"Chilli Garlic", 30}, {"Tahini", 40}});
}

void DemoBackend::installTemplateRoutes()
{
    using M = QHttpServerRequest::Method;
    // Captures a single path segment, which every handler reads back as captured(1).
    const QString id = QStringLiteral("([^/]+)");
    const QString templates = QStringLiteral("/api/v1/menu/variation-templates");
    const QString groups = QStringLiteral("/api/v1/menu/addon-groups");

    // The routes of a template's or group's own options: deleting the owner
    // deletes them; they are listed by owner and added as a list, each named.
    using OptionFrom = std::function<Json(const Json& given, const std::string& ownerId)>;
    // The handlers keep references to the store's arrays, so they see every later change made by
    // the other routes.
    const auto ownedOptionRoutes = [this, &id](const QString& owners, Json& records, Json& options,
                                       const char* ownerKey, const char* notFound, OptionFrom optionFrom) {
        addRoute(M::Delete, owners + QStringLiteral("/") + id, true,
            [&records, &options, ownerKey, notFound](RequestContext& c) {
                const QString ownerId = c.match.captured(1);
                // The owner is removed first, then its options are dropped by owner key, so no
                // option outlives its template or group.
                if (!removeById(records, ownerId))
                    return error(404, notFound);
                removeOwnedBy(options, ownerKey, ownerId);
                return Reply{204, {}, true};
            });
        addRoute(M::Get, owners + QStringLiteral("/") + id + QStringLiteral("/options"), true,
            [&records, &options, ownerKey, notFound](RequestContext& c) {
                const QString ownerId = c.match.captured(1);
                // An unknown owner answers 404 rather than an empty list.
                if (!findById(records, ownerId))
                    return error(404, notFound);
                return Reply{200, Json{{"options", ownedBy(options, ownerKey, ownerId)}}};
            });
        addRoute(M::Post, owners + QStringLiteral("/") + id + QStringLiteral("/options"), true,
            [&records, &options, notFound, optionFrom](RequestContext& c) {
                const QString ownerId = c.match.captured(1);
                if (!findById(records, ownerId))
                    return error(404, notFound);
                if (!c.body.is_object() || !c.body.value("options", Json()).is_array())
                    return error(400, "A list of options is required");
                Json added = Json::array();
                // Every option is checked and built before any is stored, so a single nameless
                // entry answers 400 and adds none of the list.
                for (const Json& given : c.body.value("options", Json::array())) {
                    if (textAt(given, "name").empty())
                        return error(400, "Option name is required");
                    added.push_back(optionFrom(given, ownerId.toStdString()));
                }
                // Appended only after the whole list has passed; the reply holds just the new
                // options with their fresh ids.
                for (const Json& option : added)
                    options.push_back(option);
                return Reply{201, Json{{"options", added}}};
            });
    };

    // ---- Variation templates ----
    addRoute(M::Get, templates, true,
        [this](RequestContext&) { return Reply{200, Json{{"templates", m_store.variationTemplates}}}; });
    // A new template's selectionTitle falls back to its name: {"name":"Wings"} gives
    // selectionTitle "Wings" and description "".
    addRoute(M::Post, templates, true, [this](RequestContext& c) {
        const std::string name = textAt(c.body, "name");
        if (name.empty())
            return error(400, "Template name is required");
        std::string title = textAt(c.body, "selectionTitle");
        Json record{{"id", newId()}, {"name", name}, {"selectionTitle", title.empty() ? name : title},
            {"description", textAt(c.body, "description")}};
        m_store.variationTemplates.push_back(record);
        return Reply{201, record};
    });
    // The body replaces name, priceDelta and displayOrder, so an omitted priceDelta resets to 0.
    // Attributes change only when an object is sent; otherwise the stored ones stay, as the
    // console sends them back unchanged.
    addRoute(M::Put, templates + QStringLiteral("/options/") + id, true, [this](RequestContext& c) {
        Json* option = findById(m_store.variationTemplateOptions, c.match.captured(1));
        if (!option)
            return error(404, "Option not found");
        const std::string name = textAt(c.body, "name");
        if (name.empty())
            return error(400, "Option name is required");
        (*option)["name"] = name;
        (*option)["priceDelta"] = intAt(c.body, "priceDelta", 0);
        (*option)["displayOrder"] = intAt(c.body, "displayOrder", 0);
        if (const Json attributes = c.body.value("attributes", Json()); attributes.is_object())
            (*option)["attributes"] = attributes;
        return Reply{200, *option};
    });
    // Removes only the option; its template and the other options keep their displayOrder values.
    addRoute(M::Delete, templates + QStringLiteral("/options/") + id, true, [this](RequestContext& c) {
        if (!removeById(m_store.variationTemplateOptions, c.match.captured(1)))
            return error(404, "Option not found");
        return Reply{204, {}, true};
    });
    // Follows the same selectionTitle fallback as creation, and an omitted description clears the
    // stored one.
    addRoute(M::Put, templates + QStringLiteral("/") + id, true, [this](RequestContext& c) {
        Json* record = findById(m_store.variationTemplates, c.match.captured(1));
        if (!record)
            return error(404, "Template not found");
        const std::string name = textAt(c.body, "name");
        if (name.empty())
            return error(400, "Template name is required");
        const std::string title = textAt(c.body, "selectionTitle");
        (*record)["name"] = name;
        (*record)["selectionTitle"] = title.empty() ? name : title;
        (*record)["description"] = textAt(c.body, "description");
        return Reply{200, *record};
    });
    // Options added to a template default displayOrder to 0 rather than continuing the 1, 2, 3
    // numbering, and attributes that are not an object become {}.
    ownedOptionRoutes(templates, m_store.variationTemplates, m_store.variationTemplateOptions, "templateId",
        "Template not found", [](const Json& given, const std::string& templateId) {
            return Json{{"id", newId()}, {"templateId", templateId}, {"name", textAt(given, "name")},
                {"priceDelta", intAt(given, "priceDelta", 0)}, {"displayOrder", intAt(given, "displayOrder", 0)},
                {"attributes", given.value("attributes", Json()).is_object() ? given.value("attributes", Json())
                                                                              : Json::object()}};
        });

    // ---- Add-on groups ----
    const auto groupFrom = [](const Json& body, Json record) {
        // Starts from the record it is given, so on a PUT the id, isRequired and
        // applicableItemType are kept while name and the three counts are replaced. maxSelect
        // defaults to 1, so saving Dips without maxSelect gives it a maximum of 1.
        record["name"] = textAt(body, "name");
        record["minSelect"] = intAt(body, "minSelect", 0);
        record["maxSelect"] = intAt(body, "maxSelect", 1);
        record["sortOrder"] = intAt(body, "sortOrder", 0);
        return record;
    };
    addRoute(M::Get, groups, true,
        [this](RequestContext&) { return Reply{200, Json{{"groups", m_store.addonGroups}}}; });
    // On creation isRequired defaults to false and applicableItemType is always "ALL".
    addRoute(M::Post, groups, true, [this, groupFrom](RequestContext& c) {
        if (textAt(c.body, "name").empty())
            return error(400, "Group name is required");
        Json record = groupFrom(c.body, Json{{"id", newId()}});
        record["isRequired"] = c.body.value("isRequired", false);
        record["applicableItemType"] = "ALL";
        m_store.addonGroups.push_back(record);
        return Reply{201, record};
    });
    // An omitted isActive turns the option active again, and an omitted sortOrder resets it to 0.
    addRoute(M::Put, groups + QStringLiteral("/options/") + id, true, [this](RequestContext& c) {
        Json* option = findById(m_store.addonGroupOptions, c.match.captured(1));
        if (!option)
            return error(404, "Option not found");
        const std::string name = textAt(c.body, "name");
        if (name.empty())
            return error(400, "Option name is required");
        (*option)["name"] = name;
        (*option)["priceDelta"] = intAt(c.body, "priceDelta", 0);
        (*option)["sortOrder"] = intAt(c.body, "sortOrder", 0);
        (*option)["isActive"] = c.body.value("isActive", true);
        return Reply{200, *option};
    });
    addRoute(M::Delete, groups + QStringLiteral("/options/") + id, true, [this](RequestContext& c) {
        if (!removeById(m_store.addonGroupOptions, c.match.captured(1)))
            return error(404, "Option not found");
        return Reply{204, {}, true};
    });
    // Existence is checked before the name, so an unknown id answers 404 even when the name is
    // empty.
    addRoute(M::Put, groups + QStringLiteral("/") + id, true, [this, groupFrom](RequestContext& c) {
        Json* record = findById(m_store.addonGroups, c.match.captured(1));
        if (!record)
            return error(404, "Group not found");
        if (textAt(c.body, "name").empty())
            return error(400, "Group name is required");
        *record = groupFrom(c.body, *record);
        return Reply{200, *record};
    });
    ownedOptionRoutes(groups, m_store.addonGroups, m_store.addonGroupOptions, "groupId", "Group not found",
        [](const Json& given, const std::string& groupId) {
            // New add-on options default to sortOrder 0 and isActive true.
            return Json{{"id", newId()}, {"groupId", groupId}, {"name", textAt(given, "name")},
                {"priceDelta", intAt(given, "priceDelta", 0)}, {"sortOrder", intAt(given, "sortOrder", 0)},
                {"isActive", given.value("isActive", true)}};
        });
}

} // namespace demo
