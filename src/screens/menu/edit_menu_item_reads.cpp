#include "screens/menu/edit_menu_item_state.h"

#include "client/admin_api_exception.h"
#include "client/menu_api_handler.h"
#include "client/template_api_handler.h"
#include "helpers/async.h"
#include "helpers/number_helper.h"
#include "helpers/uuid_helper.h"
#include "services/admin_session.h"
#include "services/branch_service.h"
#include "screens/menu/item_group_maps.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace groupMaps = item_group_maps;

namespace {

// The add-on options of `maps` that have a name.
QList<AddonOptionPreview> namedPreviews(const QList<Json>& maps)
{
    QList<AddonOptionPreview> previews;
    for (const Json& map : maps) {
        AddonOptionPreview preview = AddonOptionPreview::fromMap(map);
        if (!preview.name.isEmpty())
            previews.append(std::move(preview));
    }
    return previews;
}

} // namespace

// The item editor's reads: the stored groups of an existing item, the
// variation templates with their options and the add-on templates.

QCoro::Task<QList<VariationTemplateSummary>> EditMenuItemState::loadVariationTemplates()
{
    QPointer self = this;
    const QString token = co_await AdminSession::instance().requireAccessToken();
    if (!self || isClosed())
        throw AdminApiException(QStringLiteral("The editor has closed."), AdminApiException::Kind::network);
    const auto fetch = [&] { return TemplateApiHandler::instance().fetchVariationTemplates(token); };
    const QList<Json> maps = co_await scoped(fetch);
    co_return item_save::variationTemplatesFrom(maps);
}

QCoro::Task<QList<Json>> EditMenuItemState::loadVariationTemplateOptions(QString templateId)
{
    QPointer self = this;
    const QString token = co_await AdminSession::instance().requireAccessToken();
    if (!self || isClosed())
        throw AdminApiException(QStringLiteral("The editor has closed."), AdminApiException::Kind::network);
    const auto fetch = [&] { return TemplateApiHandler::instance().fetchVariationTemplateOptions(token, templateId); };
    QList<Json> maps = co_await scoped(fetch);
    groupMaps::sortByKeyThenName(maps, [](const Json& m) { return asInt(json::find(m, "displayOrder"), 0); });
    co_return maps;
}

QCoro::Task<QList<AddonOptionPreview>> EditMenuItemState::addOnTemplateOptions(QString token, QString templateId)
{
    QList<AddonOptionPreview> previews;
    try {
        const auto fetch = [&] { return TemplateApiHandler::instance().fetchAddonGroupOptions(token, templateId); };
        QList<Json> maps = co_await scoped(fetch);
        groupMaps::sortByKeyThenName(
            maps, [](const Json& m) { return asInt(json::firstPresent(m, {"sortOrder", "displayOrder"}), 0); });
        previews = namedPreviews(maps);
    } catch (...) {
        // A template whose options cannot be read is offered without them.
        previews.clear();
    }
    co_return previews;
}

QCoro::Task<void> EditMenuItemState::loadAddOnGroups()
{
    const auto steps = [this]() -> QCoro::Task<void> {
        QPointer self = this;
        const QString token = co_await AdminSession::instance().requireAccessToken();
        if (!self || isClosed())
            co_return;
        const auto fetch = [&] { return TemplateApiHandler::instance().fetchAddonGroups(token); };
        const QList<Json> maps = co_await scoped(fetch);
        if (!self || isClosed())
            co_return;
        QList<AddonGroupDraft> templates;
        for (const Json& map : maps) {
            AddonGroupDraft entry = AddonGroupDraft::fromMap(map);
            if (!entry.id.isEmpty())
                templates.append(std::move(entry));
        }
        // Every template's options are asked for at once, then awaited.
        std::vector<QCoro::Task<QList<AddonOptionPreview>>> pending;
        pending.reserve(templates.size());
        for (const AddonGroupDraft& entry : templates)
            pending.push_back(addOnTemplateOptions(token, entry.id));
        for (qsizetype i = 0; i < templates.size(); ++i) {
            QList<AddonOptionPreview> options = co_await std::move(pending[size_t(i)]);
            templates[i] = templates[i].copyWith(std::move(options));
        }
        if (!self || isClosed())
            co_return;
        std::stable_sort(templates.begin(), templates.end(), [](const AddonGroupDraft& a, const AddonGroupDraft& b) {
            if (a.sortOrder != b.sortOrder)
                return a.sortOrder < b.sortOrder;
            return a.name.toLower() < b.name.toLower();
        });
        m_addOnTemplates = std::move(templates);
    };
    co_await runLoad(m_loadingAddOnGroups, steps, genericFailureText);
}

QCoro::Task<void> EditMenuItemState::retryLoadExistingVariations()
{
    if (!variationsLoadFailed() || isClosed())
        co_return;
    m_loadingVariations = true;
    emit changed();
    co_await loadExistingVariations();
}

QCoro::Task<void> EditMenuItemState::loadExistingVariations()
{
    const auto steps = [this]() -> QCoro::Task<void> {
        QPointer self = this;
        try {
            co_await readExistingGroups();
        } catch (...) {
            // A failed read shows as such (variationsLoadFailed) until retried.
            if (self && !isClosed())
                m_variationsLoaded = false;
            throw;
        }
    };
    co_await runLoad(m_loadingVariations, steps, genericFailureText);
}

QCoro::Task<void> EditMenuItemState::readExistingGroups()
{
    QPointer self = this;
    const QString token = co_await AdminSession::instance().requireAccessToken();
    if (!self || isClosed())
        co_return;
    co_await BranchService::instance().ensureSelectedBranchLoaded();
    if (!self || isClosed())
        co_return;
    const MenuItemLookup lookup{m_itemId, BranchService::instance().selectedBranchIdForApi().value_or(QString())};
    const auto fetch = [&] { return MenuApiHandler::instance().fetchMenuItemById(token, lookup); };
    const Json item = co_await scoped(fetch);
    if (!self || isClosed())
        co_return;
    const qint64 basePrice = NumberHelper::parseInt(m_priceText.trimmed()).value_or(0);
    QList<VariationDraft> variations = co_await readStoredVariationGroups(item, basePrice);
    if (!self || isClosed())
        co_return;
    if (variations.isEmpty()) {
        if (std::optional<VariationDraft> legacy = legacyVariation(item, basePrice))
            variations.append(std::move(*legacy));
    }
    QList<ItemAddOnDraft> addOns = co_await readStoredAddOns(item);
    if (!self || isClosed())
        co_return;
    m_variations = std::move(variations);
    m_addOns = std::move(addOns);
    m_loadingVariations = false;
    m_variationsLoaded = true;
    emit groupsChanged();
    emit changed();
}

QCoro::Task<QList<VariationDraft>> EditMenuItemState::readStoredVariationGroups(Json item, qint64 basePrice)
{
    QPointer self = this;
    QList<VariationDraft> variations;
    const Json* groups = json::find(item, "variationGroups");
    if (!groups || !groups->is_array() || groups->empty())
        co_return variations;
    QHash<QString, VariationTemplateSummary> templates;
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
        if (!entry.is_object() || json::trimmedText(json::find(entry, "title")).isEmpty())
            continue;
        const QString templateId = json::trimmedText(json::find(entry, "templateId"));
        QList<Json> source;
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
                if (!self || isClosed())
                    co_return variations;
                templateOptions.insert(templateId, loaded);
            }
            source = templateOptions.value(templateId);
        }
        const QString templateName = templates.contains(templateId) ? templates.value(templateId).name : templateId;
        variations.append(storedVariationGroup(entry, source, templateName, basePrice));
    }
    co_return variations;
}

VariationDraft EditMenuItemState::storedVariationGroup(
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
    Json map{{"id", groupMaps::text(groupMaps::textAt(entry, "id"))}, {"title", groupMaps::text(title)},
        {"selectionType", "single"}, {"minSelect", 1}, {"maxSelect", 1}, {"options", options}};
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

std::optional<VariationDraft> EditMenuItemState::legacyVariation(const Json& item, qint64 basePrice)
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
        const qint64 price = NumberHelper::toInt(json::find(entry, "price"), basePrice);
        const bool isDefault = !haveDefault && price == basePrice;
        haveDefault = haveDefault || isDefault;
        options.push_back(groupMaps::optionMap(entry, name, price - basePrice, isDefault));
    }
    if (options.empty())
        return std::nullopt;
    groupMaps::ensureDefault(options);
    return VariationDraft::fromMap(Json{{"id", "api_variation"}, {"title", "Options"}, {"selectionType", "single"},
        {"minSelect", 1}, {"maxSelect", 1}, {"options", options}, {"_unlinkTemplate", true}});
}

QCoro::Task<QList<ItemAddOnDraft>> EditMenuItemState::readStoredAddOns(Json item)
{
    QPointer self = this;
    QList<ItemAddOnDraft> addOns;
    const Json* stored = json::find(item, "addOnGroups");
    if (!stored || !stored->is_array())
        co_return addOns;
    for (const Json& entry : *stored) {
        if (!entry.is_object())
            continue;
        const QString id = json::trimmedText(json::find(entry, "id"));
        const QString templateId = json::trimmedText(json::find(entry, "templateId"));
        if (id.isEmpty() && templateId.isEmpty())
            continue;
        QList<Json> optionMaps;
        if (const Json* list = json::find(entry, "options"); list && list->is_array()) {
            for (const Json& option : *list) {
                if (option.is_object())
                    optionMaps.append(option);
            }
        }
        if (optionMaps.isEmpty()) {
            std::optional<QList<Json>> fetched = co_await storedAddOnOptions(id, templateId);
            if (!self || isClosed())
                co_return addOns;
            if (!fetched)
                continue;
            optionMaps = std::move(*fetched);
        }
        addOns.append(storedAddOnGroup(entry, optionMaps));
    }
    co_return addOns;
}

QCoro::Task<std::optional<QList<Json>>> EditMenuItemState::storedAddOnOptions(QString id, QString templateId)
{
    QPointer self = this;
    std::optional<QString> again;
    try {
        again = co_await AdminSession::instance().getValidAccessToken();
    } catch (...) {
        again.reset();
    }
    if (!self || isClosed() || !again || again->trimmed().isEmpty())
        co_return QList<Json>();
    const QString group = UuidHelper::isUuid(templateId) ? templateId : id;
    if (group.isEmpty())
        co_return std::nullopt; // a group with nothing to ask for is left out
    QList<Json> optionMaps;
    try {
        const QString groupToken = *again;
        const auto options = [&] { return TemplateApiHandler::instance().fetchAddonGroupOptions(groupToken, group); };
        optionMaps = co_await scoped(options);
    } catch (...) {
        optionMaps.clear();
    }
    co_return optionMaps;
}

ItemAddOnDraft EditMenuItemState::storedAddOnGroup(const Json& entry, const QList<Json>& optionMaps) const
{
    const QString id = json::trimmedText(json::find(entry, "id"));
    const QString templateId = json::trimmedText(json::find(entry, "templateId"));
    const bool linked = !templateId.isEmpty();
    const AddonGroupDraft* templateEntry = nullptr;
    for (const AddonGroupDraft& candidate : m_addOnTemplates) {
        if (candidate.id == templateId) {
            templateEntry = &candidate;
            break;
        }
    }
    QList<AddonOptionPreview> previews = namedPreviews(optionMaps);
    if (previews.isEmpty() && templateEntry)
        previews = templateEntry->options;
    QString title;
    if (const Json* own = json::firstPresent(entry, {"name", "title"}))
        title = json::trimmedText(own);
    else if (templateEntry)
        title = templateEntry->name.trimmed();
    const auto readInt = [&](const char* key) -> std::optional<qint64> {
        const Json* value = json::present(entry, key);
        if (!value)
            return std::nullopt;
        if (value->is_number())
            return NumberHelper::toInt(*value, 0);
        return NumberHelper::parseInt(json::textOf(value));
    };
    const qint64 minSelect = readInt("minSelect").value_or(templateEntry ? templateEntry->minSelect : qint64(0));
    const qint64 maxSelect = readInt("maxSelect").value_or(templateEntry ? templateEntry->maxSelect : qint64(1));
    const bool isRequired = asBool(json::firstPresent(entry, {"isRequired", "required"}),
        templateEntry ? templateEntry->isRequired : false);
    QString itemType = json::trimmedText(json::present(entry, "applicableItemType"));
    if (!json::present(entry, "applicableItemType") && m_args.item)
        itemType = m_args.item->itemType.trimmed();
    if (itemType.isEmpty())
        itemType = QStringLiteral("PIZZA");
    QList<ItemAddOnOptionDraft> optionDrafts;
    for (const AddonOptionPreview& preview : previews)
        optionDrafts.append({preview.id, preview.name, QString::number(preview.priceDelta)});

    if (linked && !templateEntry) {
        const Json* storedName = json::present(entry, "templateName");
        const QString templateName = storedName ? json::textOf(storedName) : title;
        return ItemAddOnDraft::fromExistingLinkedTemplate(
            itemType, id, isRequired, maxSelect, minSelect, title, optionDrafts, templateId, templateName);
    }
    if (linked) {
        ItemAddOnDraft draft = ItemAddOnDraft::fromTemplate(templateEntry->copyWith(previews));
        draft.id = id;
        if (!title.isEmpty())
            draft.title = title;
        draft.minSelectText = QString::number(minSelect);
        draft.maxSelectText = QString::number(maxSelect);
        draft.isRequired = isRequired;
        draft.applicableItemType = itemType;
        return draft;
    }
    return ItemAddOnDraft::fromExistingCustom(itemType, id, isRequired, maxSelect, minSelect, title, optionDrafts);
}
