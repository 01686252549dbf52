/*
 * Holds the taxes and charges list apart from its widgets. onBranches follows BranchService's
 * branch list, picks the shown branch (the given id, the console's selection, or else the first
 * branch) and schedules loadCharges when that branch's rules are not loaded yet. loadCharges bumps
 * a generation counter so only the newest load may write rules or failures, and it runs through
 * runLoad with LoadRules callbacks. body() derives the shown view from the branch list, the
 * delivered flag, the loading flag and the branch the last failure belongs to. editorClosed
 * reloads after a saved editor and checks that a rule marked for every branch kept that mark.
 */
#include "screens/settings/tax_management_state.h"

#include "client/admin_api_exception.h"
#include "helpers/async.h"
#include "services/billing_settings_service.h"
#include "services/branch_service.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

std::optional<QString> chargeBranchOrNone(const std::optional<QString>& text)
{
    // A blank or whitespace-only id counts as no branch, and others are trimmed. Example: "  b1 "
    // gives "b1", and "   " gives nullopt.
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text->trimmed();
}

} // namespace

TaxManagementState::TaxManagementState(const std::optional<QString>& branchId, QObject* parent)
    : ScreenState(parent), m_branchId(chargeBranchOrNone(branchId))
{
}

TaxManagementState::~TaxManagementState() { disconnect(m_connection); }

void TaxManagementState::start()
{
    // start() does its work only once: an existing connection, or a state that is already closed,
    // returns at once.
    if (m_connection || isClosed())
        return;
    BranchService& service = BranchService::instance();
    // A branch given to the constructor wins; only without one is the console's selected API
    // branch used.
    if (!m_branchId)
        m_branchId = service.selectedBranchIdForApi();
    // Asks the service to load the selected branch without waiting; the result arrives through the
    // published signal connected below.
    spawnDetached(service.ensureSelectedBranchLoaded());
    m_connection = connect(service.branchesStream(), &BranchListChannel::published, this,
        [this](const QList<Branch>& branches) { onBranches(branches, true); });
    // The cached list is passed with delivered false, so an empty cache shows waitingForBranches
    // instead of claiming that there are no branches.
    onBranches(service.branches(), false);
    QPointer self = this;
    // The intro toast waits one turn of the event loop so that the view, connected after
    // construction, is already listening.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->isClosed())
            self->reportInfo(introText);
    });
}

void TaxManagementState::close()
{
    // The branch list connection is cut before ScreenState::close, so no publish reaches
    // onBranches after that.
    disconnect(m_connection);
    ScreenState::close();
}

TaxManagementState::Body TaxManagementState::body() const
{
    // The checks run in order. With no branches, only a real publish turns "waiting" into "none".
    // A running load hides an older error. An error is shown only when it belongs to the branch
    // now shown, so switching branches drops it.
    if (m_branches.isEmpty())
        return m_delivered ? Body::noBranches : Body::waitingForBranches;
    if (m_loading)
        return Body::loading;
    const std::optional<QString> id = chargeBranchOrNone(m_branchId);
    if (m_loadError && m_loadErrorBranchId && id == m_loadErrorBranchId)
        return Body::error;
    return m_charges.isEmpty() ? Body::empty : Body::rules;
}

int TaxManagementState::activeCount() const
{
    return int(std::count_if(m_charges.cbegin(), m_charges.cend(), [](const ChargeRuleAdmin& r) { return r.isActive; }));
}

bool TaxManagementState::isAccessDenied() const
{
    if (!m_loadError)
        return false;
    try {
        // The stored failure is rethrown to read its type; only an AdminApiException with status
        // 403 counts as refused.
        std::rethrow_exception(m_loadError);
    } catch (const AdminApiException& e) {
        return e.statusCode() == 403;
    } catch (...) {
        return false;
    }
}

std::optional<ScreenState::LoadFailure> TaxManagementState::loadFailure() const
{
    if (body() != Body::error)
        return std::nullopt;
    return LoadFailure{loadErrorMessage(m_loadError), isAccessDenied() ? noAccessTitle : loadFailedTitle};
}

bool TaxManagementState::offersChanges() const { return !(body() == Body::error && isAccessDenied()); }

QString TaxManagementState::branchLine() const
{
    if (m_selectedBranch)
        return m_selectedBranch->name();
    return m_branches.isEmpty() && m_delivered ? QStringLiteral("No Branch") : QStringLiteral("Loading...");
}

void TaxManagementState::adopt(const Branch& branch)
{
    // Adopting a branch also writes both selected ids into BranchService, so it changes the
    // console-wide selection as well as this list.
    m_branchId = branch.id();
    m_selectedBranch = branch;
    BranchService::instance().setSelectedBranchId(branch.id());
    BranchService::instance().setSelectedBranchIdForApi(branch.id());
}

void TaxManagementState::onBranches(const QList<Branch>& branches, bool delivered)
{
    if (isClosed())
        return;
    // The periodic publish of an unchanged list changes nothing shown.
    if (branches == m_branches && (m_delivered || !delivered) && m_selectedBranch && m_branchId
        && m_selectedBranch->id() == *m_branchId)
        return;
    m_branches = branches;
    // Once set, delivered never goes back to false, even if a later call passes cached data.
    m_delivered = m_delivered || delivered;
    if (!m_branchId)
        m_branchId = BranchService::instance().selectedBranchIdForApi();
    if (branches.isEmpty()) {
        emit changed();
        return;
    }
    if (!m_branchId) {
        adopt(branches.first());
    } else {
        const auto found = std::find_if(
            branches.cbegin(), branches.cend(), [&](const Branch& b) { return b.id() == *m_branchId; });
        // An id that is not in the list (a removed branch, say) falls back to the first branch, as
        // if none had been given.
        if (found == branches.cend())
            adopt(branches.first());
        else
            m_selectedBranch = *found;
    }
    const std::optional<QString> id = chargeBranchOrNone(m_branchId);
    // A load is scheduled only for a branch whose rules are not loaded and only while no load
    // runs; the rules of an already loaded branch are not fetched again here.
    if (id && id != m_loadedBranchId && !m_loading) {
        QPointer self = this;
        QTimer::singleShot(0, this, [self] {
            if (self && !self->isClosed())
                spawnDetached(self->loadCharges());
        });
    }
    emit changed();
}

QCoro::Task<void> TaxManagementState::loadCharges(bool force)
{
    const std::optional<QString> id = chargeBranchOrNone(m_branchId);
    if (!id || isClosed())
        co_return;
    // Without force, the call returns when this branch is loaded and idle. A forced call always
    // starts a new generation, even while another load runs.
    if (!force && id == m_loadedBranchId && !m_loading)
        co_return;
    // Each load takes a new generation number. Example: load 3 starts, then load 4 starts; when 3
    // returns, its generation is not current, so its rows are dropped.
    const int generation = ++m_loadGeneration;
    m_loading = true;
    // The old error is cleared before fetching, so body() shows loading rather than the previous
    // failure.
    m_loadError = nullptr;
    m_loadErrorBranchId.reset();
    emit changed();
    const QString branchId = *id;
    LoadRules rules;
    rules.loading = &m_loading;
    rules.current = [this, generation] { return generation == m_loadGeneration; };
    // A failure empties the list and records the error for this branch. The branch also counts as
    // loaded, so onBranches does not retry it on its own; Retry forces a new load.
    rules.failed = [this, id](std::exception_ptr failure) -> std::optional<UserMessage> {
        m_charges.clear();
        m_loadedBranchId = id;
        m_loadError = failure;
        m_loadErrorBranchId = id;
        return UserMessage{loadErrorMessage(failure), AppToastType::info, failure};
    };
    const auto steps = [this, branchId, id, generation]() -> QCoro::Task<void> {
        QPointer self = this;
        const auto fetch = [&] { return BillingSettingsService::instance().fetchChargeRules(branchId); };
        const QList<Json> rows = co_await scoped(fetch);
        // Rows that come back after the state closed, or after a newer load started, are thrown
        // away.
        if (!self || isClosed() || generation != m_loadGeneration)
            co_return;
        m_charges = sortedRules(rows);
        m_loadedBranchId = id;
    };
    co_await runLoad(steps, std::move(rules));
}

QCoro::Task<void> TaxManagementState::editorClosed(bool wasNew, QVariant result, std::optional<QString> markedRuleId)
{
    // Only a true bool result reloads; a cancel or any other value leaves the list and the toasts
    // alone.
    if (!(result.typeId() == QMetaType::Bool && result.toBool()))
        co_return;
    QPointer self = this;
    co_await loadCharges(true);
    if (!self || isClosed())
        co_return;
    // When the mark was dropped, a warning replaces the success toast and no success toast
    // follows.
    if (markedRuleId && !markStayed(*markedRuleId)) {
        report(UserMessage::warning(markDroppedText));
        co_return;
    }
    reportSuccess(wasNew ? addedText : updatedText);
}

bool TaxManagementState::markStayed(const QString& ruleId) const
{
    // A failed reload read nothing, so it is taken as proof of nothing and the mark counts as
    // kept.
    if (m_loadError)
        return true;
    // A rule marked for every branch is listed for every branch: one this
    // branch's list no longer holds has lost its mark as well.
    const auto found = std::find_if(
        m_charges.cbegin(), m_charges.cend(), [&](const ChargeRuleAdmin& r) { return r.id == ruleId.trimmed(); });
    // Only a rule that is found and still flagged applyToAllBranches passes; a missing rule counts
    // as having lost the mark.
    return found != m_charges.cend() && found->applyToAllBranches;
}

QList<ChargeRuleAdmin> TaxManagementState::sortedRules(const QList<Json>& rows)
{
    QList<ChargeRuleAdmin> rules;
    rules.reserve(rows.size());
    for (const Json& row : rows)
        rules.append(ChargeRuleAdmin::fromApi(row));
    // stable_sort keeps the API order among equal keys. Example: active "vat" (kind 1) comes
    // before active "Fee" (kind 2), which comes before any inactive rule; names compare
    // case-insensitively.
    std::stable_sort(rules.begin(), rules.end(), [](const ChargeRuleAdmin& a, const ChargeRuleAdmin& b) {
        if (a.isActive != b.isActive)
            return a.isActive;
        if (a.chargeKind != b.chargeKind)
            return a.chargeKind < b.chargeKind;
        return a.name.toLower() < b.name.toLower();
    });
    return rules;
}

QString TaxManagementState::loadErrorMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const AdminApiException& e) {
        // A 403 gets the fixed no-access text instead of the backend's message, matching the
        // no-access title from loadFailure.
        if (e.statusCode() == 403)
            return noAccessText;
        return e.message();
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what()).trimmed();
        // Another exception's text is trimmed, and a blank one falls back to "Please try again.",
        // as does an exception of any other type.
        return text.isEmpty() ? QStringLiteral("Please try again.") : text;
    } catch (...) {
        return QStringLiteral("Please try again.");
    }
}
