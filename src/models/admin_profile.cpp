/*
 * Turns backend user objects and stored profile objects into profiles, and profiles back into
 * stored objects. Role texts are read loosely through roleFromString, and a missing branch id is
 * held as none.
 */
#include "models/admin_profile.h"

AdminRole AdminProfile::roleFromString(const QString& text)
{
    // Only ASCII letters and digits are kept after lowering, so "Tenant_Owner", "tenant-owner" and
    // "TENANT OWNER" all read as tenantowner.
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
    // Any unknown or empty role falls to customer.
    return AdminRole::customer;
}

AdminProfile AdminProfile::fromApiUser(const QString& tenantId, const Json& user)
{
    AdminProfile p;
    const QString branch = json::textOf(json::firstPresent(user, {"branchId", "branchID", "branch_id"})).trimmed();
    if (!branch.isEmpty())
        p.branchId = branch;

    // The name is looked for among the flat keys first, and only then inside a "tenant" object,
    // under "name" or "tenantName".
    const Json* name = json::firstPresent(user, {"tenantName", "restaurantName", "restaurant_name", "tenant_name"});
    if (!name) {
        const Json* tenant = json::find(user, "tenant");
        if (tenant && tenant->is_object())
            name = json::firstPresent(*tenant, {"name", "tenantName"});
    }
    p.restaurantName = json::textOf(name).trimmed();

    p.uid = json::textOf(json::firstPresent(user, {"id", "uid"}));
    p.email = json::textOf(json::find(user, "email"));
    p.role = roleFromString(json::textOf(json::firstPresent(user, {"userRole", "role"})));
    p.restaurantId = tenantId.trimmed();
    // Every profile built from the backend user is marked admin.
    p.isAdmin = true;
    return p;
}

AdminProfile AdminProfile::fromJson(const Json& object)
{
    AdminProfile p;
    p.uid = json::textOf(json::find(object, "uid"));
    p.email = json::textOf(json::find(object, "email"));
    p.restaurantId = json::textOf(json::find(object, "restaurantId"));
    p.restaurantName = json::textOf(json::find(object, "restaurantName"));
    p.role = roleFromString(json::textOf(json::find(object, "role")));
    const QString branch = json::textOf(json::find(object, "branchId")).trimmed();
    if (!branch.isEmpty())
        p.branchId = branch;
    const Json* admin = json::find(object, "isAdmin");
    // A missing or null flag counts as admin; otherwise only a boolean true does, so the string
    // "true" gives false.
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
    // No branch is written as "", which fromJson reads back as none because it drops blank text.
    out["branchId"] = json::toStd(branchId.value_or(QString()));
    return out;
}
