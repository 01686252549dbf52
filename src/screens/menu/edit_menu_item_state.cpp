#include "screens/menu/edit_menu_item_state.h"

#include "client/admin_api_exception.h"
#include "client/category_api_handler.h"
#include "client/menu_api_handler.h"
#include "client/template_api_handler.h"
#include "helpers/async.h"
#include "helpers/clock.h"
#include "helpers/image_url_helper.h"
#include "helpers/number_helper.h"
#include "helpers/uuid_helper.h"
#include "services/admin_session.h"
#include "services/branch_service.h"
#include "screens/menu/item_editor_layout.h"
#include "platform/file_picker.h"

#include <QFile>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

QCoro::Task<QString> validAccessToken()
{
    const std::optional<QString> token = co_await AdminSession::instance().getValidAccessToken();
    if (!token || token->trimmed().isEmpty())
        throw AdminApiException(AdminApiException::sessionExpiredMessage, AdminApiException::Kind::sessionExpired);
    co_return *token;
}

Json text(const QString& value) { return Json(json::toStd(value)); }

QString textAt(const Json& map, const char* key) { return json::textOf(json::find(map, key)); }

// Ascending by `key`, equal keys by the name's text with letter case
// (capitals first).
void sortByKeyThenName(QList<Json>& maps, const std::function<qint64(const Json&)>& key)
{
    std::stable_sort(maps.begin(), maps.end(), [&](const Json& a, const Json& b) {
        const qint64 ka = key(a);
        const qint64 kb = key(b);
        if (ka != kb)
            return ka < kb;
        return textAt(a, "name") < textAt(b, "name");
    });
}

std::optional<QString> profileBranchId()
{
    const auto& profile = AdminSession::instance().profile();
    return profile ? profile->branchId : std::nullopt;
}

// The local group map of one stored variation group, read from `source`
// against `basePrice`: the first option at the base price is the default,
// else the first option.
Json optionMap(const Json& entry, const QString& name, qint64 adjustment, bool isDefault)
{
    return Json{{"id", text(textAt(entry, "id"))}, {"name", text(name)}, {"priceAdjustment", adjustment},
        {"isDefault", isDefault}};
}

void ensureDefault(Json& options)
{
    if (options.empty())
        return;
    for (const Json& option : options) {
        if (option.value("isDefault", false))
            return;
    }
    options[0]["isDefault"] = true;
}

// Resolves the templates the groups name (see the save's description in
// item_save_plan.h); changes the maps in place.
QCoro::Task<void> syncTemplates(QString accessToken, QList<Json>& groups, ItemSaveProgress& progress)
{
    TemplateApiHandler& api = TemplateApiHandler::instance();
    QHash<QString, QString> byName;
    for (Json& group : groups) {
        const QString name = json::trimmedText(json::find(group, "templateName"));
        if (name.isEmpty())
            continue;
        const QString ownId = json::trimmedText(json::find(group, "templateId"));
        const bool needsTemplate = ownId.isEmpty() || ownId.startsWith(QLatin1String("local_"));
        const Json* unlink = json::find(group, "_unlinkTemplate");
        if (needsTemplate && unlink && unlink->is_boolean() && unlink->get<bool>()) {
            group.erase("templateId");
            continue;
        }
        const QString lower = name.toLower();
        if (byName.contains(lower)) {
            group["templateId"] = text(byName.value(lower));
            continue;
        }
        QString id = ownId;
        bool created = false;
        if (needsTemplate) {
            const auto list = [&] { return api.fetchVariationTemplates(accessToken); };
            const QList<Json> maps = co_await ScreenState::write(list);
            const QList<VariationTemplateSummary> templates = item_save::variationTemplatesFrom(maps);
            const auto found = std::find_if(templates.cbegin(), templates.cend(),
                [&](const VariationTemplateSummary& t) { return t.name.trimmed().toLower() == lower; });
            if (found != templates.cend()) {
                id = found->id;
            } else {
                const QString title = json::trimmedText(json::find(group, "title"));
                const VariationTemplateFields fields{name, title, title};
                const auto create = [&] { return api.createVariationTemplate(accessToken, fields); };
                const Json answer = co_await ScreenState::write(create);
                id = json::trimmedText(json::find(answer, "id"));
                if (id.isEmpty()) {
                    throw AdminApiException(
                        item_save::templateCreateFailedText(name), AdminApiException::Kind::invalidResponse);
                }
                created = true;
            }
            if (!ownId.isEmpty())
                progress.resolvedTemplateIds.insert(ownId, id);
        }
        group["templateId"] = text(id);
        if (!id.isEmpty())
            byName.insert(lower, id);
        if (!created)
            continue;
        QList<Json> options;
        if (const Json* list = json::find(group, "options"); list && list->is_array()) {
            for (const Json& option : *list) {
                const QString optionName = json::trimmedText(json::find(option, "name"));
                if (optionName.isEmpty())
                    continue;
                options.append(Json{{"name", text(optionName)},
                    {"priceDelta", NumberHelper::toInt(json::find(option, "priceAdjustment"), 0)},
                    {"displayOrder", options.size() + 1}});
            }
        }
        if (!options.isEmpty()) {
            const auto add = [&] { return api.addVariationTemplateOptions(accessToken, options, id); };
            co_await ScreenState::write(add);
        }
    }
}

} // namespace

// ---- The save's run -----------------------------------------------------------------------

QList<VariationTemplateSummary> item_save::variationTemplatesFrom(const QList<Json>& maps)
{
    QList<VariationTemplateSummary> list;
    for (const Json& map : maps) {
        VariationTemplateSummary entry = VariationTemplateSummary::fromMap(map);
        if (!entry.id.isEmpty() && !entry.name.isEmpty())
            list.append(std::move(entry));
    }
    std::stable_sort(list.begin(), list.end(),
        [](const auto& a, const auto& b) { return a.name.toLower() < b.name.toLower(); });
    return list;
}

QCoro::Task<void> item_save::run(QString accessToken, ItemSavePlan plan, std::optional<QByteArray> imageBytes,
    std::shared_ptr<ItemSaveProgress> progress)
{
    co_await syncTemplates(accessToken, plan.groups, *progress);
    plan.payload["variationGroups"] = buildApiVariationGroups(plan.groups, plan.basePrice);
    MenuApiHandler& api = MenuApiHandler::instance();
    const std::optional<QString> fileName = plan.imageFileName;
    switch (plan.path) {
    case ItemSavePlan::Path::create: {
        const auto create = [&] { return api.createMenuItemMultipart(accessToken, plan.payload, imageBytes, fileName); };
        co_await ScreenState::write(create);
        break;
    }
    case ItemSavePlan::Path::update: {
        const MenuItemUpdate update{plan.itemId, plan.payload, imageBytes, fileName};
        const auto send = [&] { return api.updateMenuItemMultipart(accessToken, update); };
        co_await ScreenState::write(send);
        break;
    }
    case ItemSavePlan::Path::branchOverride: {
        const BranchItemOverride itemOverride{plan.branchId, plan.itemId, plan.payload, imageBytes, fileName};
        const auto send = [&] { return api.upsertBranchItemOverride(accessToken, itemOverride); };
        co_await ScreenState::write(send);
        break;
    }
    }
}

// ---- EditMenuItemState ----------------------------------------------------------------------

EditMenuItemState::EditMenuItemState(EditMenuItemArgs args, QObject* parent)
    : ScreenState(parent)
    , m_args(std::move(args))
{
    const std::optional<MenuItemRecord>& item = m_args.item;
    m_isNew = !item.has_value();
    m_itemId = item ? item->id : QString();
    m_initialStoragePath = item ? item->storagePath : QString();
    m_initialImageVersionToken = item ? item->imageVersionToken() : QString();
    m_name = item ? item->name : QString();
    m_description = item ? item->description : QString();
    m_priceText = item ? QString::number(item->price) : QString();
    m_discountText = item ? QString::number(item->discountPercent) : QStringLiteral("0");
    m_categories = m_args.categories;
    if (item && !item->categoryId.trimmed().isEmpty()) {
        m_category = menu_catalog::categoryKey(item->categoryId);
    } else {
        const auto first = std::find_if(m_categories.cbegin(), m_categories.cend(), [](const MenuCategory& c) {
            return c.key != QLatin1String("other") && UuidHelper::isUuid(c.id);
        });
        m_category = first == m_categories.cend() ? QString() : first->key;
    }
    m_variationsLoaded = m_isNew;
    m_availableForAllBranches = m_isNew && canChooseAllBranches();
    if (const QString path = m_initialStoragePath.trimmed(); !path.isEmpty())
        m_initialImageUrl = withImageVersionToken(path, m_initialImageVersionToken);
}

void EditMenuItemState::start()
{
    if (!m_isNew) {
        m_loadingVariations = true;
        emit changed();
        spawnDetached(loadExistingVariations());
    }
    spawnDetached(loadAddOnGroups());
}

void EditMenuItemState::setCategory(const QString& key)
{
    if (key == m_category)
        return;
    m_category = key;
    emit changed();
}

void EditMenuItemState::setAvailableForAllBranches(bool on)
{
    if (on == m_availableForAllBranches)
        return;
    m_availableForAllBranches = on;
    emit changed();
}

bool EditMenuItemState::canChooseAllBranches() const
{
    const auto& profile = AdminSession::instance().profile();
    return profile && profile->role == AdminRole::tenantOwner;
}

bool EditMenuItemState::hasDuplicateNameInSelectedCategory(const QString& name) const
{
    const std::optional<QString> editedId = m_isNew ? std::nullopt : std::optional<QString>(m_itemId);
    return item_save::hasDuplicateName(name, m_category, m_args.allItems, editedId);
}

bool EditMenuItemState::asBool(const Json* value, bool fallback)
{
    if (value && value->is_boolean())
        return value->get<bool>();
    if (value && value->is_number())
        return value->get<double>() != 0;
    const QString t = json::textOf(value).trimmed().toLower();
    if (t.isEmpty())
        return fallback;
    return t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes");
}

qint64 EditMenuItemState::asInt(const Json* value, qint64 fallback) { return NumberHelper::toInt(value, fallback); }

void EditMenuItemState::setSaving(bool on)
{
    if (on == m_saving)
        return;
    m_saving = on;
    emit changed();
}

QCoro::Task<QList<VariationTemplateSummary>> EditMenuItemState::loadVariationTemplates()
{
    QPointer self = this;
    const QString token = co_await validAccessToken();
    if (!self || isClosed())
        throw AdminApiException(QStringLiteral("The editor has closed."), AdminApiException::Kind::network);
    const auto fetch = [&] { return TemplateApiHandler::instance().fetchVariationTemplates(token); };
    const QList<Json> maps = co_await load(fetch);
    co_return item_save::variationTemplatesFrom(maps);
}

QCoro::Task<QList<Json>> EditMenuItemState::loadVariationTemplateOptions(QString templateId)
{
    QPointer self = this;
    const QString token = co_await validAccessToken();
    if (!self || isClosed())
        throw AdminApiException(QStringLiteral("The editor has closed."), AdminApiException::Kind::network);
    const auto fetch = [&] { return TemplateApiHandler::instance().fetchVariationTemplateOptions(token, templateId); };
    QList<Json> maps = co_await load(fetch);
    sortByKeyThenName(maps, [](const Json& m) { return asInt(json::find(m, "displayOrder"), 0); });
    co_return maps;
}

QCoro::Task<QList<AddonOptionPreview>> EditMenuItemState::addOnTemplateOptions(QString token, QString templateId)
{
    QList<AddonOptionPreview> previews;
    try {
        const auto fetch = [&] { return TemplateApiHandler::instance().fetchAddonGroupOptions(token, templateId); };
        QList<Json> maps = co_await load(fetch);
        sortByKeyThenName(
            maps, [](const Json& m) { return asInt(json::firstPresent(m, {"sortOrder", "displayOrder"}), 0); });
        for (const Json& map : maps) {
            AddonOptionPreview preview = AddonOptionPreview::fromMap(map);
            if (!preview.name.isEmpty())
                previews.append(std::move(preview));
        }
    } catch (...) {
        // A template whose options cannot be read is offered without them.
        previews.clear();
    }
    co_return previews;
}

QCoro::Task<void> EditMenuItemState::loadAddOnGroups()
{
    QPointer self = this;
    m_loadingAddOnGroups = true;
    emit changed();
    try {
        const QString token = co_await validAccessToken();
        if (!self || isClosed())
            co_return;
        const auto fetch = [&] { return TemplateApiHandler::instance().fetchAddonGroups(token); };
        const QList<Json> maps = co_await load(fetch);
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
    } catch (...) {
        if (!self || isClosed())
            co_return;
        reportFailure(genericFailureText, std::current_exception());
    }
    if (!self || isClosed())
        co_return;
    m_loadingAddOnGroups = false;
    emit changed();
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
    QPointer self = this;
    QList<VariationDraft> variations;
    QList<ItemAddOnDraft> addOns;
    try {
        const QString token = co_await validAccessToken();
        if (!self || isClosed())
            co_return;
        co_await BranchService::instance().ensureSelectedBranchLoaded();
        if (!self || isClosed())
            co_return;
        const MenuItemLookup lookup{m_itemId, BranchService::instance().selectedBranchIdForApi().value_or(QString())};
        const auto fetch = [&] { return MenuApiHandler::instance().fetchMenuItemById(token, lookup); };
        const Json item = co_await load(fetch);
        if (!self || isClosed())
            co_return;

        qint64 basePrice = NumberHelper::parseInt(m_priceText.trimmed()).value_or(0);
        const Json* groups = json::find(item, "variationGroups");
        if (groups && groups->is_array() && !groups->empty()) {
            QHash<QString, VariationTemplateSummary> templates;
            try {
                const QList<VariationTemplateSummary> list = co_await loadVariationTemplates();
                for (const VariationTemplateSummary& entry : list)
                    templates.insert(entry.id, entry);
            } catch (...) {
                // Template names fall back to the template ids.
            }
            if (!self || isClosed())
                co_return;
            QHash<QString, QList<Json>> templateOptions;
            for (const Json& entry : *groups) {
                if (!entry.is_object())
                    continue;
                const QString title = json::trimmedText(json::find(entry, "title"));
                if (title.isEmpty())
                    continue;
                const QString templateId = json::trimmedText(json::find(entry, "templateId"));
                const bool linked = !templateId.isEmpty();
                QList<Json> source;
                if (const Json* own = json::find(entry, "variations"); own && own->is_array()) {
                    source = QList<Json>(own->begin(), own->end());
                } else if (linked) {
                    if (!templateOptions.contains(templateId)) {
                        QList<Json> loaded;
                        try {
                            loaded = co_await loadVariationTemplateOptions(templateId);
                        } catch (...) {
                            loaded.clear();
                        }
                        if (!self || isClosed())
                            co_return;
                        templateOptions.insert(templateId, loaded);
                    }
                    source = templateOptions.value(templateId);
                }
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
                    options.push_back(optionMap(option, name, adjustment, isDefault));
                }
                ensureDefault(options);
                Json map{{"id", text(textAt(entry, "id"))}, {"title", text(title)}, {"selectionType", "single"},
                    {"minSelect", 1}, {"maxSelect", 1}, {"options", options}};
                const QString templateName
                    = templates.contains(templateId) ? templates.value(templateId).name : templateId;
                if (linked)
                    map["templateId"] = text(templateId);
                if (!templateName.isEmpty())
                    map["templateName"] = text(templateName);
                if (linked)
                    map["_unlinkTemplate"] = false;
                VariationDraft draft = VariationDraft::fromMap(map);
                if (linked)
                    draft.captureLinkedSnapshot();
                variations.append(std::move(draft));
            }
        }

        const Json* legacy = json::find(item, "variations");
        if (variations.isEmpty() && legacy && legacy->is_array() && !legacy->empty()) {
            basePrice = NumberHelper::parseInt(m_priceText.trimmed()).value_or(0);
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
                options.push_back(optionMap(entry, name, price - basePrice, isDefault));
            }
            if (!options.empty()) {
                ensureDefault(options);
                variations.append(VariationDraft::fromMap(Json{{"id", "api_variation"}, {"title", "Options"},
                    {"selectionType", "single"}, {"minSelect", 1}, {"maxSelect", 1}, {"options", options},
                    {"_unlinkTemplate", true}}));
            }
        }

        if (const Json* stored = json::find(item, "addOnGroups"); stored && stored->is_array()) {
            for (const Json& entry : *stored) {
                if (!entry.is_object())
                    continue;
                const QString id = json::trimmedText(json::find(entry, "id"));
                const QString templateId = json::trimmedText(json::find(entry, "templateId"));
                const bool linked = !templateId.isEmpty();
                if (id.isEmpty() && !linked)
                    continue;
                QList<Json> optionMaps;
                if (const Json* list = json::find(entry, "options"); list && list->is_array()) {
                    for (const Json& option : *list) {
                        if (option.is_object())
                            optionMaps.append(option);
                    }
                }
                if (optionMaps.isEmpty()) {
                    std::optional<QString> again;
                    try {
                        again = co_await AdminSession::instance().getValidAccessToken();
                    } catch (...) {
                        again.reset();
                    }
                    if (!self || isClosed())
                        co_return;
                    if (again && !again->trimmed().isEmpty()) {
                        const QString group = UuidHelper::isUuid(templateId) ? templateId : id;
                        if (group.isEmpty())
                            continue;
                        try {
                            const QString groupToken = *again;
                            const auto options
                                = [&] { return TemplateApiHandler::instance().fetchAddonGroupOptions(groupToken, group); };
                            optionMaps = co_await load(options);
                        } catch (...) {
                            optionMaps.clear();
                        }
                        if (!self || isClosed())
                            co_return;
                    }
                }
                const AddonGroupDraft* templateEntry = nullptr;
                for (const AddonGroupDraft& candidate : m_addOnTemplates) {
                    if (candidate.id == templateId) {
                        templateEntry = &candidate;
                        break;
                    }
                }
                QList<AddonOptionPreview> previews;
                for (const Json& map : optionMaps) {
                    AddonOptionPreview preview = AddonOptionPreview::fromMap(map);
                    if (!preview.name.isEmpty())
                        previews.append(std::move(preview));
                }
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
                const qint64 minSelect
                    = readInt("minSelect").value_or(templateEntry ? templateEntry->minSelect : qint64(0));
                const qint64 maxSelect
                    = readInt("maxSelect").value_or(templateEntry ? templateEntry->maxSelect : qint64(1));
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
                    addOns.append(ItemAddOnDraft::fromExistingLinkedTemplate(itemType, id, isRequired, maxSelect,
                        minSelect, title, optionDrafts, templateId, templateName));
                } else if (linked) {
                    ItemAddOnDraft draft = ItemAddOnDraft::fromTemplate(templateEntry->copyWith(previews));
                    draft.id = id;
                    if (!title.isEmpty())
                        draft.title = title;
                    draft.minSelectText = QString::number(minSelect);
                    draft.maxSelectText = QString::number(maxSelect);
                    draft.isRequired = isRequired;
                    draft.applicableItemType = itemType;
                    addOns.append(std::move(draft));
                } else {
                    addOns.append(ItemAddOnDraft::fromExistingCustom(
                        itemType, id, isRequired, maxSelect, minSelect, title, optionDrafts));
                }
            }
        }
    } catch (...) {
        if (!self || isClosed())
            co_return;
        m_loadingVariations = false;
        m_variationsLoaded = false;
        reportFailure(genericFailureText, std::current_exception());
        emit changed();
        co_return;
    }
    if (!self || isClosed())
        co_return;
    m_variations = std::move(variations);
    m_addOns = std::move(addOns);
    m_loadingVariations = false;
    m_variationsLoaded = true;
    emit groupsChanged();
    emit changed();
}

ItemSaveInput EditMenuItemState::saveInput() const
{
    ItemSaveInput input;
    input.name = m_name;
    input.description = m_description;
    input.priceText = m_priceText;
    input.discountText = m_discountText;
    input.categoryKey = m_category;
    input.categories = m_categories;
    input.item = m_args.item;
    input.allItems = m_args.allItems;
    input.hasPickedImage = m_pickedImageBytes.has_value();
    input.initialStoragePath = m_initialStoragePath;
    input.variationsLoaded = m_variationsLoaded;
    input.variations = m_variations;
    input.addOns = m_addOns;
    const auto& profile = AdminSession::instance().profile();
    input.role = profile ? profile->role : AdminRole::customer;
    input.availableForAllBranches = m_availableForAllBranches;
    input.selectedApiBranchId = BranchService::instance().selectedBranchIdForApi();
    input.profileBranchId = profileBranchId();
    return input;
}

QCoro::Task<void> EditMenuItemState::save()
{
    if (m_saving || isClosed())
        co_return;
    QPointer self = this;
    // The branch the item is saved for is the console's stored choice.
    co_await BranchService::instance().ensureSelectedBranchLoaded();
    if (!self || isClosed() || m_saving)
        co_return;
    ItemSavePlan planned = plan();
    if (!planned.refusal.isEmpty()) {
        reportInfo(planned.refusal);
        co_return;
    }
    ActionGuard::Ticket ticket = actions().begin(saveActionId);
    if (!ticket)
        co_return;
    setSaving(true);
    const std::optional<QByteArray> imageBytes = m_pickedImageBytes;
    auto progress = std::make_shared<ItemSaveProgress>();
    std::exception_ptr failure;
    try {
        const QString token = co_await validAccessToken();
        co_await item_save::run(token, std::move(planned), imageBytes, progress);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Groups whose templates now exist keep their backend ids, so that a
    // second attempt does not create them again.
    for (VariationDraft& draft : m_variations) {
        const QString local = draft.templateId.trimmed();
        if (progress->resolvedTemplateIds.contains(local))
            draft.templateId = progress->resolvedTemplateIds.value(local);
    }
    if (isClosed())
        co_return;
    setSaving(false);
    if (failure) {
        reportFailure(genericFailureText, failure);
        co_return;
    }
    emit saved();
}

// ---- Variation groups ---------------------------------------------------------------------

void EditMenuItemState::addVariation()
{
    if (m_saving)
        return;
    m_variations.append(VariationDraft::empty());
    emit changed();
}

QCoro::Task<void> EditMenuItemState::addVariationFromTemplate()
{
    if (m_saving || isClosed())
        co_return;
    QPointer self = this;
    try {
        const std::optional<VariationTemplateSummary> chosen = co_await pickVariationTemplate();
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
            if (name.isEmpty())
                continue;
            const qint64 adjustment = NumberHelper::toInt(json::find(entry, "priceDelta"), 0);
            const bool isDefault = !haveDefault && adjustment == 0;
            haveDefault = haveDefault || isDefault;
            options.push_back(optionMap(entry, name, adjustment, isDefault));
        }
        if (options.empty()) {
            reportInfo(templateInvalidOptionsText);
            co_return;
        }
        ensureDefault(options);
        const QString title = chosen->selectionTitle.isEmpty() ? chosen->name : chosen->selectionTitle;
        const Json map{{"id", ""}, {"title", text(title)}, {"selectionType", "single"}, {"minSelect", 1},
            {"maxSelect", 1}, {"options", options}, {"templateId", text(chosen->id)},
            {"templateName", text(chosen->name)}, {"_unlinkTemplate", false}};
        VariationDraft draft = VariationDraft::fromMap(map);
        draft.captureLinkedSnapshot();
        m_variations.append(std::move(draft));
        emit changed();
    } catch (...) {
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
    if (!m_prompts.chooseVariationTemplate)
        co_return std::nullopt;
    const auto choose = m_prompts.chooseVariationTemplate;
    const QVariant answer = co_await choose(templates);
    if (!self || isClosed())
        co_return std::nullopt;
    if (answer.typeId() == QMetaType::QString && answer.toString() == manageTemplatesChoice) {
        co_await openManageTemplates(0);
        co_return std::nullopt;
    }
    if (answer.typeId() != QMetaType::Int)
        co_return std::nullopt;
    const int index = answer.toInt();
    if (index < 0 || index >= templates.size())
        co_return std::nullopt;
    co_return templates.at(index);
}

void EditMenuItemState::toggleVariationTemplateLink(int index)
{
    if (m_saving || index < 0 || index >= m_variations.size())
        return;
    VariationDraft& group = m_variations[index];
    if (!group.usesTemplate() || group.isLocalTemplate())
        return;
    if (group.unlinkTemplate)
        group.restoreLinkedSnapshot();
    else
        group.captureLinkedSnapshot();
    group.unlinkTemplate = !group.unlinkTemplate;
    emit changed();
}

void EditMenuItemState::removeVariation(int index)
{
    if (m_saving || index < 0 || index >= m_variations.size())
        return;
    m_variations.removeAt(index);
    emit changed();
}

void EditMenuItemState::toggleVariationOptions(int index)
{
    if (m_saving || index < 0 || index >= m_variations.size())
        return;
    m_variations[index].optionsExpanded = !m_variations[index].optionsExpanded;
    emit changed();
}

void EditMenuItemState::addOption(int group)
{
    if (group < 0 || group >= m_variations.size() || !isEditable(m_variations.at(group)))
        return;
    VariationDraft& draft = m_variations[group];
    draft.optionsExpanded = true;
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
    for (int i = 0; i < draft.options.size(); ++i)
        draft.options[i].isDefault = i == option;
    draft.options[option].priceText = QStringLiteral("0");
    emit changed();
}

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
    if (m_saving || isClosed() || !m_prompts.openTemplates)
        co_return;
    QPointer self = this;
    const auto open = m_prompts.openTemplates;
    co_await open(tab);
    if (!self || isClosed())
        co_return;
    co_await loadAddOnGroups();
}

// ---- Add-on groups ------------------------------------------------------------------------

QString EditMenuItemState::localAddOnGroupId()
{
    return QStringLiteral("local_group_") + QString::number(Clock::current().nowMsSinceEpoch());
}

void EditMenuItemState::addCustomAddOnGroup()
{
    if (m_saving)
        return;
    m_addOns.append(ItemAddOnDraft::empty(localAddOnGroupId()));
    emit changed();
}

QCoro::Task<void> EditMenuItemState::addAddOnFromTemplate()
{
    if (m_saving || isClosed())
        co_return;
    QPointer self = this;
    try {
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
    if (m_saving || index < 0 || index >= m_addOns.size())
        return;
    ItemAddOnDraft& group = m_addOns[index];
    if (!group.usesTemplate())
        return;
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
    if (m_saving || index < 0 || index >= m_addOns.size())
        return;
    m_addOns.removeAt(index);
    emit changed();
}

void EditMenuItemState::toggleAddOnOptions(int index)
{
    if (m_saving || index < 0 || index >= m_addOns.size())
        return;
    m_addOns[index].optionsExpanded = !m_addOns[index].optionsExpanded;
    emit changed();
}

void EditMenuItemState::addAddOnOption(int group)
{
    if (group < 0 || group >= m_addOns.size() || !isEditable(m_addOns.at(group)))
        return;
    m_addOns[group].optionsExpanded = true;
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

// ---- Category -----------------------------------------------------------------------------

QList<MenuCategory> EditMenuItemState::selectableCategories() const
{
    QList<MenuCategory> list;
    for (const MenuCategory& c : m_categories) {
        if (c.key != QLatin1String("other") && UuidHelper::isUuid(c.id))
            list.append(c);
    }
    return list;
}

QString EditMenuItemState::categoryName(const QString& key) const
{
    const QString k = menu_catalog::categoryKey(key);
    for (const MenuCategory& c : m_categories) {
        if (c.key == k) {
            const QString name = c.name.trimmed();
            return name.isEmpty() ? menu_catalog::categoryLabel(k) : name;
        }
    }
    return menu_catalog::categoryLabel(k);
}

QString EditMenuItemState::defaultCategoryKey() const
{
    const QList<MenuCategory> selectable = selectableCategories();
    return selectable.isEmpty() ? QString() : selectable.first().key;
}

QCoro::Task<void> EditMenuItemState::pickCategory()
{
    if (m_saving || isClosed())
        co_return;
    const QList<MenuCategory> selectable = selectableCategories();
    if (selectable.isEmpty()) {
        co_await openManageCategories();
        co_return;
    }
    if (!m_prompts.chooseCategory)
        co_return;
    QPointer self = this;
    const auto choose = m_prompts.chooseCategory;
    const QVariant answer = co_await choose(selectable, m_category);
    if (!self || isClosed() || answer.typeId() != QMetaType::QString)
        co_return;
    const QString key = answer.toString();
    if (key == manageCategoriesChoice) {
        co_await openManageCategories();
        co_return;
    }
    setCategory(menu_catalog::categoryKey(key));
}

QCoro::Task<void> EditMenuItemState::openManageCategories()
{
    if (m_saving || isClosed() || !m_prompts.openManageCategories)
        co_return;
    QList<MenuCategory> sorted = selectableCategories();
    std::stable_sort(sorted.begin(), sorted.end(), [](const MenuCategory& a, const MenuCategory& b) {
        const qint64 ra = a.hasOrder ? a.order : menu_catalog::unorderedRank;
        const qint64 rb = b.hasOrder ? b.order : menu_catalog::unorderedRank;
        if (ra != rb)
            return ra < rb;
        return a.name.toLower() < b.name.toLower();
    });
    QPointer self = this;
    const ManageCategoryArgs args{sorted, m_args.allItems};
    const auto open = m_prompts.openManageCategories;
    const QVariant result = co_await open(args);
    if (!self || isClosed())
        co_return;
    if (result.typeId() == QMetaType::Bool && result.toBool())
        co_await reloadCategoriesFromApi();
}

QCoro::Task<void> EditMenuItemState::reloadCategoriesFromApi()
{
    QPointer self = this;
    try {
        const QString token = co_await validAccessToken();
        if (!self || isClosed())
            co_return;
        const auto fetchActive = [&] { return CategoryApiHandler::instance().fetchCategories(token, true); };
        QList<Json> documents = co_await load(fetchActive);
        if (!self || isClosed())
            co_return;
        if (documents.isEmpty()) {
            const auto fetchAll = [&] { return CategoryApiHandler::instance().fetchCategories(token); };
            documents = co_await load(fetchAll);
            if (!self || isClosed())
                co_return;
        }
        m_categories = menu_catalog::mergeCategories(m_args.allItems, documents);
        const QString key = menu_catalog::categoryKey(m_category);
        const bool kept = std::any_of(
            m_categories.cbegin(), m_categories.cend(), [&](const MenuCategory& c) { return c.key == key; });
        if (!kept)
            m_category = defaultCategoryKey();
        emit changed();
    } catch (...) {
        // The lists stay as they were.
        if (self && !isClosed())
            reportFailure(genericFailureText, std::current_exception());
    }
}

// ---- Picture ------------------------------------------------------------------------------

QCoro::Task<void> EditMenuItemState::pickImage(QWidget* parent)
{
    if (m_saving || isClosed())
        co_return;
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        reportInfo(nameFirstText);
        co_return;
    }
    if (hasDuplicateNameInSelectedCategory(name)) {
        reportInfo(duplicateNameText);
        co_return;
    }
    QPointer self = this;
    FilePickerOptions options;
    options.title = QStringLiteral("Select Image");
    options.nameFilters = {QStringLiteral("Images (*.png *.jpg *.jpeg)")};
    const std::optional<QString> path = co_await FilePicker::current().pickOpenFile(parent, options);
    if (!self || isClosed() || !path)
        co_return;
    QFile file(*path);
    // Nothing this large is a menu picture: it is not read whole.
    constexpr qint64 readLimit = 64LL * 1024 * 1024;
    if (!file.open(QIODevice::ReadOnly) || file.size() > readLimit) {
        reportInfo(item_image::invalidText);
        co_return;
    }
    const item_image::Prepared prepared = item_image::prepare(file.readAll());
    if (!prepared.png) {
        reportInfo(prepared.refusal);
        co_return;
    }
    m_pickedImageBytes = prepared.png;
    emit changed();
}

// ---- Deletion -----------------------------------------------------------------------------

QCoro::Task<void> EditMenuItemState::deleteItem()
{
    if (m_saving || m_isNew || !m_args.item || isClosed())
        co_return;
    QPointer self = this;
    bool confirmed = false;
    if (m_prompts.confirmDelete) {
        const auto confirm = m_prompts.confirmDelete;
        confirmed = co_await confirm(m_args.item->name);
    }
    if (!self || isClosed() || !confirmed || m_saving)
        co_return;
    ActionGuard::Ticket ticket = actions().begin(saveActionId);
    if (!ticket)
        co_return;
    setSaving(true);
    std::exception_ptr failure;
    try {
        const QString token = co_await validAccessToken();
        const QString itemId = m_args.item->id;
        const auto remove = [&] { return MenuApiHandler::instance().deleteMenuItem(token, itemId); };
        co_await ScreenState::write(remove);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isClosed())
        co_return;
    setSaving(false);
    if (failure) {
        reportFailure(genericFailureText, failure);
        co_return;
    }
    emit deleted();
}
