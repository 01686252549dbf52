#pragma once

// Small readers and writers of the item editor's group maps, shared by its
// reads of stored groups and the groups it copies from templates.

#include "helpers/json.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <functional>

namespace item_group_maps {

// A lenient flag: a bool as it is, a number true unless 0, text "true", "1",
// "yes" (any case) true, "" (or none) `fallback`, anything else false.
inline bool lenientBool(const Json* value, bool fallback)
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

inline Json text(const QString& value) { return Json(json::toStd(value)); }

inline QString textAt(const Json& map, const char* key) { return json::textOf(json::find(map, key)); }

// Ascending by `key`, equal keys by the name's text with letter case
// (capitals first).
inline void sortByKeyThenName(QList<Json>& maps, const std::function<qint64(const Json&)>& key)
{
    std::stable_sort(maps.begin(), maps.end(), [&](const Json& a, const Json& b) {
        const qint64 ka = key(a);
        const qint64 kb = key(b);
        if (ka != kb)
            return ka < kb;
        return textAt(a, "name") < textAt(b, "name");
    });
}

// The local group map of one stored variation group, read from `source`
// against `basePrice`: the first option at the base price is the default,
// else the first option.
inline Json optionMap(const Json& entry, const QString& name, qint64 adjustment, bool isDefault)
{
    return Json{{"id", text(textAt(entry, "id"))}, {"name", text(name)}, {"priceAdjustment", adjustment},
        {"isDefault", isDefault}};
}

inline void ensureDefault(Json& options)
{
    if (options.empty())
        return;
    for (const Json& option : options) {
        if (option.value("isDefault", false))
            return;
    }
    options[0]["isDefault"] = true;
}

} // namespace item_group_maps
