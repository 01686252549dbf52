// The incoming-order check of the live orders page, its dialog's answers and
// the online payment review.

#include "screens/orders/live_orders_state.h"

#include "client/admin_api_exception.h"
#include "services/branch_service.h"
#include "services/live_order_alarm_service.h"
#include "services/order_alert_settings_service.h"
#include "services/order_service.h"
#include "helpers/async.h"
#include "helpers/clock.h"
#include "helpers/local_time.h"

#include <QHash>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <vector>

namespace {

const QString incomingRejectReason = QStringLiteral("Rejected from incoming order dialog");

QDateTime incomingNow()
{
    return QDateTime::fromMSecsSinceEpoch(Clock::current().nowMsSinceEpoch());
}

// The waiting orders of one branch, stored at `index`.
QCoro::Task<void> fetchIncomingBranch(QString target, std::shared_ptr<QList<QList<Json>>> rows, qsizetype index)
{
    const std::optional<QString> branch = target;
    QList<Json> got = co_await OrderService::instance().fetchOrders(
        branch, AdminOrderBucket::newOrders, LiveOrdersState::openStageSize, AdminOrderTimeFilter::all);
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
    // thousands); the first failure ends the check once the running requests
    // have ended, and a closed page starts no further request.
    auto rowsByTarget = std::make_shared<QList<QList<Json>>>(targets.size());
    std::function<QCoro::Task<void>(qsizetype)> fetchBranch = [targets, rowsByTarget](qsizetype i) -> QCoro::Task<void> {
        return fetchIncomingBranch(targets.at(i), rowsByTarget, i);
    };
    std::function<bool()> stillOpen = [self] { return self && self->m_open; };
    co_await runQueued(targets.size(), incomingRequestsInFlight, std::move(fetchBranch), std::move(stillOpen));
    if (!self || !m_open)
        co_return;

    QHash<QString, QString> names;
    for (const Branch& branch : BranchService::instance().branches())
        names.insert(branch.id().trimmed(), branch.name());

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
        details = co_await OrderService::instance().fetchOrderDetails(id);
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
            startReceiptsAfterAcceptance(self, id, response, source);
        if (self && m_open) {
            const QString text = QStringLiteral("Order #%1 %2.")
                                     .arg(content.orderNumber, accepting ? QStringLiteral("accepted") : QStringLiteral("rejected"));
            emit feedback(text, AppToastType::info);
        }
    } catch (...) {
        if (self) {
            // Offered again by a later check.
            shownIncomingOrderIds.remove(id);
            if (m_open)
                emit failure(std::current_exception());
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
