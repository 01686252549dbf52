/*
 * Holds the delivery desk's data and runs its loads and actions. loadAll starts seven service
 * calls at once (summary, workload, live map, queue, riders, performance, cash); each is wrapped
 * so that a failure yields an empty value and is recorded. Per-list generation counters let a
 * newer full load or single-list reload win over an older answer that arrives later. Actions take
 * an ActionGuard ticket keyed by order or rider, ask the screen through the prompt hooks, write
 * through runAction and then reload the affected list. start() must run first to subscribe to
 * branch updates and fix the selected branch, and each step after an await checks the QPointer and
 * isClosed because close() may have run meanwhile.
 */
#include "screens/delivery/delivery_management_state.h"

#include "models/delivery_readers.h"
#include "services/branch_service.h"
#include "services/delivery_management_service.h"
#include "helpers/async.h"
#include "helpers/clock.h"
#include "platform/request_scope.h"

#include <QPointer>
#include <QSet>

#include <memory>

namespace {

// Every load and action goes through this one shared service instance.
DeliveryManagementService& service() { return DeliveryManagementService::instance(); }

// The failures of one full load, in the order they arrived.
struct LoadFailures {
    // Only the first error is rethrown at the end of a load, so only one message is shown however
    // many calls failed.
    QList<std::exception_ptr> errors;
    // The lists (by their index) whose call failed.
    QSet<int> lists;
};

// One call of the full load: its result, or `empty` with the failure noted.
template <typename T>
QCoro::Task<T> collectFailure(QCoro::Task<T> call, std::shared_ptr<LoadFailures> failures, int list, T empty)
{
    // Any exception is caught, so one failing call still lets the load await the others and keep
    // their results.
    try {
        co_return co_await std::move(call);
    } catch (...) {
        failures->errors.append(std::current_exception());
        failures->lists.insert(list);
    }
    co_return empty;
}

QCoro::Task<Json> summaryOrEmpty(QCoro::Task<Json> call, std::shared_ptr<LoadFailures> failures, int list)
{
    return collectFailure<Json>(std::move(call), std::move(failures), list, Json::object());
}

QCoro::Task<QList<Json>> rowsOrEmpty(QCoro::Task<QList<Json>> call, std::shared_ptr<LoadFailures> failures, int list)
{
    return collectFailure<QList<Json>>(std::move(call), std::move(failures), list, QList<Json>());
}

// With no branch selected, an empty string is passed as the branch.
QString branchArg(const std::optional<QString>& id) { return id.value_or(QString()); }

} // namespace

QString DeliveryManagementState::tabLabel(DeliveryTab tab)
{
    switch (tab) {
    case DeliveryTab::overview:
        return QStringLiteral("Overview");
    case DeliveryTab::queue:
        return QStringLiteral("Queue");
    case DeliveryTab::riders:
        return QStringLiteral("Riders");
    case DeliveryTab::cash:
        return QStringLiteral("Cash");
    }
    // Reached only for a value outside the four tabs.
    return {};
}

DeliveryManagementState::DeliveryManagementState(QObject* parent) : ScreenState(parent) {}

DeliveryManagementState::~DeliveryManagementState()
{
    // close() also disconnects and resets the handle, so this only acts when the state is
    // destroyed without being closed.
    if (m_branchConnection)
        disconnect(m_branchConnection);
}

QCoro::Task<void> DeliveryManagementState::start()
{
    QPointer self = this;
    BranchService& branches = BranchService::instance();
    // The connection is kept so close() can cut it; branch lists published later pass through
    // applyBranches.
    m_branchConnection = connect(branches.branchesStream(), &BranchListChannel::published, this,
        [this](const QList<Branch>& list) { applyBranches(list); });
    // The current list is taken at once, before waiting for the selected branch, so the header can
    // name branches meanwhile.
    m_branches = branches.branches();
    co_await branches.ensureSelectedBranchLoaded();
    if (!self || isClosed())
        co_return;
    // The selected branch id is read only after ensureSelectedBranchLoaded, so the first load asks
    // for that branch.
    m_selectedBranchId = BranchService::instance().selectedBranchIdForApi();
    emit changed();
    co_await loadAll();
}

void DeliveryManagementState::close()
{
    if (m_branchConnection)
        disconnect(m_branchConnection);
    // The handle is reset so the destructor does not disconnect a second time.
    m_branchConnection = {};
    ScreenState::close();
}

void DeliveryManagementState::applyBranches(const QList<Branch>& branches)
{
    // The periodic publish of an unchanged list changes nothing shown.
    if (isClosed() || branches == m_branches)
        return;
    m_branches = branches;
    emit changed();
}

std::optional<Branch> DeliveryManagementState::headerBranch() const
{
    // No selected id, or an id missing from the list, both give no branch, and the header then
    // reads "All accessible branches".
    if (!m_selectedBranchId)
        return std::nullopt;
    for (const Branch& b : m_branches)
        if (b.id() == *m_selectedBranchId)
            return b;
    return std::nullopt;
}

std::optional<Branch> DeliveryManagementState::overviewBranch() const
{
    return delivery::selectedBranchFrom(m_branches, m_selectedBranchId);
}

QString DeliveryManagementState::orderIdOf(const Json& row) { return delivery::text(row, {"orderId", "id"}); }

QString DeliveryManagementState::riderActionKey(const Json& row)
{
    // For example, a row with riderId "42" gives "rider:42"; orders use orderActionKey, so the
    // keys of orders and riders are kept apart.
    return QStringLiteral("rider:") + delivery::text(row, {"riderId", "id"});
}

std::pair<QDateTime, QDateTime> DeliveryManagementState::dayWindow()
{
    // From today's midnight by the app's clock to 86400 seconds later; at 14:30 the window covers
    // 00:00 today to 00:00 the next day.
    const QDateTime from(Clock::current().now().date(), QTime(0, 0));
    return {from, from.addSecs(86400)};
}

void DeliveryManagementState::setTab(DeliveryTab tab)
{
    // Picking the current tab emits nothing, so no rebuild follows.
    if (m_tab == tab)
        return;
    m_tab = tab;
    emit changed();
}

QCoro::Task<void> DeliveryManagementState::loadAll()
{
    if (isClosed())
        co_return;
    QPointer self = this;
    // Both counters move before any call starts; a reloadQueue still waiting with generation 3
    // sees 4 after this and drops its answer.
    const quint64 full = ++m_fullLoads;
    std::array<quint64, listCount> mine{};
    for (int i = 0; i < listCount; ++i)
        mine[i] = ++m_generation[i];
    // The loading flag is set before the calls are made, so the screen shows its loading panel at
    // once.
    m_loading = true;
    emit changed();

    const auto [from, to] = dayWindow();
    const QString branch = branchArg(m_selectedBranchId);
    auto failures = std::make_shared<LoadFailures>();
    QCoro::Task<Json> summary;
    QCoro::Task<QList<Json>> workload, liveMap, queue, riders, performance, cash;
    {
        // All seven calls are created inside this scope, so they are made under the state's
        // requests() scope.
        const RequestScope::Enter enter(requests()); // no co_await inside this block
        summary = summaryOrEmpty(service().summary(DeliveryPeriod{branch, from, to}), failures, summaryList);
        workload = rowsOrEmpty(service().workload(branch), failures, workloadList);
        liveMap = rowsOrEmpty(service().liveMap(branch), failures, liveMapList);
        queue = rowsOrEmpty(service().queue(DeliveryQueueQuery{branch, m_queueView}), failures, queueList);
        riders = rowsOrEmpty(service().listRiders(branch), failures, ridersList);
        performance = rowsOrEmpty(service().performance(DeliveryPeriod{branch, from, to}), failures, performanceList);
        // The cash call takes only the selected cash status, not the branch.
        cash = rowsOrEmpty(service().cashCollections(m_cashStatus), failures, cashList);
    }
    // The busy flag follows the newest full load only, so it is kept here
    // rather than by runLoad.
    const auto steps = [&]() -> QCoro::Task<void> {
        // The tasks were started when created, so awaiting them one after another only collects
        // results; the calls still run side by side.
        Json summaryResult = co_await std::move(summary);
        QList<Json> workloadRows = co_await std::move(workload);
        QList<Json> liveMapRows = co_await std::move(liveMap);
        QList<Json> queueRows = co_await std::move(queue);
        QList<Json> riderRows = co_await std::move(riders);
        QList<Json> performanceRows = co_await std::move(performance);
        QList<Json> cashRows = co_await std::move(cash);
        if (!self || isClosed())
            co_return;

        const auto current = [&](List list) { return m_generation[list] == mine[list]; };
        for (int list = 0; list < listCount; ++list) {
            // A list's unread flag is only set by the load that still owns it, so a newer reload's
            // result is not marked unread by an older load.
            if (current(List(list)))
                m_unread[size_t(list)] = failures->lists.contains(list);
        }
        if (current(summaryList)) {
            // A summary that is not a JSON object is stored as an empty object, so later lookups
            // read from an empty object rather than from another JSON type.
            m_summary = summaryResult.is_object() ? std::move(summaryResult) : Json::object();
            // hasSummary stays false when the summary's call failed, so the header shows unread
            // figures rather than zeros.
            m_summaryRead = !failures->lists.contains(summaryList);
        }
        if (current(workloadList))
            m_workload = delivery::maps(workloadRows);
        if (current(liveMapList))
            m_liveMap = delivery::maps(liveMapRows);
        if (current(queueList))
            m_queue = delivery::maps(queueRows);
        if (current(ridersList))
            m_riders = delivery::maps(riderRows);
        if (current(performanceList))
            m_performance = delivery::maps(performanceRows);
        if (current(cashList))
            m_cash = delivery::maps(cashRows);
        // A load overtaken by a newer full load still stores the lists it owns, but leaves the
        // loading flag and error reporting to the newer one.
        if (full != m_fullLoads)
            co_return; // a newer full load shows its own state and failure
        m_loading = false;
        emit changed();
        // The first error is rethrown after the data is stored, so runLoad reports it while the
        // lists that did load are kept.
        if (!failures->errors.isEmpty())
            std::rethrow_exception(failures->errors.first());
    };
    const auto describeFailure = [this](std::exception_ptr error) { reportLoadFailure(error); };
    co_await runLoad(steps, describeFailure);
}

bool DeliveryManagementState::tabUnread(DeliveryTab tab) const
{
    switch (tab) {
    case DeliveryTab::overview:
        // The overview is unread when any of its three lists failed.
        return m_unread[workloadList] || m_unread[liveMapList] || m_unread[performanceList];
    case DeliveryTab::queue:
        return m_unread[queueList];
    case DeliveryTab::riders:
        return m_unread[ridersList];
    case DeliveryTab::cash:
        return m_unread[cashList];
    }
    return false;
}

std::optional<ScreenState::LoadFailure> DeliveryManagementState::loadFailure() const
{
    // The summary's failure is said in the header, above its figures.
    if (m_loading || !tabUnread(m_tab))
        return std::nullopt;
    return LoadFailure{loadFailedText};
}

QCoro::Task<void> DeliveryManagementState::retryLoad()
{
    co_await loadAll();
}

void DeliveryManagementState::reportLoadFailure(std::exception_ptr error)
{
    // When failureText gives an empty text, the failure is not shown at all.
    const QString text = delivery::failureText(error);
    if (!text.isEmpty())
        reportFailure(text, error);
}

QCoro::Task<void> DeliveryManagementState::selectBranch(Branch branch)
{
    if (isClosed())
        co_return;
    // The branch is stored in BranchService both as the selected branch and as the branch for API
    // calls, then locally, before the full load that uses it.
    BranchService::instance().setSelectedBranchId(branch.id());
    BranchService::instance().setSelectedBranchIdForApi(branch.id());
    m_selectedBranchId = branch.id();
    emit changed();
    co_await loadAll();
}

QCoro::Task<void> DeliveryManagementState::selectQueueView(QString view)
{
    if (isClosed())
        co_return;
    // The view is stored before the reload, since reloadList reads m_queueView when it makes the
    // call.
    m_queueView = view;
    emit changed();
    co_await reloadQueue();
}

QCoro::Task<void> DeliveryManagementState::selectCashStatus(QString status)
{
    if (isClosed())
        co_return;
    m_cashStatus = status;
    emit changed();
    co_await reloadCash();
}

QCoro::Task<void> DeliveryManagementState::reloadQueue() { return reloadList(queueList); }
QCoro::Task<void> DeliveryManagementState::reloadRiders() { return reloadList(ridersList); }
QCoro::Task<void> DeliveryManagementState::reloadCash() { return reloadList(cashList); }

QCoro::Task<void> DeliveryManagementState::reloadList(List list)
{
    if (isClosed())
        co_return;
    QPointer self = this;
    // The bump makes any older load or reload of this list drop its answer when it arrives.
    const quint64 mine = ++m_generation[list];
    const QString branch = branchArg(m_selectedBranchId);
    QCoro::Task<QList<Json>> call;
    {
        const RequestScope::Enter enter(requests());
        // Any list other than queue and riders is treated as the cash list.
        if (list == queueList)
            call = service().queue(DeliveryQueueQuery{branch, m_queueView});
        else if (list == ridersList)
            call = service().listRiders(branch);
        else
            call = service().cashCollections(m_cashStatus);
    }
    // An answer overtaken by a newer load of the list is dropped, its failure included.
    const auto failureText = [this, list, mine](std::exception_ptr error) {
        // A failure is reported only if no newer load of the list has started since.
        if (m_generation[list] == mine)
            reportLoadFailure(error);
    };
    const auto steps = [&]() -> QCoro::Task<void> {
        QList<Json> rows = co_await std::move(call);
        // An answer overtaken by a newer load of the list leaves the stored rows untouched.
        if (!self || isClosed() || m_generation[list] != mine)
            co_return;
        QList<Json>& target = list == queueList ? m_queue : list == ridersList ? m_riders : m_cash;
        target = delivery::maps(rows);
        // A successful reload clears the list's unread flag, so its tab's failure view goes away.
        m_unread[size_t(list)] = false;
        emit changed();
    };
    co_await runLoad(steps, failureText);
}

// ---- actions ---------------------------------------------------------------------

QCoro::Task<void> DeliveryManagementState::runAction(std::function<QCoro::Task<void>()> action, QString success)
{
    QPointer self = this;
    try {
        // Success and failure are reported only while the state still exists; the failure message
        // comes from delivery::failureText.
        co_await write(action);
        if (self)
            reportSuccess(success);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (self)
            reportFailure(delivery::failureText(error), error);
    }
}

QCoro::Task<std::optional<QString>> DeliveryManagementState::pickRider()
{
    // With no riders loaded, the user is told so and no picker opens.
    if (m_riders.isEmpty()) {
        reportInfo(QStringLiteral("No active riders available."));
        co_return std::nullopt;
    }
    if (!riderPrompt)
        co_return std::nullopt;
    QList<RiderChoice> choices;
    for (const Json& rider : m_riders) {
        const QString id = delivery::text(rider, {"riderId", "id"});
        // Each choice is labelled with the rider's name, else phone, else the id itself.
        choices.append({id, delivery::text(rider, {"fullName", "name", "phone"}, id)});
    }
    const auto prompt = riderPrompt; // outlives a screen closed meanwhile
    co_return co_await prompt(std::move(choices));
}

QCoro::Task<void> DeliveryManagementState::assignOrder(Json row)
{
    QPointer self = this;
    // The ticket is held until the coroutine ends, so the order's buttons stay disabled through
    // the picker, the write and the reload; a second action on the same order gets no ticket and
    // returns at once.
    const ActionGuard::Ticket ticket = actions().begin(orderActionKey(row));
    if (!ticket || isClosed())
        co_return;
    const std::optional<QString> riderId = co_await pickRider();
    if (!self || isClosed() || !riderId)
        co_return;
    const QString orderId = orderIdOf(row);
    // An order without id ends here, after the picker, with nothing sent.
    if (orderId.isEmpty())
        co_return;
    // The ids are copied into the action, so it keeps them however long it outlives this frame.
    const std::function<QCoro::Task<void>()> action = [orderId, riderId = *riderId]() -> QCoro::Task<void> {
        const QStringList orderIds{orderId};
        co_await service().assignDeliveries(orderIds, riderId);
    };
    co_await runAction(action, QStringLiteral("Order assigned."));
    // The queue is reloaded after a failed write too, so it shows what the server now holds.
    if (self)
        co_await reloadQueue();
}

QCoro::Task<void> DeliveryManagementState::reassignOrder(Json row)
{
    QPointer self = this;
    const ActionGuard::Ticket ticket = actions().begin(orderActionKey(row));
    if (!ticket || isClosed())
        co_return;
    const std::optional<QString> riderId = co_await pickRider();
    // Without a reason hook, reassigning ends after the rider is picked, before anything is sent.
    if (!self || isClosed() || !riderId || !reasonPrompt)
        co_return;
    const auto prompt = reasonPrompt;
    const std::optional<QString> reason = co_await prompt(QStringLiteral("Reassign order"));
    if (!self || isClosed() || !reason)
        co_return;
    // An order without id is refused by the client before anything is sent.
    DeliveryReassignment change{orderIdOf(row), *riderId, *reason};
    const std::function<QCoro::Task<void>()> action = [change]() -> QCoro::Task<void> { co_await service().reassignOrder(change); };
    co_await runAction(action, QStringLiteral("Order reassigned."));
    if (self)
        co_await reloadQueue();
}

QCoro::Task<void> DeliveryManagementState::unassignOrder(Json row)
{
    QPointer self = this;
    const ActionGuard::Ticket ticket = actions().begin(orderActionKey(row));
    // Without a reason hook, unassigning ends before any prompt.
    if (!ticket || isClosed() || !reasonPrompt)
        co_return;
    const auto prompt = reasonPrompt;
    const std::optional<QString> reason = co_await prompt(QStringLiteral("Unassign order"));
    if (!self || isClosed() || !reason)
        co_return;
    DeliveryUnassignment change{orderIdOf(row), *reason};
    const std::function<QCoro::Task<void>()> action = [change]() -> QCoro::Task<void> { co_await service().unassignOrder(change); };
    co_await runAction(action, QStringLiteral("Order unassigned."));
    if (self)
        co_await reloadQueue();
}

QCoro::Task<void> DeliveryManagementState::showHistory(Json row)
{
    QPointer self = this;
    const QString orderId = orderIdOf(row);
    // History takes no ticket, so it does not disable the order's buttons.
    if (orderId.isEmpty() || isClosed())
        co_return;
    const auto steps = [&]() -> QCoro::Task<void> {
        const auto fetch = [&] { return service().history(orderId); };
        const QList<Json> rows = co_await scoped(fetch);
        if (!self || isClosed())
            co_return;
        // The rows are handed to the screen through listSheetRequested, which opens the list
        // sheet.
        emit listSheetRequested(QStringLiteral("Assignment history"), delivery::maps(rows));
    };
    const auto describeFailure = [this](std::exception_ptr error) { reportLoadFailure(error); };
    co_await runLoad(steps, describeFailure);
}

// ---- riders ---------------------------------------------------------------------

QCoro::Task<void> DeliveryManagementState::showRiderForm(std::optional<Json> rider)
{
    QPointer self = this;
    if (isClosed() || !riderForm)
        co_return;
    const auto form = riderForm;
    // The form answers whether it saved; the rider list is reloaded only when it did.
    const bool saved = co_await form(std::move(rider), m_branches);
    if (!self || isClosed() || !saved)
        co_return;
    co_await reloadRiders();
}

QCoro::Task<void> DeliveryManagementState::showRiderDetails(Json row)
{
    QPointer self = this;
    const QString riderId = delivery::text(row, {"riderId", "id"});
    if (riderId.isEmpty() || isClosed())
        co_return;
    const auto steps = [&]() -> QCoro::Task<void> {
        const auto fetch = [&] { return service().getRider(riderId); };
        const Json rider = co_await scoped(fetch);
        if (!self || isClosed())
            co_return;
        // A reply that is not a JSON object shows as one empty record rather than nothing.
        emit listSheetRequested(QStringLiteral("Rider detail"), QList<Json>{rider.is_object() ? rider : Json::object()});
    };
    const auto describeFailure = [this](std::exception_ptr error) { reportLoadFailure(error); };
    co_await runLoad(steps, describeFailure);
}

QCoro::Task<void> DeliveryManagementState::showRoute(Json row)
{
    QPointer self = this;
    const QString riderId = delivery::text(row, {"riderId", "id"});
    if (riderId.isEmpty() || isClosed())
        co_return;
    // The route trail covers today's day window, the same as the summary and performance.
    const auto [from, to] = dayWindow();
    const auto steps = [&]() -> QCoro::Task<void> {
        RiderRouteQuery query{riderId, from, to};
        const auto fetch = [&] { return service().routeTrail(query); };
        const QList<Json> points = co_await scoped(fetch);
        if (!self || isClosed())
            co_return;
        emit listSheetRequested(QStringLiteral("Route trail"), delivery::maps(points));
    };
    const auto describeFailure = [this](std::exception_ptr error) { reportLoadFailure(error); };
    co_await runLoad(steps, describeFailure);
}

QCoro::Task<void> DeliveryManagementState::deactivateRider(Json row)
{
    QPointer self = this;
    const QString riderId = delivery::text(row, {"riderId", "id"});
    // These checks come before the ticket, so a rider without id never takes the key "rider:".
    if (riderId.isEmpty() || isClosed() || !deactivatePrompt)
        co_return;
    const ActionGuard::Ticket ticket = actions().begin(riderActionKey(row));
    if (!ticket)
        co_return;
    const auto prompt = deactivatePrompt;
    const QString label = delivery::text(row, {"fullName", "name", "phone"});
    const std::optional<bool> answer = co_await prompt(label);
    // Only an explicit Deactivate goes on; Cancel, which includes dismissal, ends here.
    if (!self || isClosed() || answer != true)
        co_return;
    const std::function<QCoro::Task<void>()> action = [riderId]() -> QCoro::Task<void> { co_await service().deactivateRider(riderId); };
    co_await runAction(action, QStringLiteral("Rider deactivated."));
    // The rider list is reloaded whether the deactivation succeeded or failed.
    if (self)
        co_await reloadRiders();
}
