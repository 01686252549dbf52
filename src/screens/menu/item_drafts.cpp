/*
 * These functions convert the item editor's drafts to and from JSON maps: variation groups and
 * their options, add-on templates and their option previews, and an item's add-on groups. Prices
 * and limits stay as text while they are edited. toMap turns them into whole numbers, with 0 for
 * text that is not one. A linked draft keeps a snapshot of the fields that follow its template.
 * restoreLinkedSnapshot reads the snapshot back, so unlinking and then relinking returns the group
 * to those values.
 */
#include "screens/menu/item_drafts.h"

#include "helpers/number_helper.h"

#include <algorithm>

namespace {

// The text of a member; "" when missing or null.
QString textOf(const Json& map, const char* key) { return json::textOf(json::find(map, key)); }

// Only a JSON boolean true counts. The text "true" and the number 1 do not.
bool isTrue(const Json* value) { return value && value->is_boolean() && value->get<bool>(); }

// A whole number from text; 0 when it is not one.
qint64 wholeOrZero(const QString& text) { return NumberHelper::parseInt(text).value_or(0); }

// A null or non-array list gives no options, and non-object entries are skipped.
template <typename Option>
QList<Option> optionsFrom(const Json* list)
{
    QList<Option> options;
    if (!list || !list->is_array())
        return options;
    for (const Json& entry : *list) {
        if (entry.is_object())
            options.append(Option::fromMap(entry));
    }
    return options;
}

} // namespace

// ---- Variation groups -------------------------------------------------------------------

VariationOptionDraft VariationOptionDraft::empty(bool isDefault)
{
    VariationOptionDraft option;
    option.isDefault = isDefault;
    return option;
}

VariationOptionDraft VariationOptionDraft::fromMap(const Json& map)
{
    VariationOptionDraft option;
    option.id = textOf(map, "id");
    option.name = textOf(map, "name");
    // When "priceAdjustment" is absent, the price text keeps its default.
    if (const Json* price = json::present(map, "priceAdjustment"))
        option.priceText = json::textOf(price);
    option.isDefault = isTrue(json::find(map, "isDefault"));
    if (const Json* priceBy = json::find(map, "priceBy"); priceBy && priceBy->is_object()) {
        for (auto it = priceBy->begin(); it != priceBy->end(); ++it) {
            const Json& value = it.value();
            qint64 amount = 0;
            // Each priceBy member may be a number or text. Text that does not parse becomes 0, so
            // {"L": "50"} gives 50 and {"L": "abc"} gives 0.
            if (value.is_number())
                amount = NumberHelper::toInt(value, 0);
            else
                amount = NumberHelper::parseInt(json::textOf(value)).value_or(0);
            option.priceBy[it.key()] = amount;
        }
    }
    return option;
}

Json VariationOptionDraft::toMap() const
{
    // The id is written untrimmed while the name is trimmed. Price text that is not a whole
    // number, such as "abc", is written as 0.
    Json map{{"id", json::toStd(id)}, {"name", json::toStd(name.trimmed())},
        {"priceAdjustment", wholeOrZero(priceText)}, {"isDefault", isDefault}};
    // priceBy is written only when it is a non-empty object.
    if (priceBy.is_object() && !priceBy.empty())
        map["priceBy"] = priceBy;
    return map;
}

VariationDraft VariationDraft::empty() { return {}; }

VariationDraft VariationDraft::fromMap(const Json& map)
{
    VariationDraft draft;
    // Any selection type other than "multi", compared case-insensitively, becomes "single".
    const bool multi = textOf(map, "selectionType").toLower() == QLatin1String("multi");
    draft.selectionType = multi ? QStringLiteral("multi") : QStringLiteral("single");
    draft.templateId = textOf(map, "templateId").trimmed();
    draft.templateName = textOf(map, "templateName").trimmed();
    qint64 maxSelect = multi ? NumberHelper::toInt(json::present(map, "maxSelect"), 1) : 1;
    // A single group always has a maximum of 1. A multi group's "maxSelect" defaults to 1 and is
    // clamped to 1..999, so 0 becomes 1 and 5000 becomes 999.
    maxSelect = std::clamp<qint64>(maxSelect, 1, 999);
    // The stored minimum is not read: it is always 0 for multi and 1 for single.
    draft.minSelectText = multi ? QStringLiteral("0") : QStringLiteral("1");
    draft.maxSelectText = QString::number(maxSelect);
    draft.options = optionsFrom<VariationOptionDraft>(json::find(map, "options"));
    // A group with neither a template id nor a template name is treated as custom (unlinked).
    // Otherwise "_unlinkTemplate" counts when it is boolean true or the text "true" in any case.
    if (draft.templateId.isEmpty() && draft.templateName.isEmpty()) {
        draft.unlinkTemplate = true;
    } else {
        const Json* unlink = json::find(map, "_unlinkTemplate");
        draft.unlinkTemplate
            = isTrue(unlink) || (unlink && !unlink->is_boolean() && json::textOf(unlink).trimmed().toLower() == "true");
    }
    draft.id = textOf(map, "id");
    draft.title = textOf(map, "title");
    draft.optionsExpanded = isTrue(json::find(map, "_optionsExpanded"));
    if (const Json* dependsOn = json::present(map, "dependsOn"))
        draft.dependsOn = json::textOf(dependsOn);
    // hidePrice and the snapshot are reset whatever the map holds.
    draft.hidePrice = false;
    draft.linkedSnapshot.reset();
    return draft;
}

bool VariationDraft::usesTemplate() const
{
    return !templateId.trimmed().isEmpty() || !templateName.trimmed().isEmpty();
}

bool VariationDraft::isLocalTemplate() const { return templateId.trimmed().startsWith(QLatin1String("local_")); }

Json VariationDraft::snapshot() const
{
    Json options = Json::array();
    for (const VariationOptionDraft& option : this->options)
        options.push_back(option.toMap());
    return Json{{"title", json::toStd(title.trimmed())}, {"hidePrice", hidePrice}, {"options", options}};
}

void VariationDraft::restoreLinkedSnapshot()
{
    // Without a snapshot the draft is left unchanged.
    if (!linkedSnapshot)
        return;
    const Json copy = *linkedSnapshot;
    title = textOf(copy, "title");
    hidePrice = isTrue(json::find(copy, "hidePrice"));
    options = optionsFrom<VariationOptionDraft>(json::find(copy, "options"));
}

// ---- Add-on templates -------------------------------------------------------------------

AddonOptionPreview AddonOptionPreview::fromMap(const Json& map)
{
    // The price is read from "priceDelta", else "price", and defaults to 0.
    return {textOf(map, "id").trimmed(), textOf(map, "name").trimmed(),
        NumberHelper::toInt(json::firstPresent(map, {"priceDelta", "price"}), 0)};
}

AddonGroupDraft AddonGroupDraft::fromMap(const Json& map)
{
    AddonGroupDraft group;
    group.id = textOf(map, "id").trimmed();
    group.name = textOf(map, "name").trimmed();
    // An absent minSelect or maxSelect becomes 0 here.
    group.minSelect = NumberHelper::toInt(json::present(map, "minSelect"), 0);
    group.maxSelect = NumberHelper::toInt(json::present(map, "maxSelect"), 0);
    group.sortOrder = NumberHelper::toInt(json::present(map, "sortOrder"), 0);
    // Either "required" or "isRequired" being boolean true makes the group required.
    group.isRequired = isTrue(json::find(map, "required")) || isTrue(json::find(map, "isRequired"));
    return group;
}

AddonGroupDraft AddonGroupDraft::copyWith(QList<AddonOptionPreview> newOptions) const
{
    AddonGroupDraft copy = *this;
    copy.options = std::move(newOptions);
    return copy;
}

// ---- Add-on groups of the item ----------------------------------------------------------

ItemAddOnOptionDraft ItemAddOnOptionDraft::fromMap(const Json& map)
{
    ItemAddOnOptionDraft option;
    option.id = textOf(map, "id").trimmed();
    option.name = textOf(map, "name");
    if (const Json* price = json::firstPresent(map, {"priceDelta", "priceAdjustment", "price"}))
        option.priceText = json::textOf(price);
    return option;
}

Json ItemAddOnOptionDraft::toMap() const
{
    return Json{{"id", json::toStd(id)}, {"name", json::toStd(name.trimmed())}, {"priceDelta", wholeOrZero(priceText)}};
}

ItemAddOnDraft ItemAddOnDraft::empty(const QString& id)
{
    ItemAddOnDraft draft;
    draft.id = id;
    return draft;
}

ItemAddOnDraft ItemAddOnDraft::fromTemplate(const AddonGroupDraft& source)
{
    ItemAddOnDraft draft;
    draft.templateId = source.id;
    // The id is cleared so the group is new to the item. The applicable item type keeps its
    // default.
    draft.id.clear();
    draft.templateName = source.name;
    draft.title = source.name;
    draft.minSelectText = QString::number(source.minSelect);
    draft.maxSelectText = QString::number(source.maxSelect);
    draft.isRequired = source.isRequired;
    draft.unlinkTemplate = false;
    draft.optionsExpanded = false;
    for (const AddonOptionPreview& preview : source.options)
        draft.options.append({preview.id, preview.name, QString::number(preview.priceDelta)});
    // The snapshot is taken after the fields are set, so it holds the template's values.
    draft.captureLinkedSnapshot();
    return draft;
}

ItemAddOnDraft ItemAddOnDraft::fromExistingCustom(const QString& applicableItemType, const QString& id,
    bool isRequired, qint64 maxSelect, qint64 minSelect, const QString& name, QList<ItemAddOnOptionDraft> options)
{
    ItemAddOnDraft draft;
    draft.id = id;
    draft.title = name;
    draft.minSelectText = QString::number(minSelect);
    draft.maxSelectText = QString::number(maxSelect);
    draft.isRequired = isRequired;
    draft.applicableItemType = applicableItemType;
    // A custom group is always unlinked and gets no snapshot.
    draft.unlinkTemplate = true;
    draft.optionsExpanded = false;
    draft.options = std::move(options);
    return draft;
}

ItemAddOnDraft ItemAddOnDraft::fromExistingLinkedTemplate(const QString& applicableItemType, const QString& id,
    bool isRequired, qint64 maxSelect, qint64 minSelect, const QString& name, QList<ItemAddOnOptionDraft> options,
    const QString& templateId, const QString& templateName)
{
    ItemAddOnDraft draft
        = fromExistingCustom(applicableItemType, id, isRequired, maxSelect, minSelect, name, std::move(options));
    draft.templateId = templateId;
    draft.templateName = templateName;
    draft.unlinkTemplate = false;
    // Here the snapshot holds the stored values, because this group's template is not among the
    // loaded ones.
    draft.captureLinkedSnapshot();
    return draft;
}

Json ItemAddOnDraft::snapshot() const
{
    Json list = Json::array();
    for (const ItemAddOnOptionDraft& option : options)
        list.push_back(option.toMap());
    // The limits go into the snapshot as trimmed text, not as numbers.
    return Json{{"title", json::toStd(title.trimmed())}, {"min", json::toStd(minSelectText.trimmed())},
        {"max", json::toStd(maxSelectText.trimmed())}, {"required", isRequired}, {"options", list}};
}

void ItemAddOnDraft::restoreLinkedSnapshot()
{
    if (!linkedSnapshot)
        return;
    const Json copy = *linkedSnapshot;
    title = textOf(copy, "title");
    const Json* min = json::present(copy, "min");
    // A missing min or max restores as "0" or "1". Options come back through toMap, so a price
    // text of "abc" returns as "0".
    minSelectText = min ? json::textOf(min) : QStringLiteral("0");
    const Json* max = json::present(copy, "max");
    maxSelectText = max ? json::textOf(max) : QStringLiteral("1");
    isRequired = isTrue(json::find(copy, "required"));
    options = optionsFrom<ItemAddOnOptionDraft>(json::find(copy, "options"));
}
