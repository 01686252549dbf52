#pragma once

// The dispatch work list: the Ready orders of the selected branch (to hand to
// delivery) or its Dispatched orders (to mark delivered), each with a Details
// button and the one action that moves it on. Orders leave a list with the
// next poll after their action.

#include "screens/orders/dispatch_state.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

class QVBoxLayout;
class AppOutlinedButton;
class GestureLock;

class DispatchScreen : public QWidget {
    Q_OBJECT
public:
    explicit DispatchScreen(QWidget* parent = nullptr);
    ~DispatchScreen() override;

    DispatchState* state() const { return m_state; }
    AppOutlinedButton* readyToggle() const { return m_readyToggle; }
    AppOutlinedButton* dispatchedToggle() const { return m_dispatchedToggle; }
    QWidget* ordersArea() const { return m_orders; }
    GestureLock* gestureLock() const { return m_gesture; }

    // The card buttons' handlers.
    QCoro::Task<void> openDetails(QString orderId);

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
    GestureLock* m_gesture = nullptr;
    bool m_rebuildHeld = false; // the list changed during a gesture
    AdminOrderBucket m_shownBucket = AdminOrderBucket::ready;
};
