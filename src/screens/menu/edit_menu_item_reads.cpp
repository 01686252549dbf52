/*
 * Reads an existing item's stored variation and add-on groups into EditMenuItemState, and reports
 * a failed read as the screen's load failure with a retry. loadExistingVariations runs
 * readExistingGroups inside runLoad, with m_loadingVariations as its flag, and marks the groups as
 * not loaded when the read throws. retryLoad enters the same path again, but only after a failure.
 */
#include "screens/menu/edit_menu_item_state.h"

#include "client/menu_api_handler.h"
#include "helpers/async.h"
#include "helpers/number_helper.h"
#include "services/admin_session.h"
#include "services/branch_service.h"

#include <QPointer>

// The read of an existing item's stored groups. Until it succeeds the save
// is refused (see saveInput), so that a failed read never overwrites them.

std::optional<ScreenState::LoadFailure> EditMenuItemState::loadFailure() const
{
    // Only a failed groups read counts as a load failure, and it carries groupsLoadFailedText.
    if (!variationsLoadFailed())
        return std::nullopt;
    return LoadFailure{groupsLoadFailedText};
}

QCoro::Task<void> EditMenuItemState::retryLoad()
{
    if (!variationsLoadFailed() || isClosed())
        co_return;
    // The flag is raised and changed is emitted before the read starts, so views switch from the
    // failure to the loading state at once.
    m_loadingVariations = true;
    emit changed();
    co_await loadExistingVariations();
}

QCoro::Task<void> EditMenuItemState::loadExistingVariations()
{
    const auto steps = [this]() -> QCoro::Task<void> {
        // The state may be destroyed while the read awaits, so after a throw the loaded flag is
        // cleared only if the state is still alive and open.
        QPointer self = this;
        try {
            co_await readExistingGroups();
        } catch (...) {
            // A failed read shows as such (variationsLoadFailed) until retried.
            if (self && !isClosed())
                m_variationsLoaded = false;
            // Rethrowing passes the failure on to runLoad.
            throw;
        }
    };
    co_await runLoad(m_loadingVariations, steps, genericFailureText);
}

QCoro::Task<void> EditMenuItemState::readExistingGroups()
{
    QPointer self = this;
    const QString token = co_await AdminSession::instance().requireAccessToken();
    // After each await the state may have been destroyed or closed; in that case the read ends
    // without touching any member.
    if (!self || isClosed())
        co_return;
    co_await BranchService::instance().ensureSelectedBranchLoaded();
    if (!self || isClosed())
        co_return;
    const MenuItemLookup lookup{m_itemId, BranchService::instance().selectedBranchIdForApi().value_or(QString())};
    const auto fetch = [&] { return MenuApiHandler::instance().fetchMenuItemById(token, lookup); };
    const Json item = co_await scoped(fetch);
    if (!self || isClosed())
        co_return;
    // The stored groups are read against the base price as typed; empty or unparsable text counts
    // as 0.
    const qint64 basePrice = NumberHelper::parseInt(m_priceText.trimmed()).value_or(0);
    QList<VariationDraft> variations = co_await m_variationGroups->readStoredGroups(item, basePrice);
    if (!self || isClosed())
        co_return;
    const QString itemType = m_args.item ? m_args.item->itemType : QString();
    QList<ItemAddOnDraft> addOns = co_await m_addOnGroups->readStoredAddOns(item, itemType);
    if (!self || isClosed())
        co_return;
    // The drafts are replaced only after both reads succeed, so a failure part-way leaves the
    // previous groups untouched.
    m_variationGroups->setDrafts(std::move(variations));
    m_addOnGroups->setDrafts(std::move(addOns));
    m_loadingVariations = false;
    m_variationsLoaded = true;
    emit groupsChanged();
    emit changed();
}
