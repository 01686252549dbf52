#pragma once

// One order's receipt page without its widgets: the order read for it, the
// receipt it prints as, the saved printers to tick, and printing on them.

#include "models/admin_printer.h"
#include "services/order_receipt_service.h"
#include "services/screen_state.h"
#include "helpers/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QSet>

#include <exception>
#include <optional>

// The page's state and operations, without widgets.
class OrderReceiptPrintState : public ScreenState {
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

    // Reads the order (a load: closing the page aborts it) and the saved printers.
    QCoro::Task<void> load(bool reloadOrder = true);
    // Retry of a receipt that could not be made: the order is read again.
    QCoro::Task<void> retryLoad() override { return load(true); }
    void togglePrinter(const QString& id);
    QCoro::Task<void> printSelected();


private:
    // Reads the saved printers and builds the receipt of `order`.
    void prepare(const std::optional<Json>& order);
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
