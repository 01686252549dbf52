// The charge rule editor: start values from a stored rule, the checks and
// their order, what a save and a delete send, the busy page, and the three
// arrangements with their button orders.

#include "settings/billing_fixture.h"
#include "support/log_text.h"
#include "support/test_registry.h"

#include "screens/settings/charge_editor_screen.h"
#include "screens/settings/charge_editor_state.h"
#include "screens/settings/charge_scope_plan.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/app_buttons.h"
#include "widgets/plain_label.h"
#include "widgets/screen_body.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>

using namespace billingtest;

namespace {

// Keeps the seed order. Expected bodies list branchIds in that order, and the manager cases take
// first() as their only listed branch.
QList<Branch> seededBranches()
{
    QList<Branch> out;
    for (const Json& b : seed::branches())
        out << Branch::fromApi(b);
    return out;
}

// Always in the order CASH, ONLINE, CARD. This is the same order the saved paymentMethodValues
// use, so a texts list and a sent array read alike.
QStringList editorTexts(const ChargeEditorState& s)
{
    return {s.methodText(QStringLiteral("CASH")), s.methodText(QStringLiteral("ONLINE")), s.methodText(QStringLiteral("CARD"))};
}

// fromApi yields an optional, which is passed on as it is. An empty result is the same input the
// new-rule tests give the editor.
std::optional<ChargeRuleAdmin> storedRule(const Json& row) { return ChargeRuleAdmin::fromApi(row); }

// Replaces a field's text as the user does: click, select all, type.
void retypeChargeField(QLineEdit* field, const QString& text)
{
    // The click gives the field focus before any key arrives. Ctrl+A then selects the old text, so
    // typing replaces it rather than adding to it.
    testsupport::click(field);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

ChargeEditorScreen* pushEditor(ScreenFixture& world, std::optional<ChargeRuleAdmin> rule)
{
    // world.show takes the new screen; events are flushed before layouts so that changes posted
    // while the screen is built are applied before geometry is settled. Callers then look up
    // widgets and read the arrangement with a finished layout.
    auto* editor = world.show(new ChargeEditorScreen(std::move(rule), seededBranches(), seed::branchId));
    testsupport::flushEvents();
    testsupport::flushLayouts();
    return editor;
}

} // namespace

// Most slots drive ChargeEditorState directly, without a screen, but still create a ScreenFixture
// first and then read the requests it recorded. Because each slot makes its own fixture, counts
// such as world.count start from nothing in every test.
class TestChargeEditor : public QObject {
    Q_OBJECT

private slots:
    // A new rule starts active, limited to chosen branches, as TAX with PERCENTAGE, and with every
    // amount at "0". A successful save emits finished once, with true.
    void newRuleStartsAndSaves()
    {
        ScreenFixture world;
        // The page branch is padded with spaces, yet branchIds holds the bare seed id, so the
        // state trims it before using it as the first choice.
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
        // The typed "16" goes out as the number 16.0, not as text. The description is never set
        // here, so it comes from the kind ("Tax") and covers all payment methods.
        QCOMPARE(lastBody(world, "POST", kChargesPath),
            QStringLiteral(R"J({"name":"VAT","chargeKind":"TAX","deductionType":"PERCENTAGE","branchIds":["%1"],)J"
                           R"J("paymentMethodValues":[{"paymentMethod":"CASH","value":16.0},{"paymentMethod":"ONLINE","value":16.0},)J"
                           R"J({"paymentMethod":"CARD","value":16.0}],"description":"Tax for all payment methods orders","isActive":true})J")
                .arg(seed::branchId));
    }

    // Three stored shapes. A single "ALL" value fills every field. An object keyed by method fills
    // those methods and leaves the rest at "0". A single named method fills only its field. 12.001
    // shows as "12", while 2.5 keeps its ".5".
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

    // The stored ids name both seeded branches, in reverse order, so the rule opens with the
    // switch on even though the page branch "elsewhere" is neither. The id " r1 " is trimmed in
    // the PUT path. "fee" is upper-cased. The ids go back in seed order, and the description
    // follows the kind, whatever the deduction type.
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

    // The scope a save sends: the chosen branches, the rule's branches
    // outside the member's list, the page's branch only when nothing else
    // is left; the backend's mark goes back only for a marked rule saved by
    // a member who does not see every branch (its scope is locked for them).
    // Lists: "A" and "B" listed, "X" outside the list; the page is at "A".
    void scopePlan_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("ruleIds");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("allBranches");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("seesAll"); // the member's list is every branch
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("keepsMark");
        // Shorthand lists for the rows below.
        const QStringList a{"A"};
        const QStringList ab{"A", "B"};
        // With the switch off, the chosen B wins over the page's A.
        QTest::newRow("new rule, chosen") << ab << QStringList() << false << false << QStringList{"B"} << "A" << true
                                          << QStringList{"B"} << false;
        // The page id " A " is trimmed and used only because nothing was chosen.
        QTest::newRow("new rule, none chosen: the page's branch")
            << ab << QStringList() << false << false << QStringList() << " A " << true << a << false;
        // A blank page id adds nothing, so the plan is empty. The editor's own check, "Select at
        // least one branch.", is what stops such a save.
        QTest::newRow("nothing at all") << ab << QStringList() << false << false << QStringList() << "  " << true
                                        << QStringList() << false;
        // With the switch on, the chosen list is ignored and every listed id is sent.
        QTest::newRow("switch on: every listed one") << ab << QStringList{"A"} << false << true << a << "A" << true
                                                     << ab << false;
        // A member who sees every branch gets the full id list, which already says "every branch",
        // so the mark is dropped.
        QTest::newRow("marked, by one who sees every branch: every id, no mark")
            << ab << QStringList() << true << true << QStringList() << "A" << true << ab << false;
        QTest::newRow("marked, narrowed by one who sees every branch")
            << ab << QStringList() << true << false << QStringList{"B"} << "A" << true << QStringList{"B"} << false;
        // Here seesAll is false even though A and B are both listed, so the lock depends on that
        // input alone and not on how long the list is.
        QTest::newRow("marked, by a member who sees part: every listed one and the mark")
            << ab << QStringList() << true << true << QStringList() << "A" << false << ab << true;
        QTest::newRow("marked, by a member who sees part, whatever the switch and chips say")
            << ab << QStringList() << true << false << QStringList{"B"} << "A" << false << ab << true;
        // An outside id X comes after the listed ones, and the mark still goes back.
        QTest::newRow("marked, by a member who sees part, outside ids kept")
            << a << QStringList{"X"} << true << true << QStringList() << "A" << false << QStringList{"A", "X"} << true;
        QTest::newRow("unmarked, by a member who sees part: no mark")
            << a << QStringList{"A"} << false << true << a << "A" << false << a << false;
        // Listed ids come first and outside ids after, whatever order the rule stored them in: X,
        // A becomes A, X.
        QTest::newRow("outside kept, all listed") << a << QStringList{"X", "A"} << false << true << QStringList{"X", "A"}
                                                  << "A" << true << QStringList{"A", "X"} << false;
        // Own A is unticked and X remains, so the page's A is not added back. The page branch is
        // used only when the result would otherwise be empty.
        QTest::newRow("outside kept, own unticked: no stand-in")
            << a << QStringList{"X", "A"} << false << false << QStringList{"X"} << "A" << true << QStringList{"X"}
            << false;
        // Worked through: " A " is trimmed and blanks are dropped. The chosen B, " B" and ""
        // reduce to B. The rule's " X " and "X" reduce to X, which is outside the list. A is the
        // page branch but is not added, since B is left. The result is B, X.
        QTest::newRow("blanks and repeats") << QStringList{" A ", "B", ""} << QStringList{" X ", "X"} << false << false
                                            << QStringList{"B", " B", ""} << "A" << true << QStringList{"B", "X"}
                                            << false;
    }
    // Each column is copied into its matching input field; the order of the fetches does not
    // matter.
    void scopePlan()
    {
        ChargeScopeInput input;
        QFETCH(QStringList, listed);
        input.listedIds = listed;
        QFETCH(QStringList, ruleIds);
        input.ruleIds = ruleIds;
        QFETCH(bool, marked);
        input.ruleMarked = marked;
        QFETCH(bool, allBranches);
        input.allBranches = allBranches;
        QFETCH(QStringList, chosen);
        input.chosenIds = chosen;
        QFETCH(QString, page);
        input.pageBranchId = page;
        QFETCH(bool, seesAll);
        input.seesEveryBranch = seesAll;
        // plan works from the input alone, with no editor state, so it can be checked row by row.
        const ChargeScope scope = charge_scope::plan(input);
        QTEST(scope.branchIds, "ids");
        QTEST(scope.keepsMark, "keepsMark");
        // The lock rule holds for every row: locked exactly when the rule is marked and the member
        // does not see every branch.
        QCOMPARE(charge_scope::scopeLocked(input), marked && !seesAll);
    }

    // Saves as a manager (one listed branch) and as the owner (both), read
    // back from what the backend received, with the scope line the editor
    // shows at the moment of the save.
    void savedScopeReachesWhatIsChosenAndKeepsTheRest_data()
    {
        // owner picks both the member options and how many branches are listed.
        QTest::addColumn<bool>("owner");
        QTest::addColumn<Json>("scope"); // the rule's stored branch ids and mark
        QTest::addColumn<bool>("turnOff");
        QTest::addColumn<QStringList>("chips"); // tapped after that
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("sent");
        // Json arrays are built from std::string, so the Qt id is converted once.
        const std::string own = seed::branchId.toStdString();
        const QString everywhere = QStringLiteral("This rule will apply everywhere.");
        // A marked rule stores the mark with an empty id list.
        const Json marked{{"applyToAllBranches", true}, {"branchIds", Json::array()}};
        // A shared rule holds the own branch plus one id outside the manager's single-branch list.
        const Json shared{{"branchIds", Json::array({own, "dha-phase-5"})}};
        // The manager's list is only the own branch, so the ids sent are just that one, followed
        // by the mark.
        QTest::newRow("manager, marked rule untouched")
            << false << marked << false << QStringList() << ChargeEditorState::lockedScopeText
            << QStringLiteral(R"(["%1"] true)").arg(seed::branchId);
        // The outside id is kept after the own one, and no mark key is sent ("none").
        QTest::newRow("manager, shared rule untouched")
            << false << shared << false << QStringList() << "Also applies to 1 branch outside your list."
            << QStringLiteral(R"(["%1","dha-phase-5"] none)").arg(seed::branchId);
        // With the switch off and the own chip tapped off, the line joins the prompt and the
        // outside count. Only the outside id is sent, and the page branch is not restored because
        // that id remains.
        QTest::newRow("manager, shared rule, own branch unticked")
            << false << shared << true << QStringList{seed::branchId}
            << "Select one or more branches below. Also applies to 1 branch outside your list."
            << QStringLiteral(R"(["dha-phase-5"] none)");
        // The switch is on because the stored ids match the manager's whole list, so the line
        // speaks of their list, not of everywhere.
        QTest::newRow("manager, rule of their own branch only")
            << false << Json{{"branchIds", Json::array({own})}} << false << QStringList()
            << "This rule will apply to every branch in your list."
            << QStringLiteral(R"(["%1"] none)").arg(seed::branchId);
        // Stored x1, own, x2 go out as own, x1, x2: the listed id first, then the outside ids in
        // their stored order. The count reads "2 branches", plural.
        QTest::newRow("manager, two outside")
            << false << Json{{"branchIds", Json::array({"x1", own, "x2"})}} << false << QStringList()
            << "Also applies to 2 branches outside your list."
            << QStringLiteral(R"(["%1","x1","x2"] none)").arg(seed::branchId);
        // On a locked scope the toggle and the chip tap are ignored, so the line and the body
        // match the untouched row.
        QTest::newRow("manager's taps on a marked rule change nothing")
            << false << marked << true << QStringList{seed::branchId} << ChargeEditorState::lockedScopeText
            << QStringLiteral(R"(["%1"] true)").arg(seed::branchId);
        // The owner's list is both seeded branches, so the mark turns into both ids and is not
        // sent back.
        QTest::newRow("owner, marked rule untouched: every id, no mark")
            << true << marked << false << QStringList() << everywhere
            << QStringLiteral(R"(["%1","%2"] none)").arg(seed::branchId, seed::secondBranchId);
        // For the owner the mark does not lock anything: switching off and choosing the second
        // branch sends only that branch.
        QTest::newRow("owner narrows a marked rule")
            << true << marked << true << QStringList{seed::secondBranchId} << "Select one or more branches below."
            << QStringLiteral(R"(["%1"] none)").arg(seed::secondBranchId);
    }
    void savedScopeReachesWhatIsChosenAndKeepsTheRest()
    {
        QFETCH(bool, owner);
        QFETCH(Json, scope);
        QFETCH(bool, turnOff);
        QFETCH(QStringList, chips);
        // The width and member options together set what the editor lists and whether a marked
        // scope locks.
        ScreenFixture world(1280, memberOptions(owner));
        MessageLog log;
        Json row{{"id", "festival"}, {"name", "Festival discount"}, {"chargeKind", "DEDUCTION"}, {"isActive", true},
            {"paymentMethodValues", Json::array({Json{{"paymentMethod", "CASH"}, {"value", 10}}})}};
        // The scope keys overwrite or add to the base row, so each case changes only how the rule
        // is scoped.
        for (auto it = scope.begin(); it != scope.end(); ++it)
            row[it.key()] = it.value();
        // A manager lists only the first seeded branch, which is the page branch.
        const QList<Branch> list = owner ? seededBranches() : QList<Branch>{seededBranches().first()};
        ChargeEditorState s(storedRule(row), list, seed::branchId);
        log.watch(&s);
        QSignalSpy finished(&s, &ChargeEditorState::finished);
        // Every scope here opens with the switch on: marked, shared with an outside id, or
        // covering the manager's whole list.
        QVERIFY(s.allBranches());
        if (turnOff)
            s.toggleAllBranches();
        for (const QString& chip : chips)
            s.toggleBranch(chip);
        // The switch is still on if it was never turned off, or if the scope is locked and ignored
        // the toggle.
        QCOMPARE(s.allBranches(), !turnOff || s.scopeLocked());
        QTEST(s.scopeText(), "line");
        runTask(s.save());
        const QList<FakeRequest> puts = sent(world, "PUT", kChargesPath);
        QCOMPARE(puts.size(), 1);
        const Json body = *puts.first().json();
        // "none" stands for a missing key, so an absent mark is told apart from a false one.
        const QString mark = body.contains("applyToAllBranches") ? json::dump(body.at("applyToAllBranches")) : "none";
        QTEST(json::dump(body.at("branchIds")) + ' ' + mark, "sent");
        QCOMPARE(finished.size(), 1);
        // An empty log means none of the editor's checks stopped the save.
        QVERIFY(log.messages.isEmpty());
        // The mark, when sent, sits beside the branch ids.
        if (body.contains("applyToAllBranches")) {
            // Keys are read in the body's own order, which the next check depends on.
            QStringList keys;
            for (auto it = body.begin(); it != body.end(); ++it)
                keys << QString::fromStdString(it.key());
            QCOMPARE(keys.indexOf("applyToAllBranches"), keys.indexOf("branchIds") + 1);
        }
    }

    // A save from the page as the owner and as a manager (both branches
    // listed for each), of a rule marked for every branch and of one that is
    // not: the body has the keys its request promises, in order; the mark
    // goes back beside the branch ids only where the ids cannot say it.
    void saveBodyKeys_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("scope"); // branch ids and the mark as sent
        const QStringList part{"name", "chargeKind", "deductionType", "branchIds", "paymentMethodValues", "description",
            "isActive"};
        QStringList withMark = part;
        // Index 4 is just after "branchIds", where the mark goes when it is sent.
        withMark.insert(4, QStringLiteral("applyToAllBranches"));
        const QString own = QStringLiteral(R"(["%1"])").arg(seed::branchId);
        const QString both = QStringLiteral(R"(["%1","%2"])").arg(seed::branchId, seed::secondBranchId);
        QTest::newRow("owner, unmarked") << true << false << part << own + " none";
        // The owner's marked rule goes back as both ids, with no mark.
        QTest::newRow("owner, marked") << true << true << part << both + " none";
        QTest::newRow("manager, unmarked") << false << false << part << own + " none";
        // Both branches are listed for the manager too, yet the mark goes back, so listing every
        // branch does not unlock the scope on this path.
        QTest::newRow("manager, marked") << false << true << withMark << both + " true";
    }
    void saveBodyKeys()
    {
        QFETCH(bool, owner);
        QFETCH(bool, marked);
        ScreenFixture world(1440, memberOptions(owner));
        const Json scope = marked ? Json{{"applyToAllBranches", true}, {"branchIds", Json::array()}}
                                  : Json{{"branchIds", Json::array({seed::branchId.toStdString()})}};
        ChargeEditorScreen* editor = pushEditor(world, storedRule(chargeRow("r1", "Packaging fee", "FEE", true, scope)));
        // Only CARD is retyped, to show the third array entry carries the edit.
        retypeChargeField(editor->amountField(QStringLiteral("CARD")), QStringLiteral("7"));
        // The save starts from the button, so it finishes later; spinUntil waits for the PUT to be
        // recorded.
        world.click(world.find<AppButtonBase>(QStringLiteral("saveChargeButton")));
        QVERIFY(spinUntil([&] { return world.count("PUT", kChargesPath) == 1; }));
        const Json body = *sent(world, "PUT", kChargesPath).first().json();
        QStringList keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys << QString::fromStdString(it.key());
        QTEST(keys, "keys");
        const QString mark = body.contains("applyToAllBranches") ? json::dump(body.at("applyToAllBranches")) : "none";
        QTEST(json::dump(body.at("branchIds")) + ' ' + mark, "scope");
        // Index 2 is CARD, because the three methods always go out in the order CASH, ONLINE,
        // CARD.
        QCOMPARE(json::dump(body.at("paymentMethodValues").at(2)), QStringLiteral(R"({"paymentMethod":"CARD","value":7.0})"));
    }

    // A manager (two listed branches) opens a rule marked for every branch:
    // its switch is on and stays so whatever is clicked or pressed, no
    // branch can be chosen, the line says why; the name, the amounts, the
    // kind and the active switch still change, and the save keeps the mark.
    void managerEditorOnAMarkedRule()
    {
        ScreenFixture world(1280, memberOptions(false));
        // The size is set again so that the screenshot matches its 1280x720 name.
        world.resize(1280, 720);
        ChargeEditorScreen* editor = pushEditor(world,
            storedRule(chargeRow("r1", "Packaging fee", "FEE", true,
                Json{{"applyToAllBranches", true}, {"branchIds", Json::array()}})));
        ChargeEditorState* s = editor->state();
        QVERIFY(s->scopeLocked());
        auto* toggle = world.find<ActiveTogglePill>(QStringLiteral("allBranchesToggle"));
        QVERIFY(toggle);
        QVERIFY(toggle->isActive());
        // The toggle shows the scope as on but cannot be used.
        QVERIFY(!toggle->isEnabled());
        QCOMPARE(world.find<PlainLabel>(QStringLiteral("allBranchesText"))->text(), ChargeEditorState::lockedScopeText);
        world.click(toggle);
        // A click on the panel around the toggle must not flip it either.
        world.click(world.find<QWidget>(QStringLiteral("allBranchesPanel")));
        QVERIFY(!testsupport::tabTo(toggle)); // no tab stop either
        // Focus goes back to the name field so that the next typing lands there.
        testsupport::click(editor->nameField()); // the focus back where the person was
        QVERIFY(s->allBranches());
        QVERIFY(toggle->isActive());
        // On a locked scope no branch chip is built at all.
        QVERIFY(!world.find<QPushButton>(QStringLiteral("branchChip")));
        world.save(QStringLiteral("charge_editor_locked_scope_1280x720"));

        // Everything else stays the person's to change.
        retypeChargeField(editor->nameField(), QStringLiteral("Packaging fee XL"));
        retypeChargeField(editor->amountField(QStringLiteral("CASH")), QStringLiteral("25"));
        testsupport::click(editor->kindBox());
        // Up from FEE, then Return, picks the entry above it. The wait below confirms that entry
        // is TAX.
        QTest::keyClick(editor->kindBox()->view(), Qt::Key_Up);
        QTest::keyClick(editor->kindBox()->view(), Qt::Key_Return);
        QVERIFY(spinUntil([&] { return s->chargeKind() == QLatin1String("TAX"); }));
        auto* active = world.find<ActiveTogglePill>(QStringLiteral("activeToggle"));
        QVERIFY(active && active->isEnabled());
        world.click(active);
        QVERIFY(!s->isActive());

        // Narrowing to 700 moves the editor to the phone arrangement. The change is not immediate,
        // so the test waits for it before checking the lock again.
        world.resize(700, 600);
        QVERIFY(spinUntil([&] { return editor->arrangement() == ChargeEditorScreen::Arrangement::phone; }));
        testsupport::flushLayouts();
        // The lock survives the rebuild into the phone arrangement.
        QVERIFY(!world.find<ActiveTogglePill>(QStringLiteral("allBranchesToggle"))->isEnabled());
        QVERIFY(!world.find<QPushButton>(QStringLiteral("branchChip")));
        // The scope card is scrolled into view so the narrow screenshot shows it.
        editor->body()->scrollArea()->ensureWidgetVisible(world.find<QWidget>(QStringLiteral("scopeCard")));
        world.save(QStringLiteral("charge_editor_locked_scope_700x600"));

        world.click(world.find<AppButtonBase>(QStringLiteral("saveChargeButton")));
        QVERIFY(spinUntil([&] { return world.count("PUT", kChargesPath) == 1; }));
        // ONLINE and CARD keep the 5 they were loaded with, and the description follows the new
        // kind, "Tax". Both ids and the mark go out, since the scope stayed locked.
        QCOMPARE(lastBody(world, "PUT", kChargesPath),
            QStringLiteral(R"J({"name":"Packaging fee XL","chargeKind":"TAX","deductionType":"PERCENTAGE","branchIds":["%1","%2"],)J"
                           R"J("applyToAllBranches":true,"paymentMethodValues":[{"paymentMethod":"CASH","value":25.0},)J"
                           R"J({"paymentMethod":"ONLINE","value":5.0},{"paymentMethod":"CARD","value":5.0}],)J"
                           R"J("description":"Tax for all payment methods orders","isActive":false})J")
                .arg(seed::branchId, seed::secondBranchId));
    }

    // Amounts for a method the editor does not offer neither show in its
    // fields nor change name: they go back as they came, after the three.
    void amountsForOtherMethodsGoBackUnchanged_data()
    {
        QTest::addColumn<Json>("amounts");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("sent");
        // A "Wallet" amount given as the string "3.5" shows in no field. It goes back after the
        // three methods with the same casing and the same string value. The top-level "value" 3 is
        // ignored because paymentMethodValues is present.
        QTest::newRow("wallet alone")
            << Json::array({Json{{"paymentMethod", "Wallet"}, {"value", "3.5"}}}) << QStringList{"0", "0", "0"}
            << QStringLiteral(R"J([{"paymentMethod":"CASH","value":0.0},{"paymentMethod":"ONLINE","value":0.0},)J"
                              R"J({"paymentMethod":"CARD","value":0.0},{"paymentMethod":"Wallet","value":"3.5"}])J");
        // In the object form, CASH is read into its field and returned as 5.0, while WALLET goes
        // back exactly as received, the integer 2.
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

    // No page branch is given, so nothing fills in for an empty choice. Each save reports only the
    // first check that fails. ONLINE 150 fails the 100 cap before the empty name is looked at. 100
    // passes, since the cap includes it, so the name check fails next. "  Service " is not blank
    // after trimming, which leaves the branch check.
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

    // The stored id list is empty, so the switch is off and no branch is chosen. The target falls
    // back to the page branch, and turning the switch on targets every seeded branch, in seed
    // order.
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
        // The PUT answer is held by the gate until release, so the save stays running while the
        // editor is used.
        world.backend.on("PUT", "/api/v1/admin/order-charges/*",
            FakeResponse::json(500, {{"message", "Database down"}}).held(refused));
        ChargeEditorState s(storedRule(chargeRow("r1", "GST", "TAX", true)), seededBranches(), seed::branchId);
        log.watch(&s);
        QSignalSpy finished(&s, &ChargeEditorState::finished);
        // The task is kept rather than run, so it is still waiting on the gate at the next lines.
        QCoro::Task<void> save = s.save();
        QVERIFY(s.isSaving());
        s.toggleActive();
        s.toggleAllBranches();
        s.toggleBranch(seed::secondBranchId);
        runTask(s.save());
        // While saving, the toggles, a second save and a delete are all ignored. The counts below
        // show only one PUT and no DELETE went out.
        runTask(s.deleteRule());
        QVERIFY(s.isSaving());
        refused.release();
        runTask(std::move(save));
        QCOMPARE(world.count("PUT", kChargesPath), 1);
        QCOMPARE(world.count("DELETE", kChargesPath), 0);
        QVERIFY(!s.isSaving());
        // After the failure every input is as it was loaded, nothing emits finished, and the
        // message shown is the generic one, not the server's "Database down".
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

    // Each kind of write logs its own failure line with the status: POST when adding, DELETE when
    // deleting.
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
        // A new rule has nothing to delete, so no delete button is built.
        QVERIFY(!world.find<AppButtonBase>(QStringLiteral("deleteChargeButton")));
        QLineEdit* cash = editor->amountField(QStringLiteral("CASH"));
        testsupport::click(cash);
        QTest::keyClick(cash, Qt::Key_A, Qt::ControlModifier);
        // Worked through: "12.34" is accepted. The next "5" would be a third decimal and is
        // refused, as are "x", the second ".", and "6". The field and the state both hold "12.34".
        QTest::keyClicks(cash, QStringLiteral("12.345x.6"));
        QCOMPARE(cash->text(), QStringLiteral("12.34"));
        QCOMPARE(editor->state()->methodText(QStringLiteral("CASH")), QStringLiteral("12.34"));
        // The value type chosen with the keyboard.
        testsupport::click(editor->valueTypeBox());
        // The key goes to the top dialog if opening the box raised one, and otherwise to the box's
        // popup view, so either way of showing the list is covered.
        QTest::keyClick(world.nav()->topDialog() ? static_cast<QWidget*>(world.nav()->topDialog())
                                                 : static_cast<QWidget*>(editor->valueTypeBox()->view()),
            Qt::Key_Down);
        QTest::keyClick(editor->valueTypeBox()->view(), Qt::Key_Return);
        QVERIFY(spinUntil([&] { return editor->state()->deductionType() == QLatin1String("FIXED_PRICE"); }));
        // Changing the value type keeps the amount text that was already typed.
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
        // For each field: no focus line before it is reached, then Tab reaches it, then the line
        // is drawn. The object name in each failure message shows which field broke.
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
        // Only the phone arrangement puts Save first. The wider ones end with it.
        QTest::newRow("phone") << 700 << int(ChargeEditorScreen::Arrangement::phone)
                               << QStringList{"Save Charge", "Delete", "Cancel"};
        QTest::newRow("two columns") << 1440 << int(ChargeEditorScreen::Arrangement::twoColumns)
                                     << QStringList{"Delete", "Cancel", "Save Charge"};
        // 768 wide stacks the cards, between the phone width of 700 and two columns at 1440.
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
        // Each button is compared with the one before it: lower when buttonsStacked is true,
        // otherwise further right.
        for (int i = 1; i < buttons.size(); ++i) {
            const QPoint a = buttons[i - 1]->mapTo(editor, QPoint());
            const QPoint b = buttons[i]->mapTo(editor, QPoint());
            QVERIFY(editor->buttonsStacked() ? b.y() > a.y() : b.x() > a.x());
        }
    }
};

// The class's Q_OBJECT is declared in this source file, so its moc output is included right after
// this line.
OVENLARK_TEST(TestChargeEditor)
#include "tst_charge_editor.moc"
