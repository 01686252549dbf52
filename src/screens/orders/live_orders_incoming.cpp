// The incoming-order check of the live orders page, its dialog's answers and
// the online payment review.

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
#include <vector>

namespace {

const QString incomingRejectReason = QStringLiteral("Rejected from incoming order dialog");
// How long a dialog waits for the branch list that names its order's branch.
constexpr int incomingBranchWaitMs = 10000;

QDateTime incomingNow()
{
    return QDateTime::fromMSecsSinceEpoch(Clock::current().nowMsSinceEpoch());
}

// The waiting orders of one branch, stored at `index`, fetched under the
// page's scope (closing the page aborts it).
QCoro::Task<void> fetchIncomingBranch(QPointer<LiveOrdersState> page, QString target,
                                      std::shared_ptr<QList<QList<Json>>> rows, qsizetype index)
{
    // Within the budget the alarm's check shares: however many branches
    // there are, the checks together ask for a few lists a second.
    if (!page || !page->isOpen())
        co_return;
    co_await OrderListBudget::instance().take();
    if (!page || !page->isOpen())
        co_return;
    const std::optional<QString> branch = target;
    const auto fetch = [&] {
        return OrderService::instance().fetchOrders(
            branch, AdminOrderBucket::newOrders, LiveOrdersState::openStageSize, AdminOrderTimeFilter::all);
    };
    QList<Json> got = co_await page->scoped(fetch);
    (*rows)[index] = std::move(got);
}

} // namespace

QCoro::Task<QStringList> LiveOrdersState::targetBranchIdsForApprovalDialog()
{
    co_return co_await OrderAlertSettingsService::instance().alertTargetBranchIds();
}

QCoro::Task<void> LiveOrdersState::checkAndShowIncomingOrderDialog()
{
    if (!m_open || incomingDialogOpen || incomingCheckRunning)
        co_return;
    incomingCheckRunning = true;
    QPointer<LiveOrdersState> self(this);
    // Cleared on every way out, a throw included, so no check stays stuck.
    auto running = qScopeGuard([self] {
        if (self)
            self->incomingCheckRunning = false;
    });

    const QStringList targets = co_await targetBranchIdsForApprovalDialog();
    if (!self || !m_open || targets.isEmpty())
        co_return;

    // A few branches at a time, however many there are (an owner may have
    // thousands), each within the shared budget of order lists and under the
    // page's scope; the first failure ends the
    // check once the running requests have ended, and a closed page starts no
    // further request.
    auto rowsByTarget = std::make_shared<QList<QList<Json>>>(targets.size());
    std::function<QCoro::Task<void>(qsizetype)> fetchBranch = [self, targets, rowsByTarget](qsizetype i) -> QCoro::Task<void> {
        return fetchIncomingBranch(self, targets.at(i), rowsByTarget, i);
    };
    std::function<bool()> stillOpen = [self] { return self && self->m_open; };
    // An expected failure of a poll: one line in the log, and the next period tries again.
    const bool fetched = co_await runLoad(
        [&]() -> QCoro::Task<void> {
            co_await runQueued(targets.size(), incomingRequestsInFlight, std::move(fetchBranch), std::move(stillOpen));
        },
        [](std::exception_ptr failure) {
            AppLogger::i(QStringLiteral("Incoming order check failed: ") + AppLogger::outside(describeException(failure)));
        });
    if (!fetched || !self || !m_open)
        co_return;

    // The first orders after sign-in may come before the branch list: the
    // dialog waits for the list, so that it names the order's branch.
    auto branchNames = [] {
        QHash<QString, QString> names;
        for (const Branch& branch : BranchService::instance().branches())
            names.insert(branch.id().trimmed(), branch.name());
        return names;
    };
    QHash<QString, QString> names = branchNames();
    const bool namesMissing = std::any_of(targets.cbegin(), targets.cend(),
        [&](const QString& target) { return !names.contains(target.trimmed()); });
    if (namesMissing && std::any_of(rowsByTarget->cbegin(), rowsByTarget->cend(), [](const QList<Json>& rows) { return !rows.isEmpty(); })) {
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
        if (!self || !m_open)
            co_return;
        names = branchNames();
    }

    QList<Json> candidates;
    for (int i = 0; i < targets.size(); ++i) {
        for (const Json& row : rowsByTarget->at(i)) {
            const QString id = order_record::orderId(row);
            if (id.isEmpty() || shownIncomingOrderIds.contains(id))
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
    if (candidates.isEmpty())
        co_return;

    const QDateTime now = incomingNow();
    std::stable_sort(candidates.begin(), candidates.end(), [&now](const Json& a, const Json& b) {
        return incoming_order::createdAtOrNow(a, now) > incoming_order::createdAtOrNow(b, now);
    });
    const Json first = candidates.first();
    shownIncomingOrderIds.insert(order_record::orderId(first));
    co_await showIncomingOrderDialog(first);
    if (!self)
        co_return;

    // Answered: the next waiting order is looked for at once.
    running.dismiss();
    incomingCheckRunning = false;
    if (m_open)
        spawnDetached(checkAndShowIncomingOrderDialog());
}

QCoro::Task<void> LiveOrdersState::showIncomingOrderDialog(Json order)
{
    const QString id = order_record::orderId(order);
    if (!m_open || incomingDialogOpen || id.isEmpty())
        co_return;
    incomingDialogOpen = true;
    QPointer<LiveOrdersState> self(this);
    auto open = qScopeGuard([self] {
        if (self)
            self->incomingDialogOpen = false;
    });

    std::optional<Json> details;
    try {
        const auto read = [&] { return OrderService::instance().fetchOrderDetails(id); };
        details = co_await scoped(read);
    } catch (...) {
        details.reset(); // the dialog shows the row's own data
    }
    if (!self || !m_open)
        co_return;
    if (details && details->is_object()) {
        m_orderCardDetails.insert(id, *details);
        rebuildContent();
    } else {
        details.reset();
    }
    Json source = details ? *details : order;
    const IncomingOrderContent content = incoming_order::readContent(source, order, incomingNow());

    IncomingOrderAnswer answer = IncomingOrderAnswer::none;
    if (incomingPrompt) {
        const auto prompt = incomingPrompt; // outlives a page closed meanwhile
        answer = co_await prompt(content);
    }
    if (!self || !m_open || answer == IncomingOrderAnswer::none)
        co_return;

    if (!json::present(source, "id"))
        source["id"] = id.toStdString();
    if (answer == IncomingOrderAnswer::reviewPayment) {
        const std::function<void()> callCustomer = [self, id, source] {
            if (self)
                spawnDetached(self->handleCallCustomer(id, source));
        };
        const bool accepted = co_await showOnlinePaymentReviewDialog(
            callCustomer, content.orderNumber, content.paymentLabel, content.screenshot, content.total);
        if (!self || !m_open || !accepted)
            co_return;
        answer = IncomingOrderAnswer::accept;
    }

    const bool accepting = answer == IncomingOrderAnswer::accept;
    const QString action = accepting ? order_record::action::accept : order_record::action::cancel;
    const std::optional<QString> reason = accepting ? std::nullopt : std::optional<QString>(incomingRejectReason);
    // One action per order: nothing is sent while a card's action on this order runs.
    const ActionGuard::Ticket ticket = actions().begin(id);
    if (!ticket) {
        shownIncomingOrderIds.remove(id); // offered again by a later check
        co_return;
    }
    try {
        const std::optional<Json> response = co_await setAction(action, id, reason);
        // No order back means nothing was sent (no token): not a success.
        if (!response)
            throw AdminApiException(QStringLiteral("The order was not updated."), AdminApiException::Kind::sessionExpired);
        if (self) {
            const Json moved = order;
            applyOptimisticOrderTransition(action, content.status, id, moved, &*response);
        }
        if (accepting)
            accepted_order_receipts::startAfterAcceptance(acceptedOrder(self, id, response, source));
        if (self && m_open) {
            const QString text = QStringLiteral("Order #%1 %2.")
                                     .arg(content.orderNumber, accepting ? QStringLiteral("accepted") : QStringLiteral("rejected"));
            reportInfo(text);
        }
    } catch (...) {
        if (self) {
            // Offered again by a later check.
            shownIncomingOrderIds.remove(id);
            if (m_open)
                report(UserMessage::hidden(std::current_exception()));
        }
    }
    if (self && m_open) {
        spawnDetached(LiveOrderAlarmService::instance().refreshNow());
        spawnDetached(refreshBucketCounts());
    }
}

QCoro::Task<bool> LiveOrdersState::showOnlinePaymentReviewDialog(
    std::function<void()> callCustomer, QString orderNumber, QString paymentLabel, QString proof, qint64 total)
{
    if (!m_open || !reviewPrompt)
        co_return false;
    const auto prompt = reviewPrompt;
    co_return co_await prompt(callCustomer, orderNumber, paymentLabel, proof, total);
}
