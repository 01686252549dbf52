// The payment methods card: which stored setting each switch shows, the
// drafts saved one after the other (created, then updated by the returned
// id), the required account fields, dirty tracking, the locked card, and the
// two rules that keep settings in their branch and edits unsaved until sent.

#include "settings/billing_fixture.h"
#include "support/test_registry.h"

#include "screens/settings/tax_payment_settings_card.h"
#include "screens/settings/tax_payment_settings_state.h"
#include "services/branch_service.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/app_buttons.h"
#include "widgets/message_state.h"
#include "widgets/plain_label.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>

#include <memory>

using namespace billingtest;
using PayField = TaxPaymentSettingsState::Field;

namespace {

void answerPayments(ScreenFixture& world, const Json& list)
{
    world.backend.on("GET", kPaymentPath, FakeResponse::json(200, {{"settings", list}}));
}

void loadFor(TaxPaymentSettingsState& s, const std::optional<QString>& branchId, bool canManage = true)
{
    s.configure(branchId, canManage);
    QVERIFY(spinUntil([&] { return !s.isLoading(); }));
}

void fillOnline(TaxPaymentSettingsState& s, const QString& iban = QString())
{
    s.setText(QStringLiteral("ONLINE"), PayField::accountMethodName, QStringLiteral("Bank Transfer"));
    s.setText(QStringLiteral("ONLINE"), PayField::accountTitle, QStringLiteral("Quorvel Foods"));
    s.setText(QStringLiteral("ONLINE"), PayField::accountNumber, QStringLiteral("0123"));
    s.setText(QStringLiteral("ONLINE"), PayField::bankName, QStringLiteral("Habib Bank"));
    s.setText(QStringLiteral("ONLINE"), PayField::iban, iban);
}

} // namespace

class TestPaymentCard : public QObject {
    Q_OBJECT

private slots:
    void choosesTheBranchRecord()
    {
        const QList<TaxPaymentSettingsState::Draft> drafts = TaxPaymentSettingsState::draftsFrom({
            Json{{"id", "on-all"}, {"paymentMethod", "ONLINE"}, {"isEnabled", true}, {"applyToAllBranches", true}},
            Json{{"id", " on-b1 "}, {"paymentMethod", "online"}, {"isEnabled", false}, {"applyToAllBranches", false},
                {"accountTitle", " Title "}},
            Json{{"id", "card-off"}, {"paymentMethod", "CARD"}, {"isEnabled", false}},
            Json{{"id", "card-active"}, {"paymentMethod", "CARD "}, {"isActive", true}, {"enabled", "no"}},
        });
        QCOMPARE(drafts[0].id, std::optional<QString>(QStringLiteral("on-b1")));
        QVERIFY(!drafts[0].enabled);
        QCOMPARE(drafts[0].accountTitle, QStringLiteral(" Title "));
        QCOMPARE(drafts[1].id, std::optional<QString>(QStringLiteral("card-active")));
        QVERIFY(!drafts[1].enabled);
        const QList<TaxPaymentSettingsState::Draft> none = TaxPaymentSettingsState::draftsFrom({});
        QVERIFY(!none[1].id && !none[1].enabled);
    }

    void createsThenUpdatesAndLeavesUnstoredCardAlone()
    {
        ScreenFixture world;
        answerPayments(world, Json::array());
        TaxPaymentSettingsState s;
        QSignalSpy dirty(&s, &TaxPaymentSettingsState::dirtyChanged);
        loadFor(s, seed::branchId);
        QCOMPARE(dirty.size(), 0); // loading never marks dirty
        s.toggleEnabled(QStringLiteral("ONLINE"));
        fillOnline(s);
        QCOMPARE(dirty.size(), 1);
        QVERIFY(runTask(s.saveAll()));
        QVERIFY(!s.isDirty());
        QCOMPARE(world.count("POST", kPaymentPath), 1);
        QCOMPARE(world.count("PUT", kPaymentPath), 0); // card was never stored and stays off
        QCOMPARE(lastBody(world, "POST", kPaymentPath),
            QStringLiteral(R"J({"paymentMethod":"ONLINE","isEnabled":true,"applyToAllBranches":false,"branchId":"%1",)J"
                           R"J("accountMethodName":"Bank Transfer","accountTitle":"Quorvel Foods","accountNumber":"0123",)J"
                           R"J("bankName":"Habib Bank","iban":null})J")
                .arg(seed::branchId));
        QCOMPARE(s.online().id, std::optional<QString>(QStringLiteral("pay-3")));

        // Switched off again: an update of the created setting.
        s.toggleEnabled(QStringLiteral("ONLINE"));
        QVERIFY(runTask(s.saveAll()));
        const QList<FakeRequest> puts = sent(world, "PUT", kPaymentPath);
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().target, QByteArray("/api/v1/admin/payment-method-settings/pay-3"));
        QVERIFY(puts.first().body.contains("\"isEnabled\":false"));
        QCOMPARE(world.count("POST", kPaymentPath), 1);
    }

    void requiredFieldStopsEverything()
    {
        ScreenFixture world; // the seed stores an enabled card for the branch
        MessageLog log;
        TaxPaymentSettingsState s;
        log.watch(&s);
        loadFor(s, seed::branchId);
        QVERIFY(s.card().enabled);
        s.toggleEnabled(QStringLiteral("CARD"));
        s.toggleEnabled(QStringLiteral("ONLINE"));
        fillOnline(s);
        s.setText(QStringLiteral("ONLINE"), PayField::accountTitle, QStringLiteral("   "));
        QVERIFY(!runTask(s.saveAll()));
        QCOMPARE(log.texts(), QStringList({"Online payment account title is required."}));
        QCOMPARE(world.count("POST", kPaymentPath) + world.count("PUT", kPaymentPath), 0);
        QVERIFY(s.isDirty());
    }

    void lockedCardHasNothingToSave_data()
    {
        QTest::addColumn<bool>("canManage");
        QTest::newRow("a branch member, locked to the branch") << false;
        QTest::newRow("a manager, no branch chosen") << true;
    }
    void lockedCardHasNothingToSave()
    {
        QFETCH(bool, canManage);
        ScreenFixture world(1440);
        auto* card = new TaxPaymentSettingsCard;
        world.show(card);
        card->setConfiguration(canManage ? std::nullopt : std::optional<QString>(seed::branchId), canManage);
        QVERIFY(spinUntil([&] { return !card->state()->isLoading(); }));
        QVERIFY(card->lockedLine()->isVisible());
        QVERIFY(!card->toggle(QStringLiteral("ONLINE"))->isEnabled());
        QVERIFY(!card->scopeBox(QStringLiteral("CARD"))->isEnabled());
        card->state()->toggleEnabled(QStringLiteral("ONLINE"));
        QVERIFY(!card->state()->isDirty());
        QVERIFY(runTask(card->state()->saveAll()));
        QVERIFY(world.count("POST", kPaymentPath) == 0 && world.count("PUT", kPaymentPath) == 0);
    }

    void typingMarksDirtyOnceAndFieldsPairFrom680()
    {
        ScreenFixture world(1440);
        answerPayments(world,
            Json::array({Json{{"id", "pay-on"}, {"paymentMethod", "ONLINE"}, {"isEnabled", true},
                {"accountTitle", "Old title"}}}));
        auto* card = new TaxPaymentSettingsCard;
        world.show(card);
        QSignalSpy dirty(card->state(), &TaxPaymentSettingsState::dirtyChanged);
        card->setConfiguration(seed::branchId, true);
        QVERIFY(spinUntil([&] { return !card->showsSkeleton(); }));
        QVERIFY(spinUntil([&] { return card->field(PayField::accountTitle) && card->field(PayField::accountTitle)->isVisible(); }));
        testsupport::flushLayouts();
        QLineEdit* title = card->field(PayField::accountTitle);
        QVERIFY(title->isVisible());
        QCOMPARE(title->text(), QStringLiteral("Old title"));
        world.typeInto(title, QStringLiteral("!!"));
        QCOMPARE(dirty.size(), 1);
        QCOMPARE(dirty.first().first().toBool(), true);
        QCOMPARE(card->state()->online().accountTitle, QStringLiteral("Old title!!"));
        QVERIFY(card->width() >= 680);
        QVERIFY(card->fieldsInPairs());
        world.resize(600);
        QVERIFY(spinUntil([&] { return !card->fieldsInPairs(); }));
    }

    // The branch's own switches come back only from its own read: after a
    // failed one the card shows the failure with "Retry", sends nothing, and
    // works again once Retry (or the next load) reads the branch.
    void failedLoadShowsItsFailureUntilRetryReadsTheBranch()
    {
        ScreenFixture world(1280);
        world.resize(1280, 720);
        auto* card = new TaxPaymentSettingsCard;
        world.show(card);
        TaxPaymentSettingsState& s = *card->state();
        card->setConfiguration(seed::branchId, true);
        QVERIFY(spinUntil([&] { return !s.isLoading(); }));
        QVERIFY(!card->loadError()->isVisible());
        s.toggleEnabled(QStringLiteral("CARD"));
        QVERIFY(s.isDirty());

        world.backend.on("GET", kPaymentPath, FakeResponse::json(500, {{"message", "down"}}));
        card->setConfiguration(seed::secondBranchId, true);
        QVERIFY(spinUntil([&] { return s.loadFailed(); }));
        QVERIFY(!s.isLoading() && !s.shownBranchId());
        QVERIFY(!s.isDirty()); // the first branch's edit never moves to this one
        QVERIFY(card->loadError()->isVisible());
        QCOMPARE(card->loadError()->text(), TaxPaymentSettingsState::loadFailedText);
        QVERIFY(card->loadError()->isRetryShown());
        QVERIFY(!card->toggle(QStringLiteral("CARD"))->isVisible());
        testsupport::flushLayouts();
        world.save(QStringLiteral("payment_load_failed_1280"));
        world.resize(700, 600);
        world.save(QStringLiteral("payment_load_failed_700"));
        s.toggleEnabled(QStringLiteral("CARD"));
        QVERIFY(!s.isDirty());
        QVERIFY(runTask(s.saveAll()));
        QCOMPARE(world.count("PUT", kPaymentPath) + world.count("POST", kPaymentPath), 0);

        // A retry that fails again keeps the failure.
        const int reads = world.count("GET", kPaymentPath);
        world.click(card->loadError()->retryButton());
        QVERIFY(spinUntil([&] { return world.count("GET", kPaymentPath) > reads && !s.isLoading(); }));
        QVERIFY(s.loadFailed() && card->loadError()->isVisible());

        answerPayments(world, Json::array({Json{{"id", "pay-b2"}, {"paymentMethod", "CARD"}, {"isEnabled", true},
            {"applyToAllBranches", false}, {"branchId", seed::secondBranchId.toStdString()}}}));
        world.click(card->loadError()->retryButton());
        QVERIFY(spinUntil([&] { return !s.loadFailed() && !s.isLoading(); }));
        QVERIFY(!card->loadError()->isVisible());
        QCOMPARE(s.shownBranchId(), std::optional<QString>(seed::secondBranchId));
        ActiveTogglePill* cardToggle = card->toggle(QStringLiteral("CARD"));
        QVERIFY(cardToggle->isVisible() && cardToggle->isActive() && cardToggle->isEnabled());
        world.click(cardToggle);
        QVERIFY(s.isDirty());
        QVERIFY(runTask(s.saveAll()));
        const QList<FakeRequest> puts = sent(world, "PUT", kPaymentPath);
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().target, QByteArray("/api/v1/admin/payment-method-settings/pay-b2"));
        QVERIFY(puts.first().body.contains("\"isEnabled\":false"));

        // The next load of another branch also brings the card back.
        world.backend.on("GET", kPaymentPath, FakeResponse::json(500, {{"message", "down"}}));
        card->setConfiguration(seed::branchId, true);
        QVERIFY(spinUntil([&] { return s.loadFailed(); }));
        answerPayments(world, Json::array());
        card->setConfiguration(seed::secondBranchId, true);
        QVERIFY(spinUntil([&] { return !s.loadFailed() && !s.isLoading(); }));
        QVERIFY(s.fieldsEditable());
    }

    // Every change of scope against a backend that keeps the records (card
    // payment; PaymentStore names the branches), each branch read back
    // through a fresh card at that branch as on reopening. Widening gives
    // every branch the choice, its own record or not, after naming whose own
    // settings it replaces; narrowing writes the branch's own record alone.
    // The box of the reopened card is ticked when every record agrees.
    void changesOfScopeReachEveryBranch_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("clickBox");
        QTest::addColumn<bool>("clickSwitch");
        QTest::addColumn<bool>("loadedBox");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("after"); // card payment at first, second, outside, other
        QTest::addColumn<bool>("reopenedBox");
        QTest::newRow("widen from a branch with its own record")
            << "first" << QStringList{"all on", "first off", "second off", "outside off"} << true << false << false
            << "Replaces the own setting of Ovenlark Central, Ovenlark Harbour and 1 branch outside your list."
            << QStringList{"PUT pay-1", "PUT pay-2", "PUT pay-3", "PUT pay-4"} << "off off off off" << true;
        QTest::newRow("widen from a branch without its own record")
            << "second" << QStringList{"all on", "first off", "outside off"} << true << true << false
            << "Replaces the own setting of Ovenlark Central and 1 branch outside your list."
            << QStringList{"PUT pay-1", "PUT pay-2", "PUT pay-3"} << "off off off off" << true;
        QTest::newRow("widen, switched on") << "first" << QStringList{"all off", "first off", "second on"} << true << true
                                            << false
                                            << "Replaces the own setting of Ovenlark Central and Ovenlark Harbour."
                                            << QStringList{"PUT pay-1", "PUT pay-2", "PUT pay-3"} << "on on on on" << true;
        QTest::newRow("widen without a record of all branches")
            << "first" << QStringList{"first on", "second off"} << true << true << false
            << "Replaces the own setting of Ovenlark Central and Ovenlark Harbour."
            << QStringList{"POST all", "PUT pay-1", "PUT pay-2"} << "off off off off" << true;
        QTest::newRow("two records of all branches")
            << "second" << QStringList{"all on", "all on"} << false << true << true << QString()
            << QStringList{"PUT pay-1", "PUT pay-2"} << "off off off off" << true;
        QTest::newRow("narrow from a branch with its own record")
            << "first" << QStringList{"all on", "first on", "second on"} << true << true << true << QString()
            << QStringList{"PUT pay-2"} << "off on on on" << false;
        QTest::newRow("kept to a branch with its own record")
            << "first" << QStringList{"all on", "first on", "outside off"} << false << true << false << QString()
            << QStringList{"PUT pay-2"} << "off on off on" << false;
        QTest::newRow("narrow from a branch without its own record")
            << "second" << QStringList{"all on", "first on"} << true << true << true << QString()
            << QStringList{"POST second"} << "on off on on" << false;
        QTest::newRow("kept to a branch without its own record")
            << "second" << QStringList{"all on", "first on", "outside off"} << false << true << false << QString()
            << QStringList{"POST second"} << "on off off on" << false;
    }
    void changesOfScopeReachEveryBranch()
    {
        QFETCH(QString, at);
        QFETCH(QStringList, stored);
        QFETCH(bool, clickBox);
        QFETCH(bool, clickSwitch);
        ScreenFixture world(1280);
        runTask(BranchService::instance().refreshBranches());
        PaymentStore store(world, stored);
        auto* card = new TaxPaymentSettingsCard;
        world.show(card);
        TaxPaymentSettingsState& s = *card->state();
        card->setConfiguration(PaymentStore::branchOf(at), true);
        QVERIFY(spinUntil([&] { return !s.isLoading() && !card->showsSkeleton(); }));
        QTEST(card->scopeBox(QStringLiteral("CARD"))->isChecked(), "loadedBox");
        if (clickBox)
            world.click(card->scopeBox(QStringLiteral("CARD")));
        if (clickSwitch)
            world.click(card->toggle(QStringLiteral("CARD")));
        QFETCH(QString, notice);
        QCOMPARE(card->replaceNotice(QStringLiteral("CARD"))->isVisible(), !notice.isEmpty());
        QCOMPARE(card->replaceNotice(QStringLiteral("CARD"))->text(), notice);
        QVERIFY(runTask(s.saveAll()));
        QVERIFY(!s.isDirty());
        QTEST(store.writes(), "writes");

        const auto reopenAt = [&](const QString& alias) {
            auto reopened = std::make_unique<TaxPaymentSettingsState>();
            reopened->configure(PaymentStore::branchOf(alias), true);
            if (!spinUntil([&] { return !reopened->isLoading(); }))
                reopened.reset();
            return reopened;
        };
        QStringList after;
        for (const char* alias : {"first", "second", "outside", "other"}) {
            const std::unique_ptr<TaxPaymentSettingsState> reopened = reopenAt(QString::fromLatin1(alias));
            QVERIFY(reopened);
            after << (reopened->card().enabled ? QStringLiteral("on") : QStringLiteral("off"));
        }
        QTEST(after.join(QLatin1Char(' ')), "after");
        QTEST(reopenAt(at)->card().applyToAllBranches, "reopenedBox");

        // A second save writes what the first one left: no new record.
        const std::size_t records = store.records.size();
        world.click(card->toggle(QStringLiteral("CARD")));
        QVERIFY(runTask(s.saveAll()));
        QCOMPARE(store.records.size(), records);
        QCOMPARE(reopenAt(at)->card().enabled, s.card().enabled);
    }

    // A widening whose second or third write fails: the card reads back what
    // the backend holds, says which branches took the change, and stays
    // dirty; the next save goes through whole and clears what it said.
    void failedWriteSaysWhichBranchesTookIt_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<bool>("readBackFails");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("held");
        const QString second = QStringLiteral(
            "Saved for Ovenlark Harbour; not saved for Ovenlark Central and 1 branch outside your list. "
            "Save again to finish.");
        QTest::newRow("second write fails") << 2 << false << second << "pay-1 all off, pay-2 first on, pay-3 outside on";
        QTest::newRow("third write fails")
            << 3 << false
            << "Saved for Ovenlark Central and Ovenlark Harbour; not saved for 1 branch outside your list. "
               "Save again to finish."
            << "pay-1 all off, pay-2 first off, pay-3 outside on";
        // Without the read back, the answered writes say it.
        QTest::newRow("second write fails, nothing read back")
            << 2 << true << second << "pay-1 all off, pay-2 first on, pay-3 outside on";
    }
    void failedWriteSaysWhichBranchesTookIt()
    {
        QFETCH(int, failing);
        QFETCH(bool, readBackFails);
        ScreenFixture world(1280);
        runTask(BranchService::instance().refreshBranches());
        PaymentStore store(world, {"all on", "first on", "outside on"});
        store.failing = {failing};
        store.readsFailAfterAFailedWrite = readBackFails;
        auto* card = new TaxPaymentSettingsCard;
        world.show(card);
        TaxPaymentSettingsState& s = *card->state();
        MessageLog log;
        log.watch(&s);
        card->setConfiguration(seed::branchId, true);
        QVERIFY(spinUntil([&] { return !s.isLoading() && !card->showsSkeleton(); }));
        QVERIFY(card->scopeBox(QStringLiteral("CARD"))->isChecked());
        world.click(card->toggle(QStringLiteral("CARD")));
        QVERIFY(!runTask(s.saveAll()));
        QFETCH(QString, said);
        QTEST(store.summary(), "held");
        QCOMPARE(s.saveOutcome(), said);
        QVERIFY(card->saveOutcomeLine()->isVisible());
        QCOMPARE(card->saveOutcomeLine()->text(), said);
        QCOMPARE(log.texts(), QStringList{said});
        QVERIFY(log.messages.first().isFailure());
        QVERIFY(s.isDirty() && !s.isSaving());
        QVERIFY(card->toggle(QStringLiteral("CARD"))->isEnabled());
        QVERIFY(!card->toggle(QStringLiteral("CARD"))->isActive()); // the choice stays

        store.failing.clear();
        store.failReads = false;
        const qsizetype before = store.writes().size();
        QVERIFY(runTask(s.saveAll()));
        QCOMPARE(store.writes().mid(before), (QStringList{"PUT pay-1", "PUT pay-2", "PUT pay-3"}));
        QCOMPARE(store.summary(), QStringLiteral("pay-1 all off, pay-2 first off, pay-3 outside off"));
        QVERIFY(!s.isDirty());
        QVERIFY(s.saveOutcome().isEmpty() && !card->saveOutcomeLine()->isVisible());
    }

    void editDuringSaveStaysDirty()
    {
        ScreenFixture world;
        world.backend.on("PUT", "/api/v1/admin/payment-method-settings/*",
            [](const FakeRequest& r) { return FakeResponse::json(200, Json{{"id", "pay-card"}}).after(150); });
        TaxPaymentSettingsState s;
        QSignalSpy dirty(&s, &TaxPaymentSettingsState::dirtyChanged);
        loadFor(s, seed::branchId);
        s.toggleEnabled(QStringLiteral("CARD"));
        QCoro::Task<bool> save = s.saveAll();
        QVERIFY(s.isSaving());
        s.toggleScope(QStringLiteral("ONLINE")); // while the save runs
        QVERIFY(runTask(std::move(save)));
        QVERIFY(s.isDirty());
        QCOMPARE(dirty.size(), 1);
        QVERIFY(sent(world, "PUT", kPaymentPath).first().body.contains("\"isEnabled\":false"));
    }
};

OVENLARK_TEST(TestPaymentCard)
#include "tst_payment_card.moc"
