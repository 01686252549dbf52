#pragma once

#include <QString>

// The role of the signed-in staff member. The order is the index of the wire form.
enum class AdminRole {
    tenantOwner,
    branchManager,
    dispatcher,
    customer,
};

namespace admin_role {
// "TENANT_OWNER", "BRANCH_MANAGER", "DISPATCHER", "CUSTOMER".
QString wireText(AdminRole role);
// The value's own name: "tenantOwner", "branchManager", "dispatcher", "customer".
QString name(AdminRole role);
// Only the three staff roles may sign in to the console.
bool maySignIn(AdminRole role);
} // namespace admin_role
