#pragma once

// One order's receipt as it will print, the saved receipt printers to tick,
// printing on them, and the way to printer management.

#include "screens/printing/order_receipt_print_state.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QList>
#include <QObject>
#include <QSet>
#include <QWidget>

#include <exception>
#include <optional>

class AppTopBar;
class AppIconButton;
class QScrollArea;
class QFrame;


// The receipt drawn from its record, as the printed document shows it.
class ReceiptPreviewCard : public QFrame {
    Q_OBJECT
public:
    explicit ReceiptPreviewCard(const OrderReceiptData& receipt, QWidget* parent = nullptr);
};

class OrderReceiptPrintScreen : public QWidget {
    Q_OBJECT
public:
    OrderReceiptPrintScreen(const QString& orderId, const std::optional<Json>& order, QWidget* parent = nullptr);

    OrderReceiptPrintState* state() const { return m_state; }
    QWidget* content() const { return m_content; }
    QWidget* printerBar() const { return m_bar; }
    AppTopBar* topBar() const { return m_topBar; }

    // Pushes printer management and, when it closes, loads again without
    // fetching the order.
    QCoro::Task<void> openPrinterManagement();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class BodyKind { loading, receipt, error };

    void scheduleRebuild();
    void rebuild();
    QWidget* buildBody(bool tablet);
    QWidget* buildBar();

    OrderReceiptPrintState* m_state;
    class AdaptiveAdminScaffold* m_scaffold = nullptr;
    AppTopBar* m_topBar = nullptr;
    AppIconButton* m_refresh = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QWidget* m_bar = nullptr;
    bool m_started = false;
    bool m_rebuildQueued = false;
    std::optional<bool> m_builtWide;
    std::optional<BodyKind> m_builtKind;
    int m_builtLoad = -1;
    // One gesture prints once, whatever the outcome: a print that fails at
    // once ends before the second press of a double click lands on the
    // rebuilt Print button, which would print again.
    class GestureLock* m_printGesture = nullptr;
};
