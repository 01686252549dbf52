/*
 * Builds the billing request bodies and sends them to the backend. Each call captures the current
 * RequestScope, awaits a trimmed access token, then starts the AdminApiService call inside the
 * captured scope and returns its answer unchanged. The static helpers turn loose input into fixed
 * values: tokens from allowed lists, amounts per method, unique branch ids and generated labels.
 * The save methods update when an id is given and create otherwise.
 */
#include "services/billing_settings_service.h"

#include "client/admin_api_exception.h"
#include "client/admin_api_service.h"
#include "platform/request_scope.h"
#include "services/admin_session.h"

#include <cmath>

namespace {

const QStringList kBillingChargeKinds{QStringLiteral("TAX"), QStringLiteral("FEE"), QStringLiteral("DEDUCTION")};
const QStringList kBillingValueTypes{QStringLiteral("PERCENTAGE"), QStringLiteral("FIXED_PRICE")};
const QStringList kBillingMethods{QStringLiteral("CASH"), QStringLiteral("ONLINE"), QStringLiteral("CARD")};

// Null, NaN, infinite and negative amounts all become 0; for example -5 gives 0 and 16.5 stays
// 16.5.
double billingAmount(const std::optional<double>& value)
{
    if (!value)
        return 0;
    const double v = *value;
    if (!std::isfinite(v) || v < 0)
        return 0;
    return v;
}

// Absent text is sent as JSON null, not as an empty string.
Json billingOptionalText(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

// Starts `startCall` in `scope`: the scope that was current when the
// operation began, so a load stays its screen's even when the token had to
// be refreshed first.
template <typename F>
auto startBillingCallIn(const RequestScope::Ref& scope, const F& startCall)
{
    // Only the start of the call runs with the scope entered; the caller awaits the returned task
    // after this function has returned.
    const RequestScope::Enter enter(scope);
    return startCall();
}

} // namespace

BillingSettingsService& BillingSettingsService::instance()
{
    static BillingSettingsService service;
    return service;
}

QCoro::Task<QString> BillingSettingsService::accessToken()
{
    const std::optional<QString> token = co_await AdminSession::instance().getValidAccessToken();
    const QString trimmed = token.value_or(QString()).trimmed();
    // A missing or blank token fails with sessionExpired and status 401 before any request is
    // made.
    if (trimmed.isEmpty())
        throw AdminApiException(signInAgainText, 401, AdminApiException::Kind::sessionExpired);
    co_return trimmed;
}

// ---- pieces ----------------------------------------------------------------------------------

QString BillingSettingsService::normalizeToken(const QString& value, const QStringList& allowed, const QString& fallback)
{
    // For example " fee " becomes "FEE" and is kept, while "vat" gives the fallback.
    const QString token = value.trimmed().toUpper();
    return allowed.contains(token) ? token : fallback;
}

QList<std::pair<QString, double>> BillingSettingsService::normalizePaymentMethodValues(
    const QMap<QString, std::optional<double>>& values)
{
    QList<std::pair<QString, double>> out;
    // Keys must match exactly, so "cash" is ignored, and the output follows kBillingMethods order
    // whatever the map's order.
    for (const QString& method : kBillingMethods) {
        const auto it = values.constFind(method);
        if (it != values.constEnd())
            out.append({method, billingAmount(*it)});
    }
    const auto all = values.constFind(QStringLiteral("ALL"));
    // "ALL" overrides every other entry: {CASH: 5, ALL: 10} gives CASH 10, ONLINE 10 and CARD 10.
    if (all != values.constEnd()) {
        const double amount = billingAmount(*all);
        out.clear();
        for (const QString& method : kBillingMethods)
            out.append({method, amount});
    }
    return out;
}

QStringList BillingSettingsService::normalizeBranchIds(const QStringList& ids)
{
    QStringList out;
    for (const QString& id : ids) {
        const QString t = id.trimmed();
        // The first occurrence wins: [" a", "a", ""] gives ["a"].
        if (!t.isEmpty() && !out.contains(t))
            out.append(t);
    }
    return out;
}

QString BillingSettingsService::methodLabel(const QString& method)
{
    const QString code = method.trimmed().toUpper();
    if (code == QLatin1String("ALL"))
        return QStringLiteral("All methods");
    if (code == QLatin1String("CASH"))
        return QStringLiteral("Cash");
    if (code == QLatin1String("ONLINE"))
        return QStringLiteral("Online");
    if (code == QLatin1String("CARD"))
        return QStringLiteral("Card");
    // An unknown code comes back as given, untrimmed and in its own case.
    return method;
}

QString BillingSettingsService::paymentSummary(const QStringList& methods)
{
    QStringList labels;
    for (const QString& m : methods) {
        const QString label = methodLabel(m);
        // A blank label can only come from blank text that methodLabel passed through.
        if (!label.trimmed().isEmpty())
            labels.append(label);
    }
    if (labels.isEmpty())
        return QStringLiteral("selected methods");
    if (labels.size() == 1)
        return labels.first();
    // Any three labels give this text, not only Cash, Online and Card.
    if (labels.size() == 3)
        return QStringLiteral("all payment methods");
    return labels.join(QStringLiteral(", "));
}

QString BillingSettingsService::kindLabel(const QString& kind)
{
    const QString code = kind.trimmed().toUpper();
    if (code == QLatin1String("FEE"))
        return QStringLiteral("Fee");
    if (code == QLatin1String("DEDUCTION"))
        return QStringLiteral("Deduction");
    // Every other kind, blank included, reads as Tax, which matches the TAX fallback of
    // normalizeToken.
    return QStringLiteral("Tax");
}

Json BillingSettingsService::chargeRuleBody(const ChargeRuleInput& input)
{
    const QString kind = normalizeToken(input.chargeKind, kBillingChargeKinds, QStringLiteral("TAX"));
    const QString valueType = normalizeToken(input.deductionType, kBillingValueTypes, QStringLiteral("PERCENTAGE"));
    const QList<std::pair<QString, double>> values = normalizePaymentMethodValues(input.paymentMethodValues);
    QStringList methods;
    Json amounts = Json::array();
    // Only the normalized methods feed the summary, so kept values change neither the generated
    // name nor the description.
    for (const auto& [method, amount] : values) {
        methods.append(method);
        // Always a decimal on the wire ("16.0").
        amounts.push_back(Json{{"paymentMethod", method.toStdString()}, {"value", double(amount)}});
    }
    if (input.keptMethodValues.is_array()) {
        // Kept entries go after the normalized ones and entries that are not objects are dropped;
        // a kept entry for a method already listed is not removed.
        for (const Json& kept : input.keptMethodValues) {
            if (kept.is_object())
                amounts.push_back(kept);
        }
    }
    const QString summary = paymentSummary(methods);
    QString name = input.name.trimmed();
    // For example, kind FEE with only CASH gives "Fee (Cash)", and TAX with all three methods
    // gives "Tax (all payment methods)".
    if (name.isEmpty())
        name = kindLabel(kind) + QStringLiteral(" (") + summary + QLatin1Char(')');
    Json body = Json::object();
    body["name"] = name.toStdString();
    body["chargeKind"] = kind.toStdString();
    body["deductionType"] = valueType.toStdString();
    body["branchIds"] = json::fromStringList(normalizeBranchIds(input.branchIds));
    // The key is written only when true; otherwise the body leaves it out.
    if (input.keepAllBranchesMark)
        body["applyToAllBranches"] = true;
    body["paymentMethodValues"] = std::move(amounts);
    // The description is always generated and ignores a given name, for example "Fee for Cash
    // orders".
    body["description"] = (kindLabel(kind) + QStringLiteral(" for ") + summary + QStringLiteral(" orders")).toStdString();
    body["isActive"] = input.isActive;
    return body;
}

Json BillingSettingsService::paymentSettingBody(const PaymentSettingInput& input)
{
    const QString method = input.paymentMethod.trimmed().toUpper();
    Json body = Json::object();
    body["paymentMethod"] = method.toStdString();
    body["isEnabled"] = input.isEnabled;
    body["applyToAllBranches"] = input.applyToAllBranches;
    // A setting for all branches sends a null branch whatever id was given.
    body["branchId"] = input.applyToAllBranches ? Json(nullptr) : billingOptionalText(input.branchId);
    // Account fields go only with ONLINE; a blank IBAN is sent as null, while the other blank
    // fields are sent as empty strings.
    if (method == QLatin1String("ONLINE")) {
        body["accountMethodName"] = input.accountMethodName.trimmed().toStdString();
        body["accountTitle"] = input.accountTitle.trimmed().toStdString();
        body["accountNumber"] = input.accountNumber.trimmed().toStdString();
        body["bankName"] = input.bankName.trimmed().toStdString();
        const QString iban = input.iban.trimmed();
        body["iban"] = iban.isEmpty() ? Json(nullptr) : Json(iban.toStdString());
    }
    return body;
}

// ---- calls -----------------------------------------------------------------------------------

QCoro::Task<QList<Json>> BillingSettingsService::fetchChargeRules(QString branchId)
{
    // Read before the first co_await, since the scope current when the coroutine resumes may
    // differ.
    const RequestScope::Ref scope = RequestScope::current();
    const QString token = co_await accessToken();
    const QString id = branchId.trimmed();
    // The lambda refers to locals of this coroutine frame, which live until the awaited call ends.
    const auto fetch = [&] { return AdminApiService::instance().fetchOrderChargeRules(token, id); };
    co_return co_await startBillingCallIn(scope, fetch);
}

QCoro::Task<Json> BillingSettingsService::saveChargeRule(ChargeRuleInput input)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString token = co_await accessToken();
    // These checks run after the token is fetched, so a missing session is reported before bad
    // input.
    if (normalizePaymentMethodValues(input.paymentMethodValues).isEmpty())
        throw AdminApiException(selectMethodText, AdminApiException::Kind::invalidRequest);
    if (normalizeBranchIds(input.branchIds).isEmpty())
        throw AdminApiException(selectBranchText, AdminApiException::Kind::invalidRequest);
    const Json body = chargeRuleBody(input);
    // A missing or blank id means create.
    const QString ruleId = input.ruleId.value_or(QString()).trimmed();
    if (!ruleId.isEmpty()) {
        const auto update = [&] { return AdminApiService::instance().updateOrderChargeRule(token, body, ruleId); };
        co_return co_await startBillingCallIn(scope, update);
    }
    const auto create = [&] { return AdminApiService::instance().createOrderChargeRule(token, body); };
    co_return co_await startBillingCallIn(scope, create);
}

QCoro::Task<void> BillingSettingsService::deleteTaxRule(QString ruleId)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString token = co_await accessToken();
    const auto remove = [&] { return AdminApiService::instance().deleteOrderChargeRule(token, ruleId); };
    co_await startBillingCallIn(scope, remove);
}

QCoro::Task<QList<Json>> BillingSettingsService::fetchPaymentSettings(QString branchId)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString token = co_await accessToken();
    const QString id = branchId.trimmed();
    const auto fetch = [&] { return AdminApiService::instance().fetchPaymentMethodSettings(token, id); };
    co_return co_await startBillingCallIn(scope, fetch);
}

QCoro::Task<Json> BillingSettingsService::savePaymentSetting(PaymentSettingInput input)
{
    const RequestScope::Ref scope = RequestScope::current();
    const QString token = co_await accessToken();
    // Unlike saveChargeRule, nothing is checked here; the body goes out as built.
    const Json body = paymentSettingBody(input);
    const QString settingId = input.settingId.value_or(QString()).trimmed();
    if (!settingId.isEmpty()) {
        const auto update = [&] { return AdminApiService::instance().updatePaymentMethodSetting(token, body, settingId); };
        co_return co_await startBillingCallIn(scope, update);
    }
    const auto create = [&] { return AdminApiService::instance().createPaymentMethodSetting(token, body); };
    co_return co_await startBillingCallIn(scope, create);
}
