/*
 * Forwards the menu item calls and the per-branch overrides to AdminApiService and returns its
 * tasks unchanged. Item creation takes the JSON payload by reference, with the optional image
 * bytes and file name as separate arguments. The update, override, featured and availability calls
 * bundle their parameters in request structs from menu_requests.h. instance() creates the single
 * handler on first use.
 */
#include "client/menu_api_handler.h"

#include "client/admin_api_service.h"
#include "client/menu_requests.h"

MenuApiHandler& MenuApiHandler::instance()
{
    static MenuApiHandler handler;
    return handler;
}

QCoro::Task<QList<Json>> MenuApiHandler::fetchMenuItems(QString accessToken, QString branchId)
{
    // A blank branchId, the header's default, is passed on unchanged.
    return AdminApiService::instance().fetchMenuItems(std::move(accessToken), std::move(branchId));
}

QCoro::Task<Json> MenuApiHandler::fetchMenuItemById(QString accessToken, MenuItemLookup item)
{
    return AdminApiService::instance().fetchMenuItemById(std::move(accessToken), std::move(item));
}

QCoro::Task<Json> MenuApiHandler::createMenuItemMultipart(QString accessToken, const Json& payload,
    std::optional<QByteArray> imageBytes, std::optional<QString> imageFileName)
{
    // The payload goes on by reference rather than moved; both image arguments default to
    // std::nullopt.
    return AdminApiService::instance().createMenuItemMultipart(
        std::move(accessToken), payload, std::move(imageBytes), std::move(imageFileName));
}

QCoro::Task<Json> MenuApiHandler::updateMenuItemMultipart(QString accessToken, MenuItemUpdate update)
{
    return AdminApiService::instance().updateMenuItemMultipart(std::move(accessToken), std::move(update));
}

QCoro::Task<void> MenuApiHandler::deleteMenuItem(QString accessToken, QString itemId)
{
    return AdminApiService::instance().deleteMenuItem(std::move(accessToken), std::move(itemId));
}

QCoro::Task<Json> MenuApiHandler::upsertBranchItemOverride(QString accessToken, BranchItemOverride itemOverride)
{
    // Whether the override goes out as JSON or multipart depends on imageBytes inside the struct,
    // which is decided past this point.
    return AdminApiService::instance().upsertBranchItemOverride(std::move(accessToken), std::move(itemOverride));
}

QCoro::Task<Json> MenuApiHandler::setItemFeatured(QString accessToken, ItemFeaturedUpdate update)
{
    return AdminApiService::instance().setItemFeatured(std::move(accessToken), std::move(update));
}

QCoro::Task<Json> MenuApiHandler::setItemAvailability(QString accessToken, ItemAvailabilityUpdate update)
{
    return AdminApiService::instance().setItemAvailability(std::move(accessToken), std::move(update));
}
