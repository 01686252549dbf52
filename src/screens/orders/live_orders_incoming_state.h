#pragma once

// The incoming-order check of the live orders page: the newest waiting order
// of the alert branches not offered yet, its dialog and the answer sent.

#include "screens/orders/incoming_order_content.h"
#include "services/screen_state.h"
#include "helpers/json.h"
#include "services/backend_outage_log.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class LiveOrdersState;

class LiveOrdersIncomingState : public ScreenState {
    Q_OBJECT
public:
    // Order lists the incoming-order check has in flight at once.
    static constexpr int incomingRequestsInFlight = 4;

    // Told when the person answers the dialog while an action of the page
    // on that order still runs (%1: the order number).
    static inline const QString beingUpdatedText = QStringLiteral("Order #%1 is being updated.");
    // Told when the order no longer waits by the time the person answers
    // (another console or this page took it while the dialog stood open).
    static inline const QString alreadyHandledText = QStringLiteral("Order #%1 was already handled. Nothing was sent.");

    explicit LiveOrdersIncomingState(LiveOrdersState& page);

    // The incoming-order dialog; answers none (closed) while unset.
    std::function<QCoro::Task<IncomingOrderAnswer>(IncomingOrderContent content)> incomingPrompt;
    // Waits until the person has no dialog of their own open (the dialog
    // never opens over one); true when there was one to wait for. Unset:
    // nothing to wait for.
    std::function<QCoro::Task<bool>()> untilDialogsClosed;

    // One incoming check: offers the newest waiting order not offered yet and
    // waits until its dialog has been answered; then checks again.
    QCoro::Task<void> checkAndShowIncomingOrderDialog();
    QCoro::Task<QStringList> targetBranchIdsForApprovalDialog();
    // Shows the dialog of `order` (a waiting row with the check's keys) and
    // sends its answer. False when the dialog was not shown: the order is
    // being handled on the page, or no longer waits.
    QCoro::Task<bool> showIncomingOrderDialog(Json order);

    QSet<QString> shownIncomingOrderIds;
    bool incomingDialogOpen = false;
    bool incomingCheckRunning = false;
    // A dialog's content is ready and waits for the person's own dialogs to close.
    bool waitingForDialogs = false;

private:
    // A check that cannot read its branches or their orders is expected
    // while the backend is away: the next period tries again, and the
    // console's one outage record logs it, however many visits fail.
    CallFailureLog m_checkFailures;

private:
    // The waiting orders of every target branch, one list per target; false
    // when the check ends here (a failure, logged, or the page closed).
    QCoro::Task<bool> fetchWaiting(const QStringList& targets, QList<QList<Json>>& rowsByTarget);
    // The waiting orders not offered yet, newest first, with their branch's
    // id and name.
    QCoro::Task<std::optional<QList<Json>>> candidatesOf(const QStringList& targets, const QList<QList<Json>>& rowsByTarget);
    // Why an order is not to be offered now.
    enum class Handled { no, inFlight, moved };
    // The page's own doing on order `id`: an action of its card still runs,
    // or the page has moved the order out of waiting.
    Handled handledOnPage(const QString& id) const;
    // The order as the backend has it now; none when it cannot be read.
    QCoro::Task<std::optional<Json>> freshOrder(QString id);
    // Sends the dialog's answer on `order`.
    QCoro::Task<void> sendAnswer(IncomingOrderAnswer answer, QString id, Json order, Json source, IncomingOrderContent content);

    LiveOrdersState& m_page;
};
