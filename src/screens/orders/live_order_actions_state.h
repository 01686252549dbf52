#pragma once

// The order actions of the live orders page: a card's status change with its
// optimistic move and the re-read after a refusal, the payment review before
// an acceptance, the cancel with its reason and the call to the customer.
// One action per order at a time, through the page's guard (the incoming
// dialog's answers share it).

#include "services/accepted_order_receipts.h"
#include "services/screen_state.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class LiveOrdersState;

class LiveOrderActionsState : public ScreenState {
    Q_OBJECT
public:
    static inline const QString noPhoneText = QStringLiteral("Customer phone is not available.");
    static inline const QString dialerFailedText = QStringLiteral("Unable to open phone dialer.");

    explicit LiveOrderActionsState(LiveOrdersState& page);

    // The payment review dialog; answers false while unset. `callCustomer`
    // dials the order's customer and leaves the dialog open.
    std::function<QCoro::Task<bool>(std::function<void()> callCustomer, QString orderNumber, QString paymentLabel,
        QString proof, qint64 total)>
        reviewPrompt;
    // The cancel-reason dialog for the order numbered `orderNumber` (set by
    // the view); answers none while unset.
    std::function<QCoro::Task<std::optional<QString>>(QString orderNumber)> cancelReasonPrompt;

    // A tap on an order whose action is still running does nothing; its
    // buttons show busy meanwhile.
    QCoro::Task<void> handleStatusAction(QString action, QString status, QString orderId, Json source);
    QCoro::Task<void> handleOnlinePaymentReviewAccept(QString status, QString orderId, Json row);
    // Sends the action: a write, it runs to its end on the backend even when
    // the page closes.
    QCoro::Task<std::optional<Json>> setAction(QString action, QString orderId, std::optional<QString> cancelReason = std::nullopt);
    QCoro::Task<bool> showOnlinePaymentReviewDialog(std::function<void()> callCustomer, QString orderNumber,
        QString paymentLabel, QString proof, qint64 total);

    // The reason chosen for a cancel, or none when the dialog was left with "Back".
    QCoro::Task<std::optional<QString>> promptCancelReason(QString orderNumber);
    // The card's Cancel: asks for a reason, sends it, and moves the card once the backend agreed.
    QCoro::Task<void> handleCancel(QString status, QString orderId, Json source);
    // Opens "tel:" for the order's customer, reading the order's details when the card has no phone.
    QCoro::Task<void> handleCallCustomer(QString orderId, Json source);

private:
    // The status change of an order whose action `ticket` holds.
    QCoro::Task<void> runStatusAction(ActionGuard::Ticket ticket, QString action, QString status, Json source);
    // After a refused or failed change: the order read again and its card
    // put where the backend has it.
    QCoro::Task<void> settleRefusedAction(QString orderId, QString current, QString target,
        Json source, std::exception_ptr error);

    LiveOrdersState& m_page;
};
