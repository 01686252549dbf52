/*
 * Declares the template handler singleton, whose only constructor is private, so instance() is the
 * sole way to reach its methods. Requests are built from the field structs of template_requests.h,
 * and results come back as JSON objects or lists.
 */
#pragma once

#include "client/template_requests.h"

// The add-on group and variation template calls.
// Each operation forwards to the backend client operation of the same name
// and hands back its result or its error unchanged.
class TemplateApiHandler {
public:
    // Returns the one shared handler; callers must not try to copy or construct their own.
    static TemplateApiHandler& instance();

    QCoro::Task<QList<Json>> fetchAddonGroups(QString accessToken);
    // The fields struct is reused unchanged by updateAddonGroup.
    QCoro::Task<Json> createAddonGroup(QString accessToken, AddonGroupFields group);
    QCoro::Task<Json> updateAddonGroup(QString accessToken, QString groupId, AddonGroupFields group);
    QCoro::Task<void> deleteAddonGroup(QString accessToken, QString groupId);
    QCoro::Task<QList<Json>> fetchAddonGroupOptions(QString accessToken, QString groupId);
    // Takes the group id before the options list.
    QCoro::Task<QList<Json>> addAddonGroupOptions(QString accessToken, QString groupId, const QList<Json>& options);
    QCoro::Task<Json> updateAddonGroupOption(QString accessToken, AddonGroupOptionUpdate option);
    QCoro::Task<void> deleteAddonGroupOption(QString accessToken, QString optionId);
    QCoro::Task<QList<Json>> fetchVariationTemplates(QString accessToken);
    QCoro::Task<Json> createVariationTemplate(QString accessToken, VariationTemplateFields fields);
    QCoro::Task<Json> updateVariationTemplate(QString accessToken, QString templateId, VariationTemplateFields fields);
    QCoro::Task<void> deleteVariationTemplate(QString accessToken, QString templateId);
    QCoro::Task<QList<Json>> fetchVariationTemplateOptions(QString accessToken, QString templateId);
    // Takes the options list before the template id, the reverse of addAddonGroupOptions.
    QCoro::Task<QList<Json>> addVariationTemplateOptions(
        QString accessToken, const QList<Json>& options, QString templateId);
    QCoro::Task<Json> updateVariationTemplateOption(QString accessToken, VariationTemplateOptionUpdate option);
    QCoro::Task<void> deleteVariationTemplateOption(QString accessToken, QString optionId);

private:
    // Private, so only instance() can create the handler.
    TemplateApiHandler() = default;
};
