/*
 * Turns a TemplateSaveInput into a TemplateSavePlan without sending anything. firstRefusal runs
 * the form checks, and plan goes on only when none refuses. It then emits one head step for the
 * template or group, one update step for each option that carries an id, and one delete step for
 * each loaded id no longer kept. Last comes a single add step holding every option without an id.
 * Option positions are 1-based and follow the edited list order, and names, ids and typed numbers
 * are trimmed before use.
 */
#include "screens/templates/template_save_plan.h"

#include "helpers/number_helper.h"
#include "services/form_model.h"

#include <algorithm>

QString template_save::optionNameRequiredText(int position)
{
    // Positions are 1-based as the user sees them: a blank second row gives "Option 2 name is
    // required."
    return QStringLiteral("Option %1 name is required.").arg(position);
}

qint64 template_save::wholeNumber(const QString& text, qint64 fallback)
{
    return NumberHelper::parseInt(text).value_or(fallback);
}

std::optional<QString> template_save::firstRefusal(const TemplateSaveInput& input)
{
    // The kind only picks which "no option" text the options rule returns.
    const bool variation = input.kind == TemplateKind::variation;
    FormModel form;
    // Rules are added for the name, then the unread flag, then the option list; the values are set
    // after all rules exist, and validate runs them.
    form.addRule(QStringLiteral("name"), form_rules::required(nameRequiredText));
    form.addRule(QStringLiteral("optionsUnread"),
        form_rules::custom([](const QVariant& unread, const FormModel&) -> std::optional<QString> {
            if (unread.toBool())
                return optionsUnreadText;
            return std::nullopt;
        }));
    form.addRule(QStringLiteral("options"),
        form_rules::custom([variation](const QVariant& names, const FormModel&) -> std::optional<QString> {
            const QStringList list = names.toStringList();
            // An empty list refuses with the text for this template's kind.
            if (list.isEmpty())
                return variation ? noVariationOptionText : noAddonOptionText;
            // A name of only white space counts as missing: for ["Small", " ", "Large"] the loop
            // stops at index 1 and reports position 2.
            for (int i = 0; i < list.size(); ++i) {
                if (list.at(i).trimmed().isEmpty())
                    return optionNameRequiredText(i + 1);
            }
            return std::nullopt;
        }));
    form.setValue(QStringLiteral("name"), input.name);
    form.setValue(QStringLiteral("optionsUnread"), input.optionsUnread);
    QStringList optionNames;
    for (const EditableTemplateOption& option : input.options)
        optionNames.append(option.name);
    form.setValue(QStringLiteral("options"), optionNames);
    if (form.validate())
        return std::nullopt;
    return form.firstError()->text;
}

TemplateSavePlan template_save::plan(const TemplateSaveInput& input)
{
    using Action = TemplateSaveStep::Action;
    const bool variation = input.kind == TemplateKind::variation;
    // The trimmed name feeds the head step; the refusal check itself receives the untrimmed input.
    const QString name = input.name.trimmed();
    // A refused save returns the refusal text with an empty step list.
    if (const std::optional<QString> refusal = firstRefusal(input))
        return {*refusal, {}};

    TemplateSavePlan plan;
    const QString templateId = input.templateId.trimmed();
    TemplateSaveStep head;
    // A blank templateId means create; any other value means update, and the trimmed id goes into
    // the step either way.
    head.action = templateId.isEmpty() ? Action::createTemplate : Action::updateTemplate;
    head.id = templateId;
    if (variation) {
        head.variation = {name, input.selectionTitle.trimmed(), input.description.trimmed()};
    } else {
        // Typed limits parse with a fallback, then clamp: min "abc" gives 0, min "-3" gives 0, max
        // "" gives 1, max "5000" gives 999. Min and max are not compared with each other here.
        const qint64 minSelect = std::clamp<qint64>(wholeNumber(input.minSelectText.trimmed(), 0), 0, 999);
        const qint64 maxSelect = std::clamp<qint64>(wholeNumber(input.maxSelectText.trimmed(), 1), 1, 999);
        // A new template starts at sort order 0; an existing one keeps its order, clamped to
        // 0..999999.
        const qint64 sortOrder = std::clamp<qint64>(input.isNew ? 0 : input.initialSortOrder, 0, 999999);
        head.group = {name, int(minSelect), int(maxSelect), int(sortOrder)};
    }
    plan.steps.append(head);

    QSet<QString> keptIds;
    QList<Json> newOptions;
    for (int i = 0; i < input.options.size(); ++i) {
        const EditableTemplateOption& option = input.options.at(i);
        const QString optionName = option.name.trimmed();
        const int position = i + 1;
        // The first option of a variation template is its default, at no extra cost.
        const qint64 price = (variation && i == 0) ? 0 : wholeNumber(option.priceText.trimmed(), 0);
        const QString id = option.id.trimmed();
        // An option with an id becomes an update step, and its id is recorded so the deletion pass
        // below skips it.
        if (!id.isEmpty()) {
            keptIds.insert(id);
            TemplateSaveStep step;
            step.action = Action::updateOption;
            step.id = id;
            if (variation) {
                step.variationOption = {id, optionName, price, position,
                    option.attributes.is_object() ? option.attributes : Json::object()};
            } else {
                step.addonOption = {id, optionName, price, position};
            }
            plan.steps.append(step);
            continue;
        }
        // New options differ by kind only in the order key: variations use displayOrder, add-ons
        // sortOrder.
        Json added = variation ? Json{{"name", optionName.toStdString()}, {"priceDelta", price}, {"displayOrder", position}}
                               : Json{{"name", optionName.toStdString()}, {"priceDelta", price}, {"sortOrder", position}};
        // Attributes go into a new option only when they are a non-empty object.
        if (variation && option.attributes.is_object() && !option.attributes.empty())
            added["attributes"] = option.attributes;
        newOptions.append(std::move(added));
    }
    // Loaded ids that no option kept become deletions, in loadedOptionIds order, after every
    // update step.
    for (const QString& loadedId : input.loadedOptionIds) {
        if (keptIds.contains(loadedId))
            continue;
        TemplateSaveStep step;
        step.action = Action::deleteOption;
        step.id = loadedId;
        plan.steps.append(step);
    }
    // The add step is emitted only when at least one option had no id.
    if (!newOptions.isEmpty()) {
        TemplateSaveStep step;
        step.action = Action::addOptions;
        step.id = templateId;
        step.newOptions = std::move(newOptions);
        plan.steps.append(step);
    }
    return plan;
}
