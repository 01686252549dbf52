/*
 * Implements every add-on group and variation template call by moving its arguments into the
 * same-named AdminApiService operation and returning that task as it is. The methods hold no state
 * and do not await, so nothing runs here between the call and the caller's co_await. The order of
 * the methods in this file differs from the header, but each signature matches its declaration.
 */
#include "client/template_api_handler.h"

#include "client/admin_api_service.h"
#include "client/template_requests.h"

// The single instance is a function-local static, so it is created on first use and never
// destroyed before exit.
TemplateApiHandler& TemplateApiHandler::instance()
{
    static TemplateApiHandler handler;
    return handler;
}

QCoro::Task<QList<Json>> TemplateApiHandler::fetchAddonGroups(QString accessToken)
{
    return AdminApiService::instance().fetchAddonGroups(std::move(accessToken));
}

// One AddonGroupFields value serves both create and update; only the update also names the group
// by id.
QCoro::Task<Json> TemplateApiHandler::createAddonGroup(QString accessToken, AddonGroupFields group)
{
    return AdminApiService::instance().createAddonGroup(std::move(accessToken), std::move(group));
}

QCoro::Task<Json> TemplateApiHandler::updateAddonGroup(QString accessToken, QString groupId, AddonGroupFields group)
{
    return AdminApiService::instance().updateAddonGroup(std::move(accessToken), std::move(groupId), std::move(group));
}

// The option to change is named by the optionId inside the struct, not by a separate argument.
QCoro::Task<Json> TemplateApiHandler::updateAddonGroupOption(QString accessToken, AddonGroupOptionUpdate option)
{
    return AdminApiService::instance().updateAddonGroupOption(std::move(accessToken), std::move(option));
}

// Only the option id is needed; no group id is sent.
QCoro::Task<void> TemplateApiHandler::deleteAddonGroupOption(QString accessToken, QString optionId)
{
    return AdminApiService::instance().deleteAddonGroupOption(std::move(accessToken), std::move(optionId));
}

// The option id travels inside the struct, as it does for add-on options.
QCoro::Task<Json> TemplateApiHandler::updateVariationTemplateOption(
    QString accessToken, VariationTemplateOptionUpdate option)
{
    return AdminApiService::instance().updateVariationTemplateOption(std::move(accessToken), std::move(option));
}

QCoro::Task<void> TemplateApiHandler::deleteVariationTemplateOption(QString accessToken, QString optionId)
{
    return AdminApiService::instance().deleteVariationTemplateOption(std::move(accessToken), std::move(optionId));
}

QCoro::Task<void> TemplateApiHandler::deleteAddonGroup(QString accessToken, QString groupId)
{
    return AdminApiService::instance().deleteAddonGroup(std::move(accessToken), std::move(groupId));
}

QCoro::Task<QList<Json>> TemplateApiHandler::fetchAddonGroupOptions(QString accessToken, QString groupId)
{
    return AdminApiService::instance().fetchAddonGroupOptions(std::move(accessToken), std::move(groupId));
}

// The options list is passed by const reference and put after the group id.
QCoro::Task<QList<Json>> TemplateApiHandler::addAddonGroupOptions(
    QString accessToken, QString groupId, const QList<Json>& options)
{
    return AdminApiService::instance().addAddonGroupOptions(std::move(accessToken), std::move(groupId), options);
}

QCoro::Task<QList<Json>> TemplateApiHandler::fetchVariationTemplates(QString accessToken)
{
    return AdminApiService::instance().fetchVariationTemplates(std::move(accessToken));
}

QCoro::Task<Json> TemplateApiHandler::createVariationTemplate(QString accessToken, VariationTemplateFields fields)
{
    return AdminApiService::instance().createVariationTemplate(std::move(accessToken), std::move(fields));
}

QCoro::Task<Json> TemplateApiHandler::updateVariationTemplate(
    QString accessToken, QString templateId, VariationTemplateFields fields)
{
    return AdminApiService::instance().updateVariationTemplate(
        std::move(accessToken), std::move(templateId), std::move(fields));
}

QCoro::Task<void> TemplateApiHandler::deleteVariationTemplate(QString accessToken, QString templateId)
{
    return AdminApiService::instance().deleteVariationTemplate(std::move(accessToken), std::move(templateId));
}

QCoro::Task<QList<Json>> TemplateApiHandler::fetchVariationTemplateOptions(QString accessToken, QString templateId)
{
    return AdminApiService::instance().fetchVariationTemplateOptions(std::move(accessToken), std::move(templateId));
}

// Unlike addAddonGroupOptions, the list comes before the template id; the forward keeps that same
// order.
QCoro::Task<QList<Json>> TemplateApiHandler::addVariationTemplateOptions(
    QString accessToken, const QList<Json>& options, QString templateId)
{
    return AdminApiService::instance().addVariationTemplateOptions(
        std::move(accessToken), options, std::move(templateId));
}
