#pragma once

#include "client/menu_requests.h"

// The menu item calls, with the per-branch overrides.
// Each operation forwards to the backend client operation of the same name
// and hands back its result or its error unchanged.
class MenuApiHandler {
public:
    static MenuApiHandler& instance();

    QCoro::Task<QList<Json>> fetchMenuItems(QString accessToken, QString branchId = {});
    QCoro::Task<Json> fetchMenuItemById(QString accessToken, MenuItemLookup item);
    QCoro::Task<Json> createMenuItemMultipart(QString accessToken, const Json& payload,
        std::optional<QByteArray> imageBytes = std::nullopt, std::optional<QString> imageFileName = std::nullopt);
    QCoro::Task<Json> updateMenuItemMultipart(QString accessToken, MenuItemUpdate update);
    QCoro::Task<void> deleteMenuItem(QString accessToken, QString itemId);
    QCoro::Task<Json> upsertBranchItemOverride(QString accessToken, BranchItemOverride itemOverride);
    QCoro::Task<Json> setItemFeatured(QString accessToken, ItemFeaturedUpdate update);
    QCoro::Task<Json> setItemAvailability(QString accessToken, ItemAvailabilityUpdate update);

private:
    MenuApiHandler() = default;
};
