/*
 * Runs the live-orders page's order actions against the backend: status changes, the payment
 * review before an online acceptance, cancelling with a reason, and calling the customer. Each
 * action except calling first takes a ticket from the page's action guard for the trimmed order
 * id. A second action on an order that is still busy therefore returns at once. A status change
 * moves the card optimistically and then sends. On any failure, settleRefusedAction re-reads the
 * order and syncs the card either to the backend's status or back to the previous one. After each
 * await, QPointer checks on this object and the page, and isOpen checks, decide whether the page
 * may still be touched or messages shown.
 */
#include "screens/orders/live_order_actions_state.h"

#include "screens/orders/live_orders_state.h"
#include "platform/url_launcher.h"
#include "client/admin_api_exception.h"
#include "services/live_order_alarm_service.h"
#include "services/order_service.h"
#include "helpers/async.h"

#include <QPointer>
#include <QUrl>

LiveOrderActionsState::LiveOrderActionsState(LiveOrdersState& page) : m_page(page)
{
}

// ---- status changes ------------------------------------------------------------------------------

QCoro::Task<std::optional<Json>> LiveOrderActionsState::setAction(
    QString action, QString orderId, std::optional<QString> cancelReason)
{
    // A write: it runs to its end on the backend even when the page closes.
    const auto send = [&] { return OrderService::instance().updateOrderAction(action, orderId, cancelReason); };
    co_return co_await write(send);
}

QCoro::Task<void> LiveOrderActionsState::handleStatusAction(QString action, QString status, QString orderId, Json source)
{
    ActionGuard::Ticket ticket = m_page.actions().begin(orderId.trimmed());
    // Without a ticket, an action on this order is still running.
    if (!ticket)
        co_return; // this order's action is still running
    co_await runStatusAction(std::move(ticket), std::move(action), std::move(status), std::move(source));
}

QCoro::Task<void> LiveOrderActionsState::runStatusAction(ActionGuard::Ticket ticket, QString action, QString status, Json source)
{
    QPointer<LiveOrderActionsState> self(this);
    QPointer<LiveOrdersState> page(&m_page);
    const QString orderId = ticket.id();
    const Json sourceCopy = source;
    const QString current = order_record::normalizeStatus(status);
    // The target is worked out before the card moves, so a refusal can sync the card from the
    // status it was moved to.
    const QString target = order_record::resolvedStatusAfterAction(action, current);
    const QString id = orderId.trimmed();
    // The card moves before the backend answers.
    m_page.applyOptimisticOrderTransition(action, current, orderId, sourceCopy);

    std::exception_ptr error;
    try {
        std::optional<Json> response = co_await setAction(action, orderId);
        // No order back means nothing was sent (no token): not a success.
        if (!response)
            throw AdminApiException(QStringLiteral("The order was not updated."), AdminApiException::Kind::sessionExpired);
        // The receipts follow an acceptance even when the page has closed meanwhile.
        if (order_record::normalizeStatus(action) == order_record::action::accept)
            accepted_order_receipts::startAfterAcceptance(LiveOrdersState::acceptedOrder(page, orderId, response, sourceCopy));
        if (!self || !page)
            co_return;
        m_page.keepOrderDetails(id, *response);
        if (!m_page.isOpen())
            co_return;
        // The message uses the label for the status the action started from, and "Update" when
        // there is none.
        reportInfo(order_record::actionLabelForStatus(status).value_or(QStringLiteral("Update")));
        spawnDetached(LiveOrderAlarmService::instance().refreshNow());
        spawnDetached(m_page.refreshBucketCounts());
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    // The page may have gone while the action ran: nothing left to put right.
    if (!self || !page)
        co_return;
    // Every failure lands here, including the no-token case thrown above.
    co_await settleRefusedAction(orderId, current, target, sourceCopy, error);
}

QCoro::Task<void> LiveOrderActionsState::settleRefusedAction(
    QString orderId, QString current, QString target, Json source, std::exception_ptr error)
{
    QPointer<LiveOrderActionsState> self(this);
    const QString id = orderId.trimmed();
    const auto read = [&] { return OrderService::instance().fetchOrderDetailsOrNone(orderId); };
    const std::optional<Json> details = co_await scoped(read);
    if (!self)
        co_return;
    // No details, or details without a status, leave `reported` empty and take the restore branch
    // below.
    const QString reported = details ? order_record::statusOf(*details) : QString();
    if (details)
        m_page.keepOrderDetails(id, *details);
    if (!reported.isEmpty()) {
        // The card is synced from `target` to the status the backend reports, using the details
        // just fetched.
        m_page.applyOptimisticOrderTransition(order_record::action::syncStatus, target, orderId, source, &*details);
        if (!m_page.isOpen())
            co_return;
        const QString label = order_record::statusLabel(reported);
        reportInfo(reported == target ? QStringLiteral("Order is now %1.").arg(label)
                                      : QStringLiteral("Order changed to %1. Please try again.").arg(label));
    } else {
        // With no status from the backend, a record holding only the old status moves the card
        // back: a refused accept returns it to where it was before.
        Json back = Json::object();
        back["status"] = current.toStdString();
        m_page.applyOptimisticOrderTransition(order_record::action::syncStatus, target, orderId, source, &back);
        if (!m_page.isOpen())
            co_return;
        report(UserMessage::hidden(error));
    }
    // The counts are refreshed after either branch, since the card has moved in both.
    spawnDetached(LiveOrderAlarmService::instance().refreshNow());
    spawnDetached(m_page.refreshBucketCounts());
}

// ---- the payment review ------------------------------------------------------------------------------

QCoro::Task<void> LiveOrderActionsState::handleOnlinePaymentReviewAccept(QString status, QString orderId, Json row)
{
    // The order is busy from the review's opening to the backend's answer.
    ActionGuard::Ticket ticket = m_page.actions().begin(orderId.trimmed());
    // The ticket is held across the review dialog and then passed on, so the order stays busy
    // until the accept is answered.
    if (!ticket)
        co_return;
    QPointer<LiveOrderActionsState> self(this);
    try {
        Json src = m_page.orderCardSource(row);
        // When the card has no proof, the details are fetched and the card source re-read, relying
        // on the fetch to cache them for orderCardSource.
        if (order_record::paymentProofOf(src).isEmpty()) {
            const std::optional<Json> details = co_await m_page.fetchAndCacheOrderDetails(orderId);
            if (!self)
                co_return;
            if (details)
                src = m_page.orderCardSource(row);
        }
        const Json* number = json::present(src, "orderNumber");
        const QString orderNumber = number ? json::textOf(*number).trimmed() : QStringLiteral("--");
        const QString payment = order_record::paymentMethodLabel(json::textOf(json::present(src, "paymentMethod")));
        const QString proof = order_record::paymentProofOf(src);
        const qint64 total = order_record::cardTotal(src);
        // The callback holds only a QPointer, so a call pressed after this object is gone does
        // nothing.
        const std::function<void()> callCustomer = [self, orderId, src] {
            if (self)
                spawnDetached(self->handleCallCustomer(orderId, src));
        };
        const bool accepted = co_await showOnlinePaymentReviewDialog(callCustomer, orderNumber, payment, proof, total);
        if (!self || !accepted)
            co_return;
        // Only a confirmed review reaches the accept, which runs with the ticket taken above.
        co_await runStatusAction(std::move(ticket), order_record::action::accept, status, src);
    } catch (...) {
        if (self && m_page.isOpen())
            self->report(UserMessage::hidden(std::current_exception()));
    }
}

QCoro::Task<bool> LiveOrderActionsState::showOnlinePaymentReviewDialog(
    std::function<void()> callCustomer, QString orderNumber, QString paymentLabel, QString proof, qint64 total)
{
    // A closed page or an unset prompt counts as not accepted.
    if (!m_page.isOpen() || !reviewPrompt)
        co_return false;
    // The running call works on a copy, so reassigning reviewPrompt during the await does not
    // affect it.
    const auto prompt = reviewPrompt;
    co_return co_await prompt(callCustomer, orderNumber, paymentLabel, proof, total);
}

// ---- cancelling ---------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> LiveOrderActionsState::promptCancelReason(QString orderNumber)
{
    // An unset prompt gives no reason, so handleCancel stops without cancelling.
    if (!cancelReasonPrompt)
        co_return std::nullopt;
    const auto prompt = cancelReasonPrompt;
    co_return co_await prompt(orderNumber);
}

QCoro::Task<void> LiveOrderActionsState::handleCancel(QString status, QString orderId, Json source)
{
    // The order is busy from the reason's dialog to the backend's answer.
    const ActionGuard::Ticket ticket = m_page.actions().begin(orderId.trimmed());
    if (!ticket)
        co_return;
    QPointer<LiveOrderActionsState> self(this);
    const Json sourceCopy = source;
    // The dialog names the order it cancels.
    QString number = order_record::orderNumber(source);
    if (number.isEmpty())
        number = QStringLiteral("--");
    const std::optional<QString> reason = co_await promptCancelReason(number);
    // A dismissed reason dialog gives nullopt, and nothing is sent.
    if (!reason || !self)
        co_return;
    try {
        const std::optional<Json> response = co_await setAction(order_record::action::cancel, orderId, reason);
        // No order back means nothing was sent (no token): the card stays.
        if (!response)
            throw AdminApiException(QStringLiteral("The order was not cancelled."),
                AdminApiException::Kind::sessionExpired);
        if (!self)
            co_return;
        // The card moves only now that the backend has taken the cancel.
        m_page.applyOptimisticOrderTransition(order_record::action::cancel, status, orderId, sourceCopy, &*response);
        if (!m_page.isOpen())
            co_return;
        reportInfo(QStringLiteral("Order cancelled."));
        spawnDetached(LiveOrderAlarmService::instance().refreshNow());
        spawnDetached(m_page.refreshBucketCounts());
    } catch (...) {
        if (self && m_page.isOpen())
            self->report(UserMessage::hidden(std::current_exception()));
    }
}

// ---- calling the customer -------------------------------------------------------------------

QCoro::Task<void> LiveOrderActionsState::handleCallCustomer(QString orderId, Json source)
{
    QPointer<LiveOrderActionsState> self(this);
    // The card's own phone is tried first; only when it is empty are the details fetched. Any
    // exception from that fetch leaves the phone empty.
    QString phone = order_record::callPhone(m_page.orderCardSource(source));
    if (phone.isEmpty()) {
        try {
            const std::optional<Json> details = co_await m_page.fetchAndCacheOrderDetails(orderId);
            if (details)
                phone = order_record::callPhone(*details);
        } catch (...) {
            phone.clear();
        }
    }
    // A phone that gives no dialable number ends with the no-phone warning and no dialer.
    const QString number = order_record::dialablePhone(phone);
    if (number.isEmpty()) {
        if (self && m_page.isOpen())
            self->report(UserMessage::warning(noPhoneText));
        co_return;
    }
    bool opened = false;
    try {
        // A launcher that returns false or throws produces the dialer-failed warning, but only
        // while the page is open.
        opened = UrlLauncher::current().openUrl(QUrl(QStringLiteral("tel:") + number));
    } catch (...) {
        opened = false;
    }
    if (!opened && self && m_page.isOpen())
        self->report(UserMessage::warning(dialerFailedText));
}
