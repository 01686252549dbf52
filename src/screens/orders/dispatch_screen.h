#pragma once

// The dispatch work list: the Ready orders of the selected branch (to hand to
// delivery) or its Dispatched orders (to mark delivered), each with a Details
// button and the one action that moves it on. Orders leave a list with the
// next poll after their action.

#include "models/branch.h"
#include "models/order_record.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <memory>
#include <utility>
#include <optional>

class OrderWatch;
class QVBoxLayout;
class AppOutlinedButton;

// The page's state: the list shown, the branch, and the newest order watch.
class DispatchState : public QObject {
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
    static inline const QString errorText = QStringLiteral("No orders available right now.");
    // Raised by setAction when the call returned no order (nothing was sent).
    static inline const QString notUpdatedText = QStringLiteral("The order was not updated.");

    explicit DispatchState(QObject* parent = nullptr);
    ~DispatchState() override;

    AdminOrderBucket selectedBucket() const { return m_bucket; }
    const std::optional<QString>& branchId() const { return m_branchId; }
    const QList<Json>& rows() const { return m_rows; }
    std::exception_ptr error() const { return m_error; }
    View view() const;
    OrderWatch* watch() const { return m_watch.get(); }
    int watchesStarted() const { return m_watchesStarted; }

    // One build of the page with `branches` (the latest list): follows the
    // selected API branch, takes the first branch when none is selected, and
    // starts a new order watch with an immediate fetch.
    void build(const QList<Branch>& branches);
    // The toggle: shows `bucket` and starts a new watch (also when shown already).
    void selectBucket(AdminOrderBucket bucket);

    // Moves the order on; then refreshes the new-order alarm without waiting.
    // Raises when the update fails or returns no order.
    QCoro::Task<void> setAction(QString orderId, QString action);

    // Row readers.
    static QString rowId(const Json& row);
    static QString rowNumber(const Json& row);
    static qint64 rowTotal(const Json& row);
    static QString rowStatus(const Json& row);
    static QDateTime rowCreated(const Json& row);

signals:
    void changed();
    void failed(std::exception_ptr error);

private:
    void restartWatch();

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

class DispatchScreen : public QWidget {
    Q_OBJECT
public:
    explicit DispatchScreen(QWidget* parent = nullptr);
    ~DispatchScreen() override;

    DispatchState* state() const { return m_state; }
    AppOutlinedButton* readyToggle() const { return m_readyToggle; }
    AppOutlinedButton* dispatchedToggle() const { return m_dispatchedToggle; }
    QWidget* ordersArea() const { return m_orders; }

    // The card buttons' handlers.
    QCoro::Task<void> openDetails(QString orderId);
    QCoro::Task<void> runAction(QString orderId, QString action, QString label);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildOrders();
    void styleToggles();
    QWidget* buildCard(const Json& row);

    DispatchState* m_state;
    AppOutlinedButton* m_readyToggle = nullptr;
    AppOutlinedButton* m_dispatchedToggle = nullptr;
    QWidget* m_orders = nullptr;
    QVBoxLayout* m_ordersLayout = nullptr;
    bool m_started = false;
    std::exception_ptr m_lastShownError;
};
