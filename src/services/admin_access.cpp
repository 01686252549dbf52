/*
 * Answers access questions from the role in the current AdminSession profile, read again on each
 * call. The helpers layer the roles: tenant owner and branch manager pass isOwnerOrManager, and a
 * dispatcher also passes isStaff. With no profile, currentRole gives nullopt, which equals no
 * role.
 */
#include "services/admin_access.h"

#include "services/admin_session.h"

namespace {

std::optional<AdminRole> currentRole()
{
    const auto& profile = AdminSession::instance().profile();
    if (!profile)
        return std::nullopt;
    return profile->role;
}

bool isOwnerOrManager()
{
    const auto role = currentRole();
    return role == AdminRole::tenantOwner || role == AdminRole::branchManager;
}

bool isStaff()
{
    const auto role = currentRole();
    return isOwnerOrManager() || role == AdminRole::dispatcher;
}

} // namespace

QString AdminAccess::initialRoute()
{
    // Dispatchers start on live orders; every other role, and no profile, starts on the dashboard.
    if (currentRole() == AdminRole::dispatcher)
        return QStringLiteral("/live-orders");
    return QStringLiteral("/dashboard");
}

bool AdminAccess::canAccessRoute(const QString& name)
{
    // An empty route name is allowed for everyone.
    if (name.isEmpty())
        return true;
    if (name == QLatin1String("/select-branch") || name == QLatin1String("/dashboard"))
        return isOwnerOrManager();
    if (name == QLatin1String("/live-orders"))
        return isStaff();
    if (name == QLatin1String("/feedback") || name == QLatin1String("/deliveries") || name == QLatin1String("/menu-stock")
        || name == QLatin1String("/edit-menu") || name == QLatin1String("/settings")
        || name == QLatin1String("/manage-categories"))
        return isOwnerOrManager();
    if (name == QLatin1String("/dispatch"))
        return isOwnerOrManager();
    // Debugging is refused to every role.
    if (name == QLatin1String("/debugging"))
        return false;
    // A route not listed above is allowed for anyone, even without a profile.
    return true;
}

bool AdminAccess::canSelectBranch() { return isOwnerOrManager(); }

bool AdminAccess::seesEveryBranch()
{
    const std::optional<AdminProfile>& profile = AdminSession::instance().profile();
    // Only the tenant owner; no profile gives false.
    return profile && profile->role == AdminRole::tenantOwner;
}

bool AdminAccess::canAccessDest(DrawerDest dest)
{
    switch (dest) {
    case DrawerDest::debugging:
        return false;
    case DrawerDest::liveOrders:
        return isStaff();
    default:
        return isOwnerOrManager();
    }
}

QList<DrawerDest> AdminAccess::allowedDrawerDests()
{
    QList<DrawerDest> out;
    // The result keeps the order of kAllDrawerDests.
    for (const DrawerDest dest : kAllDrawerDests) {
        if (canAccessDest(dest))
            out << dest;
    }
    return out;
}
