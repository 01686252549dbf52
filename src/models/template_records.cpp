/*
 * Turns backend maps into the template pages' list entries and editable options. The two list
 * builders read each map through fromMap, drop entries whose trimmed id is empty and stable-sort
 * the rest; optionsFrom sorts the raw maps first and only then builds options, numbering positions
 * after unnamed ones are skipped.
 */
#include "models/template_records.h"

#include "helpers/number_helper.h"

#include <algorithm>

namespace {

QString textAt(const Json& map, const char* key) { return json::trimmedText(json::present(map, key)); }

qint64 wholeAt(const Json& map, const char* key, qint64 fallback)
{
    return NumberHelper::toInt(json::present(map, key), fallback);
}

} // namespace

VariationTemplateSummary VariationTemplateSummary::fromMap(const Json& map)
{
    return {textAt(map, "id"), textAt(map, "name"), textAt(map, "selectionTitle"), textAt(map, "description")};
}

QString VariationTemplateSummary::pillText() const
{
    const QString title = selectionTitle.trimmed();
    // A blank title gives way: title "  " with description "Pick one" gives "Pick one".
    return title.isEmpty() ? description.trimmed() : title;
}

AddonTemplateSummary AddonTemplateSummary::fromMap(const Json& map)
{
    // An absent maxSelect gives 1, so the pill reads "Min 0 | Max 1".
    return {textAt(map, "id"), textAt(map, "name"), wholeAt(map, "minSelect", 0), wholeAt(map, "maxSelect", 1),
        wholeAt(map, "sortOrder", 0)};
}

QString AddonTemplateSummary::pillText() const
{
    return QStringLiteral("Min %1 | Max %2").arg(minSelect).arg(maxSelect);
}

QList<VariationTemplateSummary> template_records::variationTemplatesFrom(const QList<Json>& maps)
{
    QList<VariationTemplateSummary> list;
    for (const Json& map : maps) {
        VariationTemplateSummary entry = VariationTemplateSummary::fromMap(map);
        if (!entry.id.isEmpty())
            list.append(std::move(entry));
    }
    // The sort is stable, so names equal ignoring case, such as "Large" and "large", keep the
    // backend's order.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.name.toLower() < b.name.toLower();
    });
    return list;
}

QList<AddonTemplateSummary> template_records::addonTemplatesFrom(const QList<Json>& maps)
{
    QList<AddonTemplateSummary> list;
    for (const Json& map : maps) {
        AddonTemplateSummary entry = AddonTemplateSummary::fromMap(map);
        if (!entry.id.isEmpty())
            list.append(std::move(entry));
    }
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        // An entry with sort order 1 comes before one with 2 whatever their names.
        if (a.sortOrder != b.sortOrder)
            return a.sortOrder < b.sortOrder;
        return a.name.toLower() < b.name.toLower();
    });
    return list;
}

EditableTemplateOption EditableTemplateOption::empty(int sortOrder)
{
    // A new row has no id or name and the price text "0".
    return {QString(), QString(), QStringLiteral("0"), sortOrder, Json::object()};
}

QList<EditableTemplateOption> template_records::optionsFrom(const QList<Json>& maps)
{
    // Keeps pointers into maps, which outlive this call, so sorting never copies the JSON.
    struct Keyed {
        qint64 order;
        QString rawName;
        const Json* map;
    };
    QList<Keyed> keyed;
    for (const Json& map : maps) {
        // displayOrder wins over sortOrder; with neither, the key is 0 and the option sorts among
        // the first.
        keyed.append({NumberHelper::toInt(json::firstPresent(map, {"displayOrder", "sortOrder"}), 0),
            json::textOf(json::present(map, "name")), &map});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.order != b.order)
            return a.order < b.order;
        // Raw, untrimmed text with letter case: "Zest" sorts before "apple".
        return a.rawName < b.rawName;
    });

    QList<EditableTemplateOption> options;
    int position = 1;
    for (const Keyed& entry : keyed) {
        const Json& map = *entry.map;
        const QString name = textAt(map, "name");
        // Positions count only kept options: three maps with the middle one unnamed give positions
        // 1 and 2.
        if (name.isEmpty())
            continue;
        const Json* attributes = json::find(map, "attributes");
        // The price (priceDelta, else price, else 0) is stored as text; attributes are kept only
        // when an object.
        options.append({textAt(map, "id"), name,
            QString::number(NumberHelper::toInt(json::firstPresent(map, {"priceDelta", "price"}), 0)), position++,
            attributes && attributes->is_object() ? *attributes : Json::object()});
    }
    return options;
}
