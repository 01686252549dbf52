#pragma once

// The save of the item editor, planned without sending anything: the form's
// texts, the group drafts, the signed-in role and the branch give either the
// text of the first check that refuses the save (checked in a fixed order)
// or what to send: the variation groups whose templates are to be resolved
// (found by name or created), then one item write on one of three paths
// (create, restaurant-wide update, or the branch's override) with its body.
//
// The variation groups go into the body only after their templates have
// been resolved (buildApiVariationGroups), so the planned body holds an
// empty "variationGroups" in its place. Likewise the restaurant-wide
// update's "isFeatured", "displayOrder" and "isActive" are the restaurant-
// wide record's own, read just before the write: the edited item was read
// for the selected branch, whose flags belong to that branch alone.

#include "helpers/json.h"
#include "models/admin_role.h"
#include "models/menu_catalog.h"
#include "models/template_records.h"
#include "screens/menu/item_drafts.h"

#include <QList>
#include <QString>

#include <optional>

struct ItemSaveInput {
    QString name;
    QString description;
    QString priceText;
    QString discountText;
    QString categoryKey;            // the selected category's key
    QList<MenuCategory> categories; // those the editor offers
    // The edited item; none for a new one.
    std::optional<MenuItemRecord> item;
    QList<MenuItemRecord> allItems; // the menu list's items (the duplicate test)
    bool hasPickedImage = false;
    QString initialStoragePath;
    bool variationsLoaded = true;
    QList<VariationDraft> variations;
    QList<ItemAddOnDraft> addOns;
    AdminRole role = AdminRole::customer;
    bool availableForAllBranches = false;
    std::optional<QString> selectedApiBranchId; // the console's branch choice
    std::optional<QString> profileBranchId;     // the member's own branch
};

struct ItemSavePlan {
    enum class Path { create, update, branchOverride };

    QString refusal; // not empty: nothing is sent
    Path path = Path::create;
    // Local group maps: "id", "title", "options" ("id", "name",
    // "priceAdjustment"), "_unlinkTemplate", "templateId", "templateName".
    QList<Json> groups;
    qint64 basePrice = 0;
    Json payload = Json::object();
    QString itemId;
    QString branchId;      // the override's branch
    // The restaurant-wide update: the branch the console shows (a UUID), whose
    // own values the backend keeps over the restaurant's; "" without one.
    QString viewedBranchId;
    QString imageFileName; // "<slug of the name>.png"

    bool isNew() const { return path == Path::create; }
};

namespace item_save {

inline const QString nameRequiredText = QStringLiteral("Name is required.");
inline const QString priceRequiredText = QStringLiteral("Price is required.");
inline const QString discountRequiredText = QStringLiteral("Discount is required (enter 0 if none).");
inline const QString duplicateNameText = QStringLiteral("This category already has an item with this name.");
inline const QString categoryRequiredText = QStringLiteral("Category is required.");
inline const QString invalidCategoryText = QStringLiteral("Please select a valid server category.");
inline const QString priceNotPositiveText = QStringLiteral("Price must be greater than 0.");
inline const QString imageRequiredText = QStringLiteral("Please select a square PNG/JPG/JPEG image.");
inline const QString stillLoadingText = QStringLiteral("Item details are still loading. Please try again.");
inline const QString branchRequiredText = QStringLiteral("Please select a branch first.");
inline const QString variationTitleRequiredText = QStringLiteral("Variation title is required.");
inline const QString duplicateVariationTitleText = QStringLiteral("Two variations cannot have the same title.");
inline const QString addOnTitleRequiredText = QStringLiteral("Add-on group title is required.");
inline const QString overrideReason = QStringLiteral("Admin menu update");
inline constexpr qint64 maxPrice = 1000000000;

QString variationOptionNameRequiredText(const QString& title, int position);
QString variationNeedsOptionText(const QString& title);
QString addOnMissingTemplateText(const QString& name);
QString addOnMaxBelowMinText(const QString& name);
QString addOnOptionNameRequiredText(const QString& title, int position);
QString addOnNeedsOptionText(const QString& name);
QString templateCreateFailedText(const QString& templateName);

// "Chicken Tikka (Large)" -> "chicken-tikka-large"; "item" when nothing is left.
QString slugify(const QString& text);
// The trimmed path; "" for "null", "none" or "undefined" in any case.
QString normalizedStoragePath(const QString& path);
bool hasValidStoragePath(const QString& path);
// Another item of the list (not `editedId`) in the category of `categoryKey`
// has the name, ignoring case and blanks around.
bool hasDuplicateName(const QString& name, const QString& categoryKey, const QList<MenuItemRecord>& allItems,
    const std::optional<QString>& editedId);
// The item's branch: the console's choice when it is a UUID, else the
// member's own branch when it is one; none otherwise.
std::optional<QString> branchForItem(const std::optional<QString>& selectedApiBranchId,
    const std::optional<QString>& profileBranchId);

// The local group maps of the drafts; none with the refusal's text set.
std::optional<QList<Json>> buildVariationsPayload(const QList<VariationDraft>& drafts, QString& refusal);
// The backend's variation group records of (resolved) local group maps.
Json buildApiVariationGroups(const QList<Json>& groups, qint64 basePrice);
// The backend's add-on group records; none with the refusal's text set.
std::optional<Json> buildApiAddOnGroups(const QList<ItemAddOnDraft>& drafts, const QString& itemType, QString& refusal);

ItemSavePlan plan(const ItemSaveInput& input);

// The editor's variation templates from the list: entries without an id or
// a name dropped, the rest by lower-cased name.
QList<VariationTemplateSummary> variationTemplatesFrom(const QList<Json>& maps);

} // namespace item_save
