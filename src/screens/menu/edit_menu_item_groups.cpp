/*
 * Handles the variation and add-on groups of the menu item being edited, as part of
 * EditMenuItemState. Each mutator returns early on an index out of range, and then changes
 * m_variations or m_addOns in place and emits changed(). Group-level actions are also refused
 * while saving, and option-level actions when isEditable() says no. Template groups come through
 * the callbacks in m_prompts: a pick coroutine loads templates, asks, and returns the chosen one,
 * or opens the template manager when the answer is the manage choice. A group linked to a template
 * keeps a snapshot that toggling the link swaps in and out.
 */
#include "screens/menu/edit_menu_item_state.h"

#include "client/admin_api_exception.h"
#include "helpers/async.h"
#include "helpers/clock.h"
#include "helpers/number_helper.h"
#include "helpers/uuid_helper.h"
#include "screens/menu/item_group_maps.h"

#include <QPointer>

#include <algorithm>

namespace groupMaps = item_group_maps;

// ---- Variation groups ---------------------------------------------------------------------

void EditMenuItemState::addVariation()
{
    if (saving())
        return;
    m_variations.append(VariationDraft::empty());
    emit changed();
}

QCoro::Task<void> EditMenuItemState::addVariationFromTemplate()
{
    if (saving() || isClosed())
        co_return;
    // The template load and the prompt can outlive this object; each resume checks the pointer and
    // isClosed().
    QPointer self = this;
    try {
        const std::optional<VariationTemplateSummary> chosen = co_await pickVariationTemplate();
        // No choice means a cancel or no templates, and nothing is added.
        if (!self || isClosed() || !chosen)
            co_return;
        const QList<Json> maps = co_await loadVariationTemplateOptions(chosen->id);
        if (!self || isClosed())
            co_return;
        if (maps.isEmpty()) {
            reportInfo(templateWithoutOptionsText);
            co_return;
        }
        Json options = Json::array();
        bool haveDefault = false;
        for (const Json& entry : maps) {
            const QString name = json::trimmedText(json::find(entry, "name"));
            // Entries without a name are skipped.
            if (name.isEmpty())
                continue;
            const qint64 adjustment = NumberHelper::toInt(json::find(entry, "priceDelta"), 0);
            // Only the first zero-priced option becomes the default. Example: deltas 50, 0, 0 make
            // the second option the default and not the third.
            const bool isDefault = !haveDefault && adjustment == 0;
            haveDefault = haveDefault || isDefault;
            options.push_back(groupMaps::optionMap(entry, name, adjustment, isDefault));
        }
        // Every entry lacked a name.
        if (options.empty()) {
            reportInfo(templateInvalidOptionsText);
            co_return;
        }
        // Runs on the collected options, which hold no default when every priceDelta is non-zero.
        groupMaps::ensureDefault(options);
        const QString title = chosen->selectionTitle.isEmpty() ? chosen->name : chosen->selectionTitle;
        // A new single-select group that has not been saved yet (empty id), requires exactly one
        // choice, and is still linked to its template.
        const Json map{{"id", ""}, {"title", groupMaps::text(title)}, {"selectionType", "single"}, {"minSelect", 1},
            {"maxSelect", 1}, {"options", options}, {"templateId", groupMaps::text(chosen->id)},
            {"templateName", groupMaps::text(chosen->name)}, {"_unlinkTemplate", false}};
        VariationDraft draft = VariationDraft::fromMap(map);
        // Taken at creation, so unlinking and relinking later can go back to the template's
        // options.
        draft.captureLinkedSnapshot();
        m_variations.append(std::move(draft));
        emit changed();
    } catch (...) {
        // Failures from the loads or the prompt are reported only while the state is alive and
        // open.
        if (self && !isClosed())
            reportFailure(genericFailureText, std::current_exception());
    }
}

QCoro::Task<std::optional<VariationTemplateSummary>> EditMenuItemState::pickVariationTemplate()
{
    QPointer self = this;
    const QList<VariationTemplateSummary> templates = co_await loadVariationTemplates();
    if (!self || isClosed())
        co_return std::nullopt;
    if (templates.isEmpty()) {
        reportInfo(noVariationTemplatesText);
        co_return std::nullopt;
    }
    // Without a chooser callback nothing is picked, and no message is shown.
    if (!m_prompts.chooseVariationTemplate)
        co_return std::nullopt;
    // Copied by value, so the callable held across the await is this copy and not the member.
    const auto choose = m_prompts.chooseVariationTemplate;
    const QVariant answer = co_await choose(templates);
    if (!self || isClosed())
        co_return std::nullopt;
    // A string equal to manageTemplatesChoice means the manager; an int is a template index;
    // anything else counts as a cancel.
    if (answer.typeId() == QMetaType::QString && answer.toString() == manageTemplatesChoice) {
        // Tab 0 here; the add-on picker passes 1.
        co_await openManageTemplates(0);
        co_return std::nullopt;
    }
    if (answer.typeId() != QMetaType::Int)
        co_return std::nullopt;
    const int index = answer.toInt();
    // An index outside the list is treated as a cancel.
    if (index < 0 || index >= templates.size())
        co_return std::nullopt;
    co_return templates.at(index);
}

void EditMenuItemState::toggleVariationTemplateLink(int index)
{
    if (saving() || index < 0 || index >= m_variations.size())
        return;
    VariationDraft& group = m_variations[index];
    // Only groups linked to a template that are not local can toggle.
    if (!group.usesTemplate() || group.isLocalTemplate())
        return;
    // Relinking restores the snapshot taken when the group was unlinked, so edits made while
    // unlinked are dropped.
    if (group.unlinkTemplate)
        group.restoreLinkedSnapshot();
    else
        group.captureLinkedSnapshot();
    group.unlinkTemplate = !group.unlinkTemplate;
    emit changed();
}

void EditMenuItemState::removeVariation(int index)
{
    if (saving() || index < 0 || index >= m_variations.size())
        return;
    m_variations.removeAt(index);
    emit changed();
}

void EditMenuItemState::toggleVariationOptions(int index)
{
    if (saving() || index < 0 || index >= m_variations.size())
        return;
    m_variations[index].optionsExpanded = !m_variations[index].optionsExpanded;
    emit changed();
}

void EditMenuItemState::addOption(int group)
{
    // isEditable(), not saving(), decides whether options can change.
    if (group < 0 || group >= m_variations.size() || !isEditable(m_variations.at(group)))
        return;
    VariationDraft& draft = m_variations[group];
    draft.optionsExpanded = true;
    // The new option is the default only in a single-select group that had no options, and a
    // default's price text is set to 0.
    draft.options.append(VariationOptionDraft::empty(!draft.isMulti() && draft.options.isEmpty()));
    if (draft.options.last().isDefault)
        draft.options.last().priceText = QStringLiteral("0");
    emit changed();
}

void EditMenuItemState::removeOption(int group, int option)
{
    if (group < 0 || group >= m_variations.size() || !isEditable(m_variations.at(group)))
        return;
    VariationDraft& draft = m_variations[group];
    if (option < 0 || option >= draft.options.size())
        return;
    draft.options.removeAt(option);
    // Removing the default hands the default to the first remaining option.
    ensureSingleDefault(draft);
    emit changed();
}

void EditMenuItemState::chooseDefaultOption(int group, int option)
{
    if (group < 0 || group >= m_variations.size() || !isEditable(m_variations.at(group)))
        return;
    VariationDraft& draft = m_variations[group];
    if (draft.isMulti() || option < 0 || option >= draft.options.size())
        return;
    // Multi-select groups have no default to choose.
    for (int i = 0; i < draft.options.size(); ++i)
        draft.options[i].isDefault = i == option;
    draft.options[option].priceText = QStringLiteral("0");
    emit changed();
}

// Example: defaults on options 1 and 3 keep 1 and clear 3. With no default, option 0 becomes it.
// The default's price text is always set to 0.
void EditMenuItemState::ensureSingleDefault(VariationDraft& group)
{
    if (group.isMulti() || group.options.isEmpty())
        return;
    int chosen = -1;
    for (int i = 0; i < group.options.size(); ++i) {
        if (group.options.at(i).isDefault && chosen < 0)
            chosen = i;
        else
            group.options[i].isDefault = false;
    }
    if (chosen < 0)
        chosen = 0;
    group.options[chosen].isDefault = true;
    group.options[chosen].priceText = QStringLiteral("0");
}

QCoro::Task<void> EditMenuItemState::openManageTemplates(int tab)
{
    if (saving() || isClosed() || !m_prompts.openTemplates)
        co_return;
    QPointer self = this;
    const auto open = m_prompts.openTemplates;
    co_await open(tab);
    if (!self || isClosed())
        co_return;
    // Only the add-on groups are reloaded after the manager closes, whichever tab was opened.
    co_await loadAddOnGroups();
}

// ---- Add-on groups ------------------------------------------------------------------------

QString EditMenuItemState::localAddOnGroupId()
{
    // The id is the prefix followed by the clock's current milliseconds.
    return QStringLiteral("local_group_") + QString::number(Clock::current().nowMsSinceEpoch());
}

void EditMenuItemState::addCustomAddOnGroup()
{
    if (saving())
        return;
    m_addOns.append(ItemAddOnDraft::empty(localAddOnGroupId()));
    emit changed();
}

QCoro::Task<void> EditMenuItemState::addAddOnFromTemplate()
{
    if (saving() || isClosed())
        co_return;
    QPointer self = this;
    try {
        // Templates are loaded only when nothing is cached yet.
        if (m_addOnTemplates.isEmpty()) {
            co_await loadAddOnGroups();
            if (!self || isClosed())
                co_return;
        }
        const std::optional<AddonGroupDraft> chosen = co_await pickAddOnTemplate();
        if (!self || isClosed() || !chosen)
            co_return;
        m_addOns.append(ItemAddOnDraft::fromTemplate(*chosen));
        emit changed();
    } catch (...) {
        if (self && !isClosed())
            reportFailure(genericFailureText, std::current_exception());
    }
}

QCoro::Task<std::optional<AddonGroupDraft>> EditMenuItemState::pickAddOnTemplate()
{
    if (m_addOnTemplates.isEmpty()) {
        reportInfo(noAddOnTemplatesText);
        co_return std::nullopt;
    }
    if (!m_prompts.chooseAddOnTemplate)
        co_return std::nullopt;
    QPointer self = this;
    // A copy, so the index answered is read against the same list that was offered.
    const QList<AddonGroupDraft> offered = m_addOnTemplates;
    const auto choose = m_prompts.chooseAddOnTemplate;
    const QVariant answer = co_await choose(offered);
    if (!self || isClosed())
        co_return std::nullopt;
    if (answer.typeId() == QMetaType::QString && answer.toString() == manageTemplatesChoice) {
        co_await openManageTemplates(1);
        co_return std::nullopt;
    }
    if (answer.typeId() != QMetaType::Int)
        co_return std::nullopt;
    const int index = answer.toInt();
    if (index < 0 || index >= offered.size())
        co_return std::nullopt;
    co_return offered.at(index);
}

void EditMenuItemState::toggleAddOnTemplateLink(int index)
{
    if (saving() || index < 0 || index >= m_addOns.size())
        return;
    ItemAddOnDraft& group = m_addOns[index];
    if (!group.usesTemplate())
        return;
    // Same relink rule as for variations, without the local-template check.
    if (group.unlinkTemplate) {
        group.restoreLinkedSnapshot();
        group.unlinkTemplate = false;
    } else {
        group.captureLinkedSnapshot();
        group.unlinkTemplate = true;
    }
    emit changed();
}

void EditMenuItemState::removeAddOnGroup(int index)
{
    if (saving() || index < 0 || index >= m_addOns.size())
        return;
    m_addOns.removeAt(index);
    emit changed();
}

void EditMenuItemState::toggleAddOnOptions(int index)
{
    if (saving() || index < 0 || index >= m_addOns.size())
        return;
    m_addOns[index].optionsExpanded = !m_addOns[index].optionsExpanded;
    emit changed();
}

void EditMenuItemState::addAddOnOption(int group)
{
    if (group < 0 || group >= m_addOns.size() || !isEditable(m_addOns.at(group)))
        return;
    m_addOns[group].optionsExpanded = true;
    // Add-on options get no default handling.
    m_addOns[group].options.append(ItemAddOnOptionDraft::empty());
    emit changed();
}

void EditMenuItemState::removeAddOnOption(int group, int option)
{
    if (group < 0 || group >= m_addOns.size() || !isEditable(m_addOns.at(group)))
        return;
    if (option < 0 || option >= m_addOns.at(group).options.size())
        return;
    m_addOns[group].options.removeAt(option);
    emit changed();
}
