#include "screens/orders/live_orders_incoming_state.h"

#include "screens/orders/live_order_actions_state.h"
#include "screens/orders/live_orders_state.h"
#include "client/admin_api_exception.h"
#include "services/branch_service.h"
#include "services/live_order_alarm_service.h"
#include "services/order_alert_settings_service.h"
#include "services/order_list_budget.h"
#include "services/order_service.h"
#include "helpers/app_logger.h"
#include "helpers/async.h"
#include "helpers/clock.h"
#include "helpers/local_time.h"

#include <QCoro/QCoroSignal>
#include <QHash>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <memory>

namespace {

const QString incomingCheckFailedText = QStringLiteral("Incoming order check failed");

const QString incomingRejectReason = QStringLiteral("Rejected from incoming order dialog");
// How long a dialog waits for the branch list that names its order's branch.
constexpr int incomingBranchWaitMs = 10000;

QDateTime incomingNow()
{
    return QDateTime::fromMSecsSinceEpoch(Clock::current().nowMsSinceEpoch());
}

QHash<QString, QString> incomingBranchNames()
{
    QHash<QString, QString> names;
    for (const Branch& branch : BranchService::instance().branches())
        names.insert(branch.id().trimmed(), branch.name());
    return names;
}

// The waiting orders of one branch, stored at `index`, fetched under the
// check's scope (closing the page aborts it).
QCoro::Task<void> fetchIncomingBranch(QPointer<LiveOrdersIncomingState> check, QPointer<LiveOrdersState> page,
    QString target, std::shared_ptr<QList<QList<Json>>> rows, qsizetype index)
{
    // Within the budget the alarm's check shares: however many branches
    // there are, the checks together ask for a few lists a second.
    if (!check || !page || !page->isOpen())
        co_return;
    co_await OrderListBudget::instance().take();
    if (!check || !page || !page->isOpen())
        co_return;
    const std::optional<QString> branch = target;
    const auto fetch = [&] {
        return OrderService::instance().fetchOrders(
            branch, AdminOrderBucket::newOrders, LiveOrdersState::openStageSize, AdminOrderTimeFilter::all);
    };
    QList<Json> got = co_await check->scoped(fetch);
    (*rows)[index] = std::move(got);
}

} // namespace

LiveOrdersIncomingState::LiveOrdersIncomingState(LiveOrdersState& page) : m_page(page)
{
}

QCoro::Task<QStringList> LiveOrdersIncomingState::targetBranchIdsForApprovalDialog()
{
    co_return co_await OrderAlertSettingsService::instance().alertTargetBranchIds();
}

QCoro::Task<void> LiveOrdersIncomingState::checkAndShowIncomingOrderDialog()
{
    if (!m_page.isOpen() || incomingDialogOpen || incomingCheckRunning)
        co_return;
    incomingCheckRunning = true;
    QPointer<LiveOrdersIncomingState> self(this);
    // Cleared on every way out, a throw included, so no check stays stuck.
    auto running = qScopeGuard([self] {
        if (self)
            self->incomingCheckRunning = false;
    });

    QStringList targets;
    try {
        targets = co_await targetBranchIdsForApprovalDialog();
    } catch (...) {
        if (self)
            m_checkFailures.failed(incomingCheckFailedText, std::current_exception());
        co_return;
    }
    if (!self || !m_page.isOpen() || targets.isEmpty())
        co_return;
    QList<QList<Json>> rowsByTarget;
    if (!co_await fetchWaiting(targets, rowsByTarget) || !self)
        co_return;
    const std::optional<QList<Json>> candidates = co_await candidatesOf(targets, rowsByTarget);
    if (!self || !candidates || candidates->isEmpty())
        co_return;

    const Json first = candidates->first();
    shownIncomingOrderIds.insert(order_record::orderId(first));
    const bool shown = co_await showIncomingOrderDialog(first);
    if (!self || !shown)
        co_return;

    // Answered: the next waiting order is looked for at once.
    running.dismiss();
    incomingCheckRunning = false;
    if (m_page.isOpen())
        spawnDetached(checkAndShowIncomingOrderDialog());
}

QCoro::Task<bool> LiveOrdersIncomingState::fetchWaiting(const QStringList& targets, QList<QList<Json>>& rowsByTarget)
{
    // A few branches at a time, however many there are (an owner may have
    // thousands), each within the shared budget of order lists and under the
    // check's scope; the first failure ends the check once the running
    // requests have ended, and a closed page starts no further request.
    QPointer<LiveOrdersIncomingState> self(this);
    QPointer<LiveOrdersState> page(&m_page);
    auto rows = std::make_shared<QList<QList<Json>>>(targets.size());
    std::function<QCoro::Task<void>(qsizetype)> fetchBranch = [self, page, targets, rows](qsizetype i) -> QCoro::Task<void> {
        return fetchIncomingBranch(self, page, targets.at(i), rows, i);
    };
    std::function<bool()> stillOpen = [page] { return page && page->isOpen(); };
    // An expected failure of a poll: one line in the log, and the next period tries again.
    const auto fetchAll = [&]() -> QCoro::Task<void> {
        co_await runQueued(targets.size(), incomingRequestsInFlight, std::move(fetchBranch), std::move(stillOpen));
    };
    const auto failed = [this](std::exception_ptr failure) {
        m_checkFailures.failed(incomingCheckFailedText, failure);
    };
    const bool fetched = co_await runLoad(fetchAll, failed);
    if (!fetched || !self || !page || !page->isOpen())
        co_return false;
    m_checkFailures.succeeded();
    rowsByTarget = *rows;
    co_return true;
}

QCoro::Task<std::optional<QList<Json>>> LiveOrdersIncomingState::candidatesOf(
    const QStringList& targets, const QList<QList<Json>>& rowsByTarget)
{
    QPointer<LiveOrdersIncomingState> self(this);
    // The first orders after sign-in may come before the branch list: the
    // dialog waits for the list, so that it names the order's branch.
    QHash<QString, QString> names = incomingBranchNames();
    const bool namesMissing = std::any_of(targets.cbegin(), targets.cend(),
        [&](const QString& target) { return !names.contains(target.trimmed()); });
    if (namesMissing && std::any_of(rowsByTarget.cbegin(), rowsByTarget.cend(), [](const QList<Json>& rows) { return !rows.isEmpty(); })) {
        BranchService& branches = BranchService::instance();
        try {
            if (branches.isRefreshing()) {
                // The list on its way (the page's first read): waited for, within a limit.
                co_await qCoro(branches.branchesStream(), &BranchListChannel::published,
                    std::chrono::milliseconds(incomingBranchWaitMs));
            } else {
                co_await branches.refreshBranches();
            }
        } catch (...) {
            // Shown without the branch's name rather than not at all.
        }
        if (!self || !m_page.isOpen())
            co_return std::nullopt;
        names = incomingBranchNames();
    }

    QList<Json> candidates;
    for (int i = 0; i < targets.size(); ++i) {
        for (const Json& row : rowsByTarget.at(i)) {
            const QString id = order_record::orderId(row);
            if (id.isEmpty() || shownIncomingOrderIds.contains(id) || handledOnPage(id) != Handled::no)
                continue;
            const QString status = order_record::statusOf(row);
            if (!status.isEmpty() && !order_record::isApprovalLikeStatus(status))
                continue;
            Json candidate = row.is_object() ? row : Json::object();
            candidate[incoming_order::branchIdKey] = targets.at(i).toStdString();
            candidate[incoming_order::branchNameKey] = names.value(targets.at(i)).toStdString();
            candidates.append(std::move(candidate));
        }
    }
    const QDateTime now = incomingNow();
    std::stable_sort(candidates.begin(), candidates.end(), [&now](const Json& a, const Json& b) {
        return incoming_order::createdAtOrNow(a, now) > incoming_order::createdAtOrNow(b, now);
    });
    co_return candidates;
}

LiveOrdersIncomingState::Handled LiveOrdersIncomingState::handledOnPage(const QString& id) const
{
    if (m_page.actions().isBusy(id))
        return Handled::inFlight;
    const auto move = m_page.optimisticTransitions().constFind(id);
    if (move != m_page.optimisticTransitions().cend() && !order_record::isApprovalLikeStatus(move->status))
        return Handled::moved;
    return Handled::no;
}

QCoro::Task<bool> LiveOrdersIncomingState::showIncomingOrderDialog(Json order)
{
    const QString id = order_record::orderId(order);
    if (!m_page.isOpen() || incomingDialogOpen || id.isEmpty())
        co_return false;
    incomingDialogOpen = true;
    QPointer<LiveOrdersIncomingState> self(this);
    auto open = qScopeGuard([self] {
        if (self) {
            self->incomingDialogOpen = false;
            self->waitingForDialogs = false;
        }
    });

    Json source = order;
    IncomingOrderContent content;
    // The dialog never opens over a dialog of the person's. What was read
    // before such a wait is read again after it: meanwhile the person may
    // have accepted or cancelled the order on its card, or another console
    // may have taken it.
    while (true) {
        // On failure the dialog shows what it read before (at first, the row's own data).
        const std::optional<Json> details = co_await freshOrder(id);
        if (!self || !m_page.isOpen())
            co_return false;
        if (details && details->is_object()) {
            m_page.keepOrderDetails(id, *details, true);
            source = *details;
        }
        content = incoming_order::readContent(source, order, incomingNow());
        const Handled handled = handledOnPage(id);
        if (handled == Handled::inFlight) {
            // Offered again by a later check only if it still waits then.
            shownIncomingOrderIds.remove(id);
            co_return false;
        }
        if (handled == Handled::moved || (!content.status.isEmpty() && !order_record::isApprovalLikeStatus(content.status)))
            co_return false;
        if (!untilDialogsClosed)
            break;
        waitingForDialogs = true;
        const auto wait = untilDialogsClosed; // outlives a page closed meanwhile
        const bool waited = co_await wait();
        if (!self || !m_page.isOpen())
            co_return false;
        waitingForDialogs = false;
        if (!waited)
            break;
    }

    IncomingOrderAnswer answer = IncomingOrderAnswer::none;
    if (incomingPrompt) {
        const auto prompt = incomingPrompt; // outlives a page closed meanwhile
        answer = co_await prompt(content);
    }
    if (!self || !m_page.isOpen() || answer == IncomingOrderAnswer::none)
        co_return true;

    if (!json::present(source, "id"))
        source["id"] = id.toStdString();
    if (answer == IncomingOrderAnswer::reviewPayment) {
        QPointer<LiveOrderActionsState> orderActions(&m_page.orderActions());
        const std::function<void()> callCustomer = [orderActions, id, source] {
            if (orderActions)
                spawnDetached(orderActions->handleCallCustomer(id, source));
        };
        const bool accepted = co_await m_page.orderActions().showOnlinePaymentReviewDialog(
            callCustomer, content.orderNumber, content.paymentLabel, content.screenshot, content.total);
        if (!self || !m_page.isOpen() || !accepted)
            co_return true;
        answer = IncomingOrderAnswer::accept;
    }
    co_await sendAnswer(answer, id, order, source, content);
    co_return true;
}

QCoro::Task<std::optional<Json>> LiveOrdersIncomingState::freshOrder(QString id)
{
    try {
        const auto fetch = [&] { return OrderService::instance().fetchOrderDetails(id); };
        co_return co_await scoped(fetch);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> LiveOrdersIncomingState::sendAnswer(
    IncomingOrderAnswer answer, QString id, Json order, Json source, IncomingOrderContent content)
{
    QPointer<LiveOrdersIncomingState> self(this);
    QPointer<LiveOrdersState> page(&m_page);
    const bool accepting = answer == IncomingOrderAnswer::accept;
    const QString action = accepting ? order_record::action::accept : order_record::action::cancel;
    const std::optional<QString> reason = accepting ? std::nullopt : std::optional<QString>(incomingRejectReason);
    // What this page did to the order while the dialog stood open is looked
    // at before the answer takes the order's ticket (which would read as an
    // action of the page under way). One action per order: nothing is sent
    // while a card's action on this order runs; the person is told, and the
    // order is offered again by a later check only if it still waits once
    // that action has ended. An order this page moved on meanwhile (its card
    // accepted or cancelled it) takes no answer: a Reject never cancels an
    // order that was accepted.
    const Handled handled = handledOnPage(id);
    if (handled == Handled::moved) {
        reportInfo(alreadyHandledText.arg(content.orderNumber));
        co_return;
    }
    const ActionGuard::Ticket ticket = handled == Handled::no ? m_page.actions().begin(id) : ActionGuard::Ticket();
    if (!ticket) {
        shownIncomingOrderIds.remove(id);
        if (m_page.isOpen())
            reportInfo(beingUpdatedText.arg(content.orderNumber));
        co_return;
    }
    // Taken elsewhere meanwhile (another console): the answer goes out only
    // while the order still waits. A read that fails decides nothing; the
    // answer then meets the backend as it would have.
    const std::optional<Json> fresh = co_await freshOrder(id);
    if (!self || !page || !page->isOpen())
        co_return;
    if (fresh && fresh->is_object()) {
        const QString now = order_record::statusOf(*fresh);
        if (!now.isEmpty() && !order_record::isApprovalLikeStatus(now)) {
            m_page.keepOrderDetails(id, *fresh, true);
            reportInfo(alreadyHandledText.arg(content.orderNumber));
            spawnDetached(page->refreshBucketCounts());
            co_return;
        }
    }
    try {
        const std::optional<Json> response = co_await m_page.orderActions().setAction(action, id, reason);
        // No order back means nothing was sent (no token): not a success.
        if (!response)
            throw AdminApiException(QStringLiteral("The order was not updated."), AdminApiException::Kind::sessionExpired);
        if (self && page)
            page->applyOptimisticOrderTransition(action, content.status, id, order, &*response);
        if (accepting)
            accepted_order_receipts::startAfterAcceptance(LiveOrdersState::acceptedOrder(page, id, response, source));
        if (self && page && page->isOpen()) {
            const QString text = QStringLiteral("Order #%1 %2.")
                                     .arg(content.orderNumber, accepting ? QStringLiteral("accepted") : QStringLiteral("rejected"));
            reportInfo(text);
        }
    } catch (...) {
        if (self) {
            // Offered again by a later check.
            shownIncomingOrderIds.remove(id);
            if (page && page->isOpen())
                report(UserMessage::hidden(std::current_exception()));
        }
    }
    if (self && page && page->isOpen()) {
        spawnDetached(LiveOrderAlarmService::instance().refreshNow());
        spawnDetached(page->refreshBucketCounts());
    }
}
