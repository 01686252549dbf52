#pragma once

#include "client/category_requests.h"

// The menu category calls.
// Each operation forwards to the backend client operation of the same name
// and hands back its result or its error unchanged.
class CategoryApiHandler {
public:
    static CategoryApiHandler& instance();

    QCoro::Task<QList<Json>> fetchCategories(QString accessToken, std::optional<bool> active = std::nullopt);
    QCoro::Task<Json> createCategory(QString accessToken, int displayOrder, QString name);
    QCoro::Task<Json> updateCategory(QString accessToken, CategoryUpdate update);
    QCoro::Task<void> deleteCategory(QString accessToken, QString categoryId);
    QCoro::Task<QList<Json>> bulkUpdateCategoryDisplayOrder(QString accessToken, QStringList categoryIds);

private:
    CategoryApiHandler() = default;
};
