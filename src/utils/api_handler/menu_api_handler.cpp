/*
 * Every menu call returns the AdminApiService task of the same name without awaiting it, so the
 * service alone decides the request, its result and its errors. Arguments go in the service's own
 * order. Many of them are adjacent QStrings, so a swap would compile unnoticed.
 */
#include "utils/api_handler/menu_api_handler.h"

MenuApiHandler& MenuApiHandler::instance()
{
    static MenuApiHandler handler;
    return handler;
}

QCoro::Task<QList<Json>> MenuApiHandler::fetchMenuItems(QString accessToken, QString branchId)
{
    return AdminApiService::instance().fetchMenuItems(std::move(accessToken), std::move(branchId));
}

QCoro::Task<Json> MenuApiHandler::fetchMenuItemById(QString accessToken, QString branchId, QString itemId)
{
    return AdminApiService::instance().fetchMenuItemById(
        std::move(accessToken), std::move(branchId), std::move(itemId));
}

// payload is passed on by const reference. imageBytes and imageFileName are optional and are each
// moved on as given.
QCoro::Task<Json> MenuApiHandler::createMenuItemMultipart(QString accessToken, const Json& payload,
    std::optional<QByteArray> imageBytes, std::optional<QString> imageFileName)
{
    return AdminApiService::instance().createMenuItemMultipart(
        std::move(accessToken), payload, std::move(imageBytes), std::move(imageFileName));
}

// itemId comes last here, after the optional image bytes and file name. In fetchMenuItemById and
// deleteMenuItem it follows the token or the branch instead.
QCoro::Task<Json> MenuApiHandler::updateMenuItemMultipart(QString accessToken, const Json& payload,
    std::optional<QByteArray> imageBytes, std::optional<QString> imageFileName, QString itemId)
{
    return AdminApiService::instance().updateMenuItemMultipart(
        std::move(accessToken), payload, std::move(imageBytes), std::move(imageFileName), std::move(itemId));
}

QCoro::Task<void> MenuApiHandler::deleteMenuItem(QString accessToken, QString itemId)
{
    return AdminApiService::instance().deleteMenuItem(std::move(accessToken), std::move(itemId));
}

QCoro::Task<Json> MenuApiHandler::upsertBranchItemOverride(QString accessToken, QString branchId, const Json& fields,
    std::optional<QByteArray> imageBytes, std::optional<QString> imageFileName, QString itemId)
{
    return AdminApiService::instance().upsertBranchItemOverride(std::move(accessToken), std::move(branchId), fields,
        std::move(imageBytes), std::move(imageFileName), std::move(itemId));
}

// The flag comes before itemId and scope, and setItemAvailability below takes the same order.
QCoro::Task<Json> MenuApiHandler::setItemFeatured(
    QString accessToken, QString branchId, bool isFeatured, QString itemId, QString scope)
{
    return AdminApiService::instance().setItemFeatured(
        std::move(accessToken), std::move(branchId), isFeatured, std::move(itemId), std::move(scope));
}

QCoro::Task<Json> MenuApiHandler::setItemAvailability(
    QString accessToken, QString branchId, bool isAvailable, QString itemId, QString scope)
{
    return AdminApiService::instance().setItemAvailability(
        std::move(accessToken), std::move(branchId), isAvailable, std::move(itemId), std::move(scope));
}
