#pragma once

// One tax, fee or deduction rule as the charge screens hold it, and the
// lenient readers that build it from the backend's order-charges list. Pure
// functions: no state, no failure (every reader has a default).

#include "helpers/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// Amounts per payment method in the order they were first set; setting a
// method again replaces its amount in place.
class MethodAmounts {
public:
    void set(const QString& method, double amount);
    bool contains(const QString& method) const;
    std::optional<double> value(const QString& method) const;
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    QStringList methods() const;
    const QList<std::pair<QString, double>>& entries() const { return m_entries; }
    bool operator==(const MethodAmounts&) const = default;

private:
    QList<std::pair<QString, double>> m_entries;
};

struct ChargeRuleAdmin {
    QString id;
    QString name;
    QString chargeKind = QStringLiteral("TAX");
    QString deductionType = QStringLiteral("PERCENTAGE");
    QString paymentMethod = QStringLiteral("CASH"); // "ALL", "CASH", "ONLINE" or "CARD"
    double value = 0;
    MethodAmounts paymentMethodValues; // keys only CASH, ONLINE, CARD
    // Amounts for methods other than those (a wallet, say), each
    // {"paymentMethod", "value"} exactly as the backend sent them: the
    // screens do not show them, and a save sends them back unchanged.
    Json otherMethodValues = Json::array();
    bool isActive = false;
    bool applyToAllBranches = false;
    QString branchId;      // the first of branchIds, else ""
    QStringList branchIds; // trimmed, non-empty, no repeats, in order

    static ChargeRuleAdmin fromApi(const Json& json);
};

namespace charge_rule {

inline const QStringList chargeKinds{QStringLiteral("TAX"), QStringLiteral("FEE"), QStringLiteral("DEDUCTION")};
inline const QStringList valueTypes{QStringLiteral("PERCENTAGE"), QStringLiteral("FIXED_PRICE")};
inline const QStringList methods{QStringLiteral("CASH"), QStringLiteral("ONLINE"), QStringLiteral("CARD")};

// A token as the rules compare it: trimmed, in capitals.
QString chargeCode(const QString& text);

// ---- readers ----
QString stringValue(const Json* value);
double doubleValue(const Json* value);
QString normalizeToken(const Json* value, const QStringList& allowed, const QString& fallback);
MethodAmounts paymentMethodValuesFromApi(const Json& json);
// The amounts of a rule object for methods other than ALL, CASH, ONLINE and
// CARD, as sent, from the same places paymentMethodValuesFromApi reads.
Json otherMethodValuesFromApi(const Json& json);
QStringList branchIdsFromApi(const Json& json);

} // namespace charge_rule
