#pragma once

// The dispatch work list without its widgets: the Ready orders of the selected
// branch (to hand to delivery) or its Dispatched orders (to mark delivered),
// the newest order watch, and the one action per order that moves it on.

#include "models/branch.h"
#include "models/order_record.h"
#include "screens/orders/order_poll_failure.h"
#include "services/branch_selection.h"
#include "services/screen_state.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>

#include <exception>
#include <memory>
#include <optional>
#include <utility>

class OrderWatch;

class DispatchState : public ScreenState {
    Q_OBJECT
public:
    enum class View { skeleton, error, empty, list };

    // The two lists: toggle label, action code, action label, pill colour.
    struct ListInfo {
        QString toggleLabel;
        QString action;
        QString actionLabel;
        QColor pillColor;
        QString emptyText() const { return QStringLiteral("No ") + toggleLabel.toLower() + QStringLiteral(" orders right now."); }
    };
    static ListInfo infoFor(AdminOrderBucket bucket);
    // A failed poll: the card's line and the line under it.
    static inline const QString& errorText = order_poll_failure::title;
    static inline const QString& pollFailedText = order_poll_failure::detail;
    // While the poll fails: both lines, without Retry (the poll goes on).
    std::optional<LoadFailure> loadFailure() const override;
    // The failure of setAction when the call returned no order (nothing was sent).
    static inline const QString notUpdatedText = QStringLiteral("The order was not updated.");

    explicit DispatchState(QObject* parent = nullptr);
    ~DispatchState() override;

    // Stops the watch and aborts its fetch; an action already sent runs to its end.
    void close() override;

    AdminOrderBucket selectedBucket() const { return m_bucket; }
    const std::optional<QString>& branchId() const { return m_branchId; }
    const QList<Json>& rows() const { return m_rows; }
    std::exception_ptr error() const { return m_error; }
    View view() const;
    OrderWatch* watch() const { return m_watch.get(); }
    int watchesStarted() const { return m_watchesStarted; }

    // Starts following the shown branch (see BranchSelection) and its first
    // order watch. Every branch list delivered starts a new watch with an
    // immediate fetch, and so does a change of branch.
    void start();
    // The toggle: shows `bucket` and starts a new watch (also when shown already).
    void selectBucket(AdminOrderBucket bucket);

    // Moves the order on; then refreshes the new-order alarm without waiting.
    // Raises when the update fails or returns no order (an AdminApiException).
    QCoro::Task<void> setAction(QString orderId, QString action);
    // The card's action: one per order at a time (a tap on a busy order does
    // nothing); reports "<label> done." or the failure. A refusal (409) reads
    // the order again and says where it is, in words.
    QCoro::Task<void> runAction(QString orderId, QString action, QString label);

    // Row readers.
    static QString rowId(const Json& row);
    static QString rowNumber(const Json& row);
    static QString rowStatus(const Json& row);
    // The status as the card shows it: in words when the console has no name for it.
    static QString rowStatusText(const Json& row);
    // The backend refused the action because of the order's state (409).
    static bool refused(std::exception_ptr failure);
    static QDateTime rowCreated(const Json& row);


private:
    void restartWatch();
    void followBranch(const std::optional<QString>& branchId);

    BranchSelection m_branch;
    bool m_started = false;
    AdminOrderBucket m_bucket = AdminOrderBucket::ready;
    std::optional<QString> m_branchId;
    std::unique_ptr<OrderWatch> m_watch;
    QList<Json> m_rows;
    std::exception_ptr m_error;
    bool m_received = false; // the current watch has answered
    // The branch and bucket the rows shown belong to.
    std::optional<std::pair<QString, AdminOrderBucket>> m_rowsFor;
    int m_watchesStarted = 0;
};
