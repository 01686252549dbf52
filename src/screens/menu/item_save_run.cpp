/*
 * Carries out a planned item save in two stages. First it resolves the variation templates named
 * by the planned groups, reusing one id per lower-cased name, and finds each template in the
 * backend's list or creates it together with the group's options. Then it writes the resolved
 * groups into the payload and sends the item on the plan's path. The restaurant-wide update copies
 * its flags from a fresh restaurant-wide read before writing, and afterwards compares what the
 * viewed branch shows. The shared progress collects the local ids that were replaced and the
 * fields the branch kept.
 */
#include "screens/menu/edit_menu_item_state.h"

#include "client/admin_api_exception.h"
#include "client/menu_api_handler.h"
#include "client/menu_requests.h"
#include "client/template_api_handler.h"
#include "helpers/number_helper.h"
#include "screens/menu/item_group_maps.h"

#include <algorithm>

namespace groupMaps = item_group_maps;

// The save's run: the templates the groups name, then the item write.

namespace {

// Resolves the templates the groups name (see the save's description in
// item_save_plan.h); changes the maps in place.
QCoro::Task<void> syncTemplates(QString accessToken, QList<Json>& groups, ItemSaveProgress& progress)
{
    TemplateApiHandler& api = TemplateApiHandler::instance();
    // Maps a lower-cased template name to its resolved id, so groups named "Size" and "size" in
    // one save resolve against the backend only once.
    QHash<QString, QString> byName;
    for (Json& group : groups) {
        const QString name = json::trimmedText(json::find(group, "templateName"));
        // A group without a template name is left untouched, along with any templateId it carries.
        if (name.isEmpty())
            continue;
        const QString ownId = json::trimmedText(json::find(group, "templateId"));
        // An empty or "local_" id means no backend template exists yet; any other id is kept as it
        // is.
        const bool needsTemplate = ownId.isEmpty() || ownId.startsWith(QLatin1String("local_"));
        const Json* unlink = json::find(group, "_unlinkTemplate");
        // An unlinked group whose template was never created only loses its templateId and creates
        // nothing; an unlinked group with a real id falls through and keeps that id.
        if (needsTemplate && unlink && unlink->is_boolean() && unlink->get<bool>()) {
            group.erase("templateId");
            continue;
        }
        const QString lower = name.toLower();
        if (byName.contains(lower)) {
            group["templateId"] = groupMaps::text(byName.value(lower));
            continue;
        }
        QString id = ownId;
        bool created = false;
        if (needsTemplate) {
            // The list is fetched afresh for each name not cached yet and matched by trimmed,
            // lower-cased name.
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
                // An answer without an id aborts the whole save before any item write; the groups
                // already resolved keep their changed maps.
                if (id.isEmpty()) {
                    throw AdminApiException(
                        item_save::templateCreateFailedText(name), AdminApiException::Kind::invalidResponse);
                }
                created = true;
            }
            // Since needsTemplate holds here, a non-empty ownId is a "local_" one, so the map
            // records local id to backend id.
            if (!ownId.isEmpty())
                progress.resolvedTemplateIds.insert(ownId, id);
        }
        group["templateId"] = groupMaps::text(id);
        if (!id.isEmpty())
            byName.insert(lower, id);
        // Only a template created in this save gets options; a found or already linked template
        // keeps its own.
        if (!created)
            continue;
        // Blank names are skipped and displayOrder counts only the kept options: "Small", "",
        // "Large" give 1 and 2. A missing priceAdjustment sends a priceDelta of 0.
        QList<Json> options;
        if (const Json* list = json::find(group, "options"); list && list->is_array()) {
            for (const Json& option : *list) {
                const QString optionName = json::trimmedText(json::find(option, "name"));
                if (optionName.isEmpty())
                    continue;
                options.append(Json{{"name", groupMaps::text(optionName)},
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

// What the viewed branch still shows of its own after the restaurant-wide
// update: the backend keeps a branch's override over the restaurant's
// values. The update is done whatever this read gives, so a failed read
// only leaves the note out.
QCoro::Task<QStringList> keptByBranch(QString accessToken, const ItemSavePlan& plan)
{
    // The lookup carries the viewed branch, so the read returns the item as that branch shows it.
    // For example, sending basePrice 500 while the branch still shows 450 adds "price".
    const MenuItemLookup lookup{plan.itemId, plan.viewedBranchId};
    const Json& sent = plan.payload;
    QStringList kept;
    try {
        const auto read = [&] { return MenuApiHandler::instance().fetchMenuItemById(accessToken, lookup); };
        const Json shownMap = co_await ScreenState::write(read);
        const MenuItemRecord shown = MenuItemRecord::fromMap(shownMap);
        if (shown.price != NumberHelper::toInt(json::find(sent, "basePrice"), 0))
            kept << QStringLiteral("price");
        if (shown.name.trimmed() != json::trimmedText(json::find(sent, "name")))
            kept << QStringLiteral("name");
        if (shown.description.trimmed() != json::trimmedText(json::find(sent, "description")))
            kept << QStringLiteral("description");
        if (shown.discountPercent != NumberHelper::toInt(json::find(sent, "discountPercent"), 0))
            kept << QStringLiteral("discount");
    } catch (...) {
        // A failure at any point yields an empty list rather than a partial one.
        kept.clear();
    }
    co_return kept;
}

} // namespace

// Entries are compared lower-cased and the sort is stable: "beta", "Alpha" become "Alpha", "beta",
// and equal names keep their list order.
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
    // The templates must be resolved first, because buildApiVariationGroups needs the final
    // template ids. Any exception ends the run here, so no item write is sent.
    co_await syncTemplates(accessToken, plan.groups, *progress);
    plan.payload["variationGroups"] = buildApiVariationGroups(plan.groups, plan.basePrice);
    MenuApiHandler& api = MenuApiHandler::instance();
    // This optional is always engaged and carries the plan's file name even when imageBytes is
    // none.
    const std::optional<QString> fileName = plan.imageFileName;
    switch (plan.path) {
    case ItemSavePlan::Path::create: {
        const auto create = [&] { return api.createMenuItemMultipart(accessToken, plan.payload, imageBytes, fileName); };
        co_await ScreenState::write(create);
        break;
    }
    case ItemSavePlan::Path::update: {
        // The restaurant-wide record keeps its own availability, featured
        // state and order: the edited item's were read for one branch.
        const MenuItemLookup restaurantWide{plan.itemId, QString()};
        // This read happens before the write, so a failure here sends nothing.
        const auto read = [&] { return api.fetchMenuItemById(accessToken, restaurantWide); };
        const Json storedMap = co_await ScreenState::write(read);
        const MenuItemRecord stored = MenuItemRecord::fromMap(storedMap);
        plan.payload["isFeatured"] = stored.isFeatured;
        plan.payload["displayOrder"] = stored.displayOrder;
        plan.payload["isActive"] = stored.isAvailable;
        const MenuItemUpdate update{plan.itemId, plan.payload, imageBytes, fileName};
        const auto send = [&] { return api.updateMenuItemMultipart(accessToken, update); };
        co_await ScreenState::write(send);
        // The branch comparison runs only after a successful write, and keptByBranch swallows its
        // own failures.
        if (!plan.viewedBranchId.isEmpty())
            progress->keptByViewedBranch = co_await keptByBranch(accessToken, plan);
        break;
    }
    case ItemSavePlan::Path::branchOverride: {
        // The override goes to plan.branchId and, unlike the update, sends the payload's flags as
        // planned.
        const BranchItemOverride itemOverride{plan.branchId, plan.itemId, plan.payload, imageBytes, fileName};
        const auto send = [&] { return api.upsertBranchItemOverride(accessToken, itemOverride); };
        co_await ScreenState::write(send);
        break;
    }
    }
}
