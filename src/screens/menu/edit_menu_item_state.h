#pragma once

// The item editor without its widgets: the item's texts, its category,
// picture and branch scope, its variation and add-on groups as drafts, the
// reads that fill them (an existing item's groups, the variation templates
// and their options, the add-on templates with theirs) and the save.
//
// Only the groups are read when an existing item opens; everything else
// comes from the menu list's record. The reads run under the state's scope
// and end when the editor closes; a started save runs to its end after the
// editor has gone, showing nothing.
//
// A failed read of an existing item's groups is reported and can be tried
// again (retryLoad); until a read succeeds the save is
// refused, so that the item's stored groups are never overwritten by a
// guess.

#include "helpers/json.h"
#include "models/template_records.h"
#include "screens/menu/edit_menu_state.h"
#include "screens/menu/item_add_ons_state.h"
#include "screens/menu/item_drafts.h"
#include "screens/menu/item_editor_prompts.h"
#include "screens/menu/item_save_plan.h"
#include "screens/menu/item_variations_state.h"
#include "screens/menu/manage_category_state.h"
#include "services/screen_state.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

#include <memory>
#include <optional>

class QWidget;

// What a save learnt from the backend, kept by the save's run even when the
// editor has gone meanwhile: the backend ids of templates that groups named
// by a local id ("local_..."), and after a restaurant-wide update what the
// viewed branch still shows of its own ("price", "name", "description",
// "discount"; empty when it shows what was saved, or could not be read).
struct ItemSaveProgress {
    QHash<QString, QString> resolvedTemplateIds;
    QStringList keptByViewedBranch;
};

namespace item_save {

// Resolves the templates of the planned groups (found by name, else created
// with their options), then sends the item write (a restaurant-wide update
// after reading the restaurant-wide record's flags, and followed by a read
// of the viewed branch's item). Every call runs outside
// any screen's scope, one after another; the first failure ends the run and
// is raised.
QCoro::Task<void> run(QString accessToken, ItemSavePlan plan, std::optional<QByteArray> imageBytes,
    std::shared_ptr<ItemSaveProgress> progress);

} // namespace item_save

class EditMenuItemState : public ScreenState {
    Q_OBJECT
public:
    static inline const QString genericFailureText = QStringLiteral("Something went wrong. Please try again.");
    static inline const QString saveActionId = QStringLiteral("save");
    static inline const QString manageTemplatesChoice = ItemEditorPrompts::manageTemplatesChoice;
    static inline const QString manageCategoriesChoice = QStringLiteral("__manage__");
    static inline const QString nameFirstText = QStringLiteral("Please enter a name first.");
    static inline const QString duplicateNameText
        = QStringLiteral("This category already has an item with this name.");

    explicit EditMenuItemState(EditMenuItemArgs args, QObject* parent = nullptr);

    // Starts the reads: an existing item's groups, and the add-on templates.
    void start();
    void close() override;

    const EditMenuItemArgs& args() const { return m_args; }
    bool isNew() const { return m_isNew; }
    const QString& itemId() const { return m_itemId; }

    const QString& name() const { return m_name; }
    const QString& description() const { return m_description; }
    const QString& priceText() const { return m_priceText; }
    const QString& discountText() const { return m_discountText; }
    void setName(const QString& text) { m_name = text; }
    void setDescription(const QString& text) { m_description = text; }
    void setPriceText(const QString& text) { m_priceText = text; }
    void setDiscountText(const QString& text) { m_discountText = text; }

    const QList<MenuCategory>& categories() const { return m_categories; }
    // The selected category's key.
    const QString& category() const { return m_category; }
    void setCategory(const QString& key);

    const QString& initialStoragePath() const { return m_initialStoragePath; }
    const QString& initialImageVersionToken() const { return m_initialImageVersionToken; }
    // The stored picture's address with its version; none without a stored path.
    const std::optional<QString>& initialImageUrl() const { return m_initialImageUrl; }
    const std::optional<QByteArray>& pickedImageBytes() const { return m_pickedImageBytes; }
    void setPickedImageBytes(std::optional<QByteArray> bytes) { m_pickedImageBytes = std::move(bytes); }

    void setPrompts(ItemEditorPrompts prompts);

    // ---- Groups
    // The variation and add-on groups, each a state of its own; their edits
    // are locked while a save or a deletion runs.
    ItemVariationsState& variationGroups() { return *m_variationGroups; }
    ItemAddOnsState& addOnGroups() { return *m_addOnGroups; }
    // Opens the template manager on `tab` and reloads the add-on templates after it.
    QCoro::Task<void> openManageTemplates(int tab);

    // ---- Category
    // Categories an item may take: not "other", with a UUID id; in list order.
    QList<MenuCategory> selectableCategories() const;
    // The name shown for a category key.
    QString categoryName(const QString& key) const;
    // The first selectable category's key, "" when there is none.
    QString defaultCategoryKey() const;
    QCoro::Task<void> pickCategory();
    QCoro::Task<void> openManageCategories();
    // Reads the categories again and merges them with the menu list's items.
    QCoro::Task<void> reloadCategoriesFromApi();

    // ---- Picture
    // Asks for a PNG or JPEG (after a name is typed) and keeps it as a
    // 720 x 720 PNG.
    QCoro::Task<void> pickImage(QWidget* parent);

    // ---- Deletion
    // After the confirmation, deletes the item; emits deleted() when done.
    QCoro::Task<void> deleteItem();

    // The "Apply to all branches" switch; only a tenant owner may turn it.
    bool availableForAllBranches() const { return m_availableForAllBranches; }
    void setAvailableForAllBranches(bool on);
    bool canChooseAllBranches() const;

    // A save or a deletion runs (the guard holds saveActionId).
    bool saving() const { return actions().isBusy(saveActionId); }
    bool loadingVariations() const { return m_loadingVariations; }
    bool variationsLoaded() const { return m_variationsLoaded; }
    // The read of the item's groups failed; retryLoad tries again.
    bool variationsLoadFailed() const { return !m_isNew && !m_loadingVariations && !m_variationsLoaded; }
    static inline const QString groupsLoadFailedText = QStringLiteral("The item's groups could not be loaded.");
    // In place of the item's groups while their read failed, with Retry.
    std::optional<LoadFailure> loadFailure() const override;
    bool loadingAddOnGroups() const { return m_addOnGroups->loadingAddOnGroups(); }

    QList<VariationDraft>& variations() { return m_variationGroups->drafts(); }
    const QList<VariationDraft>& variations() const { return m_variationGroups->drafts(); }
    QList<ItemAddOnDraft>& addOns() { return m_addOnGroups->drafts(); }
    const QList<ItemAddOnDraft>& addOns() const { return m_addOnGroups->drafts(); }
    const QList<AddonGroupDraft>& addOnTemplates() const { return m_addOnGroups->addOnTemplates(); }
    bool isEditable(const VariationDraft& draft) const { return m_variationGroups->isEditable(draft); }
    bool isEditable(const ItemAddOnDraft& draft) const { return m_addOnGroups->isEditable(draft); }

    bool hasDuplicateNameInSelectedCategory(const QString& name) const;

    // Lenient readers. asBool: a bool as it is, a number true unless 0, text
    // "true", "1", "yes" (any case) true, "" (or none) `fallback`, anything
    // else false. asInt: an integer as it is, another number truncated, text
    // parsed as a whole number, `fallback` otherwise.
    static bool asBool(const Json* value, bool fallback);
    static qint64 asInt(const Json* value, qint64 fallback);

    // Reads an existing item's groups into drafts (raises nothing).
    QCoro::Task<void> loadExistingVariations();
    // After a failed read: reads the groups again.
    QCoro::Task<void> retryLoad() override;
    // What a save would send now, or the refusal.
    ItemSaveInput saveInput() const;
    ItemSavePlan plan() const { return item_save::plan(saveInput()); }
    // Checks, then writes; emits saved() when the item was written.
    QCoro::Task<void> save();

    // After a save: what the list adds to its success message (the viewed
    // branch keeps values of its own over the restaurant-wide update), or "".
    QString savedNote() const { return m_savedNote; }
    // "Gulberg keeps its own price and name."; "" when nothing is kept.
    static QString keptNote(const QString& branchName, const QStringList& kept);

signals:
    // The drafts were replaced (by a read of the item's groups).
    void groupsChanged();
    void saved();
    void deleted();

private:
    // The read of an existing item's groups: the item, then its variation
    // and add-on groups.
    QCoro::Task<void> readExistingGroups();

    EditMenuItemArgs m_args;
    bool m_isNew = true;
    QString m_itemId;
    QString m_initialStoragePath;
    QString m_initialImageVersionToken;
    QString m_name;
    QString m_description;
    QString m_priceText;
    QString m_discountText;
    QList<MenuCategory> m_categories;
    QString m_category;
    std::optional<QByteArray> m_pickedImageBytes;
    std::optional<QString> m_initialImageUrl;
    bool m_loadingVariations = false;
    bool m_variationsLoaded = false;
    bool m_availableForAllBranches = false;
    QString m_savedNote;
    ItemEditorPrompts m_prompts;
    ItemVariationsState* m_variationGroups = nullptr;
    ItemAddOnsState* m_addOnGroups = nullptr;
};
