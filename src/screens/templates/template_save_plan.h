#pragma once

// The save of a template or group, planned without sending anything: the
// edited fields and options, and what the editor knows of the backend (the
// template's id, the ids of the options it read) give either the text of the
// first check that refuses the save, or the requests to send, in order:
// the template or group (create or update), the updates of the options that
// exist, the deletions of the removed ones, then one request adding every
// new option.

#include "client/template_requests.h"
#include "models/template_records.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct TemplateSaveInput {
    TemplateKind kind = TemplateKind::variation;
    // The template's id: the one it was opened with, or the one an earlier
    // attempt of this editor created; "" when none exists yet.
    QString templateId;
    // Opened for a new template (its sort order starts at 0).
    bool isNew = true;
    QString name;
    QString selectionTitle;
    QString description;
    QString minSelectText;
    QString maxSelectText;
    qint64 initialSortOrder = 0;
    QList<EditableTemplateOption> options;
    // The option ids the backend listed, in the order read, less those a
    // deletion has removed since.
    QStringList loadedOptionIds;
    // The existing template's options could not be read.
    bool optionsUnread = false;
};

struct TemplateSaveStep {
    enum class Action {
        createTemplate,
        updateTemplate,
        updateOption,
        deleteOption,
        addOptions,
    };
    Action action = Action::createTemplate;
    // The template or group (template steps, the add); the option (option steps).
    // "" in the add when the template is created by this save.
    QString id;
    VariationTemplateFields variation;
    AddonGroupFields group;
    VariationTemplateOptionUpdate variationOption;
    AddonGroupOptionUpdate addonOption;
    QList<Json> newOptions;
};

struct TemplateSavePlan {
    QString refusal; // not empty: nothing is sent
    QList<TemplateSaveStep> steps;
};

namespace template_save {

inline const QString nameRequiredText = QStringLiteral("Template name is required.");
inline const QString optionsUnreadText = QStringLiteral("Template options could not be loaded. Retry before saving.");
inline const QString noVariationOptionText = QStringLiteral("At least one variation option is required.");
inline const QString noAddonOptionText = QStringLiteral("At least one add-on option is required.");
inline const QString templateIdMissingText = QStringLiteral("Template id missing after save.");
inline const QString groupIdMissingText = QStringLiteral("Add-on group id missing after save.");
QString optionNameRequiredText(int position);

// A whole number as typed: an optional sign and digits, white space around
// allowed; `fallback` for anything else ("12.5", "abc", "").
qint64 wholeNumber(const QString& text, qint64 fallback);

// The text of the first check that refuses the save, none when it may go.
std::optional<QString> firstRefusal(const TemplateSaveInput& input);
TemplateSavePlan plan(const TemplateSaveInput& input);

} // namespace template_save
