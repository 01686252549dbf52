// The charge rule record and its texts: the lenient readers over every shape
// the backend sends, the amount formatting and the summaries of the list.

#include "settings/billing_fixture.h"
#include "support/test_registry.h"

#include "helpers/money_format.h"
#include "models/charge_rule.h"
#include "screens/settings/charge_labels.h"

using namespace billingtest;

namespace {

// Renders a rule's amounts as "METHOD=value" pairs joined by commas, in the order entries() yields
// them, so each expected string checks both the values and their order. An empty map gives an
// empty string.
QString amountsText(const MethodAmounts& amounts)
{
    QStringList parts;
    for (const auto& [method, value] : amounts.entries())
        parts << method + QLatin1Char('=') + QString::number(value);
    return parts.join(QLatin1Char(','));
}

// Builds a branch from the JSON shape the backend sends, with only an id and a name, for the
// branch summaries below.
Branch ruleBranch(const char* id, const char* name)
{
    return Branch::fromApi(Json{{"id", id}, {"name", name}});
}

} // namespace

class TestChargeRule : public QObject {
    Q_OBJECT

private slots:
    // Each row feeds one raw JSON rule and states the expected amounts map, the single method and
    // value left on the record, and the two list texts.
    void readsRules_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<QString>("amounts");
        QTest::addColumn<QString>("method");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("methodsText");
        QTest::addColumn<QString>("valueText");

        // The trailing bare 7 is not an object and the expected map holds only CARD and CASH, so
        // the reader skips it. Method names come back upper-cased, and the text "2.5" reads as
        // 2.5.
        QTest::newRow("list of objects, text and number")
            << Json{{"paymentMethodValues", Json::array({Json{{"paymentMethod", "card"}, {"value", "2.5"}},
                                                Json{{"paymentMethod", "cash"}, {"value", 5}}, 7})}}
            << "CARD=2.5,CASH=5" << "CARD" << 2.5 << "2 methods" << "Card 2.5%, Cash 5%";
        // ALL expands into CASH, ONLINE and CARD in that order, each with the same value 10.
        QTest::newRow("object with ALL")
            << Json{{"paymentMethodValues", Json{{"ALL", 10}}}} << "CASH=10,ONLINE=10,CARD=10" << "CASH" << 10.0
            << "All methods" << "10%";
        // With no list, the single paymentMethod and value are read. A lower-case "all" expands
        // the same way, and fixed_price turns the value text into "PKR 10" instead of a percent.
        QTest::newRow("single method all with text value, fixed")
            << Json{{"paymentMethod", "all"}, {"value", "10"}, {"deductionType", "fixed_price"}}
            << "CASH=10,ONLINE=10,CARD=10" << "CASH" << 10.0 << "All methods" << "PKR 10";
        // Three differing values give "3 values", while the next row's equal ones (5, 5.0 and "5")
        // collapse to one "5%".
        QTest::newRow("three values")
            << Json{{"paymentMethodValues", Json{{"CASH", 5}, {"ONLINE", 5}, {"CARD", 8}}}} << "CASH=5,ONLINE=5,CARD=8"
            << "CASH" << 5.0 << "All methods" << "3 values";
        QTest::newRow("three equal values")
            << Json{{"paymentMethodValues", Json{{"CASH", 5}, {"ONLINE", 5.0}, {"CARD", "5"}}}}
            << "CASH=5,ONLINE=5,CARD=5" << "CASH" << 5.0 << "All methods" << "5%";
        // ALL after CARD overwrites CARD's value where it stands, so CARD stays first and CASH and
        // ONLINE are appended after it: CARD=2,CASH=2,ONLINE=2.
        QTest::newRow("a later key replaces in place")
            << Json{{"paymentMethodValues", Json::array({Json{{"paymentMethod", "CARD"}, {"value", 1}},
                                                Json{{"paymentMethod", "ALL"}, {"value", 2}}})}}
            << "CARD=2,CASH=2,ONLINE=2" << "CARD" << 2.0 << "All methods" << "2%";
        // WALLET is dropped, leaving an empty map. The method then defaults to CASH and the value
        // comes from the top-level value field, 3.
        QTest::newRow("unknown method alone")
            << Json{{"paymentMethodValues", Json::array({Json{{"paymentMethod", "WALLET"}, {"value", 4}}})}, {"value", 3}}
            << "" << "CASH" << 3.0 << "Cash" << "3%";
        // -2 is kept in both the map and the value, but the value text is only "%", which matches
        // money::number giving an empty text for negatives.
        QTest::newRow("negative stays as read")
            << Json{{"paymentMethod", "ONLINE"}, {"value", -2}} << "ONLINE=-2" << "ONLINE" << -2.0 << "Online" << "%";
    }
    // QTEST compares each read against the column of the same name in the current row.
    void readsRules()
    {
        QFETCH(Json, row);
        const ChargeRuleAdmin rule = ChargeRuleAdmin::fromApi(row);
        QTEST(amountsText(rule.paymentMethodValues), "amounts");
        QTEST(rule.paymentMethod, "method");
        QTEST(rule.value, "value");
        QTEST(charge_rule::paymentMethodsLabel(rule), "methodsText");
        QTEST(charge_rule::valueLabel(rule), "valueText");
    }

    // A present, non-null isActive wins over active: "no" beats active true. Null or missing
    // isActive falls back to active, and missing both reads as false. Text such as " 1 " is
    // trimmed before it is read.
    void readsFlagsCodesAndBranches_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<bool>("active");
        QTest::newRow("YES") << Json{{"isActive", "YES"}} << true;
        QTest::newRow("text 1") << Json{{"isActive", " 1 "}} << true;
        QTest::newRow("number 1") << Json{{"isActive", 1}} << true;
        QTest::newRow("true") << Json{{"isActive", true}} << true;
        QTest::newRow("no") << Json{{"isActive", "no"}, {"active", true}} << false;
        QTest::newRow("number 0") << Json{{"isActive", 0}} << false;
        QTest::newRow("missing") << Json::object() << false;
        QTest::newRow("null falls to active") << Json{{"isActive", nullptr}, {"active", "true"}} << true;
        QTest::newRow("missing falls to active") << Json{{"active", false}} << false;
    }
    void readsFlagsCodesAndBranches()
    {
        QFETCH(Json, row);
        QTEST(ChargeRuleAdmin::fromApi(row).isActive, "active");
    }

    // A numeric id becomes the text "42" and the name is trimmed. The unknown chargeKind
    // "surcharge" becomes TAX, and the unknown deductionType "flat" becomes PERCENTAGE. Branch
    // entries may be plain ids or objects with id or branchId; they are trimmed, and empty or null
    // entries are dropped.
    void readsCodesAndBranchIds()
    {
        const ChargeRuleAdmin rule = ChargeRuleAdmin::fromApi(Json{{"id", 42}, {"name", "  GST "},
            {"chargeKind", "surcharge"}, {"deductionType", "flat"},
            {"branches", Json::array({"b1", Json{{"id", "b2"}}, Json{{"branchId", " b3 "}}, "", nullptr})},
            {"branchIds", nullptr}, {"branchId", "b1"}});
        QCOMPARE(rule.id, QStringLiteral("42"));
        QCOMPARE(rule.name, QStringLiteral("GST"));
        QCOMPARE(rule.chargeKind, QStringLiteral("TAX"));
        QCOMPARE(rule.deductionType, QStringLiteral("PERCENTAGE"));
        QCOMPARE(rule.branchIds, QStringList({"b1", "b2", "b3"}));
        QCOMPARE(rule.branchId, QStringLiteral("b1"));
        // With no branch list, a lone branchId is trimmed into a one-item branchIds. The
        // chargeKind " fee" is trimmed and upper-cased.
        const ChargeRuleAdmin single = ChargeRuleAdmin::fromApi(Json{{"branchId", " b9 "}, {"chargeKind", " fee"}});
        QCOMPARE(single.branchIds, QStringList({"b9"}));
        QCOMPARE(single.chargeKind, QStringLiteral("FEE"));
    }

    // The expected texts show rounding to at most two decimals, trailing zeros dropped and no
    // thousands grouping. For example, 99.999 rounds to "100" and 0.00005 to "0".
    void formatsNumbers_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << -1.0 << "";
        QTest::newRow("tiny") << 0.00005 << "0";
        QTest::newRow("whole") << 12.0 << "12";
        QTest::newRow("half") << 12.50 << "12.5";
        QTest::newRow("quarter") << 12.25 << "12.25";
        QTest::newRow("rounds up to whole") << 99.999 << "100";
        QTest::newRow("drops a third decimal") << 12.001 << "12";
        QTest::newRow("rounds to 8") << 7.999 << "8";
        QTest::newRow("no grouping") << 1500.0 << "1500";
    }
    void formatsNumbers()
    {
        QFETCH(double, amount);
        QTEST(money::number(amount), "text");
    }

    // Kinds and types are matched after trimming and ignoring case. Unknown methods and types fall
    // back to Cash and the percent subtitle. formatChargeAmount gives "PKR 5" even for percentage,
    // so it formats the amount without regard to the type.
    void labels()
    {
        QCOMPARE(charge_rule::kindLabel(QStringLiteral(" fee ")), QStringLiteral("Fee"));
        QCOMPARE(charge_rule::kindSubtitle(QStringLiteral("deduction")), QStringLiteral("Reduce the bill"));
        QCOMPARE(charge_rule::nameHint(QStringLiteral("VAT")), QStringLiteral("GST"));
        QCOMPARE(charge_rule::methodLabel(QStringLiteral("all")), QStringLiteral("All methods"));
        QCOMPARE(charge_rule::methodLabel(QStringLiteral("WALLET")), QStringLiteral("Cash"));
        QCOMPARE(charge_rule::valueTypeLabel(QStringLiteral("fixed_price ")), QStringLiteral("Fixed amount"));
        QCOMPARE(charge_rule::valueTypeSubtitle(QStringLiteral("x")), QStringLiteral("Percent of order subtotal"));
        QCOMPARE(charge_rule::formatChargeAmount(20, QStringLiteral("FIXED_PRICE")), QStringLiteral("PKR 20"));
        QCOMPARE(charge_rule::formatChargeAmount(5, QStringLiteral("percentage")), QStringLiteral("PKR 5"));
    }

    void branchTexts()
    {
        const QList<Branch> two{ruleBranch("b1", "Central"), ruleBranch("b2", "Harbour")};
        // Each rule carries only branchIds and applyToAllBranches, so the summary depends on
        // nothing else.
        auto rule = [](Json ids, bool all = false) {
            return ChargeRuleAdmin::fromApi(Json{{"branchIds", std::move(ids)}, {"applyToAllBranches", all}});
        };
        // b7 is not among the known branches, yet covering both known ones gives "All branches".
        // With no known list, only the count is shown.
        QCOMPARE(charge_rule::branchName(rule(Json::array({"b2", "b1", "b7"})), two), QStringLiteral("All branches"));
        QCOMPARE(charge_rule::branchName(rule(Json::array(), true), two), QStringLiteral("All branches"));
        QCOMPARE(charge_rule::branchName(rule(Json::array({"b1", "b2", "b3"})), {}), QStringLiteral("3 branches"));
        // b3 is unknown, so only one known branch is covered, and the text counts both ids: "2
        // branches". A single known id gives its name, while an unknown id or an empty list gives
        // "Selected branch".
        QCOMPARE(charge_rule::branchName(rule(Json::array({"b1", "b3"})), two), QStringLiteral("2 branches"));
        QCOMPARE(charge_rule::branchName(rule(Json::array({"b2"})), two), QStringLiteral("Harbour"));
        QCOMPARE(charge_rule::branchName(rule(Json::array({"b5"})), two), QStringLiteral("Selected branch"));
        QCOMPARE(charge_rule::branchName(rule(Json::array()), two), QStringLiteral("Selected branch"));
        // A manager's own branches covered by a rule are not every branch.
        const QList<Branch> own{ruleBranch("b1", "Central")};
        // With false as the third argument, covering the whole own list still gives a count. Only
        // applyToAllBranches yields "All branches".
        QCOMPARE(charge_rule::branchName(rule(Json::array({"b1", "b2"})), own, false), QStringLiteral("2 branches"));
        QCOMPARE(charge_rule::branchName(rule(Json::array({"b1"})), own, false), QStringLiteral("Central"));
        QCOMPARE(charge_rule::branchName(rule(Json::array(), true), own, false), QStringLiteral("All branches"));
    }
};

// Registers the class with the test runner. The moc include supplies the Q_OBJECT meta code for a
// class defined in a .cpp file.
OVENLARK_TEST(TestChargeRule)
#include "tst_charge_rule.moc"
