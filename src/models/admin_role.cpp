/*
 * Turns each AdminRole into its backend wire text or into its own enumerator name, and decides
 * which roles may use the console. Both text maps send customer through the same final return.
 */
#include "models/admin_role.h"

namespace admin_role {

QString wireText(AdminRole role)
{
    switch (role) {
    case AdminRole::tenantOwner:
        return QStringLiteral("TENANT_OWNER");
    case AdminRole::branchManager:
        return QStringLiteral("BRANCH_MANAGER");
    case AdminRole::dispatcher:
        return QStringLiteral("DISPATCHER");
    case AdminRole::customer:
        // Customer breaks out of the switch so it shares the final return with any value that
        // matches no case, which then also reads as CUSTOMER.
        break;
    }
    return QStringLiteral("CUSTOMER");
}

QString name(AdminRole role)
{
    switch (role) {
    case AdminRole::tenantOwner:
        return QStringLiteral("tenantOwner");
    case AdminRole::branchManager:
        return QStringLiteral("branchManager");
    case AdminRole::dispatcher:
        return QStringLiteral("dispatcher");
    case AdminRole::customer:
        break;
    }
    return QStringLiteral("customer");
}

bool maySignIn(AdminRole role)
{
    return role == AdminRole::tenantOwner || role == AdminRole::branchManager || role == AdminRole::dispatcher;
}

} // namespace admin_role
