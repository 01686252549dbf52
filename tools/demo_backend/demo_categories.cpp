// The demo menu's category writes: create, rename or renumber, delete and
// the bulk order. A deleted category's items keep their reference to it (the
// console then shows them under the key's label).

#include "demo_backend.h"

#include <QUuid>

namespace demo {

namespace {

// Builds an error reply whose body carries only the message.
Reply categoryRefusal(int status, const char* message) { return Reply{status, Json{{"message", message}}}; }

// Gives an empty string when the category has no string id; the route patterns need at least one
// character, so such a category never matches a route's id.
QString categoryIdOf(const Json& category)
{
    const auto it = category.find("id");
    return it != category.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Accepts only JSON integers; a float, string or missing displayOrder gives nullopt, so callers
// leave the order unset or unchanged.
std::optional<int> categoryOrderIn(const Json& body)
{
    const auto it = body.find("displayOrder");
    if (it == body.end() || !it->is_number_integer())
        return std::nullopt;
    return int(it->get<qint64>());
}

// Empty when name is missing, not a string, or only blanks, so callers treat all three as no name.
QString trimmedNameIn(const Json& body)
{
    const auto it = body.find("name");
    if (it == body.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>()).trimmed();
}

} // namespace

void DemoBackend::installCategoryRoutes()
{
    using M = QHttpServerRequest::Method;
    const QString categories = QStringLiteral("/api/v1/menu/categories");

    // New categories get a fresh UUID without braces, a trimmed name, description defaulting to
    // empty and isActive defaulting to true; displayOrder is set only when an integer is sent.
    addRoute(M::Post, categories, true, [this](RequestContext& c) {
        if (!c.body.is_object())
            return categoryRefusal(400, "A category is required");
        const QString name = trimmedNameIn(c.body);
        if (name.isEmpty())
            return categoryRefusal(400, "name is required");
        Json category{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString()},
            {"name", name.toStdString()}, {"description", c.body.value("description", std::string())},
            {"isActive", c.body.value("isActive", true)}};
        if (const std::optional<int> order = categoryOrderIn(c.body))
            category["displayOrder"] = *order;
        m_store.menuCategories.push_back(category);
        return Reply{201, category};
    });

    // Before the route of one category: "display-order/bulk" is not an id.
    addRoute(M::Patch, categories + QStringLiteral("/display-order/bulk"), true, [this](RequestContext& c) {
        const Json ids = c.body.is_object() ? c.body.value("categoryIds", Json()) : Json();
        if (!ids.is_array() || ids.empty())
            return categoryRefusal(400, "categoryIds is required");
        Json ordered = Json::array();
        // Positions count from 1 in request order, and an unknown id is skipped without using a
        // position: ids a, x, b with x unknown give a = 1 and b = 2. Unlisted categories keep
        // their old displayOrder. A repeated id is renumbered again and listed twice.
        int position = 1;
        for (const Json& id : ids) {
            if (!id.is_string())
                return categoryRefusal(400, "categoryIds must be texts");
            for (Json& category : m_store.menuCategories) {
                if (categoryIdOf(category) == QString::fromStdString(id.get<std::string>())) {
                    category["displayOrder"] = position++;
                    ordered.push_back(category);
                    break;
                }
            }
        }
        return Reply{200, Json{{"categories", ordered}}};
    });

    // Changes only the name and displayOrder; a blank or missing name keeps the old one, and any
    // other fields in the body are ignored.
    addRoute(M::Put, categories + QStringLiteral("/([^/]+)"), true, [this](RequestContext& c) {
        if (!c.body.is_object())
            return categoryRefusal(400, "A category is required");
        const QString id = c.match.captured(1);
        for (Json& category : m_store.menuCategories) {
            if (categoryIdOf(category) != id)
                continue;
            const QString name = trimmedNameIn(c.body);
            if (!name.isEmpty())
                category["name"] = name.toStdString();
            if (const std::optional<int> order = categoryOrderIn(c.body))
                category["displayOrder"] = *order;
            return Reply{200, category};
        }
        return categoryRefusal(404, "Category not found");
    });

    // Removes the first category with the id. The erase invalidates the iterator, which is why the
    // reply is returned at once.
    addRoute(M::Delete, categories + QStringLiteral("/([^/]+)"), true, [this](RequestContext& c) {
        const QString id = c.match.captured(1);
        Json& list = m_store.menuCategories;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (categoryIdOf(*it) == id) {
                list.erase(it);
                return Reply{204, {}, true};
            }
        }
        return categoryRefusal(404, "Category not found");
    });
}

} // namespace demo
