/*
 * ItemAddOnsState holds the add-on group drafts of the item editor and the list of add-on
 * templates. Each edit checks its indexes, does nothing while the host's locked callback returns
 * true, and emits changed(). loadAddOnGroups fills the template list, fetching every template's
 * options concurrently. addAddOnFromTemplate loads that list when it is empty and offers it
 * through the chooser callback. readStoredAddOns turns an existing item's stored groups into
 * drafts, fetching options for groups stored without any. storedAddOnGroup takes its defaults from
 * m_templates, so groups read before the templates are loaded get no template defaults.
 */
#include "screens/menu/item_add_ons_state.h"

#include "client/template_api_handler.h"
#include "helpers/clock.h"
#include "helpers/number_helper.h"
#include "helpers/uuid_helper.h"
#include "screens/menu/item_group_maps.h"
#include "services/admin_session.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace groupMaps = item_group_maps;

namespace {

// The add-on options of `maps` that have a name.
QList<AddonOptionPreview> namedPreviews(const QList<Json>& maps)
{
    // Options without a name are dropped. Names are trimmed by AddonOptionPreview::fromMap first,
    // so whitespace-only names count as empty.
    QList<AddonOptionPreview> previews;
    for (const Json& map : maps) {
        AddonOptionPreview preview = AddonOptionPreview::fromMap(map);
        if (!preview.name.isEmpty())
            previews.append(std::move(preview));
    }
    return previews;
}

} // namespace

ItemAddOnsState::ItemAddOnsState(ItemGroupsHost host, QObject* parent)
    : ScreenState(parent)
    , m_host(std::move(host))
{
}

QString ItemAddOnsState::localAddOnGroupId()
{
    return QStringLiteral("local_group_") + QString::number(Clock::current().nowMsSinceEpoch());
}

void ItemAddOnsState::addCustomAddOnGroup()
{
    if (locked())
        return;
    // The new group has a local id, no template and no options.
    m_drafts.append(ItemAddOnDraft::empty(localAddOnGroupId()));
    emit changed();
}

QCoro::Task<void> ItemAddOnsState::addAddOnFromTemplate()
{
    if (locked() || isClosed())
        co_return;
    QPointer self = this;
    try {
        // The templates are fetched only while the list is empty, so an empty result is fetched
        // again on the next attempt.
        if (m_templates.isEmpty()) {
            co_await loadAddOnGroups();
            if (!self || isClosed())
                co_return;
        }
        const std::optional<AddonGroupDraft> chosen = co_await pickAddOnTemplate();
        if (!self || isClosed() || !chosen)
            co_return;
        m_drafts.append(ItemAddOnDraft::fromTemplate(*chosen));
        emit changed();
    } catch (...) {
        if (self && !isClosed())
            reportFailure(UserMessage::genericFailureText, std::current_exception());
    }
}

QCoro::Task<std::optional<AddonGroupDraft>> ItemAddOnsState::pickAddOnTemplate()
{
    // With no templates, an info message is shown and nothing is chosen.
    if (m_templates.isEmpty()) {
        reportInfo(noAddOnTemplatesText);
        co_return std::nullopt;
    }
    if (!m_choose)
        co_return std::nullopt;
    QPointer self = this;
    // The templates and the chooser are copied before the await, so a reload or a new chooser
    // during the wait cannot change the list the answer indexes into.
    const QList<AddonGroupDraft> offered = m_templates;
    const auto choose = m_choose;
    const QVariant answer = co_await choose(offered);
    if (!self || isClosed())
        co_return std::nullopt;
    // An answer that asks to manage templates opens the manager through the host and chooses
    // nothing. The picker is not shown again afterwards.
    if (asksToManageTemplates(answer)) {
        if (m_host.manageTemplates) {
            const auto manage = m_host.manageTemplates;
            co_await manage(1);
        }
        co_return std::nullopt;
    }
    // chosenIndex checks the answer against the size of the offered list. An answer that gives no
    // valid index chooses nothing.
    const std::optional<int> index = chosenIndex(answer, offered.size());
    if (!index)
        co_return std::nullopt;
    co_return offered.at(*index);
}

void ItemAddOnsState::toggleAddOnTemplateLink(int index)
{
    if (locked() || index < 0 || index >= m_drafts.size())
        return;
    ItemAddOnDraft& group = m_drafts[index];
    // Only groups that use a template can be linked or unlinked.
    if (!group.usesTemplate())
        return;
    // Unlinking captures the current values in the snapshot. Relinking restores that snapshot, so
    // edits made while the group was unlinked are lost.
    if (group.unlinkTemplate) {
        group.restoreLinkedSnapshot();
        group.unlinkTemplate = false;
    } else {
        group.captureLinkedSnapshot();
        group.unlinkTemplate = true;
    }
    emit changed();
}

void ItemAddOnsState::removeAddOnGroup(int index)
{
    if (locked() || index < 0 || index >= m_drafts.size())
        return;
    m_drafts.removeAt(index);
    emit changed();
}

void ItemAddOnsState::toggleAddOnOptions(int index)
{
    if (locked() || index < 0 || index >= m_drafts.size())
        return;
    m_drafts[index].optionsExpanded = !m_drafts[index].optionsExpanded;
    emit changed();
}

void ItemAddOnsState::addAddOnOption(int group)
{
    // isEditable also refuses groups that follow their template, so their options are fixed.
    // Adding an option expands the group, so the new empty row can be seen.
    if (group < 0 || group >= m_drafts.size() || !isEditable(m_drafts.at(group)))
        return;
    m_drafts[group].optionsExpanded = true;
    m_drafts[group].options.append(ItemAddOnOptionDraft::empty());
    emit changed();
}

void ItemAddOnsState::removeAddOnOption(int group, int option)
{
    if (group < 0 || group >= m_drafts.size() || !isEditable(m_drafts.at(group)))
        return;
    if (option < 0 || option >= m_drafts.at(group).options.size())
        return;
    m_drafts[group].options.removeAt(option);
    emit changed();
}

// A failed fetch or sort yields an empty list rather than an error, so one bad template does not
// stop the others.
QCoro::Task<QList<AddonOptionPreview>> ItemAddOnsState::addOnTemplateOptions(QString token, QString templateId)
{
    QList<AddonOptionPreview> previews;
    try {
        const auto fetch = [&] { return TemplateApiHandler::instance().fetchAddonGroupOptions(token, templateId); };
        QList<Json> maps = co_await scoped(fetch);
        groupMaps::sortByKeyThenName(
            maps, [](const Json& m) { return NumberHelper::toInt(json::firstPresent(m, {"sortOrder", "displayOrder"}), 0); });
        previews = namedPreviews(maps);
    } catch (...) {
        // A template whose options cannot be read is offered without them.
        previews.clear();
    }
    co_return previews;
}

QCoro::Task<void> ItemAddOnsState::loadAddOnGroups()
{
    // The steps run inside runLoad with the loading flag and the failure text.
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
            // Templates without an id are dropped.
            if (!entry.id.isEmpty())
                templates.append(std::move(entry));
        }
        // Every template's options are asked for at once, then awaited.
        std::vector<QCoro::Task<QList<AddonOptionPreview>>> pending;
        pending.reserve(templates.size());
        // All the option fetches are created before the first is awaited. They are then awaited in
        // template order, and each template is replaced by a copy carrying its options.
        for (const AddonGroupDraft& entry : templates)
            pending.push_back(addOnTemplateOptions(token, entry.id));
        for (qsizetype i = 0; i < templates.size(); ++i) {
            QList<AddonOptionPreview> options = co_await std::move(pending[size_t(i)]);
            templates[i] = templates[i].copyWith(std::move(options));
        }
        if (!self || isClosed())
            co_return;
        // Templates sort by sortOrder, then by case-insensitive name. The sort is stable, so ties
        // keep the fetched order.
        std::stable_sort(templates.begin(), templates.end(), [](const AddonGroupDraft& a, const AddonGroupDraft& b) {
            if (a.sortOrder != b.sortOrder)
                return a.sortOrder < b.sortOrder;
            return a.name.toLower() < b.name.toLower();
        });
        // The list is replaced only after every step has finished.
        m_templates = std::move(templates);
    };
    co_await runLoad(m_loadingTemplates, steps, UserMessage::genericFailureText);
}

QCoro::Task<QList<ItemAddOnDraft>> ItemAddOnsState::readStoredAddOns(Json item, QString itemType)
{
    QPointer self = this;
    QList<ItemAddOnDraft> addOns;
    const Json* stored = json::find(item, "addOnGroups");
    // A missing "addOnGroups", or one that is not an array, yields no groups.
    if (!stored || !stored->is_array())
        co_return addOns;
    for (const Json& entry : *stored) {
        if (!entry.is_object())
            continue;
        const QString id = json::trimmedText(json::find(entry, "id"));
        const QString templateId = json::trimmedText(json::find(entry, "templateId"));
        // Non-object entries are skipped, and so are entries with neither an id nor a templateId.
        if (id.isEmpty() && templateId.isEmpty())
            continue;
        QList<Json> optionMaps;
        if (const Json* list = json::find(entry, "options"); list && list->is_array()) {
            for (const Json& option : *list) {
                if (option.is_object())
                    optionMaps.append(option);
            }
        }
        // Options are fetched only when the entry stores none as objects. A nullopt from the fetch
        // drops the group; an empty list keeps it, and the template's options may then fill in.
        if (optionMaps.isEmpty()) {
            std::optional<QList<Json>> fetched = co_await storedAddOnOptions(id, templateId);
            // If the state closes during a fetch, the groups read so far are returned.
            if (!self || isClosed())
                co_return addOns;
            if (!fetched)
                continue;
            optionMaps = std::move(*fetched);
        }
        addOns.append(storedAddOnGroup(entry, optionMaps, itemType));
    }
    co_return addOns;
}

QCoro::Task<std::optional<QList<Json>>> ItemAddOnsState::storedAddOnOptions(QString id, QString templateId)
{
    QPointer self = this;
    std::optional<QString> again;
    try {
        again = co_await AdminSession::instance().getValidAccessToken();
    } catch (...) {
        again.reset();
    }
    // A failed or blank token gives an empty list, not nullopt, so the group is kept without
    // fetched options.
    if (!self || isClosed() || !again || again->trimmed().isEmpty())
        co_return QList<Json>();
    // The templateId is used only when it is a UUID; otherwise the group's own id is used. A local
    // template id such as "local_…" therefore falls back to the id.
    const QString group = UuidHelper::isUuid(templateId) ? templateId : id;
    if (group.isEmpty())
        co_return std::nullopt; // a group with nothing to ask for is left out
    QList<Json> optionMaps;
    try {
        const QString groupToken = *again;
        const auto options = [&] { return TemplateApiHandler::instance().fetchAddonGroupOptions(groupToken, group); };
        optionMaps = co_await scoped(options);
    } catch (...) {
        // A failed fetch likewise keeps the group, with no options.
        optionMaps.clear();
    }
    co_return optionMaps;
}

ItemAddOnDraft ItemAddOnsState::storedAddOnGroup(
    const Json& entry, const QList<Json>& optionMaps, const QString& fallbackItemType) const
{
    const QString id = json::trimmedText(json::find(entry, "id"));
    const QString templateId = json::trimmedText(json::find(entry, "templateId"));
    const bool linked = !templateId.isEmpty();
    const AddonGroupDraft* templateEntry = nullptr;
    // Templates in m_templates always have non-empty ids, so a custom group, whose templateId is
    // empty, never matches one.
    for (const AddonGroupDraft& candidate : m_templates) {
        if (candidate.id == templateId) {
            templateEntry = &candidate;
            break;
        }
    }
    QList<AddonOptionPreview> previews = namedPreviews(optionMaps);
    // The group's own named options win; the template's options are used only when it has none.
    if (previews.isEmpty() && templateEntry)
        previews = templateEntry->options;
    QString title;
    if (const Json* own = json::firstPresent(entry, {"name", "title"}))
        title = json::trimmedText(own);
    else if (templateEntry)
        title = templateEntry->name.trimmed();
    // A number is read as is and text is parsed. An absent key, or text that does not parse to a
    // number, gives nullopt, so the default below applies.
    const auto readInt = [&](const char* key) -> std::optional<qint64> {
        const Json* value = json::present(entry, key);
        if (!value)
            return std::nullopt;
        if (value->is_number())
            return NumberHelper::toInt(*value, 0);
        return NumberHelper::parseInt(json::textOf(value));
    };
    const qint64 minSelect = readInt("minSelect").value_or(templateEntry ? templateEntry->minSelect : qint64(0));
    // Without a template the defaults are 0 and 1. For example, a linked entry with no "maxSelect"
    // whose template has maxSelect 3 gets 3.
    const qint64 maxSelect = readInt("maxSelect").value_or(templateEntry ? templateEntry->maxSelect : qint64(1));
    const bool isRequired = item_group_maps::lenientBool(json::firstPresent(entry, {"isRequired", "required"}),
        templateEntry ? templateEntry->isRequired : false);
    QString itemType = json::trimmedText(json::present(entry, "applicableItemType"));
    if (!json::present(entry, "applicableItemType"))
        itemType = fallbackItemType.trimmed();
    // A present "applicableItemType" is used even when blank; only an absent one takes the
    // fallback. Whichever is used, empty becomes "PIZZA".
    if (itemType.isEmpty())
        itemType = QStringLiteral("PIZZA");
    QList<ItemAddOnOptionDraft> optionDrafts;
    for (const AddonOptionPreview& preview : previews)
        optionDrafts.append({preview.id, preview.name, QString::number(preview.priceDelta)});

    // A group linked to a template that is not among the loaded templates is built from its stored
    // values alone. Its template name is the stored "templateName", else the title.
    if (linked && !templateEntry) {
        const Json* storedName = json::present(entry, "templateName");
        const QString templateName = storedName ? json::textOf(storedName) : title;
        return ItemAddOnDraft::fromExistingLinkedTemplate(
            itemType, id, isRequired, maxSelect, minSelect, title, optionDrafts, templateId, templateName);
    }
    if (linked) {
        // fromTemplate captures the snapshot before the stored values below overwrite the fields.
        // Restoring that snapshot later brings back the template's title, limits and options, not
        // the stored ones.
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
