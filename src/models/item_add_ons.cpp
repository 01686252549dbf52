/*
 * Reads an order item's add-ons from each key of keys() in turn. addOnsReadList turns one key's
 * list into titled groups and a list of untitled option names. read then adds the untitled names
 * as one group with an empty title, folds same-title groups of that key together with
 * addOnsMergeInto, and merges the result into the item's list; the receipt reading skips a title
 * an earlier key already gave. valueText is the one path by which any option value becomes text,
 * recursing through lists and option maps.
 */
#include "models/item_add_ons.h"

#include <algorithm>

namespace {

// Returns null for any non-object, so a scalar or list entry never reaches json::firstPresent.
const Json* addOnsFirstOf(const Json& object, std::initializer_list<const char*> keys)
{
    if (!object.is_object())
        return nullptr;
    return json::firstPresent(object, keys);
}

void addOnsReadList(const Json& list, item_add_ons::Reading reading, QList<item_add_ons::Group>& groups,
                    QStringList& untitled)
{
    const bool receipt = reading == item_add_ons::Reading::receipt;
    using item_add_ons::valueText;
    for (const Json& entry : list) {
        // A bare scalar or list entry is an option name with no group; valueText joins a list's
        // names with ", " into one name.
        if (!entry.is_object()) {
            const QString text = valueText(&entry);
            if (!text.isEmpty())
                untitled << text;
            continue;
        }
        const Json* options = addOnsFirstOf(entry, {"selectedOptions", "options", "items", "children"});
        // An options list that yields no text does not end the entry: it falls through and the
        // entry is then read as a single option map.
        if (options && options->is_array()) {
            QStringList values;
            for (const Json& option : *options) {
                const QString text = valueText(&option);
                if (!text.isEmpty())
                    values << text;
            }
            if (!values.isEmpty()) {
                const Json* group = receipt ? addOnsFirstOf(entry, {"groupName", "groupTitle", "selectionTitle", "name", "title"})
                                            : addOnsFirstOf(entry, {"groupName", "name", "title"});
                // A group map with no title key gets an empty title, so it later merges with the
                // key's untitled line. Example: [{"options":["Mayo"]}, "Ketchup"] gives one
                // untitled group with the options Mayo, then Ketchup.
                groups.append({group ? json::textOf(*group).trimmed() : QString(), values});
                continue;
            }
        }
        QString text;
        QString group;
        if (!receipt) {
            text = valueText(
                addOnsFirstOf(entry, {"optionName", "selectedOptionName", "modifierName", "name", "title", "label"}));
            group = valueText(addOnsFirstOf(entry, {"groupName", "modifierGroupName", "groupTitle"}));
        } else if (const Json* named = addOnsFirstOf(entry, {"groupName", "modifierGroupName", "groupTitle", "selectionTitle"})) {
            // The group is named: a "title" can only be the option's.
            group = valueText(named);
            text = valueText(addOnsFirstOf(
                entry, {"optionName", "selectedOptionName", "modifierName", "name", "label", "value", "title"}));
        } else {
            // {"title": "Dip", "label": "Garlic"}: the title is the group's; a
            // title alone names no option and prints nothing.
            group = valueText(addOnsFirstOf(entry, {"title"}));
            text = valueText(addOnsFirstOf(entry, {"optionName", "selectedOptionName", "modifierName", "name", "label", "value"}));
        }
        // An entry with a group but no option name is dropped; an option with a group becomes a
        // one-option group, joined later with others of the same title.
        if (!text.isEmpty() && !group.isEmpty())
            groups.append({group, {text}});
        else if (!text.isEmpty())
            untitled << text;
    }
}

} // namespace

namespace item_add_ons {

const QList<const char*>& keys()
{
    static const QList<const char*> list{
        "addOns", "addons", "addOnGroups", "addonGroups", "selectedAddOns", "modifiers", "modifierOptions"};
    return list;
}

QString valueText(const Json* value)
{
    if (!value || value->is_null())
        return {};
    if (value->is_array()) {
        QStringList parts;
        for (const Json& entry : *value) {
            const QString text = valueText(&entry);
            if (!text.isEmpty())
                parts << text;
        }
        return parts.join(QStringLiteral(", "));
    }
    // The value found under these keys is read by this function again, so a nested map or list
    // yields its own text.
    if (value->is_object()) {
        return valueText(addOnsFirstOf(*value, {"optionName", "selectedOptionName", "selectedOption", "variationName",
            "selectedVariationName", "name", "title", "label", "value"}));
    }
    return json::textOf(*value).trimmed();
}

namespace {

// Options of one group given one by one ({"optionName", "groupName"} each)
// make one line: into `groups`, a group of a title already there adds its
// options to that line, in order.
void addOnsMergeInto(QList<Group>& groups, const Group& group)
{
    // Titles match case-insensitively and the first title seen is the one kept; options match
    // exactly, so "Mayo" and "mayo" both stay.
    auto same = std::find_if(groups.begin(), groups.end(), [&](const Group& g) {
        return g.title.compare(group.title, Qt::CaseInsensitive) == 0;
    });
    if (same == groups.end()) {
        groups.append(group);
        return;
    }
    for (const QString& option : group.options) {
        if (!same->options.contains(option))
            same->options.append(option);
    }
}

} // namespace

QList<Group> read(const Json& item, Reading reading)
{
    QList<Group> merged;
    if (!item.is_object())
        return merged;
    for (const char* key : keys()) {
        const Json* value = json::present(item, key);
        if (!value || !value->is_array())
            continue;
        QList<Group> groups;
        QStringList untitled;
        addOnsReadList(*value, reading, groups, untitled);
        // Untitled names come after the key's titled groups.
        if (!untitled.isEmpty())
            groups.append({QString(), untitled});
        QList<Group> ofKey;
        for (const Group& group : std::as_const(groups))
            addOnsMergeInto(ofKey, group);
        for (const Group& group : std::as_const(ofKey)) {
            // The receipt reads each key apart: the first key that gives a
            // line of a title (the untitled one included) keeps it, and the
            // same line of a later key is left off.
            const bool taken = std::any_of(merged.cbegin(), merged.cend(), [&](const Group& g) {
                return g.title.compare(group.title, Qt::CaseInsensitive) == 0;
            });
            // Example: "addOns" gives Size: Large and "modifiers" gives size: Extra; the card
            // returns Size: Large, Extra, while the receipt returns Size: Large.
            if (reading == Reading::receipt && taken)
                continue;
            addOnsMergeInto(merged, group);
        }
    }
    return merged;
}

} // namespace item_add_ons
