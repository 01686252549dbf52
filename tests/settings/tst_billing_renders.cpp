// Renders of the charge pages in each state at the console's widths, saved
// beside the test executable (renders/) to be looked at.

#include "settings/billing_fixture.h"
#include "support/test_registry.h"

#include "screens/settings/charge_editor_screen.h"
#include "screens/settings/charge_editor_state.h"
#include "screens/settings/charge_labels.h"
#include "theme/app_theme.h"
#include "screens/settings/tax_management_screen.h"
#include "screens/settings/tax_management_state.h"
#include "screens/settings/tax_payment_settings_card.h"
#include "services/branch_service.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/plain_label.h"
#include "widgets/app_buttons.h"

#include <QAbstractItemView>
#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>

using namespace billingtest;

namespace {

Json renderRules()
{
    return Json::array({chargeRow("r1", "GST", "TAX", true),
        chargeRow("r2", "Packaging Fee", "FEE", true,
            {{"deductionType", "FIXED_PRICE"},
                {"paymentMethodValues", Json{{"CASH", 50}, {"CARD", 75}}}}),
        chargeRow("r3", "", "DEDUCTION", false,
            {{"paymentMethodValues", Json{{"CASH", 5}, {"ONLINE", 7.5}, {"CARD", 10}}},
                {"branchIds", Json::array({seed::branchId.toStdString(), seed::secondBranchId.toStdString()})}})});
}

// The payment card at its own height on a scrolling page, as the settings
// page holds it, loaded for the first branch in a window of `width` x `height`.
struct PaymentPage {
    // The scroll area becomes the page's top widget once it is passed to world.show; the column
    // and the card are children of it.
    QScrollArea* page = nullptr;
    // Points at the card inside the column, so it is only valid while the page lives.
    TaxPaymentSettingsCard* card = nullptr;
};
// The window is resized before anything is built, so the page is first laid out at the row's size.
// The branch list is refreshed to completion before setConfiguration, so the card loads with the
// branches already fetched.
PaymentPage openPaymentPage(ScreenFixture& world, int width, int height)
{
    world.resize(width, height);
    runTask(BranchService::instance().refreshBranches());
    PaymentPage out;
    out.page = new QScrollArea;
    // widgetResizable lets the column follow the viewport's width. The stretch added after the
    // card keeps the card at its own height instead of filling the page.
    out.page->setWidgetResizable(true);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    out.card = new TaxPaymentSettingsCard;
    layout->addWidget(out.card);
    layout->addStretch(1);
    out.page->setWidget(column);
    // The card is configured only after it is on screen. Its true argument is the one
    // paymentCardStates passes for the editable case; false there ends in the locked state.
    world.show(out.page);
    out.card->setConfiguration(seed::branchId, true);
    // Both conditions are needed: the skeleton can be gone while the state is still loading, or
    // the reverse. The result is not checked here, so each caller checks isLoading again itself.
    spinUntil([&] { return !out.card->showsSkeleton() && !out.card->state()->isLoading(); });
    return out;
}

// Shared _data for the two payment page tests: a 1280 x 720 window and a narrow 700 x 600 one.
// Rows are named by width only, which the saved file names also use.
void paymentPageSizes()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("1280") << 1280 << 720;
    QTest::newRow("700") << 700 << 600;
}

} // namespace

class TestBillingRenders : public QObject {
    Q_OBJECT

private slots:
    // The payment methods card alone: loading, and locked for a role that
    // may not edit (the loaded and typed states render with the settings page).
    void paymentCardStates_data()
    {
        // Each width becomes one row, named by its number.
        QTest::addColumn<int>("width");
        for (int width : {1440, 700})
            QTest::addRow("%d", width) << width;
    }
    // The two blocks are independent fixtures. The braces destroy each window and its fake backend
    // before the next one is built.
    void paymentCardStates()
    {
        QFETCH(int, width);
        const QString w = QString::number(width);
        {
            ScreenFixture world(width);
            // The payment GET never answers, which holds the card in its skeleton for the shot.
            world.backend.on("GET", kPaymentPath, FakeResponse::hang());
            auto* card = world.show(new TaxPaymentSettingsCard);
            card->setConfiguration(seed::branchId, true);
            // The row fails if the skeleton never appears or the window never settles, so no half
            // drawn frame is saved.
            QVERIFY(spinUntil([&] { return card->showsSkeleton(); }));
            QVERIFY(world.waitStill());
            world.save(QStringLiteral("payment_card_loading_") + w);
        }
        {
            ScreenFixture world(width);
            auto* card = world.show(new TaxPaymentSettingsCard);
            // Here the default backend answers, and the false argument ends in the locked state
            // rather than the editable one.
            card->setConfiguration(seed::branchId, false);
            QVERIFY(spinUntil([&] { return !card->showsSkeleton() && card->state()->isLocked(); }));
            QVERIFY(world.waitStill());
            world.save(QStringLiteral("payment_card_locked_") + w);
        }
    }

    // Card payment ticked for all branches where the member's two branches
    // and one outside the list hold their own: the card names whose own
    // settings the save replaces. Then a save whose last write fails: the
    // card says which branches took it.
    void paymentCardNamesReplacedBranches_data() { paymentPageSizes(); }
    void paymentCardNamesReplacedBranches()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        ScreenFixture world(width);
        // PaymentStore is seeded with four records given as short descriptions. For the card
        // method these are: all branches on, the first branch off, the second branch on, and a
        // branch outside the member's list off.
        PaymentStore store(world, {"all on", "first off", "second on", "outside off"});
        const auto [page, card] = openPaymentPage(world, width, height);
        QVERIFY(!card->state()->isLoading());
        // Ticking the all-branches box for CARD must reveal the replace notice at once, before any
        // wait.
        world.click(card->scopeBox(QStringLiteral("CARD")));
        QVERIFY(card->replaceNotice(QStringLiteral("CARD"))->isVisible());
        // The notice is scrolled into view so that the 700 x 600 render shows it and not only the
        // top of the card.
        page->ensureWidgetVisible(card->replaceNotice(QStringLiteral("CARD")));
        QVERIFY(world.waitStill());
        world.save(QStringLiteral("payment_card_replaces_%1").arg(width));

        // The store refuses the write it numbers 3. The expected text shows the writes for the
        // first branch and the outside branch went through.
        store.failing = {3}; // Ovenlark Harbour's own record
        // saveAll resolves to false when any write fails. The outcome line names the saved branch,
        // counts the outside branch without naming it, names the failed one, and asks for another
        // save.
        QVERIFY(!runTask(card->state()->saveAll()));
        QVERIFY(card->saveOutcomeLine()->isVisible());
        QCOMPARE(card->saveOutcomeLine()->text(),
            QStringLiteral("Saved for Ovenlark Central and 1 branch outside your list; not saved for Ovenlark Harbour. "
                           "Save again to finish."));
        page->ensureWidgetVisible(card->saveOutcomeLine());
        QVERIFY(world.waitStill());
        world.save(QStringLiteral("payment_card_partly_saved_%1").arg(width));
    }

    // The business's list refused: the card loads from the branch's records
    // and says under each box what a save reaches. Then a save whose write
    // fails and whose read back fails too: the card says so and offers Reload.
    void paymentCardWithoutOtherBranches_data() { paymentPageSizes(); }
    void paymentCardWithoutOtherBranches()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        ScreenFixture world(width);
        // The fourth seeded record is the first branch with online payment on, so ONLINE has a
        // branch record of its own.
        PaymentStore store(world, {"all on", "first off", "second on", "first on online"});
        // The business-wide read is refused with 403, so the card can only load from the branch's
        // own records.
        store.businessReadStatus = 403;
        const auto [page, card] = openPaymentPage(world, width, height);
        QVERIFY(!card->state()->isLoading());
        world.click(card->scopeBox(QStringLiteral("CARD")));
        // CARD, just widened to all branches, gets the widening text. ONLINE, left as it was, gets
        // the plain unread text. Both texts are public constants of the state.
        QCOMPARE(card->replaceNotice(QStringLiteral("CARD"))->text(), TaxPaymentSettingsState::othersUnreadWideningText);
        QCOMPARE(card->replaceNotice(QStringLiteral("ONLINE"))->text(), TaxPaymentSettingsState::othersUnreadText);
        page->ensureWidgetVisible(card->replaceNotice(QStringLiteral("CARD")));
        // The switches slide to their state on their own clock.
        const auto switchesStill = [&] {
            return !card->toggle(QStringLiteral("ONLINE"))->isAnimating()
                && !card->toggle(QStringLiteral("CARD"))->isAnimating();
        };
        QVERIFY(world.waitStill() && spinUntil(switchesStill));
        world.save(QStringLiteral("payment_card_others_unread_%1").arg(width));

        // Write 1 fails, and readsFailAfterAFailedWrite makes the read after that failure fail
        // too. The card then cannot tell what was saved.
        store.failing = {1};
        store.readsFailAfterAFailedWrite = true;
        QVERIFY(!runTask(card->state()->saveAll()));
        // With the read back lost, the card shows readBackFailedText instead of a per-branch
        // outcome and offers the Reload button.
        QVERIFY(card->reloadButton()->isVisible());
        QCOMPARE(card->saveOutcomeLine()->text(), TaxPaymentSettingsState::readBackFailedText);
        page->ensureWidgetVisible(card->saveOutcomeLine());
        QVERIFY(world.waitStill() && spinUntil(switchesStill));
        world.save(QStringLiteral("payment_card_read_back_failed_%1").arg(width));
    }

    // Four widths, down to a 460 px phone layout, one row each.
    void listStates_data()
    {
        QTest::addColumn<int>("width");
        for (int width : {1440, 1000, 700, 460})
            QTest::addRow("%d", width) << width;
    }
    // Four fixtures, one per body: loading on a hung GET, rules, empty, and error on a 403. Each
    // waits until the state reports that body before saving.
    void listStates()
    {
        QFETCH(int, width);
        const QString w = QString::number(width);
        {
            ScreenFixture world(width);
            world.backend.on("GET", kChargesPath, FakeResponse::hang());
            auto* screen = world.show(new TaxManagementScreen(seed::branchId));
            QVERIFY(spinUntil([&] { return screen->state()->body() == TaxManagementState::Body::loading; }));
            QVERIFY(world.waitStill());
            world.save(QStringLiteral("charges_loading_") + w);
        }
        {
            ScreenFixture world(width);
            // answerCharges serves the three rows of renderRules for the charges GET.
            answerCharges(world, renderRules());
            auto* screen = world.show(new TaxManagementScreen(seed::branchId));
            QVERIFY(spinUntil([&] { return screen->state()->body() == TaxManagementState::Body::rules; }));
            QVERIFY(world.waitStill());
            world.save(QStringLiteral("charges_rules_") + w);
        }
        {
            ScreenFixture world(width);
            answerCharges(world, Json::array());
            auto* screen = world.show(new TaxManagementScreen(seed::branchId));
            QVERIFY(spinUntil([&] { return screen->state()->body() == TaxManagementState::Body::empty; }));
            QVERIFY(world.waitStill());
            world.save(QStringLiteral("charges_empty_") + w);
        }
        {
            ScreenFixture world(width);
            // A 403 answer with a message drives the screen into the error body.
            world.backend.on("GET", kChargesPath, FakeResponse::json(403, {{"message", "Forbidden"}}));
            auto* screen = world.show(new TaxManagementScreen(seed::branchId));
            QVERIFY(spinUntil([&] { return screen->state()->body() == TaxManagementState::Body::error; }));
            QVERIFY(world.waitStill());
            world.save(QStringLiteral("charges_403_") + w);
        }
    }

    void editorStates_data()
    {
        QTest::addColumn<int>("width");
        for (int width : {1440, 1000, 768, 700, 460})
            QTest::addRow("%d", width) << width;
    }
    // One fixture 1000 px tall opens the editor on renderRules()[1], the fixed-price fee with
    // per-method amounts.
    void editorStates()
    {
        QFETCH(int, width);
        QList<Branch> branches;
        for (const Json& b : seed::branches())
            branches << Branch::fromApi(b);
        const QString w = QString::number(width);
        ScreenFixture world(width, {.height = 1000});
        // Every PUT to a charge id hangs, so after the save click the editor stays in its saving
        // state for the second render.
        world.backend.on("PUT", "/api/v1/admin/order-charges/*", FakeResponse::hang());
        auto* editor = world.show(new ChargeEditorScreen(ChargeRuleAdmin::fromApi(renderRules()[1]), branches, seed::branchId));
        QVERIFY(world.waitStill());
        world.save(QStringLiteral("charge_editor_") + w);
        // The saving render is taken only at 1440 and 700; the other widths save just the idle
        // editor.
        if (width == 1440 || width == 700) {
            world.click(world.find<AppButtonBase>(QStringLiteral("saveChargeButton")));
            QVERIFY(spinUntil([&] { return editor->state()->isSaving(); }));
            testsupport::waitPastBusyDelay(); // the busy look shows only after its delay
            QVERIFY(world.waitStill());
            world.save(QStringLiteral("charge_editor_saving_") + w);
        }
    }

    // A manager's rule that also covers a branch outside their list, with
    // "Apply to all branches" on and then off, at 1280 x 720 and 700 x 600.
    void outsideBranchRenders_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1280x720") << 1280 << 720;
        QTest::newRow("700x600") << 700 << 600;
    }
    void outsideBranchRenders()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        // The manager's list holds only the first seed branch, while the rule covers
        // seed::branchId and "dha-phase-5". That second id is not in the list, so the editor
        // counts exactly 1 branch outside it.
        const QList<Branch> managerList{Branch::fromApi(seed::branches()[0])};
        const QString w = QString::number(width);
        ScreenFixture world(width, {.height = height});
        const Json rule = chargeRow("r9", "Festival discount", "DEDUCTION", true,
            {{"branchIds", Json::array({seed::branchId.toStdString(), "dha-phase-5"})}});
        world.show(new ChargeEditorScreen(ChargeRuleAdmin::fromApi(rule), managerList, seed::branchId));
        QVERIFY(world.waitStill());
        auto* line = world.find<QLabel>(QStringLiteral("allBranchesText"));
        QVERIFY(line);
        // With "Apply to all branches" on, the line only mentions the outside branch.
        QCOMPARE(line->text(), QStringLiteral("Also applies to 1 branch outside your list."));
        auto* panel = world.find(QStringLiteral("allBranchesPanel"));
        QVERIFY(panel);
        // The scope card in view (it sits low on a phone).
        const auto showScope = [&] {
            for (QWidget* up = panel->parentWidget(); up; up = up->parentWidget()) {
                if (auto* area = qobject_cast<QScrollArea*>(up)) {
                    area->ensureWidgetVisible(panel->parentWidget(), 0, 0);
                    break;
                }
            }
        };
        showScope();
        QVERIFY(world.waitStill());
        world.save(QStringLiteral("charge_editor_outside_on_") + w);
        auto* toggle = world.find<ActiveTogglePill>(QStringLiteral("allBranchesToggle"));
        QVERIFY(toggle);
        // Turning the toggle off changes the line at once, before the pill's slide ends. The line
        // gains the instruction to select branches and keeps the outside count.
        world.click(toggle);
        QCOMPARE(line->text(),
            QStringLiteral("Select one or more branches below. Also applies to 1 branch outside your list."));
        // The second shot waits for the slide to end, and showScope runs again so the scope card
        // is in view for it.
        QVERIFY(spinUntil([&] { return !toggle->isAnimating(); }));
        QVERIFY(world.waitStill());
        showScope();
        QVERIFY(world.waitStill());
        world.save(QStringLiteral("charge_editor_outside_off_") + w);
    }

    // A percentage charge at 1280 x 720 and 700 x 600, with the value type's
    // list open (its subtitles read whole).
    void percentEditorRenders_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1280x720") << 1280 << 720;
        QTest::newRow("700x600") << 700 << 600;
    }
    void percentEditorRenders()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QList<Branch> branches;
        for (const Json& b : seed::branches())
            branches << Branch::fromApi(b);
        const QString w = QString::number(width);
        ScreenFixture world(width, {.height = height});
        // renderRules()[0], the GST tax row, is the one opened as a percentage charge.
        world.show(new ChargeEditorScreen(ChargeRuleAdmin::fromApi(renderRules()[0]), branches, seed::branchId));
        QVERIFY(world.waitStill());
        world.save(QStringLiteral("charge_editor_percent_") + w);
        auto* box = world.find<QComboBox>(QStringLiteral("valueTypeBox"));
        QVERIFY(box);
        world.click(box);
        // The popup opens asynchronously, so the test polls until its view is visible.
        QVERIFY(spinUntil([&] { return box->view()->isVisible(); }));
        QVERIFY(world.waitStill());
        // The list is saved through its own window, since it is not drawn inside the fixture's
        // window.
        testsupport::saveRender(box->view()->window(), QStringLiteral("charge_editor_percent_list_") + w);
        // Each option's line ("Percent of order subtotal") fits beside its
        // icon and check mark: the list is as wide as it needs, never cut.
        for (int i = 0; i < box->count(); ++i) {
            const QString line = charge_rule::valueTypeSubtitle(box->itemData(i).toString());
            // The needed width adds the subtitle's advance in appFont(12, 600) to fixed widths
            // around it: 4 + 40 before it and 34 + 4 after it. For example, a subtitle 150 px wide
            // needs 4 + 40 + 150 + 34 + 4 = 232 px of viewport.
            const int need = 4 + 40 + QFontMetrics(appFont(12, 600)).horizontalAdvance(line) + 34 + 4;
            QVERIFY2(box->view()->viewport()->width() >= need,
                     qPrintable(QStringLiteral("%1 needs %2, has %3").arg(line).arg(need).arg(box->view()->viewport()->width())));
        }
        // The popup is closed before the fixture is torn down.
        box->hidePopup();
    }
};

// The moc include after this line is needed because the Q_OBJECT class is declared inside this
// .cpp file.
OVENLARK_TEST(TestBillingRenders)
#include "tst_billing_renders.moc"
