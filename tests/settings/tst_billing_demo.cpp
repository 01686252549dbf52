#ifdef OVENLARK_HAVE_DEMO_BACKEND

// The demo backend's billing settings as the console reads them: every rule
// shape of a branch, a rule saved and deleted, the payment settings of a
// branch as the payment card reads them, and the manager who is refused the
// charges. Also the broadcast notification the settings page sends, taken by
// the demo as sent.

#include "session/session_fixture.h"
#include "support/signed_in.h"
#include "settings/billing_fixture.h"
#include "support/test_registry.h"

#include "demo_backend.h"
#include "client/notification_api_handler.h"
#include "screens/settings/payment_save_plan.h"
#include "screens/settings/tax_payment_settings_state.h"
#include "screens/settings/charge_editor_state.h"
#include "screens/settings/charge_labels.h"
#include "screens/settings/tax_management_state.h"
#include "services/billing_settings_service.h"
#include "services/branch_service.h"
#include "services/broadcast_notification_service.h"

#include <QSignalSpy>

#include <algorithm>
#include <memory>

namespace {

const QString kDemoGulberg = QStringLiteral("6c1d3a52-7f0e-4b8a-9d21-3e5f7a9b1c01");

// The payment card's state at `branch`, once loaded (none when it never ends).
std::unique_ptr<TaxPaymentSettingsState> open(const QString& branch)
{
    auto state = std::make_unique<TaxPaymentSettingsState>();
    state->configure(branch, true);
    if (!testsupport::spinUntil([&] { return !state->isLoading(); }))
        return nullptr;
    return state;
}

// The id of the record the card at `branch` shows (and its save writes) for `method`.
QString shownId(const TaxPaymentSettingsState& state, const QString& branch, const char* method)
{
    const std::optional<PaymentSettingRecord> shown
        = payment_save::shownRecord(state.records(), branch, QString::fromLatin1(method));
    return shown ? shown->id : QString();
}

} // namespace

class TestBillingDemo : public QObject {
    Q_OBJECT

private slots:
    void ownerReadsAndWritesCharges()
    {
        testsupport::DemoConsole demo(QStringLiteral("owner@ovenlark.demo"), QStringLiteral("TENANT_OWNER"), kDemoGulberg);

        auto& service = BillingSettingsService::instance();
        const QList<ChargeRuleAdmin> rules
            = TaxManagementState::sortedRules(testsupport::runTask(service.fetchChargeRules(kDemoGulberg)));
        QStringList shown;
        for (const ChargeRuleAdmin& r : rules)
            shown << charge_rule::valueLabel(r) + QStringLiteral(" / ") + charge_rule::paymentMethodsLabel(r);
        QCOMPARE(shown, QStringList({"3% / Cash", "Card PKR 25, Online PKR 10.5 / 2 methods", "PKR 20 / All methods",
                            "5% / All methods", "16% / All methods", "3 values / All methods", "10% / Cash"}));
        QVERIFY(!rules.last().isActive);

        BillingSettingsService::ChargeRuleInput input;
        input.branchIds = {kDemoGulberg};
        input.name = QStringLiteral("Bag fee");
        input.chargeKind = QStringLiteral("FEE");
        input.deductionType = QStringLiteral("FIXED_PRICE");
        input.paymentMethodValues = {{QStringLiteral("CASH"), 20.0}};
        const Json created = testsupport::runTask(service.saveChargeRule(input));
        const QString id = json::textAt(created, {"id"});
        QCOMPARE(testsupport::runTask(service.fetchChargeRules(kDemoGulberg)).size(), 8);
        testsupport::runTask(service.deleteTaxRule(id));
        QCOMPARE(testsupport::runTask(service.fetchChargeRules(kDemoGulberg)).size(), 7);

        // The payment settings of the branch in the shape the payment card reads.
        const QList<Json> settings = testsupport::runTask(service.fetchPaymentSettings(kDemoGulberg));
        QCOMPARE(settings.size(), 3);
        for (const Json& s : settings) {
            QVERIFY2(s.is_object() && s.contains("id") && s["id"].is_string(), json::dump(s).toUtf8().constData());
            QVERIFY(s.contains("paymentMethod") && s["paymentMethod"].is_string());
            QVERIFY(s.contains("isEnabled") && s["isEnabled"].is_boolean());
            QVERIFY(s.contains("applyToAllBranches") && s["applyToAllBranches"].is_boolean());
        }
        const std::unique_ptr<TaxPaymentSettingsState> state = open(kDemoGulberg);
        QVERIFY(state);
        const TaxPaymentSettingsState::Draft& online = state->online();
        QCOMPARE(shownId(*state, kDemoGulberg, "ONLINE"), QStringLiteral("pay-1")); // the branch's own, enabled one
        QVERIFY(online.enabled);
        QVERIFY(!online.applyToAllBranches);
        QCOMPARE(online.accountMethodName, QStringLiteral("Bank Transfer"));
        QCOMPARE(online.accountTitle, QStringLiteral("Ovenlark Kitchen"));
        QCOMPARE(online.accountNumber, QStringLiteral("0123456789012"));
        QCOMPARE(online.bankName, QStringLiteral("Meezan Bank"));
        QCOMPARE(online.iban, QStringLiteral("PK36MEZN0001230123456789"));
        const TaxPaymentSettingsState::Draft& card = state->card();
        QCOMPARE(shownId(*state, kDemoGulberg, "CARD"), QStringLiteral("pay-2"));
        QVERIFY(card.enabled);
        QVERIFY(card.applyToAllBranches);
    }

    // Card comes from the demo's all-branches record: switched off for DHA
    // alone, DHA gets a record of its own and Gulberg keeps card payment,
    // read as the card at each branch reads it.
    void cardSwitchedOffForOneBranchOnly()
    {
        testsupport::DemoConsole demo(QStringLiteral("owner@ovenlark.demo"), QStringLiteral("TENANT_OWNER"), kDemoGulberg);

        TaxPaymentSettingsState s;
        s.configure(demo::dhaBranchId, true);
        QVERIFY(testsupport::spinUntil([&] { return !s.isLoading(); }));
        QCOMPARE(shownId(s, demo::dhaBranchId, "CARD"), QStringLiteral("pay-2"));
        QVERIFY(s.card().enabled && s.card().applyToAllBranches);
        s.toggleScope(QStringLiteral("CARD"));
        s.toggleEnabled(QStringLiteral("CARD"));
        QVERIFY(testsupport::runTask(s.saveAll()));

        const std::unique_ptr<TaxPaymentSettingsState> dha = open(demo::dhaBranchId);
        QVERIFY(dha && !dha->card().enabled && !dha->card().applyToAllBranches);
        QVERIFY(shownId(*dha, demo::dhaBranchId, "CARD") != QStringLiteral("pay-2"));
        const std::unique_ptr<TaxPaymentSettingsState> gulberg = open(demo::gulbergBranchId);
        QVERIFY(gulberg);
        QCOMPARE(shownId(*gulberg, demo::gulbergBranchId, "CARD"), QStringLiteral("pay-2"));
        // Card still on through the record of all branches; the box is no
        // longer ticked, since DHA Phase 5 now holds another value.
        QVERIFY(gulberg->card().enabled && !gulberg->card().applyToAllBranches);
    }

    // The owner at Gulberg switches card off for Gulberg alone, then for all
    // branches: the demo's record of all branches (pay-2) is switched off in
    // place, Gulberg's own record agrees, and every branch reads card off.
    void cardNarrowedThenWidened()
    {
        testsupport::DemoConsole demo(QStringLiteral("owner@ovenlark.demo"), QStringLiteral("TENANT_OWNER"), kDemoGulberg);
        std::unique_ptr<TaxPaymentSettingsState> gulberg = open(demo::gulbergBranchId);
        QVERIFY(gulberg);
        gulberg->toggleScope(QStringLiteral("CARD"));
        gulberg->toggleEnabled(QStringLiteral("CARD"));
        QVERIFY(testsupport::runTask(gulberg->saveAll()));
        gulberg = open(demo::gulbergBranchId);
        QVERIFY(gulberg && !gulberg->card().enabled && !gulberg->card().applyToAllBranches);
        QVERIFY(open(demo::dhaBranchId)->card().enabled);

        gulberg->toggleScope(QStringLiteral("CARD"));
        QVERIFY(testsupport::runTask(gulberg->saveAll()));
        QStringList cardRecords;
        for (const Json& record : demo.backend.store().paymentSettings) {
            if (record.value("paymentMethod", std::string()) == "CARD")
                cardRecords << QString::fromStdString(record.value("id", std::string()) + " "
                    + (record.value("applyToAllBranches", false) ? "all" : "own") + " "
                    + (record.value("isEnabled", false) ? "on" : "off"));
        }
        QCOMPARE(cardRecords, (QStringList{"pay-2 all off", "pay-4 own off"}));
        for (const QString& branch : {demo::gulbergBranchId, demo::dhaBranchId}) {
            const std::unique_ptr<TaxPaymentSettingsState> reopened = open(branch);
            QVERIFY(reopened);
            QVERIFY2(!reopened->card().enabled, qPrintable(branch));
        }
    }

    // Both seeded branches hold their own card and online records. Ticked
    // at one branch, card switched on and online off for all branches: the
    // card names whose own settings it replaces (the manager's list holds
    // Gulberg only, so DHA Phase 5 is counted), and every branch reads the
    // choice back, its own records included. Narrowed again, card off: only
    // the branch's own record changes.
    void widenAndNarrowReachEveryBranch_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("notice");
        QTest::newRow("owner at DHA Phase 5") << "owner@ovenlark.demo" << "TENANT_OWNER" << demo::dhaBranchId
                                              << "Replaces the own setting of Gulberg and DHA Phase 5.";
        QTest::newRow("manager at Gulberg") << "manager@ovenlark.demo" << "BRANCH_MANAGER" << demo::gulbergBranchId
                                            << "Replaces the own setting of Gulberg and 1 branch outside your list.";
    }
    void widenAndNarrowReachEveryBranch()
    {
        QFETCH(QString, email);
        QFETCH(QString, role);
        QFETCH(QString, at);
        testsupport::DemoConsole demo(email, role, role == QLatin1String("TENANT_OWNER") ? QString() : demo::gulbergBranchId);
        Json& stored = demo.backend.store().paymentSettings;
        const std::string gulberg = demo::gulbergBranchId.toStdString();
        const std::string dha = demo::dhaBranchId.toStdString();
        stored.push_back(Json{{"id", "pay-4"}, {"paymentMethod", "CARD"}, {"isEnabled", false},
            {"applyToAllBranches", false}, {"branchId", gulberg}});
        stored.push_back(Json{{"id", "pay-5"}, {"paymentMethod", "CARD"}, {"isEnabled", false},
            {"applyToAllBranches", false}, {"branchId", dha}});
        stored.push_back(Json{{"id", "pay-6"}, {"paymentMethod", "ONLINE"}, {"isEnabled", true},
            {"applyToAllBranches", false}, {"branchId", dha}, {"accountMethodName", "Wallet"},
            {"accountTitle", "DHA Kitchen"}, {"accountNumber", "03001112223"}, {"bankName", "Easy Wallet"}});
        demo.backend.store().nextPaymentSettingNumber = 7;
        testsupport::runTask(BranchService::instance().refreshBranches());

        // Each branch as the demo's list for it holds (a manager may not read
        // another branch's list).
        const auto everyBranchReads = [&](const QString& expected) {
            QStringList read;
            for (const Json& branch : demo.backend.store().branches) {
                const Json id = branch.value("id", Json());
                QList<Json> listed;
                for (const Json& record : stored) {
                    if (record.value("applyToAllBranches", false) || record.value("branchId", Json()) == id)
                        listed << record;
                }
                const QString branchId = QString::fromStdString(id.get<std::string>());
                const QList<PaymentSettingRecord> records = payment_save::mergeLoads(branchId, listed, {});
                const auto on = [&](const char* method) {
                    return payment_save::loadedChoice(records, branchId, QString::fromLatin1(method)).enabled;
                };
                const QString line = QStringLiteral("online %1, card %2")
                                         .arg(QString::fromLatin1(on("ONLINE") ? "on" : "off"),
                                             QString::fromLatin1(on("CARD") ? "on" : "off"));
                const QString wanted = id == Json(at.toStdString()) ? expected.section(QLatin1Char('|'), 0, 0)
                                                                    : expected.section(QLatin1Char('|'), -1);
                if (line != wanted)
                    read << QString::fromStdString(branch.value("name", std::string())) + QStringLiteral(": ") + line;
            }
            if (!read.isEmpty())
                qWarning() << read;
            return read.isEmpty();
        };

        std::unique_ptr<TaxPaymentSettingsState> s = open(at);
        QVERIFY(s);
        QVERIFY(!s->online().applyToAllBranches && !s->card().applyToAllBranches);
        s->toggleScope(QStringLiteral("ONLINE"));
        s->toggleScope(QStringLiteral("CARD"));
        if (s->online().enabled)
            s->toggleEnabled(QStringLiteral("ONLINE"));
        if (!s->card().enabled)
            s->toggleEnabled(QStringLiteral("CARD"));
        QTEST(s->replaceNotice(QStringLiteral("CARD")), "notice");
        QTEST(s->replaceNotice(QStringLiteral("ONLINE")), "notice");
        QVERIFY(testsupport::runTask(s->saveAll()));
        QVERIFY(everyBranchReads(QStringLiteral("online off, card on")));
        s = open(at);
        QVERIFY(s->online().applyToAllBranches && s->card().applyToAllBranches);

        s->toggleScope(QStringLiteral("CARD"));
        s->toggleEnabled(QStringLiteral("CARD"));
        QVERIFY(s->replaceNotice(QStringLiteral("CARD")).isEmpty());
        QVERIFY(testsupport::runTask(s->saveAll()));
        QVERIFY(everyBranchReads(QStringLiteral("online off, card off|online off, card on")));
        QCOMPARE(stored.size(), std::size_t(6)); // nothing created
    }

    // The Gulberg manager saves "Festival discount" (Gulberg and DHA Phase
    // 5, which is outside the manager's list) and "Packaging fee" (marked
    // for every branch, naming none), read back from what the demo holds:
    // DHA Phase 5 keeps the discount, even when the manager takes Gulberg
    // off it, and the fee keeps its mark. The owner's save of the fee names
    // every branch and sends no mark, so the demo holds it without one.
    void saveKeepsWhatTheListDoesNotShow_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<bool>("untickOwn");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("held"); // empty: every branch of the member's list
        QTest::addColumn<bool>("marked");
        const QStringList both{demo::gulbergBranchId, demo::dhaBranchId};
        QTest::newRow("festival discount untouched") << false << "Festival discount" << false
                                                     << "Also applies to 1 branch outside your list." << both << false;
        QTest::newRow("festival discount, Gulberg unticked")
            << false << "Festival discount" << true
            << "Select one or more branches below. Also applies to 1 branch outside your list."
            << QStringList{demo::dhaBranchId} << false;
        QTest::newRow("packaging fee untouched") << false << "Packaging fee" << false
                                                 << ChargeEditorState::lockedScopeText
                                                 << QStringList{demo::gulbergBranchId} << true;
        QTest::newRow("packaging fee, by the owner") << true << "Packaging fee" << false
                                                     << "This rule will apply everywhere." << QStringList() << false;
    }
    void saveKeepsWhatTheListDoesNotShow()
    {
        QFETCH(bool, owner);
        QFETCH(QString, rule);
        QFETCH(bool, untickOwn);
        const QString email = owner ? QStringLiteral("owner@ovenlark.demo") : QStringLiteral("manager@ovenlark.demo");
        testsupport::DemoConsole demo(
            email, owner ? QStringLiteral("TENANT_OWNER") : QStringLiteral("BRANCH_MANAGER"), demo::gulbergBranchId);
        auto& service = BillingSettingsService::instance();
        std::optional<ChargeRuleAdmin> loaded;
        for (const Json& row : testsupport::runTask(service.fetchChargeRules(demo::gulbergBranchId))) {
            if (ChargeRuleAdmin::fromApi(row).name == rule)
                loaded = ChargeRuleAdmin::fromApi(row);
        }
        QVERIFY(loaded);
        QList<Branch> memberList;
        QStringList listedIds;
        for (const Json& b : demo.backend.store().branchesFor(email)) {
            memberList << Branch::fromApi(b);
            listedIds << memberList.last().id();
        }
        QCOMPARE(memberList.size() == 1, !owner);
        ChargeEditorState editor(loaded, memberList, demo::gulbergBranchId);
        billingtest::MessageLog log;
        log.watch(&editor);
        QSignalSpy finished(&editor, &ChargeEditorState::finished);
        QVERIFY(editor.allBranches());
        if (untickOwn) {
            editor.toggleAllBranches();
            editor.toggleBranch(demo::gulbergBranchId);
        }
        QTEST(editor.scopeText(), "line");
        editor.setMethodText(QStringLiteral("CASH"), QStringLiteral("12"));
        testsupport::runTask(editor.save());
        QVERIFY2(log.messages.isEmpty(), qPrintable(log.texts().join('\n')));
        QCOMPARE(finished.size(), 1);
        const auto& rules = demo.backend.store().chargeRules;
        const auto stored = std::find_if(rules.cbegin(), rules.cend(),
            [&](const demo::DemoStore::ChargeRule& r) { return r.record.value("id", "") == loaded->id.toStdString(); });
        QVERIFY(stored != rules.cend());
        QFETCH(QStringList, held);
        QCOMPARE(stored->branches, held.isEmpty() ? listedIds : held);
        QTEST(stored->allBranches, "marked");
        // The demo holds the body as sent: the mark is there only when it was sent.
        QCOMPARE(stored->record.contains("applyToAllBranches"), stored->allBranches);
        const ChargeRuleAdmin saved = ChargeRuleAdmin::fromApi(stored->record);
        QCOMPARE(saved.paymentMethodValues.value(QStringLiteral("CASH")), std::optional<double>(12));
    }

    // "Wallet cashback" holds only a wallet amount: saved from the editor it
    // keeps that amount under its own method, and the three listed methods
    // go with it.
    void walletAmountSavedUnchanged()
    {
        testsupport::DemoConsole demo(QStringLiteral("owner@ovenlark.demo"), QStringLiteral("TENANT_OWNER"), kDemoGulberg);
        auto& service = BillingSettingsService::instance();
        const auto wallet = [&]() -> Json {
            for (const Json& row : testsupport::runTask(service.fetchChargeRules(kDemoGulberg))) {
                if (row.value("name", std::string()) == "Wallet cashback")
                    return row;
            }
            return Json();
        };
        const Json before = wallet();
        QVERIFY(before.is_object());
        QList<Branch> branches;
        for (const Json& b : demo.backend.store().branches)
            branches << Branch::fromApi(b);
        ChargeEditorState editor(ChargeRuleAdmin::fromApi(before), branches, kDemoGulberg);
        QCOMPARE(editor.methodText(QStringLiteral("CASH")), QStringLiteral("0"));
        testsupport::runTask(editor.save());
        QCOMPARE(json::dump(wallet().at("paymentMethodValues")),
            QStringLiteral(R"J([{"paymentMethod":"CASH","value":0.0},{"paymentMethod":"ONLINE","value":0.0},)J"
                           R"J({"paymentMethod":"CARD","value":0.0},{"paymentMethod":"WALLET","value":3.0}])J"));
    }

    void refusedManagerGets403()
    {
        testsupport::DemoConsole demo(QStringLiteral("dha.manager@ovenlark.demo"), QStringLiteral("BRANCH_MANAGER"), kDemoGulberg);
        const AdminApiException e
            = billingtest::raisedBy(BillingSettingsService::instance().fetchChargeRules(kDemoGulberg));
        QCOMPARE(e.statusCode(), std::optional<int>(403));
    }

    void broadcastIsTaken()
    {
        testsupport::DemoConsole demo(QStringLiteral("owner@ovenlark.demo"), QStringLiteral("TENANT_OWNER"), kDemoGulberg);
        auto& service = BroadcastNotificationService::instance();
        testsupport::runTask(service.sendMessage(QStringLiteral("Lunch deal until 3 PM"), QStringLiteral("Today only")));
        testsupport::runTask(service.sendMessage(QStringLiteral("No title this time")));
        // Both taken as sent, a missing title under the console's own heading.
        const Json expected = Json::array({Json{{"title", "Today only"}, {"text", "Lunch deal until 3 PM"}},
                                           Json{{"title", "Notification"}, {"text", "No title this time"}}});
        QCOMPARE(json::dump(demo.backend.store().broadcasts), json::dump(expected));

        // A blank text gets past no console check but the demo's, which
        // refuses it with a message the console can show.
        const std::optional<QString> token = testsupport::runTask(AdminSession::instance().getValidAccessToken());
        QVERIFY(token);
        const AdminApiException refused = billingtest::raisedBy(NotificationApiHandler::instance().broadcastNotification(
            *token, BroadcastMessage{.title = QStringLiteral("Empty"), .message = QStringLiteral("  ")}));
        QCOMPARE(refused.statusCode(), std::optional<int>(400));
        QCOMPARE(refused.message(), QStringLiteral("A broadcast needs a text."));
        QCOMPARE(demo.backend.store().broadcasts.size(), std::size_t(2));
    }
};

OVENLARK_TEST(TestBillingDemo)
#include "tst_billing_demo.moc"

#endif
