#pragma once

// The one way the charge screens and the payment methods card read and write
// the business's billing settings on the backend: order charge rules (taxes,
// fees and deductions, each with an amount per payment method and a set of
// branches) and payment method settings (online and card payment, for one
// branch or all branches, with the account details customers see).
//
// It takes the access token itself, normalizes and checks its input, builds
// the request bodies (members in a fixed order, amounts as decimals), chooses
// between creating and updating, and hands the backend's answer back as it
// came. It keeps no state and catches nothing.

#include "helpers/json.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

class BillingSettingsService {
public:
    static inline const QString signInAgainText = QStringLiteral("Please sign in again.");
    static inline const QString selectMethodText = QStringLiteral("Select at least one payment method.");
    static inline const QString selectBranchText = QStringLiteral("Select at least one branch.");

    static BillingSettingsService& instance();

    struct ChargeRuleInput {
        QStringList branchIds;
        // Sends the backend's "for every branch" mark ("applyToAllBranches":
        // true) beside the branch ids, for a rule marked so whose scope the
        // ids cannot say (a member who does not see every branch saves it).
        // Without it the body has the branch ids alone.
        bool keepAllBranchesMark = false;
        QString chargeKind;
        QString deductionType;
        bool isActive = true;
        QString name;
        // Amount per method as given ("CASH", "ONLINE", "CARD", or "ALL" for
        // all three); none stands for a null amount.
        QMap<QString, std::optional<double>> paymentMethodValues;
        // Amounts for methods the editor does not offer, each
        // {"paymentMethod", "value"} as loaded: sent after the others,
        // unchanged.
        Json keptMethodValues = Json::array();
        std::optional<QString> ruleId; // none or blank: a new rule
    };

    struct PaymentSettingInput {
        QString accountMethodName;
        QString accountNumber;
        QString accountTitle;
        bool applyToAllBranches = false;
        QString bankName;
        std::optional<QString> branchId;
        QString iban;
        bool isEnabled = false;
        QString paymentMethod;
        std::optional<QString> settingId; // none or blank: a new setting
    };

    QCoro::Task<QList<Json>> fetchChargeRules(QString branchId);
    // Refuses, before any request, a call without a session (status 401), no
    // usable amount and no branch left after normalizing.
    QCoro::Task<Json> saveChargeRule(ChargeRuleInput input);
    QCoro::Task<void> deleteTaxRule(QString ruleId);

    QCoro::Task<QList<Json>> fetchPaymentSettings(QString branchId);
    QCoro::Task<Json> savePaymentSetting(PaymentSettingInput input);

    // ---- the pieces of the bodies (pure) ----
    // The value trimmed and upper-cased when `allowed` holds it, else `fallback`.
    static QString normalizeToken(const QString& value, const QStringList& allowed, const QString& fallback);
    // CASH, ONLINE, CARD in that order, each when given exactly so (null, a
    // negative, NaN or infinite amount: 0); "ALL" then sets all three.
    static QList<std::pair<QString, double>> normalizePaymentMethodValues(
        const QMap<QString, std::optional<double>>& values);
    // Trimmed, without blanks and repeats, in input order.
    static QStringList normalizeBranchIds(const QStringList& ids);
    // "All methods", "Cash", "Online", "Card", or the text as given.
    static QString methodLabel(const QString& method);
    // "selected methods", one label, "all payment methods" for three, or the labels joined.
    static QString paymentSummary(const QStringList& methods);
    // "Fee", "Deduction", else "Tax".
    static QString kindLabel(const QString& kind);

    // The bodies as sent (the input checks aside).
    static Json chargeRuleBody(const ChargeRuleInput& input);
    static Json paymentSettingBody(const PaymentSettingInput& input);

private:
    BillingSettingsService() = default;
    static QCoro::Task<QString> accessToken();
};
