/*
 * One handler serves both families and is reached only through instance(), because its constructor
 * is private. For add-on groups and for variation templates alike, it offers list, create, update
 * and delete calls, plus a call to list options and one to add them.
 */
#pragma once

#include "services/admin_api_service.h"

// The add-on group and variation template calls.
// Each operation forwards to the backend client operation of the same name
// and hands back its result or its error unchanged.
class TemplateApiHandler {
public:
    static TemplateApiHandler& instance();

    QCoro::Task<QList<Json>> fetchAddonGroups(QString accessToken);
    // Three int parameters, in the order maxSelect, minSelect, then sortOrder after the name.
    QCoro::Task<Json> createAddonGroup(QString accessToken, int maxSelect, int minSelect, QString name, int sortOrder);
    QCoro::Task<Json> updateAddonGroup(
        QString accessToken, QString groupId, int maxSelect, int minSelect, QString name, int sortOrder);
    QCoro::Task<void> deleteAddonGroup(QString accessToken, QString groupId);
    QCoro::Task<QList<Json>> fetchAddonGroupOptions(QString accessToken, QString groupId);
    QCoro::Task<QList<Json>> addAddonGroupOptions(QString accessToken, QString groupId, const QList<Json>& options);
    QCoro::Task<QList<Json>> fetchVariationTemplates(QString accessToken);
    QCoro::Task<Json> createVariationTemplate(
        QString accessToken, QString description, QString name, QString selectionTitle);
    // templateId is the last parameter, after the three text fields.
    QCoro::Task<Json> updateVariationTemplate(
        QString accessToken, QString description, QString name, QString selectionTitle, QString templateId);
    QCoro::Task<void> deleteVariationTemplate(QString accessToken, QString templateId);
    QCoro::Task<QList<Json>> fetchVariationTemplateOptions(QString accessToken, QString templateId);
    // Takes options before templateId, the reverse of addAddonGroupOptions.
    QCoro::Task<QList<Json>> addVariationTemplateOptions(
        QString accessToken, const QList<Json>& options, QString templateId);

private:
    TemplateApiHandler() = default;
};
