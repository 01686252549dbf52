#pragma once

#include "models/admin_role.h"
#include "helpers/json.h"

#include <QString>

#include <optional>

// The signed-in staff member as the session keeps and stores it.
struct AdminProfile {
    QString uid;
    QString email;
    bool isAdmin = true;
    AdminRole role = AdminRole::customer;
    QString restaurantId;
    QString restaurantName;
    std::optional<QString> branchId;

    // From the backend's user map of a sign-in or refresh answer.
    static AdminProfile fromApiUser(const QString& tenantId, const Json& user);
    // From the stored map (see toJson).
    static AdminProfile fromJson(const Json& json);
    // Stored form: uid, email, isAdmin, role (wire text), restaurantId,
    // restaurantName, branchId ("" when none), in this order.
    Json toJson() const;

    // Lenient role reading: lower case, letters and digits only, then compared
    // with "tenantowner", "branchmanager" and "dispatcher"; anything else is a customer.
    static AdminRole roleFromString(const QString& text);

    bool operator==(const AdminProfile&) const = default;
};
