// The payment methods card: which stored setting each switch shows, the
// drafts saved one after the other (created, then updated by the returned
// id), the required account fields, dirty tracking, the locked card, and the
// two rules that keep settings in their branch and edits unsaved until sent.

#include "settings/billing_fixture.h"
#include "support/test_registry.h"

#include "screens/settings/tax_payment_settings_card.h"
#include "screens/settings/tax_payment_settings_state.h"
#include "widgets/active_toggle_pill.h"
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

    void failedLoadOfAnotherBranchEmptiesTheDrafts()
    {
        ScreenFixture world;
        TaxPaymentSettingsState s;
        loadFor(s, seed::branchId);
        QCOMPARE(s.card().id, std::optional<QString>(QStringLiteral("pay-card")));
        s.toggleEnabled(QStringLiteral("CARD"));
        QVERIFY(s.isDirty());
        world.backend.on("GET", kPaymentPath, FakeResponse::json(500, {{"message", "down"}}));
        s.configure(seed::secondBranchId, true);
        QVERIFY(spinUntil([&] { return !s.isLoading() && !s.shownBranchId(); }));
        QVERIFY(!s.card().id && !s.card().enabled);
        QVERIFY(!s.isDirty());
        QVERIFY(!s.fieldsEditable());
        s.toggleEnabled(QStringLiteral("CARD"));
        QVERIFY(runTask(s.saveAll()));
        QCOMPARE(world.count("PUT", kPaymentPath) + world.count("POST", kPaymentPath), 0);
    }

    void editDuringSaveStaysDirty()
    {
        ScreenFixture world;
        world.backend.on("PUT", "/api/v1/admin/payment-method-settings/*",
            [](const FakeRequest& r) { return FakeResponse::json(200, Json{{"id", "pay-card"}}).after(150); });
        TaxPaymentSettingsState s;
        QSignalSpy dirty(&s, &TaxPaymentSettingsState::dirtyChanged);
        loadFor(s, seed::branchId);
        s.toggleScope(QStringLiteral("CARD"));
        QCoro::Task<bool> save = s.saveAll();
        QVERIFY(s.isSaving());
        s.toggleScope(QStringLiteral("ONLINE")); // while the save runs
        QVERIFY(runTask(std::move(save)));
        QVERIFY(s.isDirty());
        QCOMPARE(dirty.size(), 1);
        QVERIFY(sent(world, "PUT", kPaymentPath).first().body.contains("\"applyToAllBranches\":true"));
    }
};

OVENLARK_TEST(TestPaymentCard)
#include "tst_payment_card.moc"
