#pragma once

// Default answers of the admin REST routes for FakeBackend::installAdminRoutes():
// one small, consistent data set (two branches, orders in every stage, a menu
// with categories, add-on groups, variation templates, banners, riders,
// deliveries, dashboard figures, charges and payment methods). Reads answer
// from the seed, creates and updates echo the body with an id, deletes answer
// 204. A test overrides any route with FakeBackend::on() after installing
// (the route added last wins).

#include "helpers/json.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace testsupport {

struct FakeRequest;

namespace admin_seed {

inline const QString branchId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
inline const QString secondBranchId = QStringLiteral("1b4e28ba-2fa1-41d2-883f-0016d3cca427");
inline const QString categoryId = QStringLiteral("6fa459ea-ee8a-4ca4-894e-db77e160355e");
inline const QString secondCategoryId = QStringLiteral("16fd2706-8baf-433b-82eb-8c7fada847da");
inline const QString menuItemId = QStringLiteral("7c9e6679-7425-40de-944b-e07fc1f90ae7");
inline const QString secondMenuItemId = QStringLiteral("886313e1-3b8a-4372-9b90-0c9aee199e5d");
inline const QString placedOrderId = QStringLiteral("ord-1001");
inline const QString riderId = QStringLiteral("rider-7");

// The seeded records, as the routes answer them.
Json branches();
Json orders(); // every stage, newest first
Json menuItems();
Json categories();
Json addonGroups();
Json addonOptions();
Json variationTemplates();
Json variationOptions();
Json banners();
Json riders();
Json deliverySettings();
Json openingSlots(); // {"slots": [...]}
Json appVersionInfo();

// The statuses that a bucket query value ("NEW", "PREPARING", ...) selects.
QStringList statusesOfBucket(const QString& bucket);

// A query value of the request, percent-decoded ("+" is a blank); none when absent.
std::optional<QString> queryValue(const FakeRequest& request, const QString& key);

} // namespace admin_seed
} // namespace testsupport
