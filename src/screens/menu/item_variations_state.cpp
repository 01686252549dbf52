/*
 * Holds the item editor's variation group drafts and applies the user's edits to them. Each edit
 * is refused while the host reports the groups locked, and each edit that changes something emits
 * changed(). A group can be copied from a variation template picked through the chooser callback.
 * An existing item's stored groups are turned back into drafts, with each template's options
 * fetched once per id and names taken from the template list. After every await, the coroutines
 * check a QPointer and isClosed(), because the editor can close while a request is running.
 */
#include "screens/menu/item_variations_state.h"

#include "client/admin_api_exception.h"
#include "client/template_api_handler.h"
#include "helpers/number_helper.h"
#include "screens/menu/item_group_maps.h"
#include "screens/menu/item_save_plan.h"
#include "services/admin_session.h"

#include <QHash>
#include <QPointer>

namespace groupMaps = item_group_maps;

// The host's locked and manageTemplates callbacks may be empty, and both are checked before they
// are called.
ItemVariationsState::ItemVariationsState(ItemGroupsHost host, QObject* parent)
    : ScreenState(parent)
    , m_host(std::move(host))
{
}

void ItemVariationsState::addVariation()
{
    if (locked())
        return;
    m_drafts.append(VariationDraft::empty());
    emit changed();
}

QCoro::Task<void> ItemVariationsState::addVariationFromTemplate()
{
    if (locked() || isClosed())
        co_return;
    // The object may be destroyed during any await, so self is checked before members are touched
    // again.
    QPointer self = this;
    try {
        const std::optional<VariationTemplateSummary> chosen = co_await pickVariationTemplate();
        if (!self || isClosed() || !chosen)
            co_return;
        const QList<Json> maps = co_await loadVariationTemplateOptions(chosen->id);
        if (!self || isClosed())
            co_return;
        // A template with no options adds nothing and only reports this, as does one whose options
        // all have blank names.
        if (maps.isEmpty()) {
            reportInfo(templateWithoutOptionsText);
            co_return;
        }
        Json options = Json::array();
        bool haveDefault = false;
        for (const Json& entry : maps) {
            const QString name = json::trimmedText(json::find(entry, "name"));
            if (name.isEmpty())
                continue;
            const qint64 adjustment = NumberHelper::toInt(json::find(entry, "priceDelta"), 0);
            // The first option with a zero adjustment becomes the default: adjustments 50, 0, 0
            // make the second option the default.
            const bool isDefault = !haveDefault && adjustment == 0;
            haveDefault = haveDefault || isDefault;
            options.push_back(groupMaps::optionMap(entry, name, adjustment, isDefault));
        }
        if (options.empty()) {
            reportInfo(templateInvalidOptionsText);
            co_return;
        }
        groupMaps::ensureDefault(options);
        // The group title falls back to the template's name when its selection title is empty.
        const QString title = chosen->selectionTitle.isEmpty() ? chosen->name : chosen->selectionTitle;
        // An empty id marks a group not yet stored. It is single selection with exactly one
        // choice, and it starts linked to the chosen template.
        const Json map{{"id", ""}, {"title", groupMaps::text(title)}, {"selectionType", "single"}, {"minSelect", 1},
            {"maxSelect", 1}, {"options", options}, {"templateId", groupMaps::text(chosen->id)},
            {"templateName", groupMaps::text(chosen->name)}, {"_unlinkTemplate", false}};
        VariationDraft draft = VariationDraft::fromMap(map);
        // The snapshot records what the template gave, so a later unlink and relink can restore
        // it.
        draft.captureLinkedSnapshot();
        m_drafts.append(std::move(draft));
        emit changed();
    } catch (...) {
        if (self && !isClosed())
            reportFailure(UserMessage::genericFailureText, std::current_exception());
    }
}

QCoro::Task<std::optional<VariationTemplateSummary>> ItemVariationsState::pickVariationTemplate()
{
    QPointer self = this;
    const QList<VariationTemplateSummary> templates = co_await loadVariationTemplates();
    if (!self || isClosed())
        co_return std::nullopt;
    if (templates.isEmpty()) {
        reportInfo(noVariationTemplatesText);
        co_return std::nullopt;
    }
    // Without a chooser nothing is picked, even though the templates have already been loaded.
    if (!m_choose)
        co_return std::nullopt;
    const auto choose = m_choose;
    const QVariant answer = co_await choose(templates);
    if (!self || isClosed())
        co_return std::nullopt;
    // The manage-templates answer opens the host's manager and picks nothing, even after the
    // manager returns.
    if (asksToManageTemplates(answer)) {
        if (m_host.manageTemplates) {
            const auto manage = m_host.manageTemplates;
            co_await manage(0);
        }
        co_return std::nullopt;
    }
    // An answer that chosenIndex cannot turn into an index picks nothing.
    const std::optional<int> index = chosenIndex(answer, templates.size());
    if (!index)
        co_return std::nullopt;
    co_return templates.at(*index);
}

void ItemVariationsState::toggleVariationTemplateLink(int index)
{
    if (locked() || index < 0 || index >= m_drafts.size())
        return;
    VariationDraft& group = m_drafts[index];
    // Only groups linked to a backend template toggle; groups with no template or a local one are
    // ignored.
    if (!group.usesTemplate() || group.isLocalTemplate())
        return;
    // Relinking restores the snapshot and drops any edits made while unlinked. Unlinking first
    // captures what the group shows, and the flag flips afterwards.
    if (group.unlinkTemplate)
        group.restoreLinkedSnapshot();
    else
        group.captureLinkedSnapshot();
    group.unlinkTemplate = !group.unlinkTemplate;
    emit changed();
}

void ItemVariationsState::removeVariation(int index)
{
    if (locked() || index < 0 || index >= m_drafts.size())
        return;
    m_drafts.removeAt(index);
    emit changed();
}

void ItemVariationsState::toggleVariationOptions(int index)
{
    if (locked() || index < 0 || index >= m_drafts.size())
        return;
    m_drafts[index].optionsExpanded = !m_drafts[index].optionsExpanded;
    emit changed();
}

void ItemVariationsState::addOption(int group)
{
    // isEditable also refuses linked groups, so a template-linked group's options change only
    // after it is unlinked.
    if (group < 0 || group >= m_drafts.size() || !isEditable(m_drafts.at(group)))
        return;
    VariationDraft& draft = m_drafts[group];
    draft.optionsExpanded = true;
    // A new option becomes the default only as the first option of a single-selection group, and
    // its price text is then "0".
    draft.options.append(VariationOptionDraft::empty(!draft.isMulti() && draft.options.isEmpty()));
    if (draft.options.last().isDefault)
        draft.options.last().priceText = QStringLiteral("0");
    emit changed();
}

void ItemVariationsState::removeOption(int group, int option)
{
    if (group < 0 || group >= m_drafts.size() || !isEditable(m_drafts.at(group)))
        return;
    VariationDraft& draft = m_drafts[group];
    if (option < 0 || option >= draft.options.size())
        return;
    draft.options.removeAt(option);
    // Removing the default promotes the first remaining option: removing A from A (default), B, C
    // makes B the default at "0". Removing the last option leaves the group empty.
    ensureSingleDefault(draft);
    emit changed();
}

void ItemVariationsState::chooseDefaultOption(int group, int option)
{
    if (group < 0 || group >= m_drafts.size() || !isEditable(m_drafts.at(group)))
        return;
    VariationDraft& draft = m_drafts[group];
    // Multi-selection groups have no default to choose.
    if (draft.isMulti() || option < 0 || option >= draft.options.size())
        return;
    for (int i = 0; i < draft.options.size(); ++i)
        draft.options[i].isDefault = i == option;
    // The new default's typed price is discarded.
    draft.options[option].priceText = QStringLiteral("0");
    emit changed();
}

void ItemVariationsState::ensureSingleDefault(VariationDraft& group)
{
    if (group.isMulti() || group.options.isEmpty())
        return;
    // The first marked option wins and the others are cleared: marks on options 1 and 2 keep only
    // 1, and no marks choose option 0.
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

QCoro::Task<QList<VariationTemplateSummary>> ItemVariationsState::loadVariationTemplates()
{
    QPointer self = this;
    // If the editor closes while the token is awaited, an exception is thrown, so callers handle
    // it in their catch instead of receiving an empty list.
    const QString token = co_await AdminSession::instance().requireAccessToken();
    if (!self || isClosed())
        throw AdminApiException(QStringLiteral("The editor has closed."), AdminApiException::Kind::network);
    const auto fetch = [&] { return TemplateApiHandler::instance().fetchVariationTemplates(token); };
    const QList<Json> maps = co_await scoped(fetch);
    co_return item_save::variationTemplatesFrom(maps);
}

QCoro::Task<QList<Json>> ItemVariationsState::loadVariationTemplateOptions(QString templateId)
{
    QPointer self = this;
    const QString token = co_await AdminSession::instance().requireAccessToken();
    if (!self || isClosed())
        throw AdminApiException(QStringLiteral("The editor has closed."), AdminApiException::Kind::network);
    const auto fetch = [&] { return TemplateApiHandler::instance().fetchVariationTemplateOptions(token, templateId); };
    QList<Json> maps = co_await scoped(fetch);
    // Options are ordered by displayOrder, with a missing value counting as 0, through
    // sortByKeyThenName.
    groupMaps::sortByKeyThenName(maps, [](const Json& m) { return NumberHelper::toInt(json::find(m, "displayOrder"), 0); });
    co_return maps;
}

QCoro::Task<QList<VariationDraft>> ItemVariationsState::readStoredVariationGroups(Json item, qint64 basePrice)
{
    QPointer self = this;
    QList<VariationDraft> variations;
    const Json* groups = json::find(item, "variationGroups");
    // An item with no stored groups gives an empty list, and readStoredGroups then tries the flat
    // variations.
    if (!groups || !groups->is_array() || groups->empty())
        co_return variations;
    QHash<QString, VariationTemplateSummary> templates;
    // The template list is read once for all groups and is used only for their names.
    try {
        const QList<VariationTemplateSummary> list = co_await loadVariationTemplates();
        for (const VariationTemplateSummary& entry : list)
            templates.insert(entry.id, entry);
    } catch (...) {
        // Template names fall back to the template ids.
    }
    if (!self || isClosed())
        co_return variations;
    QHash<QString, QList<Json>> templateOptions;
    for (const Json& entry : *groups) {
        // Entries that are not objects or have a blank title are skipped.
        if (!entry.is_object() || json::trimmedText(json::find(entry, "title")).isEmpty())
            continue;
        const QString templateId = json::trimmedText(json::find(entry, "templateId"));
        QList<Json> source;
        // A group's own "variations" array takes precedence over its template's options. A failed
        // template fetch caches an empty list, so it is not retried and the group gets no options.
        if (const Json* own = json::find(entry, "variations"); own && own->is_array()) {
            source = QList<Json>(own->begin(), own->end());
        } else if (!templateId.isEmpty()) {
            if (!templateOptions.contains(templateId)) {
                QList<Json> loaded;
                try {
                    loaded = co_await loadVariationTemplateOptions(templateId);
                } catch (...) {
                    loaded.clear();
                }
                // Closing mid-read returns the groups read so far.
                if (!self || isClosed())
                    co_return variations;
                templateOptions.insert(templateId, loaded);
            }
            source = templateOptions.value(templateId);
        }
        // An id missing from the list, such as "t1", is used as its own name. A group without a
        // templateId gets an empty name, so no templateName key is written.
        const QString templateName = templates.contains(templateId) ? templates.value(templateId).name : templateId;
        variations.append(storedVariationGroup(entry, source, templateName, basePrice));
    }
    co_return variations;
}

VariationDraft ItemVariationsState::storedVariationGroup(
    const Json& entry, const QList<Json>& source, const QString& templateName, qint64 basePrice)
{
    const QString title = json::trimmedText(json::find(entry, "title"));
    const QString templateId = json::trimmedText(json::find(entry, "templateId"));
    const bool linked = !templateId.isEmpty();
    Json options = Json::array();
    bool haveDefault = false;
    for (const Json& option : source) {
        if (!option.is_object())
            continue;
        const QString name = json::trimmedText(json::find(option, "name"));
        if (name.isEmpty())
            continue;
        // A stored priceDelta takes precedence. Otherwise the price is made relative to the base:
        // with base 500, a price of 650 gives 150, and a missing price gives 0.
        qint64 adjustment = 0;
        if (option.contains("priceDelta"))
            adjustment = NumberHelper::toInt(option.at("priceDelta"), 0);
        else
            adjustment = NumberHelper::toInt(json::find(option, "price"), basePrice) - basePrice;
        const bool isDefault = !haveDefault && adjustment == 0;
        haveDefault = haveDefault || isDefault;
        options.push_back(groupMaps::optionMap(option, name, adjustment, isDefault));
    }
    groupMaps::ensureDefault(options);
    // Stored groups are always read as single selection with exactly one choice, whatever the
    // entry held.
    Json map{{"id", groupMaps::text(groupMaps::textAt(entry, "id"))}, {"title", groupMaps::text(title)},
        {"selectionType", "single"}, {"minSelect", 1}, {"maxSelect", 1}, {"options", options}};
    // Only linked groups get a templateId and an _unlinkTemplate flag, plus a snapshot for a later
    // relink.
    if (linked)
        map["templateId"] = groupMaps::text(templateId);
    if (!templateName.isEmpty())
        map["templateName"] = groupMaps::text(templateName);
    if (linked)
        map["_unlinkTemplate"] = false;
    VariationDraft draft = VariationDraft::fromMap(map);
    if (linked)
        draft.captureLinkedSnapshot();
    return draft;
}

std::optional<VariationDraft> ItemVariationsState::legacyVariation(const Json& item, qint64 basePrice)
{
    const Json* legacy = json::find(item, "variations");
    if (!legacy || !legacy->is_array() || legacy->empty())
        return std::nullopt;
    Json options = Json::array();
    bool haveDefault = false;
    for (const Json& entry : *legacy) {
        if (!entry.is_object())
            continue;
        const QString name = json::trimmedText(json::find(entry, "name"));
        if (name.isEmpty())
            continue;
        // A missing price counts as the base. With base 500, prices 500 and 700 give adjustments 0
        // and 200, and the first option becomes the default.
        const qint64 price = NumberHelper::toInt(json::find(entry, "price"), basePrice);
        const bool isDefault = !haveDefault && price == basePrice;
        haveDefault = haveDefault || isDefault;
        options.push_back(groupMaps::optionMap(entry, name, price - basePrice, isDefault));
    }
    // If every entry is skipped, no group is built.
    if (options.empty())
        return std::nullopt;
    groupMaps::ensureDefault(options);
    // The flat variations become one group with a fixed id and title, not linked to any template.
    return VariationDraft::fromMap(Json{{"id", "api_variation"}, {"title", "Options"}, {"selectionType", "single"},
        {"minSelect", 1}, {"maxSelect", 1}, {"options", options}, {"_unlinkTemplate", true}});
}

QCoro::Task<QList<VariationDraft>> ItemVariationsState::readStoredGroups(Json item, qint64 basePrice)
{
    QPointer self = this;
    QList<VariationDraft> variations = co_await readStoredVariationGroups(item, basePrice);
    if (!self || isClosed())
        co_return variations;
    // The flat variations are used only when no variation group was read, including when every
    // stored group entry was skipped.
    if (variations.isEmpty()) {
        if (std::optional<VariationDraft> legacy = legacyVariation(item, basePrice))
            variations.append(std::move(*legacy));
    }
    co_return variations;
}

