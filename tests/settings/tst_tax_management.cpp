// The taxes and charges list: the branch it shows, the rules in their order,
// the counts, the load failures with Retry, overlapping loads, and the way
// into the editor and back, driven with real clicks and typed keys.

#include "settings/billing_fixture.h"
#include "support/test_registry.h"

#include "screens/settings/charge_editor_screen.h"
#include "screens/settings/charge_editor_state.h"
#include "screens/settings/tax_management_screen.h"
#include "screens/settings/tax_management_state.h"
#include "services/branch_service.h"
#include "widgets/app_buttons.h"
#include "widgets/app_top_bar.h"
#include "widgets/elided_label.h"
#include "widgets/plain_label.h"
#include "widgets/screen_body.h"
#include "widgets/status_pill.h"

#include <algorithm>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

using namespace billingtest;

namespace {

// A load counts as finished only when the body is past both the loading and the
// waiting-for-branches states and the state also records the branch it loaded, so a body that
// simply hasn't started loading does not pass.
bool listSettled(TaxManagementScreen* screen)
{
    using Body = TaxManagementState::Body;
    const Body body = screen->state()->body();
    return body != Body::loading && body != Body::waitingForBranches && screen->state()->loadedBranchId().has_value();
}

// Shows the screen and waits for its first load and rebuild; when rules are listed it also waits
// until the visible title labels match the charge count, so callers always see the full list.
TaxManagementScreen* openTaxes(ScreenFixture& world, std::optional<QString> branchId = seed::branchId)
{
    auto* screen = world.show(new TaxManagementScreen(branchId));
    spinUntil([&] { return listSettled(screen); });
    testsupport::waitSettled(screen->body()); // the rebuild after the answer
    if (screen->state()->body() == TaxManagementState::Body::rules) {
        // Every rule's tile shows.
        spinUntil([&] {
            qsizetype shown = 0;
            // Only visible labels are counted, since labels of replaced tiles can linger hidden
            // until they are deleted.
            for (auto* label : screen->findChildren<ui::ElidedLabel*>(QStringLiteral("chargeTitle")))
                shown += label->isVisible();
            return shown == screen->state()->charges().size();
        });
        testsupport::waitSettled(screen->body());
    }
    return screen;
}

// The list's tile once it shows: after an answer the list is rebuilt, and
// the tile it replaces may still be there, hidden, until it is deleted.
QWidget* shownChargeTile(TaxManagementScreen* screen)
{
    QWidget* shown = nullptr;
    spinUntil([&] {
        for (QWidget* tile : screen->findChildren<QWidget*>(QStringLiteral("chargeTile"))) {
            if (tile->isVisible()) {
                shown = tile;
                return true;
            }
        }
        return false;
    });
    return shown;
}

// Full titles of the visible tiles, in the order findChildren returns them; hidden leftovers of an
// earlier build are skipped.
QStringList tileTitles(TaxManagementScreen* screen)
{
    QStringList out;
    for (auto* label : screen->findChildren<ui::ElidedLabel*>(QStringLiteral("chargeTitle"))) {
        if (label->isVisible())
            out << label->fullText();
    }
    return out;
}

// An absent pill gives an empty string, so the comparison fails rather than dereferencing null.
QString pillText(ScreenFixture& world, const char* name)
{
    auto* pill = world.find<StatusPill>(QString::fromUtf8(name));
    return pill ? pill->label() : QString();
}

// Waits until the navigator's page is a ChargeEditorScreen with no transition running, then until
// a visible button named "...ChargeButton" shows, and flushes layouts so clicks land on placed
// widgets; returns null if the page is not an editor.
ChargeEditorScreen* currentChargeEditor(ScreenFixture& world)
{
    spinUntil([&] {
        return qobject_cast<ChargeEditorScreen*>(world.nav()->currentPage()) && !world.nav()->isTransitionRunning();
    });
    // The editor's content shows: its buttons are in place.
    auto* editor = qobject_cast<ChargeEditorScreen*>(world.nav()->currentPage());
    if (editor) {
        spinUntil([&] {
            const auto buttons = editor->findChildren<AppButtonBase*>();
            return std::any_of(buttons.begin(), buttons.end(), [](AppButtonBase* b) {
                return b->isVisible() && b->objectName().endsWith(QLatin1String("ChargeButton"));
            });
        });
        testsupport::flushLayouts();
    }
    return editor;
}

// The click gives focus and Ctrl+A selects the existing text, so the typed keys replace a
// prefilled amount instead of appending to it.
void replaceText(QLineEdit* field, const QString& text)
{
    testsupport::click(field);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
}

} // namespace

class TestTaxManagement : public QObject {
    Q_OBJECT

private slots:
    void showsRulesInOrderWithCounts()
    {
        ScreenFixture world(1440);
        // The rows are given in a different order from the titles expected below, and one is
        // inactive, so the assertion covers the screen's own ordering.
        answerCharges(world,
            Json::array({chargeRow("r1", "A", "TAX", false), chargeRow("r2", "b", "FEE", true),
                chargeRow("r3", "a", "TAX", true), chargeRow("r4", "Z", "DEDUCTION", true)}));
        auto* screen = openTaxes(world);
        QCOMPARE(tileTitles(screen), QStringList({"Z", "b", "a", "A"}));
        // One pill counts every charge and the other only the active ones, three of the four here.
        QCOMPARE(pillText(world, "countPill"), QStringLiteral("4 charges"));
        QCOMPARE(pillText(world, "activeCountPill"), QStringLiteral("3 active"));
        QCOMPARE(screen->body()->topBar()->subtitle(), QStringLiteral("Ovenlark Central"));
        // The branch goes to the backend as the branchId query parameter.
        QCOMPARE(sent(world, "GET", kChargesPath).last().target,
            QByteArray("/api/v1/admin/order-charges?branchId=") + seed::branchId.toUtf8());
        // Every opening greets with the note on how charges apply.
        QVERIFY(spinUntil([] { return testsupport::toastText() == TaxManagementState::introText; }));
    }

    void oneRuleWideAndCompact_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("countText");
        // Width alone decides the compact layout; in compact form the count pill says "total"
        // instead of "charge".
        QTest::newRow("wide window: 1 charge") << 1440 << false << "1 charge";
        QTest::newRow("narrow window: 1 total") << 460 << true << "1 total";
    }
    void oneRuleWideAndCompact()
    {
        QFETCH(int, width);
        QFETCH(bool, compact);
        QFETCH(QString, countText);
        ScreenFixture world(width);
        answerCharges(world, Json::array({chargeRow("r1", "", "FEE", true)}));
        auto* screen = openTaxes(world);
        QCOMPARE(screen->isCompact(), compact);
        QCOMPARE(pillText(world, "countPill"), countText);
        QCOMPARE(pillText(world, "activeCountPill"), QStringLiteral("1 active"));
        // A rule without a name shows its kind.
        QCOMPARE(tileTitles(screen), QStringList({"Fee"}));
    }

    void failuresShowTheirCardAndRetry_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("403") << 403 << "Access not available" << TaxManagementState::noAccessText;
        QTest::newRow("500") << 500 << "Could not load charges" << "Database down";
    }
    void failuresShowTheirCardAndRetry()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        ScreenFixture world(1000);
        // Every charges GET answers with the row's status and a message; the 403 row expects the
        // fixed no-access text instead of that message, while the 500 row shows it.
        world.backend.on("GET", kChargesPath, FakeResponse::json(status, {{"message", "Database down"}}));
        auto* screen = openTaxes(world);
        QCOMPARE(screen->state()->body(), TaxManagementState::Body::error);
        QVERIFY(testsupport::waitShown<PlainLabel>(world.nav(), QStringLiteral("errorTitle")));
        // QTEST reads the "title" column directly, so that column needs no QFETCH.
        QTEST(world.find<PlainLabel>(QStringLiteral("errorTitle"))->text(), "title");
        QCOMPARE(world.find<PlainLabel>(QStringLiteral("errorText"))->text(), text);
        QVERIFY(spinUntil([&] { return testsupport::toastText() == text; }));
        // Where the backend refused the charges, adding one is not offered.
        QCOMPARE(world.find<AppButtonBase>(QStringLiteral("addChargeButton")) == nullptr, status == 403);
        // Rules not read are not counted as none.
        QCOMPARE(pillText(world, "countPill"), QStringLiteral("\u2013 charges"));
        QCOMPARE(pillText(world, "activeCountPill"), QStringLiteral("\u2013 active"));

        // The backend is re-armed with a success before Retry is clicked, so the retried GET
        // returns one rule.
        answerCharges(world, Json::array({chargeRow("r1", "GST", "TAX", true)}));
        const int before = world.count("GET", kChargesPath);
        world.click(world.find<AppButtonBase>(QStringLiteral("retryButton")));
        QVERIFY(spinUntil([&] { return screen->state()->body() == TaxManagementState::Body::rules; }));
        // Retry sends exactly one more GET, for the same branch.
        QCOMPARE(world.count("GET", kChargesPath), before + 1);
        QVERIFY(sent(world, "GET", kChargesPath).last().target.endsWith(seed::branchId.toUtf8()));
        // The list's rebuild follows the state's change.
        QVERIFY(spinUntil([&] { return world.find<AppButtonBase>(QStringLiteral("addChargeButton")) != nullptr; }));
        QVERIFY(spinUntil([&] { return pillText(world, "countPill") == QStringLiteral("1 charge"); }));
        QCOMPARE(pillText(world, "activeCountPill"), QStringLiteral("1 active"));
    }

    void onlyTheLaterLoadCounts_data()
    {
        QTest::addColumn<bool>("laterFails");
        QTest::newRow("earlier success, later 403") << true;
        QTest::newRow("earlier failure, later success") << false;
    }
    void onlyTheLaterLoadCounts()
    {
        QFETCH(bool, laterFails);
        ScreenFixture world(1440);
        MessageLog log;
        auto* screen = openTaxes(world);
        log.watch(screen->state());
        // Each row pairs a held earlier answer with a later one of the other kind, so the stale
        // answer would change the outcome if it were applied.
        FakeGate earlierAnswer; // the earlier load answers after the later one has ended
        const FakeResponse earlier = laterFails
            ? FakeResponse::json(200, {{"rules", Json::array({chargeRow("old", "Old", "TAX", true)})}}).held(earlierAnswer)
            : FakeResponse::json(500, {{"message", "Earlier failed"}}).held(earlierAnswer);
        const FakeResponse later = laterFails
            ? FakeResponse::json(403, {{"message", "Forbidden"}})
            : FakeResponse::json(200, {{"rules", Json::array({chargeRow("new", "New", "FEE", true)})}});
        // The first charges GET gets the held earlier answer and the second gets the later one.
        world.backend.onSequence("GET", kChargesPath, {earlier, later});
        const int before = world.count("GET", kChargesPath);
        // The first load is started but not awaited; the spin waits until its GET is sent, so the
        // two requests go out in a known order.
        QCoro::Task<void> first = screen->state()->loadCharges(true);
        QVERIFY(spinUntil([&] { return world.count("GET", kChargesPath) == before + 1; }));
        // The second load runs to its end, then the held earlier answer is released and the first
        // task finished; the checks below show that only the later result remains.
        runTask(screen->state()->loadCharges(true));
        earlierAnswer.release();
        runTask(std::move(first));
        if (laterFails) {
            QCOMPARE(screen->state()->body(), TaxManagementState::Body::error);
            QVERIFY(screen->state()->isAccessDenied());
            QVERIFY(screen->state()->charges().isEmpty());
            // Only the later refusal's text is logged; in the other row the earlier 500 logs
            // nothing at all.
            QCOMPARE(log.texts(), QStringList({TaxManagementState::noAccessText}));
        } else {
            QCOMPARE(screen->state()->body(), TaxManagementState::Body::rules);
            QCOMPARE(screen->state()->charges().first().id, QStringLiteral("new"));
            QVERIFY(log.texts().isEmpty());
        }
    }

    void unknownBranchAdoptsTheFirst()
    {
        // With no branch selected in the fixture, the screen is opened for an id the branch list
        // does not contain.
        ScreenFixture world(1280, {.selectedBranch = QString()});
        auto* screen = openTaxes(world, QStringLiteral("missing-branch"));
        // Both the screen's state and the BranchService switch to the seeded first branch, and
        // every charges request was sent for it.
        QCOMPARE(screen->state()->branchId(), std::optional<QString>(seed::branchId));
        QCOMPARE(BranchService::instance().selectedBranchId(), std::optional<QString>(seed::branchId));
        QCOMPARE(BranchService::instance().selectedApiBranchId(), std::optional<QString>(seed::branchId));
        for (const FakeRequest& r : sent(world, "GET", kChargesPath))
            QVERIFY(r.target.endsWith(seed::branchId.toUtf8()));
    }

    void noBranchesLoadsNothing()
    {
        ScreenFixture world(1280, {.selectedBranch = QString()});
        // The branch list answers empty, so the screen should end at the noBranches body without
        // any charges request.
        world.backend.on("GET", "/api/v1/menu/branches/me", FakeResponse::json(200, {{"branches", Json::array()}}));
        auto* screen = world.show(new TaxManagementScreen(std::nullopt));
        QVERIFY(spinUntil([&] { return screen->state()->body() == TaxManagementState::Body::noBranches; }));
        // The body shows the state's words once its rebuild has run.
        QVERIFY(testsupport::waitShown<PlainLabel>(screen, QStringLiteral("noBranchesText")));
        QCOMPARE(screen->body()->topBar()->subtitle(), QStringLiteral("No Branch"));
        QCOMPARE(world.count("GET", kChargesPath), 0);
    }

    void addAChargeByClicksAndKeys()
    {
        ScreenFixture world(1440);
        // An empty list gives the empty body, which still offers the add button.
        answerCharges(world, Json::array());
        auto* screen = openTaxes(world);
        QCOMPARE(screen->state()->body(), TaxManagementState::Body::empty);
        world.click(testsupport::waitShown<AppButtonBase>(world.nav(), QStringLiteral("addChargeButton")));
        ChargeEditorScreen* editor = currentChargeEditor(world);
        QVERIFY(editor);
        world.typeInto(editor->nameField(), QStringLiteral("Service"));
        // Amount fields are found by payment method; ONLINE is left alone and goes out as 0.0 in
        // the body checked below.
        replaceText(editor->amountField(QStringLiteral("CASH")), QStringLiteral("5"));
        replaceText(editor->amountField(QStringLiteral("CARD")), QStringLiteral("2.5"));
        QPushButton* harbour = nullptr;
        // The chip is found by its text; after its click the posted body names both seeded
        // branches.
        for (auto* chip : editor->findChildren<QPushButton*>(QStringLiteral("branchChip"))) {
            if (chip->text() == QLatin1String("Ovenlark Harbour"))
                harbour = chip;
        }
        world.click(harbour);
        // The reload answer is armed before saving, so the GET that follows the POST returns the
        // new rule.
        answerCharges(world, Json::array({chargeRow("charge-2", "Service", "TAX", true)}));
        const int loads = world.count("GET", kChargesPath);
        world.click(world.find<AppButtonBase>(QStringLiteral("saveChargeButton")));
        QVERIFY(spinUntil([&] { return testsupport::toastText() == TaxManagementState::addedText; }));
        QCOMPARE(world.nav()->currentPage(), screen);
        QCOMPARE(world.count("GET", kChargesPath), loads + 1);
        // Fields the test never touched go out with the editor's defaults: kind TAX, PERCENTAGE
        // deduction, the generated description and active.
        QCOMPARE(lastBody(world, "POST", kChargesPath),
            QStringLiteral(R"J({"name":"Service","chargeKind":"TAX","deductionType":"PERCENTAGE","branchIds":["%1","%2"],)J"
                           R"J("paymentMethodValues":[{"paymentMethod":"CASH","value":5.0},{"paymentMethod":"ONLINE","value":0.0},)J"
                           R"J({"paymentMethod":"CARD","value":2.5}],"description":"Tax for all payment methods orders","isActive":true})J")
                .arg(seed::branchId, seed::secondBranchId));
        // The list is read again; its answer is applied by the next rebuild.
        QVERIFY(spinUntil([&] {
            // waitSettled is retried inside the condition until the rebuilt list shows the new
            // title.
            return testsupport::waitSettled(screen->body()) && tileTitles(screen) == QStringList({"Service"});
        }));
        QCOMPARE(tileTitles(screen), QStringList({"Service"}));
    }

    void deleteReturnsUpdatedAndCancelKeepsTheList()
    {
        ScreenFixture world(1440);
        answerCharges(world, Json::array({chargeRow("r1", "GST", "TAX", true)}));
        auto* screen = openTaxes(world);
        const int loads = world.count("GET", kChargesPath);

        // Cancel: back without a reload.
        world.click(shownChargeTile(screen));
        ChargeEditorScreen* editor = currentChargeEditor(world);
        QVERIFY(editor && editor->state()->isEditing());
        world.click(world.find<AppButtonBase>(QStringLiteral("cancelChargeButton")));
        QVERIFY(spinUntil([&] { return world.nav()->currentPage() == screen && !world.nav()->isTransitionRunning(); }));
        QVERIFY(testsupport::waitSettled(screen->body()));
        // Cancelling sends no charges GET.
        QCOMPARE(world.count("GET", kChargesPath), loads);

        // Delete: at once, then the reloaded list and "Charge updated.".
        world.click(shownChargeTile(screen));
        editor = currentChargeEditor(world);
        // An empty reload answer is armed before the delete, so the list ends in the empty body.
        answerCharges(world, Json::array());
        world.click(world.find<AppButtonBase>(QStringLiteral("deleteChargeButton")));
        QVERIFY(spinUntil([&] { return testsupport::toastText() == TaxManagementState::updatedText; }));
        // The delete names the rule's id in the path.
        QCOMPARE(sent(world, "DELETE", kChargesPath).last().target, QByteArray("/api/v1/admin/order-charges/r1"));
        QCOMPARE(world.count("GET", kChargesPath), loads + 1);
        QCOMPARE(screen->state()->body(), TaxManagementState::Body::empty);
    }

    // A save that sends a rule's mark for every branch back (a manager's, of
    // "Packaging fee") is read again with the list: where the backend no
    // longer marks the rule, the page says so instead of "Charge updated.".
    // The owner's save sends no mark, and a delete leaves no rule to read.
    void markThatDidNotStayIsSaid_data()
    {
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("reload"); // the rule as the list reads it after the write
        QTest::addColumn<QString>("toast");
        QTest::addColumn<int>("type");
        // Toast types are stored as ints so they fit an int column and compare with QTEST.
        const int success = int(AppToastType::success);
        const int warning = int(AppToastType::warning);
        QTest::newRow("manager, mark kept") << false << false << "marked" << TaxManagementState::updatedText << success;
        QTest::newRow("manager, mark dropped") << false << false << "unmarked" << TaxManagementState::markDroppedText
                                               << warning;
        QTest::newRow("manager, rule no longer listed here")
            << false << false << "gone" << TaxManagementState::markDroppedText << warning;
        QTest::newRow("manager deletes it") << false << true << "gone" << TaxManagementState::updatedText << success;
        QTest::newRow("owner, every branch named instead")
            << true << false << "unmarked" << TaxManagementState::updatedText << success;
    }
    void markThatDidNotStayIsSaid()
    {
        QFETCH(bool, owner);
        QFETCH(bool, remove);
        QFETCH(QString, reload);
        ScreenFixture world(1440, memberOptions(owner));
        // "marked" applies the rule to every branch with no ids listed; "named" lists both branch
        // ids instead.
        const Json marked{{"applyToAllBranches", true}, {"branchIds", Json::array()}};
        answerCharges(world, Json::array({chargeRow("fee", "Packaging fee", "FEE", true, marked)}));
        auto* screen = openTaxes(world);
        world.click(shownChargeTile(screen));
        ChargeEditorScreen* editor = currentChargeEditor(world);
        QVERIFY(editor);
        replaceText(editor->amountField(QStringLiteral("CASH")), QStringLiteral("30"));
        const Json named{{"branchIds", Json::array({seed::branchId.toStdString(), seed::secondBranchId.toStdString()})}};
        // The reload answer decides the outcome: "gone" lists nothing, "marked" keeps the mark and
        // anything else lists the branches by id.
        if (reload == QLatin1String("gone"))
            answerCharges(world, Json::array());
        else
            answerCharges(world,
                Json::array({chargeRow("fee", "Packaging fee", "FEE", true, reload == QLatin1String("marked") ? marked : named)}));
        const int loads = world.count("GET", kChargesPath);
        world.click(world.find<AppButtonBase>(remove ? QStringLiteral("deleteChargeButton") : QStringLiteral("saveChargeButton")));
        QFETCH(QString, toast);
        // QVERIFY2 prints the toast that did show when the wait fails.
        QVERIFY2(spinUntil([&] { return testsupport::toastText() == toast; }), qPrintable(testsupport::toastText()));
        QTEST(int(testsupport::toastType()), "type");
        QCOMPARE(world.nav()->currentPage(), screen);
        QCOMPARE(world.count("GET", kChargesPath), loads + 1);
        if (!remove)
            QCOMPARE(sent(world, "PUT", kChargesPath).last().json()->contains("applyToAllBranches"), !owner);
    }

    // The periodic publish of an unchanged branch list rebuilds nothing and
    // the list stays where it was read; a reload rebuilds it in place.
    void publishKeepsTheListsScroll()
    {
        ScreenFixture world(1280);
        Json rows = Json::array();
        // Thirty rules make the list taller than its viewport; the spin below waits for a scroll
        // range over 600 pixels.
        for (int i = 0; i < 30; ++i) {
            const std::string id = "r" + std::to_string(i);
            const std::string name = "Charge " + std::to_string(i);
            rows.push_back(chargeRow(id.c_str(), name.c_str(), "TAX", true));
        }
        answerCharges(world, rows);
        auto* screen = openTaxes(world);
        QScrollArea* area = screen->body()->scrollArea();
        QVERIFY(spinUntil([&] { return area->verticalScrollBar()->maximum() > 600; }));
        // Scrolls by wheel to a position away from the top, recorded as read.
        testsupport::wheelOver(area->viewport(), -6);
        const int read = area->verticalScrollBar()->value();
        QVERIFY(read > 0);
        // Held by QPointer: a rebuilt tile may take the freed one's address.
        const QPointer<QWidget> tile = shownChargeTile(screen);

        // Refreshing the branches publishes the same list: the scroll position and the very same
        // tile object must survive.
        runTask(BranchService::instance().refreshBranches());
        QVERIFY(testsupport::waitSettled(screen->body()));
        QCOMPARE(area->verticalScrollBar()->value(), read);
        QVERIFY(tile);
        QCOMPARE(shownChargeTile(screen), tile.data());

        // A forced reload rebuilds the list: the old tile is deleted, which clears the QPointer, a
        // new tile shows and the scroll returns to the recorded position.
        runTask(screen->state()->loadCharges(true));
        QVERIFY(spinUntil([&] { return !tile && shownChargeTile(screen); }));
        QVERIFY(spinUntil([&] { return area->verticalScrollBar()->value() == read; }));
    }
};

OVENLARK_TEST(TestTaxManagement)
#include "tst_tax_management.moc"
