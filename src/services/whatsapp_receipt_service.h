#pragma once

#include "services/order_receipt_service.h"

#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <optional>

// The outcome of opening a WhatsApp receipt, for the staff.
struct WhatsAppReceiptResult {
    bool ok = false;
    QString message;
};

// Receipts for customers over WhatsApp: the receipt written as a WhatsApp
// message, opened for the customer's number in the WhatsApp app or, failing
// that, in WhatsApp's web chat. The console sends nothing itself; the staff
// member sends the opened message. Also keeps this computer's auto-send switch.
class WhatsAppReceiptService {
public:
    static inline const QString autoSendKey = QStringLiteral("admin_auto_send_whatsapp_receipts_v1");

    static WhatsAppReceiptService& instance();

    // The auto-send switch, read from the preference file once and then
    // remembered. Missing, not a boolean or unreadable: false. Never fails.
    QCoro::Task<bool> isAutoSendEnabled();
    // Stores the switch; the remembered value changes only once it is
    // written. Raises PreferenceWriteError when it cannot be written.
    QCoro::Task<void> setAutoSendEnabled(bool enabled);

    // The receipt as a WhatsApp message (bold between asterisks, italics
    // between underscores).
    QString buildReceiptMessage(const OrderReceiptData& receipt) const;

    // Opens the message for the customer's number. Never raises.
    QCoro::Task<WhatsAppReceiptResult> openFormattedReceiptForCustomer(OrderReceiptData receipt);

    // The customer's phone as an international number (digits only), "" when
    // it has none: "0300 1234567" -> "923001234567".
    static QString whatsAppNumberFor(const QString& phone);

    // The app link and the web link of a message for a number.
    static QUrl appLink(const QString& number, const QString& message);
    static QUrl webLink(const QString& number, const QString& message);

    static inline const QString noNumberMessage = QStringLiteral("Customer WhatsApp number is not available.");
    static inline const QString notOpenedMessage = QStringLiteral("Unable to open WhatsApp for this customer.");
    static inline const QString openedMessage = QStringLiteral("Formatted WhatsApp receipt opened for customer.");

    // Forgets the remembered switch (tests run with fresh preference folders).
    void resetForTests() { m_autoSendEnabled.reset(); }

private:
    WhatsAppReceiptService() = default;
    static bool tryLaunch(const QUrl& url);

    std::optional<bool> m_autoSendEnabled;
};
