/*
 * Loads the menu items and categories for a branch and keeps that branch in step with the
 * console's selected branch and with the branch list. `start` reads the console's branch, starts
 * the branch list and runs `loadData`. Each change of the list runs `checkBranch`, which may pick
 * a branch and start a silent reload. `loadData` gets a session token and runs `readMenu` under
 * `runLoad`. A counter, `m_generation`, marks the newest load: older loads may still finish their
 * fetches, but they leave the shown data and failure state alone.
 */
#include "screens/menu/menu_screen_state.h"

#include "client/admin_api_exception.h"
#include "client/branch_api_handler.h"
#include "client/category_api_handler.h"
#include "client/menu_api_handler.h"
#include "helpers/async.h"
#include "helpers/uuid_helper.h"
#include "services/admin_session.h"
#include "services/branch_service.h"

#include <QPointer>

MenuScreenState::MenuScreenState(QObject* parent)
    : ScreenState(parent)
{
    // Each change of the branch list re-matches the selected branch against it.
    connect(&m_branches, &BranchSelection::branchesChanged, this, &MenuScreenState::checkBranch);
}

void MenuScreenState::start()
{
    // Read before the first load so that `checkBranch` has a branch id to compare the console's
    // choice with.
    m_branchId = BranchService::instance().selectedBranchIdForApi().value_or(QString()).trimmed();
    m_branches.start();
    spawnDetached(loadData());
}

void MenuScreenState::close()
{
    m_branches.stop();
    ScreenState::close();
}

std::optional<QString> MenuScreenState::branchId() const
{
    const QString id = m_branchId.trimmed();
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

QString MenuScreenState::subtitle() const
{
    if (m_selectedBranch)
        return m_selectedBranch->name();
    // The "no branch" text shows only once the list has arrived empty; before that, the loading
    // text shows.
    if (m_branches.hasList() && m_branches.branches().isEmpty())
        return noBranchText;
    return loadingBranchText;
}

void MenuScreenState::checkBranch()
{
    if (isClosed())
        return;
    bool reload = false;
    const QString console = BranchService::instance().selectedBranchIdForApi().value_or(QString()).trimmed();
    // A console choice that differs from ours wins: the old selection is dropped and the menu is
    // loaded again.
    if (!console.isEmpty() && console != m_branchId.trimmed()) {
        m_selectedBranch.reset();
        m_branchId = console;
        reload = true;
    }
    const QList<Branch>& list = m_branches.branches();
    // The selection is reset before the search, so a branch that has left the list ends up
    // unselected.
    if (!m_branchId.trimmed().isEmpty()) {
        m_selectedBranch.reset();
        for (const Branch& branch : list) {
            if (branch.id() == m_branchId.trimmed()) {
                m_selectedBranch = branch;
                break;
            }
        }
    }
    // Fallback to the first listed branch, also passed to the list. For example, with list [A, B]
    // and no matching id, A is selected and the menu is reloaded for A.
    if (!m_selectedBranch && !list.isEmpty()) {
        m_selectedBranch = list.first();
        m_branchId = list.first().id();
        m_branches.select(m_branchId);
        reload = true;
    }
    emit changed();
    // A silent reload keeps the shown data and does not set `m_loading`, so the placeholders do
    // not come back.
    if (reload)
        spawnDetached(loadData(true));
}

void MenuScreenState::setBranch(const QString& id) { m_branchId = id.trimmed(); }

QCoro::Task<QString> MenuScreenState::accessToken()
{
    const QString token = co_await AdminSession::instance().requireAccessToken();
    co_return token;
}

QCoro::Task<void> MenuScreenState::loadData(bool silent)
{
    QPointer self = this;
    // Each call claims a new generation; every later step compares against it and stops once a
    // newer load has started.
    const int generation = ++m_generation;
    std::optional<QString> token;
    std::exception_ptr tokenFailure;
    try {
        token = co_await AdminSession::instance().getValidAccessToken();
    } catch (...) {
        // The backend could not be reached to renew the session: a failed
        // load like any other, with what was shown kept.
        tokenFailure = std::current_exception();
    }
    if (!self || isClosed() || generation != m_generation)
        co_return;
    if (tokenFailure) {
        m_loading = false;
        setLoadFailure(LoadFailure{loadFailedText});
        emit changed();
        reportFailure(genericFailureText, tokenFailure);
        co_return;
    }
    if (!token || token->trimmed().isEmpty()) {
        // Signed out: nothing to show, and no message (the sign-out shows itself).
        clearLoadFailure();
        setItemMaps({});
        m_categoryDocs.clear();
        m_loading = false;
        afterLoad();
        checkBranch();
        co_return;
    }
    // Only a visible load sets `m_loading`, which also hides the load failure (see `loadFailure`).
    if (!silent) {
        m_loading = true;
        emit changed();
    }
    const QString signedIn = *token;
    const auto steps = [this, signedIn, generation]() -> QCoro::Task<void> {
        QPointer self = this;
        std::exception_ptr failure;
        try {
            co_await readMenu(signedIn, generation);
        } catch (...) {
            failure = std::current_exception();
        }
        // Only the newest load speaks: an older one's failure is dropped.
        if (!failure || !self || isClosed() || generation != m_generation)
            co_return;
        // What was shown stays.
        m_loading = false;
        setLoadFailure(LoadFailure{loadFailedText});
        emit changed();
        std::rethrow_exception(failure);
    };
    co_await runLoad(steps, genericFailureText);
}

std::optional<ScreenState::LoadFailure> MenuScreenState::loadFailure() const
{
    // A load running brings the placeholders back in its place.
    if (hasItems() || m_loading)
        return std::nullopt;
    return ScreenState::loadFailure();
}

QCoro::Task<void> MenuScreenState::retryLoad()
{
    co_await loadData();
}

QCoro::Task<void> MenuScreenState::readMenu(QString token, int generation)
{
    QPointer self = this;
    BranchService& service = BranchService::instance();
    co_await service.ensureSelectedBranchLoaded();
    if (!self || isClosed())
        co_return;
    service.clearSelectedBranchIfInvalidForApi();
    const QString console = service.selectedBranchIdForApi().value_or(QString()).trimmed();
    // The console's id is used only when it is a UUID. Otherwise our own id is kept only if it is
    // a UUID, and cleared if not, which leads to the branch fetch below.
    if (UuidHelper::isUuid(console))
        setBranch(console);
    else if (!UuidHelper::isUuid(m_branchId.trimmed()))
        setBranch(QString());
    if (m_branchId.isEmpty()) {
        const auto fetchBranches = [&] { return BranchApiHandler::instance().fetchBranches(token); };
        const QList<Json> branches = co_await scoped(fetchBranches);
        if (!self || isClosed())
            co_return;
        for (const Json& branch : branches) {
            const QString id = json::trimmedText(json::present(branch, "id"));
            if (UuidHelper::isUuid(id)) {
                // The first branch with a UUID id is taken, but only the newest load stores it; an
                // older load still stops its search there.
                if (generation == m_generation) {
                    setBranch(id);
                    service.setSelectedBranchIdForApi(id);
                }
                break;
            }
        }
    }
    const QString branch = m_branchId;
    const auto fetchItems = [&] { return MenuApiHandler::instance().fetchMenuItems(token, branch); };
    // With no branch found, the items are fetched with an empty branch id.
    const QList<Json> items = co_await scoped(fetchItems);
    if (!self || isClosed())
        co_return;
    const auto fetchActive = [&] { return CategoryApiHandler::instance().fetchCategories(token, true); };
    QList<Json> categories = co_await scoped(fetchActive);
    if (!self || isClosed())
        co_return;
    if (categories.isEmpty()) {
        // No active category: every category still names the items.
        const auto fetchAll = [&] { return CategoryApiHandler::instance().fetchCategories(token); };
        categories = co_await scoped(fetchAll);
        if (!self || isClosed())
            co_return;
    }
    // A stale load still makes every fetch, but it stops here and applies nothing.
    if (generation != m_generation)
        co_return;
    clearLoadFailure();
    setItemMaps(items);
    m_categoryDocs = categories;
    m_loading = false;
    afterLoad();
    // Runs after the data is set, so the selected branch is matched against the current list.
    checkBranch();
}
