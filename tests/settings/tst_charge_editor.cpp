// The charge rule editor: start values from a stored rule, the checks and
// their order, what a save and a delete send, the busy page, and the three
// arrangements with their button orders.

#include "settings/billing_fixture.h"
#include "support/log_text.h"
#include "support/test_registry.h"

#include "screens/settings/charge_editor_screen.h"
#include "screens/settings/charge_editor_state.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/app_buttons.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>

using namespace billingtest;

namespace {

QList<Branch> seededBranches()
{
    QList<Branch> out;
    for (const Json& b : seed::branches())
        out << Branch::fromApi(b);
    return out;
}

QStringList editorTexts(const ChargeEditorState& s)
{
    return {s.methodText(QStringLiteral("CASH")), s.methodText(QStringLiteral("ONLINE")), s.methodText(QStringLiteral("CARD"))};
}

std::optional<ChargeRuleAdmin> storedRule(const Json& row) { return ChargeRuleAdmin::fromApi(row); }

ChargeEditorScreen* pushEditor(ScreenFixture& world, std::optional<ChargeRuleAdmin> rule)
{
    auto* editor = world.show(new ChargeEditorScreen(std::move(rule), seededBranches(), seed::branchId));
    testsupport::flushEvents();
    testsupport::flushLayouts();
    return editor;
}

} // namespace

class TestChargeEditor : public QObject {
    Q_OBJECT

private slots:
    void newRuleStartsAndSaves()
    {
        ScreenFixture world;
        ChargeEditorState s(std::nullopt, seededBranches(), QStringLiteral(" %1 ").arg(seed::branchId));
        QSignalSpy finished(&s, &ChargeEditorState::finished);
        QVERIFY(s.isActive());
        QVERIFY(!s.allBranches());
        QCOMPARE(s.chargeKind(), QStringLiteral("TAX"));
        QCOMPARE(s.deductionType(), QStringLiteral("PERCENTAGE"));
        QCOMPARE(editorTexts(s), QStringList({"0", "0", "0"}));
        QCOMPARE(s.branchIds(), QStringList({seed::branchId}));
        s.setName(QStringLiteral("VAT"));
        for (const QString& m : charge_rule::methods)
            s.setMethodText(m, QStringLiteral("16"));
        runTask(s.save());
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(lastBody(world, "POST", kChargesPath),
            QStringLiteral(R"J({"name":"VAT","chargeKind":"TAX","deductionType":"PERCENTAGE","branchIds":["%1"],)J"
                           R"J("paymentMethodValues":[{"paymentMethod":"CASH","value":16.0},{"paymentMethod":"ONLINE","value":16.0},)J"
                           R"J({"paymentMethod":"CARD","value":16.0}],"description":"Tax for all payment methods orders","isActive":true})J")
                .arg(seed::branchId));
    }

    void storedRulesOpenWithTheirAmounts_data()
    {
        QTest::addColumn<Json>("row");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("ALL 5") << Json{{"paymentMethod", "ALL"}, {"value", 5}} << QStringList{"5", "5", "5"};
        QTest::newRow("cash and card") << Json{{"paymentMethodValues", Json{{"CASH", 5}, {"CARD", 2.5}}}}
                                       << QStringList{"5", "0", "2.5"};
        QTest::newRow("online only, by method") << Json{{"paymentMethod", "ONLINE"}, {"value", 12.001}}
                                                << QStringList{"0", "12", "0"};
    }
    void storedRulesOpenWithTheirAmounts()
    {
        QFETCH(Json, row);
        ChargeEditorState s(storedRule(row), seededBranches(), seed::branchId);
        QTEST(editorTexts(s), "texts");
    }

    void ruleCoveringEveryBranchSavesEveryId()
    {
        ScreenFixture world;
        ChargeEditorState s(storedRule(Json{{"id", " r1 "}, {"name", "GST"}, {"isActive", false},
                                {"chargeKind", "fee"}, {"deductionType", "FIXED_PRICE"},
                                {"branchIds", Json::array({seed::secondBranchId.toStdString(), seed::branchId.toStdString()})},
                                {"paymentMethod", "CASH"}, {"value", 150}}),
            seededBranches(), QStringLiteral("elsewhere"));
        QVERIFY(s.allBranches());
        QVERIFY(!s.isActive());
        QCOMPARE(s.chargeKind(), QStringLiteral("FEE"));
        runTask(s.save());
        QCOMPARE(sent(world, "PUT", kChargesPath).last().target, QByteArray("/api/v1/admin/order-charges/r1"));
        QCOMPARE(lastBody(world, "PUT", kChargesPath),
            QStringLiteral(R"J({"name":"GST","chargeKind":"FEE","deductionType":"FIXED_PRICE","branchIds":["%1","%2"],)J"
                           R"J("paymentMethodValues":[{"paymentMethod":"CASH","value":150.0},{"paymentMethod":"ONLINE","value":0.0},)J"
                           R"J({"paymentMethod":"CARD","value":0.0}],"description":"Fee for all payment methods orders","isActive":false})J")
                .arg(seed::branchId, seed::secondBranchId));
    }

    // A member sees only some of the rule's branches: whatever the scope
    // says, a save keeps the ones outside the list.
    void branchesOutsideTheListAreKept_data()
    {
        QTest::addColumn<bool>("turnOff");   // the switch starts on: the rule covers the whole list
        QTest::addColumn<bool>("dropChip");  // then the listed branch's chip is unselected
        QTest::addColumn<QStringList>("sent");
        const QStringList both{seed::branchId, QStringLiteral("hidden-branch")};
        QTest::newRow("all branches") << false << false << both;
        QTest::newRow("switched off, chip kept") << true << false << both;
        QTest::newRow("switched off, no chip: the page's branch") << true << true << both;
    }
    void branchesOutsideTheListAreKept()
    {
        QFETCH(bool, turnOff);
        QFETCH(bool, dropChip);
        ScreenFixture world;
        const QList<Branch> managerList{seededBranches().first()};
        ChargeEditorState s(storedRule(Json{{"id", "festival"}, {"name", "Festival discount"},
                                {"chargeKind", "DEDUCTION"}, {"isActive", true},
                                {"branchIds", Json::array({"hidden-branch", seed::branchId.toStdString()})},
                                {"paymentMethodValues", Json::array({Json{{"paymentMethod", "CASH"}, {"value", 10}}})}}),
            managerList, seed::branchId);
        QVERIFY(s.allBranches());
        QCOMPARE(s.hiddenBranchIds(), QStringList{"hidden-branch"});
        if (turnOff)
            s.toggleAllBranches();
        if (dropChip)
            s.toggleBranch(seed::branchId);
        runTask(s.save());
        const QList<FakeRequest> puts = sent(world, "PUT", kChargesPath);
        QCOMPARE(puts.size(), 1);
        const Json body = *puts.first().json();
        QStringList ids;
        for (const Json& id : body.at("branchIds"))
            ids << QString::fromStdString(id.get<std::string>());
        QTEST(ids, "sent");
    }

    // Amounts for a method the editor does not offer neither show in its
    // fields nor change name: they go back as they came, after the three.
    void amountsForOtherMethodsGoBackUnchanged_data()
    {
        QTest::addColumn<Json>("amounts");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("sent");
        QTest::newRow("wallet alone")
            << Json::array({Json{{"paymentMethod", "Wallet"}, {"value", "3.5"}}}) << QStringList{"0", "0", "0"}
            << QStringLiteral(R"J([{"paymentMethod":"CASH","value":0.0},{"paymentMethod":"ONLINE","value":0.0},)J"
                              R"J({"paymentMethod":"CARD","value":0.0},{"paymentMethod":"Wallet","value":"3.5"}])J");
        QTest::newRow("cash and a wallet, as an object")
            << Json{{"WALLET", 2}, {"CASH", 5}} << QStringList{"5", "0", "0"}
            << QStringLiteral(R"J([{"paymentMethod":"CASH","value":5.0},{"paymentMethod":"ONLINE","value":0.0},)J"
                              R"J({"paymentMethod":"CARD","value":0.0},{"paymentMethod":"WALLET","value":2}])J");
    }
    void amountsForOtherMethodsGoBackUnchanged()
    {
        QFETCH(Json, amounts);
        ScreenFixture world;
        ChargeEditorState s(storedRule(Json{{"id", "wallet"}, {"name", "Wallet cashback"}, {"isActive", true},
                                {"paymentMethodValues", amounts}, {"value", 3},
                                {"branchIds", Json::array({seed::branchId.toStdString()})}}),
            seededBranches(), seed::branchId);
        QTEST(editorTexts(s), "texts");
        runTask(s.save());
        const QList<FakeRequest> puts = sent(world, "PUT", kChargesPath);
        QCOMPARE(puts.size(), 1);
        QTEST(json::dump(puts.first().json()->at("paymentMethodValues")), "sent");
    }

    void checksInOrderAndNothingSent()
    {
        ScreenFixture world;
        MessageLog log;
        ChargeEditorState s(std::nullopt, seededBranches(), std::nullopt);
        log.watch(&s);
        s.setMethodText(QStringLiteral("ONLINE"), QStringLiteral("150"));
        runTask(s.save());
        s.setMethodText(QStringLiteral("ONLINE"), QStringLiteral("100"));
        runTask(s.save());
        s.setName(QStringLiteral("  Service "));
        runTask(s.save());
        QCOMPARE(log.texts(), QStringList({"Online percentage cannot be above 100.", "Charge name is required.",
                                  "Select at least one branch."}));
        QCOMPARE(world.count("POST", kChargesPath), 0);

        // Fixed amounts have no upper limit; an emptied field is 0.
        s.setDeductionType(QStringLiteral("FIXED_PRICE"));
        s.setMethodText(QStringLiteral("CASH"), QStringLiteral("100.5"));
        s.setMethodText(QStringLiteral("CARD"), QString());
        s.toggleBranch(seed::secondBranchId);
        runTask(s.save());
        QCOMPARE(lastBody(world, "POST", kChargesPath),
            QStringLiteral(R"J({"name":"Service","chargeKind":"TAX","deductionType":"FIXED_PRICE","branchIds":["%1"],)J"
                           R"J("paymentMethodValues":[{"paymentMethod":"CASH","value":100.5},{"paymentMethod":"ONLINE","value":100.0},)J"
                           R"J({"paymentMethod":"CARD","value":0.0}],"description":"Tax for all payment methods orders","isActive":true})J")
                .arg(seed::secondBranchId));
    }

    void allBranchesOffFallsBackToThePageBranch()
    {
        ScreenFixture world;
        ChargeEditorState s(storedRule(Json{{"id", "r1"}, {"name", "GST"}, {"branchIds", Json::array()}}),
            seededBranches(), seed::secondBranchId);
        QVERIFY(s.branchIds().isEmpty());
        QCOMPARE(s.targetBranchIds(), QStringList({seed::secondBranchId}));
        s.toggleAllBranches();
        QCOMPARE(s.targetBranchIds(), QStringList({seed::branchId, seed::secondBranchId}));
    }

    void failureKeepsInputsAndBusyIgnoresTaps()
    {
        ScreenFixture world;
        MessageLog log;
        FakeGate refused; // the save runs while the editor is used
        world.backend.on("PUT", "/api/v1/admin/order-charges/*",
            FakeResponse::json(500, {{"message", "Database down"}}).held(refused));
        ChargeEditorState s(storedRule(chargeRow("r1", "GST", "TAX", true)), seededBranches(), seed::branchId);
        log.watch(&s);
        QSignalSpy finished(&s, &ChargeEditorState::finished);
        QCoro::Task<void> save = s.save();
        QVERIFY(s.isSaving());
        s.toggleActive();
        s.toggleAllBranches();
        s.toggleBranch(seed::secondBranchId);
        runTask(s.save());
        runTask(s.deleteRule());
        QVERIFY(s.isSaving());
        refused.release();
        runTask(std::move(save));
        QCOMPARE(world.count("PUT", kChargesPath), 1);
        QCOMPARE(world.count("DELETE", kChargesPath), 0);
        QVERIFY(!s.isSaving());
        QVERIFY(s.isActive());
        QCOMPARE(s.branchIds(), QStringList({seed::branchId}));
        QCOMPARE(s.name(), QStringLiteral("GST"));
        QCOMPARE(editorTexts(s), QStringList({"5", "5", "5"}));
        QCOMPARE(finished.size(), 0);
        QCOMPARE(log.texts(), QStringList({"Something went wrong. Please try again."}));
        QVERIFY(log.messages.first().isFailure());
        // The refused write is one line of the log file, with its status.
        QCOMPARE(testsupport::logText().count(QStringLiteral("Updating the charge rule failed: status 500")), 1);
    }

    void refusedWritesAreLoggedWithTheirStatus()
    {
        ScreenFixture world;
        world.backend.on("POST", kChargesPath, FakeResponse::json(403, {{"message", "Forbidden"}}));
        world.backend.on("DELETE", "/api/v1/admin/order-charges/*", FakeResponse::json(403, {{"message", "Forbidden"}}));
        ChargeEditorState added(std::nullopt, seededBranches(), seed::branchId);
        added.setName(QStringLiteral("Service"));
        runTask(added.save());
        ChargeEditorState stored(storedRule(chargeRow("r1", "GST", "TAX", true)), seededBranches(), seed::branchId);
        runTask(stored.deleteRule());
        const QString log = testsupport::logText();
        QCOMPARE(log.count(QStringLiteral("Adding a charge rule failed: status 403")), 1);
        QCOMPARE(log.count(QStringLiteral("Deleting the charge rule failed: status 403")), 1);
    }

    void amountFieldsAndButtons()
    {
        ScreenFixture world(1440);
        ChargeEditorScreen* editor = pushEditor(world, std::nullopt);
        QVERIFY(!world.find<AppButtonBase>(QStringLiteral("deleteChargeButton")));
        QLineEdit* cash = editor->amountField(QStringLiteral("CASH"));
        testsupport::click(cash);
        QTest::keyClick(cash, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(cash, QStringLiteral("12.345x.6"));
        QCOMPARE(cash->text(), QStringLiteral("12.34"));
        QCOMPARE(editor->state()->methodText(QStringLiteral("CASH")), QStringLiteral("12.34"));
        // The value type chosen with the keyboard.
        testsupport::click(editor->valueTypeBox());
        QTest::keyClick(world.nav()->topDialog() ? static_cast<QWidget*>(world.nav()->topDialog())
                                                 : static_cast<QWidget*>(editor->valueTypeBox()->view()),
            Qt::Key_Down);
        QTest::keyClick(editor->valueTypeBox()->view(), Qt::Key_Return);
        QVERIFY(spinUntil([&] { return editor->state()->deductionType() == QLatin1String("FIXED_PRICE"); }));
        QCOMPARE(cash->text(), QStringLiteral("12.34"));
    }

    // Every field of the editor shows its focus as plainly as the kit's
    // ring, reached with Tab: the name, the two pickers and an amount.
    void fieldsShowTheirFocus()
    {
        ScreenFixture world(1440);
        ChargeEditorScreen* editor = pushEditor(world, storedRule(chargeRow("r1", "GST", "TAX", true)));
        const QList<QWidget*> fields{world.find<QWidget>(QStringLiteral("chargeNameField")), editor->valueTypeBox(),
            world.find<QWidget>(QStringLiteral("chargeKindBox")), editor->amountField(QStringLiteral("CASH"))};
        for (QWidget* field : fields) {
            QVERIFY(field);
            QVERIFY2(!testsupport::drawsFocusLine(field), qPrintable(field->objectName()));
            QVERIFY2(testsupport::tabTo(field), qPrintable(field->objectName()));
            QVERIFY2(testsupport::drawsFocusLine(field), qPrintable(field->objectName()));
        }
        world.save(QStringLiteral("charge_editor_amount_focus_1440"));
    }

    void arrangements_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("arrangement");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("phone") << 700 << int(ChargeEditorScreen::Arrangement::phone)
                               << QStringList{"Save Charge", "Delete", "Cancel"};
        QTest::newRow("two columns") << 1440 << int(ChargeEditorScreen::Arrangement::twoColumns)
                                     << QStringList{"Delete", "Cancel", "Save Charge"};
        QTest::newRow("stacked cards") << 768 << int(ChargeEditorScreen::Arrangement::stacked)
                                       << QStringList{"Delete", "Cancel", "Save Charge"};
    }
    void arrangements()
    {
        QFETCH(int, width);
        QFETCH(QStringList, order);
        ScreenFixture world(width);
        ChargeEditorScreen* editor = pushEditor(world, storedRule(chargeRow("r1", "GST", "TAX", true)));
        QTEST(int(editor->arrangement()), "arrangement");
        QStringList shown;
        for (AppButtonBase* b : editor->buttons())
            shown << b->text();
        QCOMPARE(shown, order);
        // Laid out in that order: down the page when stacked, else left to right.
        const QList<AppButtonBase*> buttons = editor->buttons();
        for (int i = 1; i < buttons.size(); ++i) {
            const QPoint a = buttons[i - 1]->mapTo(editor, QPoint());
            const QPoint b = buttons[i]->mapTo(editor, QPoint());
            QVERIFY(editor->buttonsStacked() ? b.y() > a.y() : b.x() > a.x());
        }
    }
};

OVENLARK_TEST(TestChargeEditor)
#include "tst_charge_editor.moc"
