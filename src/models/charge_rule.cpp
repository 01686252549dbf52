/*
 * Reads one charge rule from a backend order-charges object. MethodAmounts keeps per-method
 * amounts as an ordered list of pairs. The charge_rule readers pull branch ids, known-method
 * amounts and unknown-method amounts from several possible shapes. ChargeRuleAdmin::fromApi
 * combines them, taking the headline method and value from the first known-method amount when
 * there is one.
 */
#include "models/charge_rule.h"

#include "helpers/number_helper.h"

#include <QRegularExpression>

#include <algorithm>

#include <cmath>

// ---- MethodAmounts ---------------------------------------------------------------------------

void MethodAmounts::set(const QString& method, double amount)
{
    // A linear search keeps at most one entry per method, and replacing in place keeps the order
    // in which methods were first set.
    for (auto& entry : m_entries) {
        if (entry.first == method) {
            entry.second = amount;
            return;
        }
    }
    m_entries.append({method, amount});
}

bool MethodAmounts::contains(const QString& method) const { return value(method).has_value(); }

std::optional<double> MethodAmounts::value(const QString& method) const
{
    for (const auto& entry : m_entries) {
        if (entry.first == method)
            return entry.second;
    }
    return std::nullopt;
}

QStringList MethodAmounts::methods() const
{
    QStringList out;
    for (const auto& entry : m_entries)
        out.append(entry.first);
    return out;
}

namespace charge_rule {

QString chargeCode(const QString& text) { return text.trimmed().toUpper(); }

namespace {

// The add-method-amount step: "ALL" sets the three methods, one of them sets
// itself, anything else is ignored. Amounts stay as read.
void addChargeMethodAmount(MethodAmounts& amounts, const Json* method, const Json* amount)
{
    const QString m = json::trimmedText(method).toUpper();
    const double v = doubleValue(amount);
    // ALL fans the one amount out to CASH, ONLINE and CARD in that order, overwriting earlier
    // amounts for them; a later single-method entry then overrides just that method.
    if (m == QLatin1String("ALL")) {
        for (const QString& each : methods)
            amounts.set(each, v);
    } else if (methods.contains(m)) {
        amounts.set(m, v);
    }
}

// Takes a scalar id, or an object holding id or branchId; empty and repeated ids are dropped, so
// the list keeps first-seen order.
void addChargeBranchItem(QStringList& ids, const Json* item)
{
    if (item && item->is_object()) {
        const Json* id = json::present(*item, "id");
        // The object's id wins when present, else branchId; the recursion then handles that value
        // as a scalar or a nested object.
        addChargeBranchItem(ids, id ? id : json::find(*item, "branchId"));
        return;
    }
    const QString text = json::trimmedText(item);
    if (!text.isEmpty() && !ids.contains(text))
        ids.append(text);
}

} // namespace

// ---- readers ---------------------------------------------------------------------------------

QString stringValue(const Json* value) { return json::trimmedText(value); }

double doubleValue(const Json* value) { return NumberHelper::toDouble(value, 0.0); }

QString normalizeToken(const Json* value, const QStringList& allowed, const QString& fallback)
{
    const QString t = json::trimmedText(value).toUpper();
    return allowed.contains(t) ? t : fallback;
}

MethodAmounts paymentMethodValuesFromApi(const Json& json)
{
    MethodAmounts amounts;
    if (const Json* values = json::find(json, "paymentMethodValues")) {
        // Array form example:
        // [{"paymentMethod":"all","value":5},{"paymentMethod":"card","value":3}] gives CASH 5,
        // ONLINE 5, CARD 3, with CARD replaced in place and so still third.
        if (values->is_array()) {
            for (const Json& element : *values) {
                if (element.is_object())
                    addChargeMethodAmount(amounts, json::find(element, "paymentMethod"), json::find(element, "value"));
            }
        } else if (values->is_object()) {
            for (auto it = values->begin(); it != values->end(); ++it) {
                // The key is wrapped as Json text so it goes through the same trimming and
                // upper-casing as the array form.
                const Json key(it.key());
                addChargeMethodAmount(amounts, &key, &it.value());
            }
        }
    }
    // Only when paymentMethodValues yields no known method does the rule's own paymentMethod and
    // value count.
    if (amounts.isEmpty())
        addChargeMethodAmount(amounts, json::find(json, "paymentMethod"), json::find(json, "value"));
    return amounts;
}

Json otherMethodValuesFromApi(const Json& json)
{
    Json out = Json::array();
    const auto keep = [&out](const Json& method, const Json* amount) {
        const QString m = json::trimmedText(&method).toUpper();
        // Skips empty, ALL and the three known methods, which paymentMethodValuesFromApi covers;
        // the method itself is kept as sent, not upper-cased.
        if (m.isEmpty() || m == QLatin1String("ALL") || methods.contains(m))
            return;
        // A missing amount is stored as a null value.
        out.push_back(Json{{"paymentMethod", method}, {"value", amount ? *amount : Json()}});
    };
    if (const Json* values = json::find(json, "paymentMethodValues")) {
        if (values->is_array()) {
            for (const Json& element : *values) {
                if (!element.is_object())
                    continue;
                if (const Json* method = json::find(element, "paymentMethod"))
                    keep(*method, json::find(element, "value"));
            }
        } else if (values->is_object()) {
            for (auto it = values->begin(); it != values->end(); ++it)
                keep(Json(it.key()), &it.value());
        }
    }
    // The rule's own method counts only where the reader falls back to it.
    if (paymentMethodValuesFromApi(json).isEmpty() && out.empty()) {
        if (const Json* method = json::find(json, "paymentMethod"))
            keep(*method, json::find(json, "value"));
    }
    return out;
}

QStringList branchIdsFromApi(const Json& json)
{
    QStringList ids;
    // Only the first of these keys that is present is read; a lone scalar or object there counts
    // as one id. The separate branchId is appended afterwards unless it repeats.
    if (const Json* source = json::firstPresent(json, {"branchIds", "branches", "branchIdList", "branch_ids"})) {
        if (source->is_array()) {
            for (const Json& element : *source)
                addChargeBranchItem(ids, &element);
        } else {
            addChargeBranchItem(ids, source);
        }
    }
    addChargeBranchItem(ids, json::find(json, "branchId"));
    return ids;
}

} // namespace charge_rule

ChargeRuleAdmin ChargeRuleAdmin::fromApi(const Json& json)
{
    using namespace charge_rule;
    ChargeRuleAdmin rule;
    rule.branchIds = branchIdsFromApi(json);
    rule.paymentMethodValues = paymentMethodValuesFromApi(json);
    rule.otherMethodValues = otherMethodValuesFromApi(json);
    rule.id = stringValue(json::find(json, "id"));
    rule.name = stringValue(json::find(json, "name"));
    // Unknown or missing kinds fall back to TAX, unknown value types to PERCENTAGE.
    rule.chargeKind = normalizeToken(json::find(json, "chargeKind"), chargeKinds, QStringLiteral("TAX"));
    rule.deductionType = normalizeToken(json::find(json, "deductionType"), valueTypes, QStringLiteral("PERCENTAGE"));
    static const QStringList methodCodes{
        QStringLiteral("ALL"), QStringLiteral("CASH"), QStringLiteral("ONLINE"), QStringLiteral("CARD")};
    // The first entry is always CASH, ONLINE or CARD, so an ALL amount gives paymentMethod CASH
    // with that value. ALL survives as the headline method only through the fallback to the rule's
    // own paymentMethod.
    if (!rule.paymentMethodValues.isEmpty()) {
        const auto& first = rule.paymentMethodValues.entries().first();
        const Json method(first.first.toStdString());
        rule.paymentMethod = normalizeToken(&method, methodCodes, QStringLiteral("CASH"));
        rule.value = first.second;
    } else {
        rule.paymentMethod = normalizeToken(json::find(json, "paymentMethod"), methodCodes, QStringLiteral("CASH"));
        rule.value = doubleValue(json::find(json, "value"));
    }
    const Json* active = json::present(json, "isActive");
    // isActive wins when present; otherwise active is read.
    rule.isActive = json::flagOf(active ? active : json::find(json, "active"));
    rule.applyToAllBranches = json::flagOf(json::find(json, "applyToAllBranches"));
    // When branchIds is empty this falls back to the branchId key's trimmed text.
    rule.branchId = rule.branchIds.isEmpty() ? stringValue(json::find(json, "branchId")) : rule.branchIds.first();
    return rule;
}

