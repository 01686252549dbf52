// The billing settings service against the fake backend: the bodies it sends
// (members in order, amounts as decimals), create or update by id, its input
// checks and the missing session, all before anything is sent.

#include "settings/billing_fixture.h"
#include "support/test_registry.h"

#include "services/billing_settings_service.h"

#include <limits>

using namespace billingtest;

namespace {

// One table row: the input saved, the HTTP method and full target expected, and the exact body
// text the service must send.
struct ChargeCase {
    const char* name;
    BillingSettingsService::ChargeRuleInput input;
    QByteArray method;
    QByteArray target;
    QString body;
};

// Builds a TAX, PERCENTAGE input for branch b1 with no name and no id, so the service must make up
// the name and description. Callers pass the amounts and sometimes the branches.
BillingSettingsService::ChargeRuleInput chargeInput(QMap<QString, std::optional<double>> values,
                                                    QStringList branches = {QStringLiteral("b1")})
{
    BillingSettingsService::ChargeRuleInput input;
    input.branchIds = std::move(branches);
    input.chargeKind = QStringLiteral("TAX");
    input.deductionType = QStringLiteral("PERCENTAGE");
    input.paymentMethodValues = std::move(values);
    return input;
}

// The charge rules saved, each with the request it must send.
QList<ChargeCase> chargeCases()
{
    // NaN and infinity join the negative amount and null to show that each one is sent as 0.0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The named lambda overwrites kind, type, name, id and branches with raw, untrimmed strings,
    // so the service's clean-up can be checked.
    auto named = [](BillingSettingsService::ChargeRuleInput in, const char* kind, const char* type,
                     const char* name, std::optional<QString> id, QStringList branches) {
        in.chargeKind = QString::fromUtf8(kind);
        in.deductionType = QString::fromUtf8(type);
        in.name = QString::fromUtf8(name);
        in.ruleId = std::move(id);
        in.branchIds = std::move(branches);
        return in;
    };
    // The marked lambda sets keepAllBranchesMark, which the expected body shows as
    // "applyToAllBranches":true right after branchIds.
    auto marked = [](BillingSettingsService::ChargeRuleInput in) {
        in.keepAllBranchesMark = true;
        return in;
    };
    // The expected bodies show these rules. A blank name becomes "Kind (methods)", with a matching
    // description. Methods are always sent in the order CASH, ONLINE, CARD, whatever the input's
    // order. Amounts carry a decimal point. ALL sets every method's value. The kind and type are
    // normalized, and an unknown kind becomes TAX. Branch ids are trimmed, and duplicates and
    // empties are dropped. A trimmed id that is not blank selects PUT to that id; a blank id
    // creates with POST.
    return QList<ChargeCase>{
        {"blank name, cash only", chargeInput({{"CASH", 5}}), "POST", "/api/v1/admin/order-charges",
            R"J({"name":"Tax (Cash)","chargeKind":"TAX","deductionType":"PERCENTAGE","branchIds":["b1"],)J"
            R"J("paymentMethodValues":[{"paymentMethod":"CASH","value":5.0}],"description":"Tax for Cash orders","isActive":true})J"},
        {"three methods", chargeInput({{"CASH", 2.5}, {"ONLINE", 0}, {"CARD", 0}}), "POST", "/api/v1/admin/order-charges",
            R"J({"name":"Tax (all payment methods)","chargeKind":"TAX","deductionType":"PERCENTAGE","branchIds":["b1"],)J"
            R"J("paymentMethodValues":[{"paymentMethod":"CASH","value":2.5},{"paymentMethod":"ONLINE","value":0.0},)J"
            R"J({"paymentMethod":"CARD","value":0.0}],"description":"Tax for all payment methods orders","isActive":true})J"},
        {"negative, NaN, infinite and null become 0", chargeInput({{"ONLINE", -3}, {"CARD", nan}, {"CASH", inf}}),
            "POST", "/api/v1/admin/order-charges",
            R"J({"name":"Tax (all payment methods)","chargeKind":"TAX","deductionType":"PERCENTAGE","branchIds":["b1"],)J"
            R"J("paymentMethodValues":[{"paymentMethod":"CASH","value":0.0},{"paymentMethod":"ONLINE","value":0.0},)J"
            R"J({"paymentMethod":"CARD","value":0.0}],"description":"Tax for all payment methods orders","isActive":true})J"},
        {"two methods, null amount", chargeInput({{"CARD", std::nullopt}, {"ONLINE", 1.25}}), "POST",
            "/api/v1/admin/order-charges",
            R"J({"name":"Tax (Online, Card)","chargeKind":"TAX","deductionType":"PERCENTAGE","branchIds":["b1"],)J"
            R"J("paymentMethodValues":[{"paymentMethod":"ONLINE","value":1.25},{"paymentMethod":"CARD","value":0.0}],)J"
            R"J("description":"Tax for Online, Card orders","isActive":true})J"},
        {"ALL overrides the three", chargeInput({{"CASH", 1}, {"ALL", 7}}), "POST", "/api/v1/admin/order-charges",
            R"J({"name":"Tax (all payment methods)","chargeKind":"TAX","deductionType":"PERCENTAGE","branchIds":["b1"],)J"
            R"J("paymentMethodValues":[{"paymentMethod":"CASH","value":7.0},{"paymentMethod":"ONLINE","value":7.0},)J"
            R"J({"paymentMethod":"CARD","value":7.0}],"description":"Tax for all payment methods orders","isActive":true})J"},
        {"kind and type normalized, branch ids cleaned, update by trimmed id",
            named(chargeInput({{"CASH", 3}}), "fee ", "fixed_price", "  Packing  ", QStringLiteral(" r1 "),
                {QStringLiteral(" b1 "), QStringLiteral("b1"), QString(), QStringLiteral("b2")}),
            "PUT", "/api/v1/admin/order-charges/r1",
            R"J({"name":"Packing","chargeKind":"FEE","deductionType":"FIXED_PRICE","branchIds":["b1","b2"],)J"
            R"J("paymentMethodValues":[{"paymentMethod":"CASH","value":3.0}],"description":"Fee for Cash orders","isActive":true})J"},
        {"the mark for every branch beside the branch ids", marked(named(chargeInput({{"CASH", 20}}), "FEE", "FIXED_PRICE",
                                                                "Packaging fee", QStringLiteral("r8"), {QStringLiteral("b1")})),
            "PUT", "/api/v1/admin/order-charges/r8",
            R"J({"name":"Packaging fee","chargeKind":"FEE","deductionType":"FIXED_PRICE","branchIds":["b1"],"applyToAllBranches":true,)J"
            R"J("paymentMethodValues":[{"paymentMethod":"CASH","value":20.0}],"description":"Fee for Cash orders","isActive":true})J"},
        {"unknown kind is a tax, blank id creates",
            named(chargeInput({{"CARD", 4}}), "VAT", "percent", "", QStringLiteral("  "), {QStringLiteral("b1")}),
            "POST", "/api/v1/admin/order-charges",
            R"J({"name":"Tax (Card)","chargeKind":"TAX","deductionType":"PERCENTAGE","branchIds":["b1"],)J"
            R"J("paymentMethodValues":[{"paymentMethod":"CARD","value":4.0}],"description":"Tax for Card orders","isActive":true})J"},
    };
}

// The payment method, method name and bank name carry stray spaces, and the IBAN is only
// whitespace. paymentBodies checks the trimming, and missingSessionIsReportedFirst reuses the
// input unchanged.
BillingSettingsService::PaymentSettingInput onlineInput()
{
    BillingSettingsService::PaymentSettingInput input;
    input.paymentMethod = QStringLiteral(" online ");
    input.isEnabled = true;
    input.branchId = QStringLiteral("b1");
    input.accountMethodName = QStringLiteral(" Bank Transfer ");
    input.accountTitle = QStringLiteral("Quorvel Foods");
    input.accountNumber = QStringLiteral("0123");
    input.bankName = QStringLiteral("Habib Bank ");
    input.iban = QStringLiteral("  ");
    return input;
}

} // namespace

class TestBillingService : public QObject {
    Q_OBJECT

private slots:
    // One row per case of chargeCases(), by its place there.
    void chargeBodies_data()
    {
        // Rows carry only the index, so chargeBodies builds the case list again and picks its case
        // by that index.
        QTest::addColumn<int>("index");
        const QList<ChargeCase> cases = chargeCases();
        for (int i = 0; i < cases.size(); ++i)
            QTest::newRow(cases.at(i).name) << i;
    }
    void chargeBodies()
    {
        QFETCH(int, index);
        const ChargeCase c = chargeCases().at(index);
        ScreenFixture world;
        // The save's result is not checked; only the one request it sends is compared.
        runTask(BillingSettingsService::instance().saveChargeRule(c.input));
        // Exactly one request is expected for the case's method under the charges path, and its
        // target and body are compared as exact strings.
        const QList<FakeRequest> requests = sent(world, c.method, kChargesPath);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().target, c.target);
        QCOMPARE(QString::fromUtf8(requests.first().body), c.body);
    }

    void checksBeforeSending()
    {
        ScreenFixture world;
        // The keys "cash" and " CARD" are not matched to methods, so this input counts as having
        // no payment method at all.
        const auto noMethod = chargeInput({{"cash", 5}, {" CARD", 2}});
        const AdminApiException methods = raisedBy(BillingSettingsService::instance().saveChargeRule(noMethod));
        QCOMPARE(methods.message(), QStringLiteral("Select at least one payment method."));
        QCOMPARE(methods.kind(), AdminApiException::Kind::invalidRequest);
        // The error comes from the service itself, so it has no status code, and nothing is sent.
        QVERIFY(!methods.statusCode());
        // A whitespace id and a null id leave no branch once they are cleaned.
        const auto noBranch = chargeInput({{"CASH", 5}}, {QStringLiteral("  "), QString()});
        const AdminApiException branches = raisedBy(BillingSettingsService::instance().saveChargeRule(noBranch));
        QCOMPARE(branches.message(), QStringLiteral("Select at least one branch."));
        QVERIFY(!branches.statusCode());
        // Neither failed check sent a POST.
        QCOMPARE(world.count("POST", kChargesPath), 0);
    }

    void missingSessionIsReportedFirst()
    {
        ScreenFixture world(1280, {.signedIn = false});
        const qsizetype before = world.backend.requests().size();
        // Both input checks would fail too: the session is reported first.
        const auto input = chargeInput({}, {});
        const AdminApiException noToken = raisedBy(BillingSettingsService::instance().saveChargeRule(input));
        QCOMPARE(noToken.message(), QStringLiteral("Please sign in again."));
        QCOMPARE(noToken.statusCode(), std::optional<int>(401));
        QCOMPARE(noToken.kind(), AdminApiException::Kind::sessionExpired);
        QCOMPARE(raisedBy(BillingSettingsService::instance().fetchChargeRules(QStringLiteral("b1"))).statusCode(),
            std::optional<int>(401));
        QCOMPARE(raisedBy(BillingSettingsService::instance().deleteTaxRule(QStringLiteral("r1"))).statusCode(),
            std::optional<int>(401));
        const auto payment = onlineInput();
        QCOMPARE(raisedBy(BillingSettingsService::instance().savePaymentSetting(payment)).statusCode(),
            std::optional<int>(401));
        // None of the four calls reached the backend: the request count is unchanged.
        QCOMPARE(world.backend.requests().size(), before);
        // These 401s raised before sending do not mark the session as signed out.
        QVERIFY(!AdminSession::instance().isSignedOut());
    }

    void paymentBodies()
    {
        ScreenFixture world;
        // Online in lower case with an empty IBAN: trimmed texts and a null IBAN; no id creates.
        const auto online = onlineInput();
        runTask(BillingSettingsService::instance().savePaymentSetting(online));
        QCOMPARE(sent(world, "POST", kPaymentPath).size(), 1);
        // The method is trimmed and upper-cased and the texts are trimmed. The blank IBAN becomes
        // null, applyToAllBranches defaults to false, and no setting id means POST.
        QCOMPARE(lastBody(world, "POST", kPaymentPath),
            QStringLiteral(R"J({"paymentMethod":"ONLINE","isEnabled":true,"applyToAllBranches":false,"branchId":"b1",)J"
                           R"J("accountMethodName":"Bank Transfer","accountTitle":"Quorvel Foods","accountNumber":"0123",)J"
                           R"J("bankName":"Habib Bank","iban":null})J"));

        // Card: the four common keys only; for all branches the branch id is null; an id updates.
        auto card = onlineInput();
        // Card sends only the four common keys, so the account fields copied from onlineInput are
        // dropped.
        card.paymentMethod = QStringLiteral("CARD");
        card.applyToAllBranches = true;
        card.settingId = QStringLiteral(" s1 ");
        runTask(BillingSettingsService::instance().savePaymentSetting(card));
        const QList<FakeRequest> puts = sent(world, "PUT", kPaymentPath);
        QCOMPARE(puts.size(), 1);
        // The setting id " s1 " is trimmed before it goes into the PUT path.
        QCOMPARE(puts.first().target, QByteArray("/api/v1/admin/payment-method-settings/s1"));
        QCOMPARE(QString::fromUtf8(puts.first().body),
            QStringLiteral(R"J({"paymentMethod":"CARD","isEnabled":true,"applyToAllBranches":true,"branchId":null})J"));
    }

    void listsReadTheWrapper()
    {
        ScreenFixture world;
        // The list sits under "settings" with a bare number among the objects. Only the two
        // objects come back, so the non-object entry is skipped.
        world.backend.on("GET", kPaymentPath,
            FakeResponse::json(200, {{"settings", Json::array({Json{{"id", "p1"}}, 3, Json{{"id", "p2"}}})}}));
        const QList<Json> settings = runTask(BillingSettingsService::instance().fetchPaymentSettings(QStringLiteral(" b1 ")));
        QCOMPARE(settings.size(), 2);
        // The branch id " b1 " is trimmed before it goes into the query string.
        QCOMPARE(sent(world, "GET", kPaymentPath).last().target,
            QByteArray("/api/v1/admin/payment-method-settings?branchId=b1"));
        runTask(BillingSettingsService::instance().deleteTaxRule(QStringLiteral("r 9")));
        // The space in the rule id "r 9" is percent-encoded in the DELETE path.
        QCOMPARE(sent(world, "DELETE", kChargesPath).last().target, QByteArray("/api/v1/admin/order-charges/r%209"));
    }
};

// The moc include after this line is needed because the Q_OBJECT class is declared inside this
// .cpp file.
OVENLARK_TEST(TestBillingService)
#include "tst_billing_service.moc"
