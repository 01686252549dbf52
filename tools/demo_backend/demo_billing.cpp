// The billing settings of the demo: charge rules per branch in every shape
// the console reads (amounts as a list and as an object, "ALL", a rule with
// only a wallet amount, a rule naming every branch without the flag, a rule
// marked for every branch that names none, an inactive rule, an unnamed
// rule) with create, update and delete; a rule keeps the mark it is sent; and
// payment method settings (online with account details for one branch, card
// for all branches, a disabled duplicate) with create and update. A member
// may save a rule that covers branches outside their access, keeping them,
// and update another branch's own payment setting, keeping its branch.
#include "demo_backend.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace demo {

namespace {

// Builds the same {"message": ...} shape as error().
Reply billingFailure(int status, const char* message) { return Reply{status, Json{{"message", message}}}; }

// Strings are trimmed and numbers written as their JSON text (7 gives "7", 2.5 gives "2.5"), so
// numeric and string branch ids compare alike; anything else gives empty.
QString billingText(const Json& v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>()).trimmed();
    if (v.is_number())
        return QString::fromStdString(v.dump());
    return {};
}

// A rule body names at least one branch, or carries the mark for every branch.
bool coversSomeBranch(const Json& body)
{
    // For example {"branchIds": []} with no mark covers nothing and is refused; a mark that is not
    // a boolean makes value() throw, which handleRequest answers with 400.
    return body.is_object() && (!DemoStore::chargeBranches(body).isEmpty() || body.value("applyToAllBranches", false));
}

// Builds the list form of amounts: one {"paymentMethod", "value"} object per pair.
Json list(std::initializer_list<std::pair<const char*, double>> amounts)
{
    Json out = Json::array();
    for (const auto& [method, value] : amounts)
        out.push_back(Json{{"paymentMethod", method}, {"value", value}});
    return out;
}

} // namespace

QStringList DemoStore::chargeBranches(const Json& body)
{
    QStringList out;
    auto add = [&](const Json& item) {
        // An object item gives its "id", or its "branchId" when it has no "id"; any other item is
        // the id itself.
        const Json& id = item.is_object() ? (item.contains("id") ? item.value("id", Json()) : item.value("branchId", Json())) : item;
        const QString text = billingText(id);
        if (!text.isEmpty() && !out.contains(text))
            out.append(text);
    };
    // Only the first of these keys with a non-null value is read, then "branchId" is added;
    // {"branches": [{"id": "b1"}], "branchId": "b2"} gives ["b1", "b2"].
    for (const char* key : {"branchIds", "branches", "branchIdList", "branch_ids"}) {
        const Json value = body.is_object() ? body.value(key, Json()) : Json();
        if (value.is_null())
            continue;
        if (value.is_array()) {
            for (const Json& item : value)
                add(item);
        } else {
            add(value);
        }
        // Stops at the first present key even when it holds an empty array, so {"branchIds": [],
        // "branches": [...]} ignores "branches".
        break;
    }
    if (body.is_object() && body.contains("branchId"))
        add(body.value("branchId", Json()));
    return out;
}

QStringList DemoStore::branchesKeptBy(bool isPut, const QString& path) const
{
    static const QRegularExpression rulePath(QStringLiteral("^/api/v1/admin/order-charges/([^/]+)$"));
    static const QRegularExpression settingPath(QStringLiteral("^/api/v1/admin/payment-method-settings/([^/]+)$"));
    // Only PUTs keep branches; creating a rule or setting gets no exemption from the access check.
    if (!isPut)
        return {};
    if (const QRegularExpressionMatch m = rulePath.match(path); m.hasMatch()) {
        const std::string id = QUrl::fromPercentEncoding(m.captured(1).toUtf8()).toStdString();
        for (const auto& rule : chargeRules) {
            // Gives the branches the rule covers now, not those of the new body, so only branches
            // it already had escape the check.
            if (rule.record.value("id", "") == id)
                return rule.branches;
        }
    }
    // A member who may switch a method for all branches may bring another
    // branch's own setting of it along; moving a setting to such a branch,
    // or creating one there, is still refused.
    if (const QRegularExpressionMatch m = settingPath.match(path); m.hasMatch()) {
        const std::string id = QUrl::fromPercentEncoding(m.captured(1).toUtf8()).toStdString();
        for (const Json& setting : paymentSettings) {
            if (setting.value("id", Json()) == Json(id)) {
                const QString branch = billingText(setting.value("branchId", Json()));
                // A setting with a null or missing branch keeps nothing.
                return branch.isEmpty() ? QStringList() : QStringList{branch};
            }
        }
    }
    return {};
}

void DemoStore::seedBilling()
{
    // Reads the first two branches, so branches must be seeded with at least two before this runs.
    const std::string gulberg = branches[0].value("id", "");
    const std::string dha = branches[1].value("id", "");
    Json everyBranch = Json::array();
    for (const Json& b : branches)
        everyBranch.push_back(b.value("id", Json()));
    // Each rule gets the next "charge-N" id, its branches read as the routes read them, and the
    // all-branches flag from the argument or from its own mark.
    auto add = [&](Json record, bool all = false) {
        record["id"] = QStringLiteral("charge-%1").arg(nextChargeNumber++).toStdString();
        ChargeRule rule{record, chargeBranches(record), all || record.value("applyToAllBranches", false)};
        chargeRules.push_back(std::move(rule));
    };
    add(Json{{"name", "GST"}, {"chargeKind", "TAX"}, {"deductionType", "PERCENTAGE"},
        {"paymentMethodValues", list({{"CASH", 16.0}, {"ONLINE", 16.0}, {"CARD", 16.0}})},
        {"branchIds", Json::array({gulberg})}, {"isActive", true}});
    add(Json{{"name", "Card handling fee"}, {"chargeKind", "FEE"}, {"deductionType", "FIXED_PRICE"},
        {"paymentMethodValues", Json{{"CARD", 25}, {"ONLINE", 10.5}}},
        {"branches", Json::array({Json{{"id", gulberg}, {"name", "Gulberg"}}})}, {"isActive", true}});
    add(Json{{"name", "Service charge"}, {"chargeKind", "fee"}, {"deductionType", "percentage"},
        {"paymentMethod", "ALL"}, {"value", "5"}, {"branchId", gulberg}, {"active", "yes"}});
    add(Json{{"name", "Wallet cashback"}, {"chargeKind", "DEDUCTION"}, {"deductionType", "PERCENTAGE"},
        {"paymentMethodValues", list({{"WALLET", 3.0}})}, {"value", 3}, {"branchIds", Json::array({gulberg})},
        {"isActive", true}});
    add(Json{{"name", "Provincial sales tax"}, {"chargeKind", "TAX"}, {"deductionType", "PERCENTAGE"},
        {"paymentMethodValues", list({{"CASH", 5.0}, {"ONLINE", 5.0}, {"CARD", 8.0}})}, {"branchIds", everyBranch},
        {"isActive", true}});
    add(Json{{"name", "Festival discount"}, {"chargeKind", "DEDUCTION"}, {"deductionType", "PERCENTAGE"},
        {"paymentMethodValues", list({{"CASH", 10.0}})}, {"branchIds", Json::array({gulberg, dha})},
        {"isActive", false}});
    add(Json{{"chargeKind", "FEE"}, {"deductionType", "FIXED_PRICE"}, {"paymentMethodValues", Json{{"CASH", 30}}},
        {"branchIds", Json::array({dha})}, {"isActive", true}});
    add(Json{{"name", "Packaging fee"}, {"chargeKind", "FEE"}, {"deductionType", "FIXED_PRICE"},
        {"paymentMethodValues", list({{"CASH", 20.0}, {"ONLINE", 20.0}, {"CARD", 20.0}})},
        {"applyToAllBranches", true}, {"branchIds", Json::array()}, {"isActive", true}});

    paymentSettings = Json::array(
        {Json{{"id", "pay-1"}, {"paymentMethod", "ONLINE"}, {"isEnabled", true}, {"applyToAllBranches", false},
             {"branchId", gulberg}, {"accountMethodName", "Bank Transfer"}, {"accountTitle", "Ovenlark Kitchen"},
             {"accountNumber", "0123456789012"}, {"bankName", "Meezan Bank"}, {"iban", "PK36MEZN0001230123456789"}},
            Json{{"id", "pay-2"}, {"paymentMethod", "CARD"}, {"isEnabled", true}, {"applyToAllBranches", true},
                {"branchId", nullptr}},
            Json{{"id", "pay-3"}, {"paymentMethod", "ONLINE"}, {"isEnabled", false}, {"isActive", false},
                {"applyToAllBranches", true}, {"branchId", nullptr}, {"accountMethodName", "Old wallet"},
                {"accountTitle", "Ovenlark"}, {"accountNumber", "03001234567"}, {"bankName", "Wallet"}}});
    // Follows the three seeded ids pay-1 to pay-3, so the first created setting is pay-4.
    nextPaymentSettingNumber = 4;
}

void DemoBackend::installBillingRoutes()
{
    using M = QHttpServerRequest::Method;
    const QString charges = QStringLiteral("/api/v1/admin/order-charges");
    const QString settings = QStringLiteral("/api/v1/admin/payment-method-settings");
    const QString id = QStringLiteral("/([^/]+)");
    // Members in chargesDenied get 403 on every charge route; the payment setting routes have no
    // such check.
    auto denied = [this](const RequestContext& c) { return m_store.chargesDenied.contains(c.email); };
    auto branchQuery = [](const RequestContext& c) {
        return c.request.query().queryItemValue(QStringLiteral("branchId"), QUrl::FullyDecoded).trimmed();
    };

    addRoute(M::Get, charges, true, [this, denied, branchQuery](RequestContext& c) {
        if (denied(c))
            return billingFailure(403, "Forbidden");
        const QString branchId = branchQuery(c);
        Json rules = Json::array();
        for (const auto& rule : m_store.chargeRules) {
            // With no branchId every rule is listed; otherwise a rule is listed when it covers
            // that branch or is marked for all.
            if (branchId.isEmpty() || rule.allBranches || rule.branches.contains(branchId))
                rules.push_back(rule.record);
        }
        return Reply{200, Json{{"rules", rules}}};
    });
    addRoute(M::Post, charges, true, [this, denied](RequestContext& c) {
        if (denied(c))
            return billingFailure(403, "Forbidden");
        if (!coversSomeBranch(c.body))
            return billingFailure(400, "A charge needs at least one branch.");
        Json record = c.body;
        // The counter only grows, so an id freed by a delete is never given again.
        record["id"] = QStringLiteral("charge-%1").arg(m_store.nextChargeNumber++).toStdString();
        // The stored branches and flag are recomputed from the body as sent, keeping its mark.
        m_store.chargeRules.push_back({record, DemoStore::chargeBranches(record), record.value("applyToAllBranches", false)});
        return Reply{201, record};
    });
    addRoute(M::Put, charges + id, true, [this, denied](RequestContext& c) {
        if (denied(c))
            return billingFailure(403, "Forbidden");
        const std::string ruleId = c.match.captured(1).toStdString();
        for (auto& rule : m_store.chargeRules) {
            // The body is checked only once the rule is found, so an unknown id answers 404 even
            // with an invalid body.
            if (rule.record.value("id", "") != ruleId)
                continue;
            if (!coversSomeBranch(c.body))
                return billingFailure(400, "A charge needs at least one branch.");
            Json record = c.body;
            // The path id overrides any id in the body, and the whole record is replaced.
            record["id"] = ruleId;
            rule = {record, DemoStore::chargeBranches(record), record.value("applyToAllBranches", false)};
            return Reply{200, record};
        }
        return billingFailure(404, "Charge not found");
    });
    addRoute(M::Delete, charges + id, true, [this, denied](RequestContext& c) {
        if (denied(c))
            return billingFailure(403, "Forbidden");
        const std::string ruleId = c.match.captured(1).toStdString();
        auto& rules = m_store.chargeRules;
        const auto it = std::find_if(rules.begin(), rules.end(),
            [&](const DemoStore::ChargeRule& r) { return r.record.value("id", "") == ruleId; });
        if (it == rules.end())
            return billingFailure(404, "Charge not found");
        rules.erase(it);
        return Reply{204, {}, true};
    });

    addRoute(M::Get, settings, true, [this, branchQuery](RequestContext& c) {
        const std::string branchId = branchQuery(c).toStdString();
        Json out = Json::array();
        // With no branchId every setting is listed; otherwise those marked for all branches or
        // whose branchId equals it.
        for (const Json& s : m_store.paymentSettings) {
            if (branchId.empty() || s.value("applyToAllBranches", false)
                || s.value("branchId", Json()) == Json(branchId))
                out.push_back(s);
        }
        return Reply{200, Json{{"settings", out}}};
    });
    addRoute(M::Post, settings, true, [this](RequestContext& c) {
        // Any object with a "paymentMethod" key is stored as sent, with a new "pay-N" id.
        if (!c.body.is_object() || !c.body.contains("paymentMethod"))
            return billingFailure(400, "A payment method is required.");
        Json record = c.body;
        record["id"] = QStringLiteral("pay-%1").arg(m_store.nextPaymentSettingNumber++).toStdString();
        m_store.paymentSettings.push_back(record);
        return Reply{201, record};
    });
    addRoute(M::Put, settings + id, true, [this](RequestContext& c) {
        const std::string settingId = c.match.captured(1).toStdString();
        for (Json& s : m_store.paymentSettings) {
            if (s.value("id", "") != settingId)
                continue;
            if (!c.body.is_object())
                return billingFailure(400, "Invalid payment setting");
            // The body replaces the whole setting, keeping the path id.
            Json record = c.body;
            record["id"] = settingId;
            s = record;
            return Reply{200, record};
        }
        return billingFailure(404, "Payment setting not found");
    });
}

} // namespace demo
