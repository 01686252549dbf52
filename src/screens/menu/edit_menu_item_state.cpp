/*
 * Holds the values of the item editor and carries out its actions: loading, choosing a category,
 * picking a picture, saving and deleting. The constructor seeds the fields from the args and
 * creates the variation and add-on group states, whose changed and message signals it passes on.
 * The view calls setPrompts() and then start(), which loads existing variations and the add-on
 * groups. save() and deleteItem() both take the action guard under saveActionId, so the two can
 * never run at once, and they end in saved() or deleted(). Each coroutine keeps a QPointer to
 * itself and returns after an await if the state is gone or closed.
 */
#include "screens/menu/edit_menu_item_state.h"

#include "client/admin_api_exception.h"
#include "client/category_api_handler.h"
#include "client/menu_api_handler.h"
#include "client/template_api_handler.h"
#include "helpers/async.h"
#include "helpers/clock.h"
#include "helpers/image_url_helper.h"
#include "helpers/number_helper.h"
#include "helpers/uuid_helper.h"
#include "services/admin_access.h"
#include "services/admin_session.h"
#include "services/branch_service.h"
#include "screens/menu/item_editor_layout.h"
#include "screens/menu/item_group_maps.h"
#include "screens/menu/manage_category_state.h"
#include "platform/file_picker.h"
#include "widgets/picture_reading.h"

#include <QFile>
#include <QPointer>

#include <algorithm>
#include <vector>


namespace {

// With no signed-in profile, the answer is no branch rather than an empty id.
std::optional<QString> profileBranchId()
{
    const auto& profile = AdminSession::instance().profile();
    return profile ? profile->branchId : std::nullopt;
}

} // namespace

// ---- EditMenuItemState ----------------------------------------------------------------------

EditMenuItemState::EditMenuItemState(EditMenuItemArgs args, QObject* parent)
    : ScreenState(parent)
    , m_args(std::move(args))
{
    // The host lets the group states ask whether a save is running and open the template manager
    // through this state.
    const ItemGroupsHost host{[this] { return saving(); }, [this](int tab) { return openManageTemplates(tab); }};
    m_variationGroups = new ItemVariationsState(host, this);
    m_addOnGroups = new ItemAddOnsState(host, this);
    for (ScreenState* groups : {static_cast<ScreenState*>(m_variationGroups), static_cast<ScreenState*>(m_addOnGroups)}) {
        connect(groups, &ScreenState::changed, this, &ScreenState::changed);
        connect(groups, &ScreenState::message, this, &ScreenState::report);
    }
    // A save or a deletion runs under the action guard; the page follows it.
    connect(&actions(), &ActionGuard::busyChanged, this, [this](const QString& id) {
        if (id == saveActionId)
            emit changed();
    });
    const std::optional<MenuItemRecord>& item = m_args.item;
    m_isNew = !item.has_value();
    m_itemId = item ? item->id : QString();
    m_initialStoragePath = item ? item->storagePath : QString();
    m_initialImageVersionToken = item ? item->imageVersionToken() : QString();
    m_name = item ? item->name : QString();
    m_description = item ? item->description : QString();
    m_priceText = item ? QString::number(item->price) : QString();
    // A new item starts with an empty price and a discount of "0"; an existing one shows its
    // stored numbers as text.
    m_discountText = item ? QString::number(item->discountPercent) : QStringLiteral("0");
    m_categories = m_args.categories;
    if (item && !item->categoryId.trimmed().isEmpty()) {
        m_category = menu_catalog::categoryKey(item->categoryId);
    } else {
        // Without a stored category, the first category that passes the same test as
        // selectableCategories() is chosen: a key other than "other" and a UUID id. If none
        // passes, the key is empty.
        const auto first = std::find_if(m_categories.cbegin(), m_categories.cend(), [](const MenuCategory& c) {
            return c.key != QLatin1String("other") && UuidHelper::isUuid(c.id);
        });
        m_category = first == m_categories.cend() ? QString() : first->key;
    }
    // A new item has no variations to fetch, so it counts as loaded from the start.
    m_variationsLoaded = m_isNew;
    // The all-branches switch starts on only for a new item, and only for a user who sees every
    // branch.
    m_availableForAllBranches = m_isNew && canChooseAllBranches();
    // A picture URL is made only for a non-blank storage path, and it carries the version token.
    if (const QString path = m_initialStoragePath.trimmed(); !path.isEmpty())
        m_initialImageUrl = withImageVersionToken(path, m_initialImageVersionToken);
}

void EditMenuItemState::start()
{
    if (!m_isNew) {
        // The loading flag is set and announced before the load begins, so the view can show it at
        // once.
        m_loadingVariations = true;
        emit changed();
        spawnDetached(loadExistingVariations());
    }
    // Add-on groups load for new and existing items alike.
    spawnDetached(m_addOnGroups->loadAddOnGroups());
}

void EditMenuItemState::close()
{
    m_variationGroups->close();
    m_addOnGroups->close();
    ScreenState::close();
}

void EditMenuItemState::setPrompts(ItemEditorPrompts prompts)
{
    // The template choosers go to the group states before the prompts are stored here.
    m_variationGroups->setChooser(prompts.chooseVariationTemplate);
    m_addOnGroups->setChooser(prompts.chooseAddOnTemplate);
    m_prompts = std::move(prompts);
}

QCoro::Task<void> EditMenuItemState::openManageTemplates(int tab)
{
    if (saving() || isClosed() || !m_prompts.openTemplates)
        co_return;
    QPointer self = this;
    // The function is copied before the await, so it stays valid even if the prompts are replaced
    // while the template screen is open.
    const auto open = m_prompts.openTemplates;
    co_await open(tab);
    if (!self || isClosed())
        co_return;
    // Back from the template screen, only the add-on groups are loaded again.
    co_await m_addOnGroups->loadAddOnGroups();
}

void EditMenuItemState::setCategory(const QString& key)
{
    // An unchanged key emits nothing, so listeners see no change.
    if (key == m_category)
        return;
    m_category = key;
    emit changed();
}

void EditMenuItemState::setAvailableForAllBranches(bool on)
{
    if (on == m_availableForAllBranches)
        return;
    m_availableForAllBranches = on;
    emit changed();
}

bool EditMenuItemState::canChooseAllBranches() const { return AdminAccess::seesEveryBranch(); }

bool EditMenuItemState::hasDuplicateNameInSelectedCategory(const QString& name) const
{
    // For an existing item its own id is excluded, so an unchanged name is not reported as a
    // duplicate of itself.
    const std::optional<QString> editedId = m_isNew ? std::nullopt : std::optional<QString>(m_itemId);
    return item_save::hasDuplicateName(name, m_category, m_args.allItems, editedId);
}

bool EditMenuItemState::asBool(const Json* value, bool fallback)
{
    return item_group_maps::lenientBool(value, fallback);
}

qint64 EditMenuItemState::asInt(const Json* value, qint64 fallback) { return NumberHelper::toInt(value, fallback); }

ItemSaveInput EditMenuItemState::saveInput() const
{
    ItemSaveInput input;
    input.name = m_name;
    input.description = m_description;
    input.priceText = m_priceText;
    input.discountText = m_discountText;
    input.categoryKey = m_category;
    input.categories = m_categories;
    input.item = m_args.item;
    input.allItems = m_args.allItems;
    input.hasPickedImage = m_pickedImageBytes.has_value();
    input.initialStoragePath = m_initialStoragePath;
    input.variationsLoaded = m_variationsLoaded;
    input.variations = variations();
    input.addOns = addOns();
    const auto& profile = AdminSession::instance().profile();
    input.role = profile ? profile->role : AdminRole::customer;
    input.availableForAllBranches = m_availableForAllBranches;
    input.selectedApiBranchId = BranchService::instance().selectedBranchIdForApi();
    input.profileBranchId = profileBranchId();
    return input;
}

QCoro::Task<void> EditMenuItemState::save()
{
    if (saving() || isClosed())
        co_return;
    QPointer self = this;
    // The branch the item is saved for is the console's stored choice.
    co_await BranchService::instance().ensureSelectedBranchLoaded();
    // The saving flag is checked again after the branch loads, because another save may have begun
    // during the wait.
    if (!self || isClosed() || saving())
        co_return;
    ItemSavePlan planned = plan();
    // A refused plan sends nothing and only shows the refusal.
    if (!planned.refusal.isEmpty()) {
        reportInfo(planned.refusal);
        co_return;
    }
    ActionGuard::Ticket ticket = actions().begin(saveActionId);
    if (!ticket)
        co_return;
    // The picked bytes are copied before the awaits, so a new pick during the save does not change
    // what this save uploads.
    const std::optional<QByteArray> imageBytes = m_pickedImageBytes;
    // The progress object is shared with the save, so what it records, such as resolved template
    // ids, can still be read here after a failure.
    auto progress = std::make_shared<ItemSaveProgress>();
    std::exception_ptr failure;
    try {
        const QString token = co_await AdminSession::instance().requireAccessToken();
        co_await item_save::run(token, std::move(planned), imageBytes, progress);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Groups whose templates now exist keep their backend ids, so that a
    // second attempt does not create them again.
    for (VariationDraft& draft : variations()) {
        const QString local = draft.templateId.trimmed();
        if (progress->resolvedTemplateIds.contains(local))
            draft.templateId = progress->resolvedTemplateIds.value(local);
    }
    if (isClosed())
        co_return;
    // The ticket is released before the failure or success is reported, so the page leaves its
    // saving look first.
    ticket.release();
    if (failure) {
        reportFailure(genericFailureText, failure);
        co_return;
    }
    m_savedNote.clear();
    // The note is built only when the save reports fields that the viewed branch keeps as its own;
    // if the viewed branch is not among the loaded branches, its name stays empty.
    if (!progress->keptByViewedBranch.isEmpty()) {
        // The switch writes the restaurant's item only: a branch with values
        // of its own keeps showing them, which the owner is told.
        const std::optional<QString> viewed = item_save::branchForItem(
            BranchService::instance().selectedBranchIdForApi(), profileBranchId());
        QString name;
        for (const Branch& branch : BranchService::instance().branches()) {
            if (viewed && branch.id() == *viewed)
                name = branch.name().trimmed();
        }
        m_savedNote = keptNote(name, progress->keptByViewedBranch);
    }
    emit saved();
}

QString EditMenuItemState::keptNote(const QString& branchName, const QStringList& kept)
{
    // No kept fields gives an empty note, and the page then closes with true.
    if (kept.isEmpty())
        return {};
    QString fields = kept.last();
    // The fields are joined with commas and a final "and": for "Main" with price, discount and
    // picture, the note reads "Main keeps its own price, discount and picture."
    if (kept.size() > 1)
        fields = QStringList(kept.mid(0, kept.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") + fields;
    // A blank branch name falls back to "The selected branch".
    const QString who = branchName.trimmed().isEmpty() ? QStringLiteral("The selected branch") : branchName.trimmed();
    return who + QStringLiteral(" keeps its own ") + fields + QLatin1Char('.');
}

// ---- Category -----------------------------------------------------------------------------

QList<MenuCategory> EditMenuItemState::selectableCategories() const
{
    QList<MenuCategory> list;
    for (const MenuCategory& c : m_categories) {
        // The "other" key and any category whose id is not a UUID are left out of the choices.
        if (c.key != QLatin1String("other") && UuidHelper::isUuid(c.id))
            list.append(c);
    }
    return list;
}

QString EditMenuItemState::categoryName(const QString& key) const
{
    // The key is normalised first, so a raw category id and its key find the same entry.
    const QString k = menu_catalog::categoryKey(key);
    for (const MenuCategory& c : m_categories) {
        if (c.key == k) {
            const QString name = c.name.trimmed();
            // A blank stored name, or no matching category at all, falls back to the catalog's
            // label for the key.
            return name.isEmpty() ? menu_catalog::categoryLabel(k) : name;
        }
    }
    return menu_catalog::categoryLabel(k);
}

QString EditMenuItemState::defaultCategoryKey() const
{
    const QList<MenuCategory> selectable = selectableCategories();
    return selectable.isEmpty() ? QString() : selectable.first().key;
}

QCoro::Task<void> EditMenuItemState::pickCategory()
{
    if (saving() || isClosed())
        co_return;
    const QList<MenuCategory> selectable = selectableCategories();
    if (selectable.isEmpty()) {
        co_await openManageCategories();
        co_return;
    }
    if (!m_prompts.chooseCategory)
        co_return;
    QPointer self = this;
    const auto choose = m_prompts.chooseCategory;
    const QVariant answer = co_await choose(selectable, m_category);
    // An answer that is not a string, such as a closed chooser, leaves the category as it is.
    if (!self || isClosed() || answer.typeId() != QMetaType::QString)
        co_return;
    const QString key = answer.toString();
    // The chooser's special answer opens category management instead of selecting a category.
    if (key == manageCategoriesChoice) {
        co_await openManageCategories();
        co_return;
    }
    setCategory(menu_catalog::categoryKey(key));
}

QCoro::Task<void> EditMenuItemState::openManageCategories()
{
    if (saving() || isClosed() || !m_prompts.openManageCategories)
        co_return;
    QList<MenuCategory> sorted = selectableCategories();
    std::stable_sort(sorted.begin(), sorted.end(), [](const MenuCategory& a, const MenuCategory& b) {
        // Categories with no order share the catalog's unordered rank; ties are broken by
        // lower-cased name, and the stable sort keeps the input order for equal names.
        const qint64 ra = a.hasOrder ? a.order : menu_catalog::unorderedRank;
        const qint64 rb = b.hasOrder ? b.order : menu_catalog::unorderedRank;
        if (ra != rb)
            return ra < rb;
        return a.name.toLower() < b.name.toLower();
    });
    QPointer self = this;
    const ManageCategoryArgs args{sorted, m_args.allItems};
    const auto open = m_prompts.openManageCategories;
    const QVariant result = co_await open(args);
    if (!self || isClosed())
        co_return;
    // Categories are loaded again only when the manager answers true.
    if (result.typeId() == QMetaType::Bool && result.toBool())
        co_await reloadCategoriesFromApi();
}

QCoro::Task<void> EditMenuItemState::reloadCategoriesFromApi()
{
    QPointer self = this;
    try {
        const QString token = co_await AdminSession::instance().requireAccessToken();
        if (!self || isClosed())
            co_return;
        const auto fetchActive = [&] { return CategoryApiHandler::instance().fetchCategories(token, true); };
        QList<Json> documents = co_await scoped(fetchActive);
        if (!self || isClosed())
            co_return;
        // If no active categories come back, every category is fetched instead.
        if (documents.isEmpty()) {
            const auto fetchAll = [&] { return CategoryApiHandler::instance().fetchCategories(token); };
            documents = co_await scoped(fetchAll);
            if (!self || isClosed())
                co_return;
        }
        m_categories = menu_catalog::mergeCategories(m_args.allItems, documents);
        const QString key = menu_catalog::categoryKey(m_category);
        const bool kept = std::any_of(
            m_categories.cbegin(), m_categories.cend(), [&](const MenuCategory& c) { return c.key == key; });
        // A selected category that is no longer in the merged list is replaced by the first
        // selectable one, or by an empty key if there is none.
        if (!kept)
            m_category = defaultCategoryKey();
        emit changed();
    } catch (...) {
        // The lists stay as they were.
        if (self && !isClosed())
            report(ManageCategoryState::failureMessage(ManageCategoryState::loadFailedPrefix, std::current_exception()));
    }
}

// ---- Picture ------------------------------------------------------------------------------

QCoro::Task<void> EditMenuItemState::pickImage(QWidget* parent)
{
    if (saving() || isClosed())
        co_return;
    const QString name = m_name.trimmed();
    // A picture needs a non-empty, non-duplicate name before the file dialog opens; the trimmed
    // name is what gets checked.
    if (name.isEmpty()) {
        reportInfo(nameFirstText);
        co_return;
    }
    if (hasDuplicateNameInSelectedCategory(name)) {
        reportInfo(duplicateNameText);
        co_return;
    }
    QPointer self = this;
    FilePickerOptions options;
    options.title = QStringLiteral("Select Image");
    options.nameFilters = {QStringLiteral("Images (*.png *.jpg *.jpeg)")};
    const std::optional<QString> path = co_await FilePicker::current().pickOpenFile(parent, options);
    if (!self || isClosed() || !path)
        co_return;
    // Nothing as large as the read limit is a menu picture.
    const picture_reading::FileRead file = picture_reading::readFile(*path);
    // Any read outcome other than read, such as a file too large or one that cannot be opened,
    // gets the same invalid-picture message.
    if (file.outcome != picture_reading::FileRead::Outcome::read) {
        reportInfo(item_image::invalidText);
        co_return;
    }
    const item_image::Prepared prepared = item_image::prepare(file.bytes);
    // A picture is stored only if it was turned into PNG bytes; otherwise the preparation's
    // refusal is shown and the earlier pick stays.
    if (!prepared.png) {
        reportInfo(prepared.refusal);
        co_return;
    }
    m_pickedImageBytes = prepared.png;
    emit changed();
}

// ---- Deletion -----------------------------------------------------------------------------

QCoro::Task<void> EditMenuItemState::deleteItem()
{
    if (saving() || m_isNew || !m_args.item || isClosed())
        co_return;
    QPointer self = this;
    bool confirmed = false;
    // Without a confirm prompt, confirmed stays false and nothing is deleted.
    if (m_prompts.confirmDelete) {
        const auto confirm = m_prompts.confirmDelete;
        confirmed = co_await confirm(m_args.item->name);
    }
    // The saving flag is checked again after the dialog, since a save may have begun while it was
    // open.
    if (!self || isClosed() || !confirmed || saving())
        co_return;
    ActionGuard::Ticket ticket = actions().begin(saveActionId);
    if (!ticket)
        co_return;
    std::exception_ptr failure;
    try {
        const QString token = co_await AdminSession::instance().requireAccessToken();
        const QString itemId = m_args.item->id;
        const auto remove = [&] { return MenuApiHandler::instance().deleteMenuItem(token, itemId); };
        // The removal runs through ScreenState::write, and any exception from it is kept and
        // reported after the ticket is released.
        co_await ScreenState::write(remove);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isClosed())
        co_return;
    ticket.release();
    if (failure) {
        reportFailure(genericFailureText, failure);
        co_return;
    }
    // deleted() is emitted only after the request succeeds; the page then closes with true.
    emit deleted();
}
