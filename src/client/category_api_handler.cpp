/*
 * Passes the menu category calls to AdminApiService and returns the service's tasks as they come.
 * instance() builds the single handler on first use; the handler holds no fields.
 */
#include "client/category_api_handler.h"

#include "client/admin_api_service.h"
#include "client/category_requests.h"

CategoryApiHandler& CategoryApiHandler::instance()
{
    static CategoryApiHandler handler;
    return handler;
}

QCoro::Task<QList<Json>> CategoryApiHandler::fetchCategories(QString accessToken, std::optional<bool> active)
{
    // An active of std::nullopt is passed on as is, so any filtering by activity is left to the
    // service.
    return AdminApiService::instance().fetchCategories(std::move(accessToken), std::move(active));
}

QCoro::Task<Json> CategoryApiHandler::createCategory(QString accessToken, int displayOrder, QString name)
{
    return AdminApiService::instance().createCategory(std::move(accessToken), displayOrder, std::move(name));
}

QCoro::Task<Json> CategoryApiHandler::updateCategory(QString accessToken, CategoryUpdate update)
{
    return AdminApiService::instance().updateCategory(std::move(accessToken), std::move(update));
}

QCoro::Task<void> CategoryApiHandler::deleteCategory(QString accessToken, QString categoryId)
{
    return AdminApiService::instance().deleteCategory(std::move(accessToken), std::move(categoryId));
}

QCoro::Task<QList<Json>> CategoryApiHandler::bulkUpdateCategoryDisplayOrder(
    QString accessToken, QStringList categoryIds)
{
    // categoryIds keeps the caller's order, which is the order the bulk display-order update
    // receives.
    return AdminApiService::instance().bulkUpdateCategoryDisplayOrder(std::move(accessToken), std::move(categoryIds));
}
