/*
 * Turns the item editor's form into a save plan: one refusal message, or a path (create, branch
 * override or update) with its JSON body. `plan` runs the checks in a fixed order and returns on
 * the first failure, so the user sees one message at a time. It then builds the variation groups
 * into `plan.groups`, which are kept apart from the body, whose `variationGroups` is always an
 * empty array. The add-on records go straight into the body. `buildApiVariationGroups` later turns
 * the stored groups into absolute-priced records against a base price.
 */
#include "screens/menu/item_save_plan.h"

#include "helpers/number_helper.h"
#include "helpers/uuid_helper.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Wraps a QString as a JSON string, for every text value the payloads carry.
Json text(const QString& value) { return Json(json::toStd(value)); }

// Puts user-entered names in double quotes inside refusal messages.
QString quoted(const QString& value) { return QLatin1Char('"') + value + QLatin1Char('"'); }

// Typed numbers that don't parse take `fallback`; callers pass 0 for prices and discounts and 1
// for an add-on's max.
qint64 wholeOr(const QString& typed, qint64 fallback) { return NumberHelper::parseInt(typed).value_or(fallback); }

QString trimmedAt(const Json& map, const char* key) { return json::trimmedText(json::find(map, key)); }

} // namespace

// `position` counts from 1, matching the loop counters in the payload builders.
QString item_save::variationOptionNameRequiredText(const QString& title, int position)
{
    return QStringLiteral("Variation %1: option %2 name is required.").arg(quoted(title)).arg(position);
}

QString item_save::variationNeedsOptionText(const QString& title)
{
    return QStringLiteral("Add at least one option for %1.").arg(quoted(title));
}

QString item_save::addOnMissingTemplateText(const QString& name)
{
    return QStringLiteral("Add-on group %1 is missing a valid template.").arg(quoted(name));
}

QString item_save::addOnMaxBelowMinText(const QString& name)
{
    return QStringLiteral("Add-on group %1: max must be >= min.").arg(quoted(name));
}

QString item_save::addOnOptionNameRequiredText(const QString& title, int position)
{
    return QStringLiteral("Add-on group %1: option %2 name is required.").arg(quoted(title)).arg(position);
}

QString item_save::addOnNeedsOptionText(const QString& name)
{
    return QStringLiteral("Add-on group %1 must have at least one option.").arg(quoted(name));
}

QString item_save::templateCreateFailedText(const QString& templateName)
{
    return QStringLiteral("Failed to create variation template %1.").arg(quoted(templateName));
}

// Keeps only runs of ASCII letters and digits, with one dash between runs. For example, "  Garlic
// Bread & Dip! " becomes "garlic-bread-dip-" and then "garlic-bread-dip" once the dashes are
// trimmed. Letters outside a-z count as separators.
QString item_save::slugify(const QString& text)
{
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    QString slug = text.trimmed().toLower().replace(others, QStringLiteral("-"));
    while (slug.startsWith(QLatin1Char('-')))
        slug.remove(0, 1);
    while (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    // A name with no ASCII letter or digit still yields a usable slug or file name.
    return slug.isEmpty() ? QStringLiteral("item") : slug;
}

// Text such as "null", "None" or "UNDEFINED" is treated as no path, matching any letter case after
// trimming.
QString item_save::normalizedStoragePath(const QString& path)
{
    const QString trimmed = path.trimmed();
    const QString lower = trimmed.toLower();
    if (lower == QLatin1String("null") || lower == QLatin1String("none") || lower == QLatin1String("undefined"))
        return {};
    return trimmed;
}

bool item_save::hasValidStoragePath(const QString& path) { return !normalizedStoragePath(path).isEmpty(); }

// Names are compared trimmed and without letter case, and only within the same normalized category
// key. The item being edited is skipped, so re-saving it under its own name passes. An empty name
// or key never counts as a duplicate.
bool item_save::hasDuplicateName(const QString& name, const QString& categoryKey,
    const QList<MenuItemRecord>& allItems, const std::optional<QString>& editedId)
{
    const QString wanted = name.trimmed().toLower();
    const QString key = menu_catalog::categoryKey(categoryKey);
    if (wanted.isEmpty() || key.isEmpty())
        return false;
    return std::any_of(allItems.cbegin(), allItems.cend(), [&](const MenuItemRecord& entry) {
        if (editedId && entry.id == *editedId)
            return false;
        return menu_catalog::categoryKey(entry.categoryId) == key && entry.name.trimmed().toLower() == wanted;
    });
}

// A selected API branch wins over the profile's branch. Each is used only when it is a UUID, and
// the result is trimmed.
std::optional<QString> item_save::branchForItem(
    const std::optional<QString>& selectedApiBranchId, const std::optional<QString>& profileBranchId)
{
    if (UuidHelper::isUuid(selectedApiBranchId))
        return selectedApiBranchId->trimmed();
    if (UuidHelper::isUuid(profileBranchId))
        return profileBranchId->trimmed();
    return std::nullopt;
}

// On failure, fills `refusal` and returns nullopt at the first bad group or option. The later
// groups are not checked.
std::optional<QList<Json>> item_save::buildVariationsPayload(const QList<VariationDraft>& drafts, QString& refusal)
{
    QList<Json> groups;
    QSet<QString> titles;
    for (const VariationDraft& draft : drafts) {
        const QString title = draft.title.trimmed();
        if (title.isEmpty()) {
            refusal = variationTitleRequiredText;
            return std::nullopt;
        }
        // Titles must be unique without letter case: "Size" and "size " clash.
        if (titles.contains(title.toLower())) {
            refusal = duplicateVariationTitleText;
            return std::nullopt;
        }
        titles.insert(title.toLower());
        // Only a single-choice group keeps a default; in a multi-choice group every option carries
        // its typed price.
        const bool single = !draft.isMulti();

        Json options = Json::array();
        QSet<QString> ids;
        bool anyDefault = false;
        for (int n = 1; n <= draft.options.size(); ++n) {
            const VariationOptionDraft& option = draft.options.at(n - 1);
            const QString name = option.name.trimmed();
            if (name.isEmpty()) {
                refusal = variationOptionNameRequiredText(title, n);
                return std::nullopt;
            }
            // An option keeps its own id, or else takes the slug of its name. Clashes inside one
            // group get a suffix: two options named "Large" with no id become "large" and
            // "large-2".
            QString base = (option.id.isEmpty() ? slugify(name) : option.id).trimmed();
            if (base.isEmpty())
                base = QStringLiteral("option");
            QString id = base;
            for (int k = 2; ids.contains(id); ++k)
                id = base + QStringLiteral("-%1").arg(k);
            ids.insert(id);
            // The default option's adjustment is forced to 0, whatever price was typed for it.
            const bool isDefault = single && option.isDefault;
            anyDefault = anyDefault || option.isDefault;
            const qint64 adjustment = isDefault ? 0 : wholeOr(option.priceText, 0);
            options.push_back(Json{{"id", text(id)}, {"name", text(name)}, {"priceAdjustment", adjustment}});
        }

        const bool linked = draft.usesTemplate() && !draft.unlinkTemplate;
        // A group still linked to a template may be saved with no options unless the template is
        // local; an unlinked or template-free group needs at least one.
        if ((!linked || draft.isLocalTemplate()) && options.empty()) {
            refusal = variationNeedsOptionText(title);
            return std::nullopt;
        }
        // The default option of a single choice costs the base price.
        if (single && !options.empty() && !anyDefault)
            options[0]["priceAdjustment"] = 0;

        Json group{{"id", text(draft.id.trimmed())}, {"title", text(title)}, {"options", options},
            {"_unlinkTemplate", draft.usesTemplate() ? draft.unlinkTemplate : true}};
        if (const QString id = draft.templateId.trimmed(); !id.isEmpty())
            group["templateId"] = text(id);
        if (const QString name = draft.templateName.trimmed(); !name.isEmpty())
            group["templateName"] = text(name);
        groups.append(std::move(group));
    }
    return groups;
}

// Each option's absolute price is the base price plus its adjustment, saturated and clamped to
// 0..maxPrice. For example, base 500 with adjustment -700 gives -200, stored as 0. Display orders
// follow the list order, starting at 0.
Json item_save::buildApiVariationGroups(const QList<Json>& groups, qint64 basePrice)
{
    Json records = Json::array();
    for (int i = 0; i < groups.size(); ++i) {
        const Json& group = groups.at(i);
        const QString templateId = trimmedAt(group, "templateId");
        const Json* unlink = json::find(group, "_unlinkTemplate");
        // A group counts as linked when it has a template id and `_unlinkTemplate` is not
        // literally boolean true. A missing or non-boolean flag keeps the link.
        const bool linked = !templateId.isEmpty() && !(unlink && unlink->is_boolean() && unlink->get<bool>());
        Json variations = Json::array();
        if (const Json* options = json::find(group, "options"); options && options->is_array()) {
            int position = 0;
            for (const Json& option : *options) {
                Json record = Json::object();
                // Ids that are not UUIDs, such as slugs made by `buildVariationsPayload`, are left
                // out, so the record carries no id.
                if (const auto id = UuidHelper::uuidOrNull(json::find(option, "id")))
                    record["id"] = text(*id);
                const qint64 adjustment = NumberHelper::toInt(json::find(option, "priceAdjustment"), 0);
                const qint64 price = std::clamp<qint64>(NumberHelper::saturatingAdd(basePrice, adjustment), 0, maxPrice);
                record["name"] = text(trimmedAt(option, "name"));
                record["price"] = price;
                record["displayOrder"] = position++;
                record["isActive"] = true;
                variations.push_back(std::move(record));
            }
        }
        Json record = Json::object();
        if (const auto id = UuidHelper::uuidOrNull(json::find(group, "id")))
            record["id"] = text(*id);
        record["title"] = text(trimmedAt(group, "title"));
        record["displayOrder"] = i;
        record["isActive"] = true;
        record["isTemplateLinked"] = linked;
        record["variations"] = std::move(variations);
        if (linked)
            record["templateId"] = text(templateId);
        if (const QString name = trimmedAt(group, "templateName"); !name.isEmpty())
            record["templateName"] = text(name);
        records.push_back(std::move(record));
    }
    return records;
}

// Validates and builds the add-on group records, stopping at the first failing group with
// `refusal` set.
std::optional<Json> item_save::buildApiAddOnGroups(
    const QList<ItemAddOnDraft>& drafts, const QString& itemType, QString& refusal)
{
    Json records = Json::array();
    for (int i = 0; i < drafts.size(); ++i) {
        const ItemAddOnDraft& draft = drafts.at(i);
        const QString templateName = draft.templateName.trimmed();
        const QString title = draft.title.trimmed();
        const QString templateId = draft.templateId.trimmed();
        const QString id = draft.id.trimmed();
        // A blank title falls back to the template's name, which is also what the refusal messages
        // quote.
        const QString name = title.isEmpty() ? templateName : title;
        // A template id that is set, kept linked, and not a UUID refuses the save rather than
        // quietly unlinking.
        if (!templateId.isEmpty() && !draft.unlinkTemplate && !UuidHelper::isUuid(templateId)) {
            refusal = addOnMissingTemplateText(name);
            return std::nullopt;
        }
        const bool linked = !templateId.isEmpty() && !draft.unlinkTemplate && UuidHelper::isUuid(templateId);
        if (name.isEmpty()) {
            refusal = addOnTitleRequiredText;
            return std::nullopt;
        }
        // Blank or bad min reads as 0 and blank or bad max as 1, both clamped to 999. For example,
        // min "3" with max left blank gives 3 > 1 and is refused.
        const qint64 minSelect = std::clamp<qint64>(wholeOr(draft.minSelectText, 0), 0, 999);
        const qint64 maxSelect = std::clamp<qint64>(wholeOr(draft.maxSelectText, 1), 1, 999);
        if (maxSelect < minSelect) {
            refusal = addOnMaxBelowMinText(name);
            return std::nullopt;
        }
        Json options = Json::array();
        for (int n = 1; n <= draft.options.size(); ++n) {
            const ItemAddOnOptionDraft& option = draft.options.at(n - 1);
            const QString optionName = option.name.trimmed();
            if (optionName.isEmpty()) {
                refusal = addOnOptionNameRequiredText(title, n);
                return std::nullopt;
            }
            options.push_back(Json{{"name", text(optionName)}, {"priceDelta", wholeOr(option.priceText, 0)},
                {"sortOrder", n - 1}, {"isActive", true}});
        }
        // Linked groups may have no options of their own; any other group needs one.
        if (!linked && options.empty()) {
            refusal = addOnNeedsOptionText(name);
            return std::nullopt;
        }
        Json record = Json::object();
        if (UuidHelper::isUuid(id))
            record["id"] = text(id);
        record["name"] = text(name);
        record["minSelect"] = minSelect;
        record["maxSelect"] = maxSelect;
        record["isRequired"] = draft.isRequired;
        record["sortOrder"] = i;
        record["isActive"] = true;
        record["isTemplateLinked"] = linked;
        const QString type = draft.applicableItemType.trimmed();
        // Groups without their own item type take the item's type.
        record["applicableItemType"] = text(type.isEmpty() ? itemType : type);
        if (linked)
            record["templateId"] = text(templateId);
        if (!templateName.isEmpty())
            record["templateName"] = text(templateName);
        record["options"] = std::move(options);
        records.push_back(std::move(record));
    }
    return records;
}

namespace {

// What a save sends, once the form has passed its checks.
struct CheckedItem {
    QString name;
    QString description;
    qint64 basePrice = 0;
    qint64 discount = 0;
    QString categoryId;
    QString itemType;
    // Add-on records already built by `buildApiAddOnGroups`, moved into the body.
    Json addOnGroups;
    bool allBranches = false;
    // Set whenever `allBranches` is false, since `plan` refuses a missing branch before building
    // this.
    std::optional<QString> branch;
};

// The body of the create, the branch override or the update of `checked`.
void writePayload(ItemSavePlan& plan, const ItemSaveInput& input, CheckedItem checked)
{
    const QString& name = checked.name;
    const QString& categoryId = checked.categoryId;
    const QString& itemType = checked.itemType;
    const qint64 basePrice = checked.basePrice;
    const qint64 discount = checked.discount;
    const bool allBranches = checked.allBranches;
    const std::optional<QString>& branch = checked.branch;
    // An empty description is sent as JSON null rather than "".
    const Json descriptionValue = checked.description.isEmpty() ? Json(nullptr) : text(checked.description);
    Json& body = plan.payload;
    // A new item is always created; the branch override and update paths need an existing record.
    if (!input.item) {
        plan.path = ItemSavePlan::Path::create;
        body["categoryId"] = text(categoryId);
        body["name"] = text(name);
        body["description"] = descriptionValue;
        body["basePrice"] = basePrice;
        body["discountPercent"] = discount;
        body["itemType"] = text(itemType);
        body["isFeatured"] = false;
        body["displayOrder"] = 1;
        body["isActive"] = true;
        body["variationGroups"] = Json::array();
        body["addOnGroups"] = std::move(checked.addOnGroups);
        body["availabilityScope"] = allBranches ? "ALL_BRANCHES" : "THIS_BRANCH_ONLY";
        // Sent only for single-branch items; `plan` has already made sure `branch` holds a value
        // here.
        if (!allBranches)
            body["branchId"] = text(*branch);
        return;
    }
    const MenuItemRecord& item = *input.item;
    plan.itemId = item.id;
    // An existing item saved for one branch, with a UUID branch, becomes a branch override. The
    // base price travels as `priceOverride`, and the item's availability, featured flag and order
    // are kept.
    if (!allBranches && UuidHelper::isUuid(branch)) {
        plan.path = ItemSavePlan::Path::branchOverride;
        plan.branchId = *branch;
        body["categoryId"] = text(categoryId);
        body["priceOverride"] = basePrice;
        body["discountPercent"] = discount;
        body["isAvailable"] = item.isAvailable;
        body["isFeatured"] = item.isFeatured;
        body["reason"] = text(item_save::overrideReason);
        body["name"] = text(name);
        body["description"] = descriptionValue;
        // An order of 0 or less is sent as 1.
        body["displayOrder"] = item.displayOrder > 0 ? item.displayOrder : 1;
        body["variationGroups"] = Json::array();
        body["addOnGroups"] = std::move(checked.addOnGroups);
        return;
    }
    plan.path = ItemSavePlan::Path::update;
    // The update path records the branch being viewed when it is a UUID, without sending it in the
    // body.
    if (UuidHelper::isUuid(branch))
        plan.viewedBranchId = *branch;
    body["categoryId"] = text(categoryId);
    body["name"] = text(name);
    body["description"] = descriptionValue;
    body["basePrice"] = basePrice;
    body["discountPercent"] = discount;
    body["itemType"] = text(itemType);
    body["isFeatured"] = item.isFeatured;
    body["displayOrder"] = item.displayOrder;
    body["isActive"] = item.isAvailable;
    body["variationGroups"] = Json::array();
    body["addOnGroups"] = std::move(checked.addOnGroups);
}

} // namespace

ItemSavePlan item_save::plan(const ItemSaveInput& input)
{
    ItemSavePlan plan;
    // Each refusal returns the plan with only `refusal` set; no path or body is filled.
    const auto refuse = [&plan](const QString& message) {
        plan.refusal = message;
        return plan;
    };
    const QString name = input.name.trimmed();
    const QString description = input.description.trimmed();
    const QString priceText = input.priceText.trimmed();
    const QString discountText = input.discountText.trimmed();
    const bool isNew = !input.item.has_value();

    if (name.isEmpty())
        return refuse(nameRequiredText);
    if (priceText.isEmpty())
        return refuse(priceRequiredText);
    if (discountText.isEmpty())
        return refuse(discountRequiredText);
    const std::optional<QString> editedId = isNew ? std::nullopt : std::optional<QString>(input.item->id);
    // Duplicate names are checked against the raw category key before the key itself is required.
    if (hasDuplicateName(name, input.categoryKey, input.allItems, editedId))
        return refuse(duplicateNameText);

    // Unparseable price text becomes 0, refused further down as not positive.
    const qint64 basePrice = wholeOr(priceText, 0);
    // The discount is clamped to 0..100, so "150" is sent as 100.
    const qint64 discount = std::clamp<qint64>(wholeOr(discountText, 0), 0, 100);
    const QString category = input.categoryKey.trimmed();
    if (category.isEmpty())
        return refuse(categoryRequiredText);
    const QString key = menu_catalog::categoryKey(category);
    const auto match = std::find_if(input.categories.cbegin(), input.categories.cend(),
        [&](const MenuCategory& c) { return c.key == key; });
    const QString categoryId = match == input.categories.cend() ? QString() : match->id.trimmed();
    // The category must match a known category whose id is a UUID.
    if (!UuidHelper::isUuid(categoryId))
        return refuse(invalidCategoryText);
    if (basePrice <= 0)
        return refuse(priceNotPositiveText);
    // A picked image or a stored path other than a "null"-like word satisfies the image rule.
    if (!input.hasPickedImage && !hasValidStoragePath(normalizedStoragePath(input.initialStoragePath)))
        return refuse(imageRequiredText);
    // An existing item cannot be saved until its variations have loaded, so its stored groups are
    // not replaced by an empty list.
    if (!isNew && !input.variationsLoaded)
        return refuse(stillLoadingText);

    // New items, and existing ones with no type, default to "PIZZA". The add-on groups inherit
    // this type.
    const QString itemType = [&] {
        const QString type = isNew ? QString() : input.item->itemType.trimmed();
        return type.isEmpty() ? QStringLiteral("PIZZA") : type;
    }();
    QString refusal;
    std::optional<QList<Json>> groups = buildVariationsPayload(input.variations, refusal);
    if (!groups)
        return refuse(refusal);
    std::optional<Json> addOnGroups = buildApiAddOnGroups(input.addOns, itemType, refusal);
    if (!addOnGroups)
        return refuse(refusal);

    // Only a tenant owner can make an item available in all branches; for anyone else the flag is
    // ignored.
    const bool allBranches = input.role == AdminRole::tenantOwner && input.availableForAllBranches;
    const std::optional<QString> branch = branchForItem(input.selectedApiBranchId, input.profileBranchId);
    if (!allBranches && !branch)
        return refuse(branchRequiredText);

    plan.groups = std::move(*groups);
    plan.basePrice = basePrice;
    // The upload's file name derives from the trimmed item name, for example "Garlic Bread" gives
    // "garlic-bread.png".
    plan.imageFileName = slugify(name) + QStringLiteral(".png");
    writePayload(plan, input,
        CheckedItem{name, description, basePrice, discount, categoryId, itemType, std::move(*addOnGroups), allBranches,
            branch});
    return plan;
}
