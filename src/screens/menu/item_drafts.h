#pragma once

// The item editor's groups while they are edited: a variation group (one
// priced choice such as a size) and an add-on group (extras with limits),
// each with its options and the values it had while it followed its
// template; and the add-on templates the editor offers, with their options.
//
// Drafts are plain values: the texts the user types live in them as typed
// and are read only when the item is saved. Nothing here calls the backend.

#include "helpers/json.h"

#include <QList>
#include <QString>

#include <optional>

// One option of a variation group.
struct VariationOptionDraft {
    QString id;                          // as read; "" for an option added here
    QString name;
    QString priceText = QStringLiteral("0"); // adjustment over the base price, as typed
    bool isDefault = false;
    Json priceBy = Json::object();       // text -> whole number; carried, never filled here

    static VariationOptionDraft empty(bool isDefault);
    // {"id", "name", "priceAdjustment", "isDefault", "priceBy"} read leniently.
    static VariationOptionDraft fromMap(const Json& map);
    // The same form: the name trimmed, the adjustment as a whole number (0
    // when the text is not one), "priceBy" only when not empty.
    Json toMap() const;
};

// One variation group of the item.
struct VariationDraft {
    QString id;                 // the backend's id as read; "" for a group added here
    QString title;
    QString templateId;         // "" without template; "local_..." for one not yet on the backend
    QString templateName;       // shown read-only
    bool unlinkTemplate = true; // the values are the item's own
    QString selectionType = QStringLiteral("single");
    bool hidePrice = false;
    bool optionsExpanded = true;
    QString minSelectText = QStringLiteral("1");
    QString maxSelectText = QStringLiteral("1");
    std::optional<QString> dependsOn;
    QList<VariationOptionDraft> options;
    std::optional<Json> linkedSnapshot;

    static VariationDraft empty();
    // A group from its local map ("selectionType", "templateId",
    // "templateName", "maxSelect", "options", "_unlinkTemplate", "id",
    // "title", "_optionsExpanded", "dependsOn").
    static VariationDraft fromMap(const Json& map);

    // A template id or a template name (either counts).
    bool usesTemplate() const;
    bool isLocalTemplate() const;
    // Follows its template: uses one, not unlinked, and not a local one.
    bool isLinked() const { return usesTemplate() && !unlinkTemplate && !isLocalTemplate(); }
    bool isMulti() const { return selectionType == QLatin1String("multi"); }

    // {"title", "hidePrice", "options"} of the current values.
    Json snapshot() const;
    void captureLinkedSnapshot() { linkedSnapshot = snapshot(); }
    // Title, hidePrice and options back from the snapshot (none: no change);
    // the id, template, limits and expansion stay.
    void restoreLinkedSnapshot();
};

// One option of an add-on template.
struct AddonOptionPreview {
    QString id;
    QString name;
    qint64 priceDelta = 0;

    // "priceDelta", else "price"; 0 when neither reads as a whole number.
    static AddonOptionPreview fromMap(const Json& map);
    bool operator==(const AddonOptionPreview&) const = default;
};

// One add-on template as the editor's chooser offers it.
struct AddonGroupDraft {
    QString id;
    QString name;
    qint64 minSelect = 0;
    qint64 maxSelect = 0;
    qint64 sortOrder = 0;
    bool isRequired = false;
    QList<AddonOptionPreview> options;

    // Without options; a missing or unreadable number is 0.
    static AddonGroupDraft fromMap(const Json& map);
    AddonGroupDraft copyWith(QList<AddonOptionPreview> newOptions) const;
    bool operator==(const AddonGroupDraft&) const = default;
};

// One option of an item's add-on group.
struct ItemAddOnOptionDraft {
    QString id;
    QString name;
    QString priceText = QStringLiteral("0");

    static ItemAddOnOptionDraft empty() { return {}; }
    // The price text of the first present of "priceDelta", "priceAdjustment", "price".
    static ItemAddOnOptionDraft fromMap(const Json& map);
    // {"id", "name" trimmed, "priceDelta" as a whole number}.
    Json toMap() const;
};

// One add-on group of the item.
struct ItemAddOnDraft {
    QString templateId;          // "" for a group of the item's own
    QString id;                  // backend id, "" or a local id
    QString templateName;
    QString title;
    QString minSelectText = QStringLiteral("0");
    QString maxSelectText = QStringLiteral("1");
    bool isRequired = false;
    QString applicableItemType = QStringLiteral("PIZZA");
    bool unlinkTemplate = true;
    bool optionsExpanded = true;
    QList<ItemAddOnOptionDraft> options;
    std::optional<Json> linkedSnapshot;

    static ItemAddOnDraft empty(const QString& id);
    // A linked copy of a template, with its snapshot.
    static ItemAddOnDraft fromTemplate(const AddonGroupDraft& source);
    // A stored group of the item: its own values, or linked to a template.
    static ItemAddOnDraft fromExistingCustom(const QString& applicableItemType, const QString& id, bool isRequired,
        qint64 maxSelect, qint64 minSelect, const QString& name, QList<ItemAddOnOptionDraft> options);
    static ItemAddOnDraft fromExistingLinkedTemplate(const QString& applicableItemType, const QString& id,
        bool isRequired, qint64 maxSelect, qint64 minSelect, const QString& name,
        QList<ItemAddOnOptionDraft> options, const QString& templateId, const QString& templateName);

    // Only a template id counts (a name alone does not).
    bool usesTemplate() const { return !templateId.trimmed().isEmpty(); }
    bool isLinked() const { return usesTemplate() && !unlinkTemplate; }

    // {"title", "min", "max", "required", "options"} of the current values.
    Json snapshot() const;
    void captureLinkedSnapshot() { linkedSnapshot = snapshot(); }
    // Title, limits, required and options back from the snapshot (none: no
    // change); the template, id, item type and expansion stay.
    void restoreLinkedSnapshot();
};
