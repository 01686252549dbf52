#pragma once

// Variation templates and add-on groups as the template pages read them: the
// two list entries, the options of one template or group as they are edited,
// and the orders in which they are listed.

#include "helpers/json.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a template page edits: a variation template (a single choice such as a
// size, whose first option is the default at no extra cost) or an add-on
// group (extras with a minimum and a maximum number of choices).
enum class TemplateKind { variation, addonGroup };

// One entry of the backend's variation template list.
struct VariationTemplateSummary {
    QString id;
    QString name;
    QString selectionTitle;
    QString description;

    static VariationTemplateSummary fromMap(const Json& map);
    // The pill of its tile: the selection title, else the description ("" shows none).
    QString pillText() const;
    bool operator==(const VariationTemplateSummary&) const = default;
};

// One entry of the backend's add-on group list.
struct AddonTemplateSummary {
    QString id;
    QString name;
    qint64 minSelect = 0;
    qint64 maxSelect = 1;
    qint64 sortOrder = 0;

    static AddonTemplateSummary fromMap(const Json& map);
    // "Min 0 | Max 1"
    QString pillText() const;
    bool operator==(const AddonTemplateSummary&) const = default;
};

namespace template_records {

// The list as shown: entries without an id dropped, the rest by lower-cased name.
QList<VariationTemplateSummary> variationTemplatesFrom(const QList<Json>& maps);
// The list as shown: entries without an id dropped, the rest by sort order,
// then by lower-cased name.
QList<AddonTemplateSummary> addonTemplatesFrom(const QList<Json>& maps);

} // namespace template_records

// One option of a template or group as it is edited. Prices are kept as
// typed and read when the template is saved.
struct EditableTemplateOption {
    QString id;           // "" until the backend has it
    QString name;
    QString priceText;    // whole currency units, as typed
    int sortOrder = 1;    // 1-based position in the list
    Json attributes = Json::object(); // sent back unchanged (variation templates)

    static EditableTemplateOption empty(int sortOrder);
    bool operator==(const EditableTemplateOption&) const = default;
};

namespace template_records {

// The options as the backend lists them, in editing order: by "displayOrder"
// (else "sortOrder"), then by name with letter case; options without a name
// are left out. Positions count from 1.
QList<EditableTemplateOption> optionsFrom(const QList<Json>& maps);

} // namespace template_records
