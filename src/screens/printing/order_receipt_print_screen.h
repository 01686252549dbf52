#pragma once

// One order's receipt as it will print, the saved receipt printers to tick,
// printing on them, and the way to printer management.

#include "models/admin_printer.h"
#include "services/order_receipt_service.h"
#include "services/user_feedback.h"
#include "helpers/json.h"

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

// The page's state and operations, without widgets.
class OrderReceiptPrintState : public QObject {
    Q_OBJECT
public:
    static inline const QString loadFailedText = QStringLiteral("Unable to load receipt for this order.");
    static inline const QString prepareFailedText = QStringLiteral("Unable to prepare receipt printing.");
    static inline const QString selectPrinterText = QStringLiteral("Select at least one printer.");
    static inline const QString printFailedText = QStringLiteral("Receipt could not be printed.");

    OrderReceiptPrintState(QString orderId, std::optional<Json> order, QObject* parent = nullptr);

    const QString& orderId() const { return m_orderId; }
    const std::optional<Json>& order() const { return m_order; }
    const std::optional<OrderReceiptData>& receipt() const { return m_receipt; }
    const QList<AdminPrinter>& printers() const { return m_printers; }
    const QSet<QString>& selectedPrinterIds() const { return m_selectedPrinterIds; }
    bool loading() const { return m_loading; }
    // Counts finished loads: the page redraws the preview only after one.
    int loadCount() const { return m_loadCount; }
    bool printing() const { return m_printing; }
    const std::optional<QString>& error() const { return m_error; }

    // "Receipt #<number>" once a receipt is loaded, else "Receipt".
    QString title() const;
    bool canPrint() const { return m_receipt && !m_printing && !m_selectedPrinterIds.isEmpty(); }

    QCoro::Task<void> load(bool reloadOrder = true);
    void togglePrinter(const QString& id);
    QCoro::Task<void> printSelected();

signals:
    void changed();
    void message(const QString& text, bool sensitive, AppToastType type);
    // A caught failure, to be reported marked sensitive.
    void failed(std::exception_ptr error);

private:
    QString m_orderId;
    std::optional<Json> m_order;
    std::optional<OrderReceiptData> m_receipt;
    QList<AdminPrinter> m_printers;
    QSet<QString> m_selectedPrinterIds;
    bool m_loading = true;
    bool m_printing = false;
    std::optional<QString> m_error;
    int m_loadCount = 0;
};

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
};
