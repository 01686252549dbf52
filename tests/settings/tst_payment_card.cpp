// The payment methods card: which stored setting each switch shows, the
// drafts saved one after the other (created, then updated by the returned
// id), the required account fields, dirty tracking, the locked card, and the
// two rules that keep settings in their branch and edits unsaved until sent.

#include "settings/billing_fixture.h"
#include "support/test_registry.h"

#include "screens/settings/tax_payment_settings_card.h"
#include "screens/settings/tax_payment_settings_state.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/app_buttons.h"
#include "widgets/message_state.h"
#include "widgets/plain_label.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>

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
    void boolValues_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("true") << Json(true) << true;
        QTest::newRow("yes") << Json("yes") << true;
        QTest::newRow("TRUE and a blank") << Json("TRUE ") << true;
        QTest::newRow("1") << Json(1) << true;
        QTest::newRow("no") << Json("no") << false;
        QTest::newRow("0") << Json(0) << false;
        QTest::newRow("null") << Json(nullptr) << false;
    }
    void boolValues()
    {
        QFETCH(Json, value);
        QTEST(TaxPaymentSettingsState::boolValue(&value), "on");
        QVERIFY(!TaxPaymentSettingsState::boolValue(nullptr));
    }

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
        world.click(card->loadError()->retryButton());
        QVERIFY(spinUntil([&] { return world.count("GET", kPaymentPath) == 3 && !s.isLoading(); }));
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

    // Every change of scope against a backend that keeps the records: card
    // payment stored for all branches (pay-all) and for the first branch
    // (pay-own) where the row says. After the save each branch is read back
    // through a fresh card, as on reopening: narrowing touches only the
    // branch's own record; widening writes pay-all (never a second record of
    // all branches) and brings the branch's own record to the same value.
    void changesOfScopeReachEveryChosenBranch_data()
    {
        QTest::addColumn<int>("allRecord"); // -1 none, 0 stored off, 1 stored on
        QTest::addColumn<int>("ownRecord"); // the same for the first branch's own
        QTest::addColumn<bool>("flipScope");
        QTest::addColumn<bool>("flipSwitch");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<bool>("firstOn");
        QTest::addColumn<bool>("secondOn");
        const QStringList post{"POST"};
        QTest::newRow("all -> one, switched off") << 1 << -1 << true << true << post << false << true;
        QTest::newRow("all -> one, switched on") << 0 << -1 << true << true << post << true << false;
        QTest::newRow("all -> one, scope only") << 1 << -1 << true << false << post << true << true;
        QTest::newRow("all -> all, switched off")
            << 1 << -1 << false << true << QStringList{"PUT pay-all"} << false << false;
        QTest::newRow("all -> all, switched on")
            << 0 << -1 << false << true << QStringList{"PUT pay-all"} << true << true;
        QTest::newRow("one -> all, switched off")
            << 1 << 0 << true << false << QStringList{"PUT pay-all", "PUT pay-own"} << false << false;
        QTest::newRow("one -> all, switched off from on")
            << 1 << 1 << true << true << QStringList{"PUT pay-all", "PUT pay-own"} << false << false;
        QTest::newRow("one -> all, switched on")
            << 0 << 0 << true << true << QStringList{"PUT pay-all", "PUT pay-own"} << true << true;
        QTest::newRow("one -> all, no record of all branches")
            << -1 << 0 << true << true << QStringList{"POST", "PUT pay-own"} << true << true;
        QTest::newRow("one -> one, switched off")
            << 1 << 1 << false << true << QStringList{"PUT pay-own"} << false << true;
        QTest::newRow("one -> one, switched on")
            << 0 << 0 << false << true << QStringList{"PUT pay-own"} << true << false;
        QTest::newRow("nothing stored -> all, switched on") << -1 << -1 << true << true << post << true << true;
        QTest::newRow("nothing stored -> one, switched on") << -1 << -1 << false << true << post << true << false;
        QTest::newRow("nothing stored, scope only") << -1 << -1 << true << false << QStringList() << false << false;
    }
    void changesOfScopeReachEveryChosenBranch()
    {
        QFETCH(int, allRecord);
        QFETCH(int, ownRecord);
        QFETCH(bool, flipScope);
        QFETCH(bool, flipSwitch);
        ScreenFixture world;
        QList<Json> store;
        if (allRecord >= 0) {
            store << Json{{"id", "pay-all"}, {"paymentMethod", "CARD"}, {"isEnabled", allRecord == 1},
                {"applyToAllBranches", true}, {"branchId", nullptr}};
        }
        if (ownRecord >= 0) {
            store << Json{{"id", "pay-own"}, {"paymentMethod", "CARD"}, {"isEnabled", ownRecord == 1},
                {"applyToAllBranches", false}, {"branchId", seed::branchId.toStdString()}};
        }
        int created = 0;
        world.backend.on("GET", kPaymentPath, [&](const FakeRequest& r) {
            const QString branch = QString::fromUtf8(r.query.value_or(QByteArray())).section(QLatin1Char('='), 1);
            Json list = Json::array();
            for (const Json& record : store) {
                if (TaxPaymentSettingsState::boolValue(json::find(record, "applyToAllBranches"))
                    || json::trimmedText(json::find(record, "branchId")) == branch)
                    list.push_back(record);
            }
            return FakeResponse::json(200, {{"settings", list}});
        });
        world.backend.on("POST", kPaymentPath, [&](const FakeRequest& r) {
            Json record = *r.json();
            record["id"] = QStringLiteral("pay-new-%1").arg(++created).toStdString();
            store << record;
            return FakeResponse::json(201, record);
        });
        world.backend.on("PUT", kPaymentPath + "/*", [&](const FakeRequest& r) {
            Json record = *r.json();
            record["id"] = r.pathSegments().last().toStdString();
            for (Json& stored : store) {
                if (json::trimmedText(json::find(stored, "id")) == r.pathSegments().last())
                    stored = record;
            }
            return FakeResponse::json(200, record);
        });
        const auto writes = [&] {
            QStringList out;
            for (const FakeRequest& r : world.backend.requests()) {
                if (r.method == "POST" && r.path == kPaymentPath)
                    out << QStringLiteral("POST");
                else if (r.method == "PUT" && r.path.startsWith(kPaymentPath))
                    out << QStringLiteral("PUT ") + r.pathSegments().last();
            }
            return out;
        };
        const auto recordsOfAllBranches = [&] {
            QStringList ids;
            for (const Json& record : store) {
                if (TaxPaymentSettingsState::boolValue(json::find(record, "applyToAllBranches")))
                    ids << json::trimmedText(json::find(record, "id"));
            }
            return ids;
        };

        TaxPaymentSettingsState s;
        loadFor(s, seed::branchId);
        QCOMPARE(s.card().applyToAllBranches, allRecord >= 0 && ownRecord < 0);
        if (flipScope)
            s.toggleScope(QStringLiteral("CARD"));
        if (flipSwitch)
            s.toggleEnabled(QStringLiteral("CARD"));
        QVERIFY(runTask(s.saveAll()));
        QTEST(writes(), "writes");
        const QStringList allIds = recordsOfAllBranches();
        QVERIFY2(allIds.size() <= 1, qPrintable(allIds.join(QLatin1Char(','))));
        if (allRecord >= 0)
            QCOMPARE(allIds, QStringList{"pay-all"});

        // Each branch as the card reads it on reopening.
        const auto cardOnAt = [&](const QString& branch) {
            TaxPaymentSettingsState reopened;
            reopened.configure(branch, true);
            if (!spinUntil([&] { return !reopened.isLoading(); }))
                return std::optional<bool>();
            return std::optional<bool>(reopened.card().enabled);
        };
        QFETCH(bool, firstOn);
        QFETCH(bool, secondOn);
        QCOMPARE(cardOnAt(seed::branchId), std::optional<bool>(firstOn));
        QCOMPARE(cardOnAt(seed::secondBranchId), std::optional<bool>(secondOn));

        // A second save updates what the first one wrote: no new record.
        if (writes().isEmpty())
            return;
        const qsizetype stored = store.size();
        s.toggleEnabled(QStringLiteral("CARD"));
        QVERIFY(runTask(s.saveAll()));
        QCOMPARE(store.size(), stored);
        QVERIFY(recordsOfAllBranches().size() <= 1);
        QCOMPARE(cardOnAt(seed::branchId), std::optional<bool>(!firstOn));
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
