/*
 * Each add-on group or variation template call returns the AdminApiService task of the same name
 * unawaited, so the result and any error come straight from the service. The handler is built on
 * the first call to instance(). Arguments keep the service's order, which differs between the two
 * families, so check it when adding a call.
 */
#include "utils/api_handler/template_api_handler.h"

TemplateApiHandler& TemplateApiHandler::instance()
{
    static TemplateApiHandler handler;
    return handler;
}

QCoro::Task<QList<Json>> TemplateApiHandler::fetchAddonGroups(QString accessToken)
{
    return AdminApiService::instance().fetchAddonGroups(std::move(accessToken));
}

// maxSelect comes before minSelect, then name and sortOrder. With three int parameters, a mixed-up
// order still compiles.
QCoro::Task<Json> TemplateApiHandler::createAddonGroup(
    QString accessToken, int maxSelect, int minSelect, QString name, int sortOrder)
{
    return AdminApiService::instance().createAddonGroup(
        std::move(accessToken), maxSelect, minSelect, std::move(name), sortOrder);
}

// groupId is second here, ahead of the selection limits, whereas updateVariationTemplate takes its
// id last.
QCoro::Task<Json> TemplateApiHandler::updateAddonGroup(
    QString accessToken, QString groupId, int maxSelect, int minSelect, QString name, int sortOrder)
{
    return AdminApiService::instance().updateAddonGroup(
        std::move(accessToken), std::move(groupId), maxSelect, minSelect, std::move(name), sortOrder);
}

QCoro::Task<void> TemplateApiHandler::deleteAddonGroup(QString accessToken, QString groupId)
{
    return AdminApiService::instance().deleteAddonGroup(std::move(accessToken), std::move(groupId));
}

QCoro::Task<QList<Json>> TemplateApiHandler::fetchAddonGroupOptions(QString accessToken, QString groupId)
{
    return AdminApiService::instance().fetchAddonGroupOptions(std::move(accessToken), std::move(groupId));
}

// groupId comes before the options list here, whereas addVariationTemplateOptions takes the
// options first and templateId last.
QCoro::Task<QList<Json>> TemplateApiHandler::addAddonGroupOptions(
    QString accessToken, QString groupId, const QList<Json>& options)
{
    return AdminApiService::instance().addAddonGroupOptions(std::move(accessToken), std::move(groupId), options);
}

QCoro::Task<QList<Json>> TemplateApiHandler::fetchVariationTemplates(QString accessToken)
{
    return AdminApiService::instance().fetchVariationTemplates(std::move(accessToken));
}

// description, name and selectionTitle are three QStrings in a row, forwarded in that order.
QCoro::Task<Json> TemplateApiHandler::createVariationTemplate(
    QString accessToken, QString description, QString name, QString selectionTitle)
{
    return AdminApiService::instance().createVariationTemplate(
        std::move(accessToken), std::move(description), std::move(name), std::move(selectionTitle));
}

QCoro::Task<Json> TemplateApiHandler::updateVariationTemplate(
    QString accessToken, QString description, QString name, QString selectionTitle, QString templateId)
{
    return AdminApiService::instance().updateVariationTemplate(std::move(accessToken), std::move(description),
        std::move(name), std::move(selectionTitle), std::move(templateId));
}

QCoro::Task<void> TemplateApiHandler::deleteVariationTemplate(QString accessToken, QString templateId)
{
    return AdminApiService::instance().deleteVariationTemplate(std::move(accessToken), std::move(templateId));
}

QCoro::Task<QList<Json>> TemplateApiHandler::fetchVariationTemplateOptions(QString accessToken, QString templateId)
{
    return AdminApiService::instance().fetchVariationTemplateOptions(std::move(accessToken), std::move(templateId));
}

// options is passed on by const reference, while the token and templateId are moved.
QCoro::Task<QList<Json>> TemplateApiHandler::addVariationTemplateOptions(
    QString accessToken, const QList<Json>& options, QString templateId)
{
    return AdminApiService::instance().addVariationTemplateOptions(
        std::move(accessToken), options, std::move(templateId));
}
