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
    // Which stored setting each switch shows, read as the card reads it (its
    // switches and fields) and as its save writes it: a save of methods left
    // as loaded writes the shown record of each, with that record's scope.
    void choosesTheBranchRecord()
    {
        ScreenFixture world;
        answerPayments(world,
            Json::array({Json{{"id", "on-all"}, {"paymentMethod", "ONLINE"}, {"isEnabled", true},
                             {"applyToAllBranches", true}, {"accountTitle", "Shared"}},
                Json{{"id", " on-b1 "}, {"paymentMethod", "online"}, {"isEnabled", false},
                    {"applyToAllBranches", false}, {"accountTitle", " Title "}},
                Json{{"id", "card-off"}, {"paymentMethod", "CARD"}, {"isEnabled", false}},
                Json{{"id", "card-active"}, {"paymentMethod", "CARD "}, {"isActive", true}, {"enabled", "no"}}}));
        TaxPaymentSettingsState s;
        loadFor(s, seed::branchId);
        QVERIFY(!s.online().enabled && !s.online().applyToAllBranches);
        QCOMPARE(s.online().accountTitle, QStringLiteral(" Title "));
        QVERIFY(!s.card().enabled);
        // Dirty, and back as loaded.
        s.toggleEnabled(QStringLiteral("CARD"));
        s.toggleEnabled(QStringLiteral("CARD"));
        QVERIFY(runTask(s.saveAll()));
        const QList<FakeRequest> puts = sent(world, "PUT", kPaymentPath);
        QCOMPARE(puts.size(), 2);
        QCOMPARE(puts[0].target, QByteArray("/api/v1/admin/payment-method-settings/on-b1"));
        QVERIFY(puts[0].body.contains("\"applyToAllBranches\":false"));
        QVERIFY(puts[0].body.contains(QStringLiteral("\"branchId\":\"%1\"").arg(seed::branchId).toUtf8()));
        QCOMPARE(puts[1].target, QByteArray("/api/v1/admin/payment-method-settings/card-active"));
        QVERIFY(puts[1].body.contains("\"isEnabled\":false"));
        QCOMPARE(world.count("POST", kPaymentPath), 0);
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
    // payment unless "online"; PaymentStore names the branches), each branch
    // read back through a fresh card at that branch as on reopening.
    // Widening gives every branch the choice, writing the record the card
    // shows and every other that does not hold the choice yet, after naming
    // whose own settings it replaces; narrowing writes the branch's own
    // record alone; a method left as loaded writes the record the card shows
    // and nothing else. When the business's list fails or is refused, the
    // card loads from the branch's records, says so under the box, and a
    // widening reaches the records of all branches and the branch's own.
    // The box of the reopened card is ticked when every record agrees.
    void changesOfScopeReachEveryBranch_data()
    {
        QTest::addColumn<QString>("at");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("businessRead"); // the status of the list without a branch
        QTest::addColumn<QStringList>("edits"); // "box", "switch", "title" (of online)
        QTest::addColumn<bool>("loadedBox");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("after"); // card payment at first, second, outside, other
        QTest::addColumn<bool>("reopenedBox");
        const QStringList box{"box"};
        const QStringList boxAndSwitch{"box", "switch"};
        const QStringList theSwitch{"switch"};
        QTest::newRow("widen, some own records hold it")
            << "first" << QStringList{"all on", "first off", "second off", "outside on"} << 200 << boxAndSwitch << false
            << "Replaces the own setting of Ovenlark Central and Ovenlark Harbour."
            << QStringList{"PUT pay-2", "PUT pay-3"} << "on on on on" << true;
        QTest::newRow("widen from a branch without its own record")
            << "second" << QStringList{"all on", "first off", "outside on"} << 200 << boxAndSwitch << false
            << "Replaces the own setting of 1 branch outside your list." << QStringList{"PUT pay-1", "PUT pay-3"}
            << "off off off off" << true;
        QTest::newRow("widen, the value as shown")
            << "first" << QStringList{"all off", "first off", "second on"} << 200 << box << false
            << "Replaces the own setting of Ovenlark Harbour." << QStringList{"PUT pay-2", "PUT pay-3"}
            << "off off off off" << true;
        QTest::newRow("widen without a record of all branches")
            << "first" << QStringList{"first on", "second off"} << 200 << boxAndSwitch << false
            << "Replaces the own setting of Ovenlark Central." << QStringList{"POST all", "PUT pay-1"}
            << "off off off off" << true;
        QTest::newRow("two records of all branches")
            << "second" << QStringList{"all on", "all on"} << 200 << theSwitch << true << QString()
            << QStringList{"PUT pay-1", "PUT pay-2"} << "off off off off" << true;
        QTest::newRow("narrow from a branch with its own record")
            << "first" << QStringList{"all on", "first on", "second on"} << 200 << boxAndSwitch << true << QString()
            << QStringList{"PUT pay-2"} << "off on on on" << false;
        QTest::newRow("kept to a branch with its own record")
            << "first" << QStringList{"all on", "first on", "outside off"} << 200 << theSwitch << false << QString()
            << QStringList{"PUT pay-2"} << "off on off on" << false;
        QTest::newRow("narrow from a branch without its own record")
            << "second" << QStringList{"all on", "first on"} << 200 << boxAndSwitch << true << QString()
            << QStringList{"POST second"} << "on off on on" << false;
        QTest::newRow("kept to a branch without its own record")
            << "second" << QStringList{"all on", "first on", "outside off"} << 200 << theSwitch << false << QString()
            << QStringList{"POST second"} << "on off off on" << false;
        // Online's title changed while card, ticked for all branches, is left
        // as loaded: card writes only the record the card shows.
        QTest::newRow("online changed, card as loaded at a branch with its own")
            << "first" << QStringList{"all on", "first on", "outside on", "first on online"} << 200
            << QStringList{"title"} << true << QString() << QStringList{"PUT pay-4", "PUT pay-2"} << "on on on on" << true;
        QTest::newRow("online changed, card as loaded at a branch without its own")
            << "second" << QStringList{"all on", "first on", "outside on", "second on online"} << 200
            << QStringList{"title"} << true << QString() << QStringList{"PUT pay-4", "PUT pay-1"} << "on on on on" << true;
        // Other branches' own records unread: the shared record and the
        // branch's own only, what they hold left.
        QTest::newRow("widen, other branches unread")
            << "first" << QStringList{"all on", "first off", "second off", "outside off"} << 500 << boxAndSwitch
            << false << TaxPaymentSettingsState::othersUnreadWideningText << QStringList{"PUT pay-2"} << "on off off on"
            << true;
        QTest::newRow("switched off for all, other branches refused")
            << "second" << QStringList{"all on", "first on", "outside on"} << 403 << theSwitch << true
            << TaxPaymentSettingsState::othersUnreadWideningText << QStringList{"PUT pay-1"} << "on off on off" << true;
    }
    void changesOfScopeReachEveryBranch()
    {
        QFETCH(QString, at);
        QFETCH(QStringList, stored);
        QFETCH(int, businessRead);
        QFETCH(QStringList, edits);
        ScreenFixture world(1280);
        runTask(BranchService::instance().refreshBranches());
        PaymentStore store(world, stored);
        store.businessReadStatus = businessRead;
        auto* card = new TaxPaymentSettingsCard;
        world.show(card);
        TaxPaymentSettingsState& s = *card->state();
        MessageLog log;
        log.watch(&s);
        card->setConfiguration(PaymentStore::branchOf(at), true);
        QVERIFY(spinUntil([&] { return !s.isLoading() && !card->showsSkeleton(); }));
        QVERIFY(!s.loadFailed() && log.messages.isEmpty());
        QCOMPARE(s.othersRead(), businessRead == 200);
        QTEST(card->scopeBox(QStringLiteral("CARD"))->isChecked(), "loadedBox");
        if (businessRead != 200) {
            // Said under each box before anything is chosen.
            PlainLabel* said = card->replaceNotice(QStringLiteral("ONLINE"));
            QVERIFY(said->isVisible());
            QCOMPARE(said->text(), s.online().applyToAllBranches ? TaxPaymentSettingsState::othersUnreadWideningText
                                                                 : TaxPaymentSettingsState::othersUnreadText);
        }
        for (const QString& edit : edits) {
            if (edit == QLatin1String("box"))
                world.click(card->scopeBox(QStringLiteral("CARD")));
            else if (edit == QLatin1String("switch"))
                world.click(card->toggle(QStringLiteral("CARD")));
            else
                world.typeInto(card->field(PayField::accountTitle), QStringLiteral(" Foods"));
        }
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
        if (edits.contains(QStringLiteral("title")))
            QCOMPARE(reopenAt(at)->online().accountTitle, QStringLiteral("Ovenlark Kitchen Foods"));

        // A second save writes what the first one left: no new record.
        const std::size_t records = store.records.size();
        world.click(card->toggle(QStringLiteral("CARD")));
        QVERIFY(runTask(s.saveAll()));
        QCOMPARE(store.records.size(), records);
        QCOMPARE(reopenAt(at)->card().enabled, s.card().enabled);
    }

    // A widening whose second or third write fails: the card reads back what
    // the backend holds, says which branches took the change, and stays
    // dirty; the next save sends what is still missing (the record the card
    // shows, and those that do not hold the choice yet) and clears what it
    // said. When the read back fails too, the card says so, saves nothing
    // and offers Reload, which reads the records and says it then.
    void failedWriteSaysWhichBranchesTookIt_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<bool>("readBackFails");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("held");
        QTest::addColumn<QStringList>("again");
        const QString second = QStringLiteral(
            "Saved for Ovenlark Harbour; not saved for Ovenlark Central and 1 branch outside your list. "
            "Save again to finish.");
        QTest::newRow("second write fails") << 2 << false << second << "pay-1 all off, pay-2 first on, pay-3 outside on"
                                            << QStringList{"PUT pay-2", "PUT pay-3"};
        QTest::newRow("third write fails")
            << 3 << false
            << "Saved for Ovenlark Central and Ovenlark Harbour; not saved for 1 branch outside your list. "
               "Save again to finish."
            << "pay-1 all off, pay-2 first off, pay-3 outside on" << QStringList{"PUT pay-2", "PUT pay-3"};
        QTest::newRow("second write fails, nothing read back")
            << 2 << true << second << "pay-1 all off, pay-2 first on, pay-3 outside on"
            << QStringList{"PUT pay-2", "PUT pay-3"};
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
        QVERIFY(!card->reloadButton()->isVisible());
        world.click(card->toggle(QStringLiteral("CARD")));
        QVERIFY(!runTask(s.saveAll()));
        QFETCH(QString, said);
        QTEST(store.summary(), "held");
        const QString first = readBackFails ? TaxPaymentSettingsState::readBackFailedText : said;
        QCOMPARE(s.saveOutcome(), first);
        QVERIFY(card->saveOutcomeLine()->isVisible());
        QCOMPARE(card->saveOutcomeLine()->text(), first);
        QCOMPARE(log.texts(), QStringList{first});
        QVERIFY(log.messages.first().isFailure());
        QVERIFY(s.isDirty() && !s.isSaving());
        QVERIFY(card->toggle(QStringLiteral("CARD"))->isEnabled());
        QVERIFY(!card->toggle(QStringLiteral("CARD"))->isActive()); // the choice stays
        QCOMPARE(card->reloadButton()->isVisible(), readBackFails);
        store.failing.clear();
        const qsizetype before = store.writes().size();

        if (readBackFails) {
            // Nothing is saved from records the card could not read.
            QVERIFY(!runTask(s.saveAll()));
            QCOMPARE(store.writes().size(), before);
            QCOMPARE(log.texts().last(), TaxPaymentSettingsState::reloadFirstText);
            // A reload that fails keeps it so.
            const int reads = world.count("GET", kPaymentPath);
            world.click(card->reloadButton());
            QVERIFY(spinUntil([&] { return world.count("GET", kPaymentPath) > reads && !s.isReloading(); }));
            QVERIFY(s.needsReload() && card->reloadButton()->isVisible());
            QCOMPARE(card->saveOutcomeLine()->text(), TaxPaymentSettingsState::readBackFailedText);
            QVERIFY(log.messages.last().isFailure());
            store.failReads = false;
            world.click(card->reloadButton());
            QVERIFY(spinUntil([&] { return !s.needsReload() && !s.isReloading(); }));
            QVERIFY(!card->reloadButton()->isVisible());
            QCOMPARE(card->saveOutcomeLine()->text(), said);
            QVERIFY(s.isDirty() && !card->toggle(QStringLiteral("CARD"))->isActive());
        }

        QVERIFY(runTask(s.saveAll()));
        QTEST(store.writes().mid(before), "again");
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
