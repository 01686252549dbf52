#include "models/admin_profile.h"

namespace {

// The text form of a backend value: texts as they are, other values as JSON
// text, the empty text for null.
QString textOf(const Json* value)
{
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return json::toQString(value->get<std::string>());
    return json::dump(*value);
}

// The first of `keys` whose value is present and not null; an empty text counts
// as present and ends the search.
const Json* firstPresent(const Json& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const Json* value = json::find(object, key);
        if (value && !value->is_null())
            return value;
    }
    return nullptr;
}

} // namespace

AdminRole AdminProfile::roleFromString(const QString& text)
{
    const QString lowered = text.trimmed().toLower();
    QString compact;
    compact.reserve(lowered.size());
    for (const QChar c : lowered) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'))
            compact.append(c);
    }
    if (compact == QLatin1String("tenantowner"))
        return AdminRole::tenantOwner;
    if (compact == QLatin1String("branchmanager"))
        return AdminRole::branchManager;
    if (compact == QLatin1String("dispatcher"))
        return AdminRole::dispatcher;
    return AdminRole::customer;
}

AdminProfile AdminProfile::fromApiUser(const QString& tenantId, const Json& user)
{
    AdminProfile p;
    const QString branch = textOf(firstPresent(user, {"branchId", "branchID", "branch_id"})).trimmed();
    if (!branch.isEmpty())
        p.branchId = branch;

    const Json* name = firstPresent(user, {"tenantName", "restaurantName", "restaurant_name", "tenant_name"});
    if (!name) {
        const Json* tenant = json::find(user, "tenant");
        if (tenant && tenant->is_object())
            name = firstPresent(*tenant, {"name", "tenantName"});
    }
    p.restaurantName = textOf(name).trimmed();

    p.uid = textOf(firstPresent(user, {"id", "uid"}));
    p.email = textOf(json::find(user, "email"));
    p.role = roleFromString(textOf(firstPresent(user, {"userRole", "role"})));
    p.restaurantId = tenantId.trimmed();
    p.isAdmin = true;
    return p;
}

AdminProfile AdminProfile::fromJson(const Json& object)
{
    AdminProfile p;
    p.uid = textOf(json::find(object, "uid"));
    p.email = textOf(json::find(object, "email"));
    p.restaurantId = textOf(json::find(object, "restaurantId"));
    p.restaurantName = textOf(json::find(object, "restaurantName"));
    p.role = roleFromString(textOf(json::find(object, "role")));
    const QString branch = textOf(json::find(object, "branchId")).trimmed();
    if (!branch.isEmpty())
        p.branchId = branch;
    const Json* admin = json::find(object, "isAdmin");
    p.isAdmin = (!admin || admin->is_null()) ? true : (admin->is_boolean() && admin->get<bool>());
    return p;
}

Json AdminProfile::toJson() const
{
    Json out = Json::object();
    out["uid"] = json::toStd(uid);
    out["email"] = json::toStd(email);
    out["isAdmin"] = isAdmin;
    out["role"] = json::toStd(admin_role::wireText(role));
    out["restaurantId"] = json::toStd(restaurantId);
    out["restaurantName"] = json::toStd(restaurantName);
    out["branchId"] = json::toStd(branchId.value_or(QString()));
    return out;
}
