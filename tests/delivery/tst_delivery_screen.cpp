/*
 * End-to-end tests of DeliveryManagementScreen in a shown window over the backend's seeded admin
 * routes. DeskWorld opens the screen at a given width, optionally changing routes first, and every
 * interaction goes through it. It waits for loading to end and for the body to settle, then finds
 * widgets by object name and clicks them only once they exist and are enabled, since the content
 * is rebuilt after each change. Tests then check the requests the backend recorded, the toast
 * text, widget geometry and failure views. They save pictures at several window sizes once dialogs
 * have finished fading in.
 */
#include "support/screen_fixture.h"
#include "support/test_registry.h"

#include "screens/delivery/delivery_dialogs.h"
#include "screens/delivery/delivery_management_screen.h"
#include "screens/delivery/delivery_widgets.h"
#include "screens/delivery/rider_form_dialog.h"
#include "support/log_text.h"
#include "services/admin_access.h"
#include "widgets/app_buttons.h"
#include "widgets/confirm_dialog.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_drawer.h"
#include "widgets/chip_tab_bar.h"
#include "widgets/elided_label.h"
#include "widgets/load_failure_view.h"
#include "widgets/screen_body.h"

#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>

using testsupport::FakeResponse;
using testsupport::ScreenFixture;
using testsupport::spinUntil;


namespace {

// The desk in a window of `width`, loaded.
struct DeskWorld {
    // Holds the window, the backend and the session; it is built in the member initialiser, so its
    // backend exists before `before` runs.
    ScreenFixture world;
    // Set from world.show in the constructor; every helper below reads the desk through it.
    DeliveryManagementScreen* screen = nullptr;

    // `before` sets the backend's answers up before the desk opens.
    explicit DeskWorld(int width, bool waitForLoad = true, testsupport::ScreenFixtureOptions options = {},
        const std::function<void(testsupport::FakeBackend&)>& before = {})
        : world(width, options)
    {
        // Runs before the screen is shown, so the very first load already meets the changed
        // routes.
        if (before)
            before(world.backend);
        screen = world.show(new DeliveryManagementScreen);
        // A test that passes false must call loaded() itself before reading the desk.
        if (waitForLoad)
            loaded();
    }
    void loaded()
    {
        // QVERIFY returns from this helper only, so a timeout records the failure while the
        // calling test keeps running.
        QVERIFY(spinUntil([&] { return !screen->state()->isLoading(); }));
        // Loading can end before the body has rebuilt, so settling is waited for as well.
        settle();
    }
    // Lets the coalesced rebuild run and waits until the body says it has settled.
    void settle() { QVERIFY(testsupport::waitSettled(screen->body())); }
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        // Gives nullptr when no widget of type T carries the name.
        return world.find<T>(name);
    }
    // Whether the label named `name` comes to read `text` (the content is built after each change).
    bool shows(const QString& name, const QString& text) const
    {
        // The label is looked up again on each poll, since a rebuild can replace the widget that
        // holds the name.
        return spinUntil([&] {
            auto* label = find<QLabel>(name);
            return label && label->text() == text;
        });
    }
    // Clicks the widget named `name` once it shows (the content is built after each change).
    void clickNamed(const QString& name)
    {
        QVERIFY(spinUntil([&] { return find(name) != nullptr; }));
        // The widget is found again rather than kept from the wait, in case a rebuild replaced it
        // in between.
        world.click(find(name));
    }
    // Clicks `action` on the card of order `number` once the card shows it
    // ready (a card's actions are off while an action on its order runs).
    void clickAction(const QString& number, const QString& action)
    {
        QVERIFY(spinUntil([&] {
            QAbstractButton* button = actionOn(number, action);
            return button && button->isVisible() && button->isEnabled();
        }));
        // Looked up again for the click, for the same reason.
        world.click(actionOn(number, action));
    }
    QWidget* orderCard(const QString& number) const { return find(QStringLiteral("orderCard:") + number); }
    QAbstractButton* actionOn(const QString& number, const QString& action) const
    {
        // Searches only inside that order's card, so an action with the same name on another card
        // is never picked.
        QWidget* card = orderCard(number);
        return card ? card->findChild<QAbstractButton*>(QStringLiteral("action:") + action) : nullptr;
    }
};

// The header's three figures (Active, Delayed, Done) as they read.
QStringList heroValues(const DeskWorld& desk)
{
    // A missing hero or value label reads as an empty string, so a comparison fails showing the
    // texts instead of dereferencing null.
    QStringList values;
    for (const char* name : {"hero:Active", "hero:Delayed", "hero:Done"}) {
        QWidget* hero = desk.find(QString::fromLatin1(name));
        QLabel* value = hero ? hero->findChild<QLabel*>(QStringLiteral("value")) : nullptr;
        values << (value ? value->text() : QString());
    }
    return values;
}

} // namespace

class TestDeliveryScreen : public QObject {
    Q_OBJECT

private slots:
    void mainPathWithClicksAndKeys()
    {
        // Walks one session through a branch switch, an assignment, an unassignment with a reason
        // and the history sheet, checking each request body the backend received.
        DeskWorld desk(1440);
        // The header names the branch once the branch list has come.
        QVERIFY(spinUntil([&] {
            auto* name = desk.find<QLabel>("branchName");
            return name && name->text() == QStringLiteral("Ovenlark Central")
                && desk.find("branch:" + testsupport::admin_seed::secondBranchId);
        }));
        // With the seeded data the Active figure reads 3.
        QCOMPARE(desk.find<QWidget>("hero:Active")->findChild<QLabel*>("value")->text(), QStringLiteral("3"));

        // A branch chip: stored and loaded again.
        desk.world.backend.clearRequests();
        desk.clickNamed("branch:" + testsupport::admin_seed::secondBranchId);
        // Exactly one summary read shows that the chip stored the branch and loaded again only
        // once.
        QVERIFY(spinUntil([&] { return desk.world.count("GET", "/api/v1/admin/deliveries/summary") == 1
                                    && !desk.screen->state()->isLoading(); }));
        desk.settle();
        QVERIFY(desk.shows("branchName", QStringLiteral("Ovenlark Harbour")));

        // The queue: assign the waiting order to a rider.
        desk.clickNamed("tab:Queue");
        desk.settle();
        desk.clickAction("998", "Assign");
        // Assign opens the rider picker as the top ChoiceSheet.
        auto* picker = desk.world.topDialog<ChoiceSheet>();
        QVERIFY(picker);
        QVERIFY(desk.world.waitStill()); // the dialog has faded in
        desk.world.save("delivery_rider_picker_1440");
        // The picker's buttons are named rider:<label>; choosing one sends that rider's id and the
        // order's id as the assign body below.
        desk.world.click(picker->findChild<QAbstractButton*>("rider:Kamran Iqbal"));
        QVERIFY(spinUntil([] { return testsupport::toastText() == QStringLiteral("Order assigned."); }));
        const auto assign = desk.world.backend.requestsTo("POST", "/api/v1/admin/deliveries/assign");
        QCOMPARE(assign.size(), 1);
        // The body is compared byte for byte, so key order and spacing are part of what is
        // checked.
        QCOMPARE(assign.first().body, QByteArray(R"({"riderId":"rider-7","orderIds":["ord-0998"]})"));

        // The Active view, then Unassign with a typed reason.
        desk.clickNamed("filter:ACTIVE");
        desk.clickAction("997", "Unassign");
        auto* prompt = desk.world.topDialog<ReasonDialog>();
        QVERIFY(prompt);
        desk.world.typeInto(prompt->field(), QStringLiteral("Customer moved"));
        QVERIFY(desk.world.waitStill()); // the dialog has faded in
        desk.world.save("delivery_reason_prompt_1440");
        desk.world.click(prompt->findChild<QAbstractButton*>("reasonDone"));
        QVERIFY(spinUntil([] { return testsupport::toastText() == QStringLiteral("Order unassigned."); }));
        // The unassignment goes to the order's own path, with the typed reason as the body.
        const auto unassign = desk.world.backend.requestsTo("PUT", "/api/v1/admin/deliveries/orders/ord-0997/unassign");
        QCOMPARE(unassign.size(), 1);
        QCOMPARE(unassign.first().body, QByteArray(R"({"reason":"Customer moved"})"));

        // History opens the sheet at 72% of the window.
        QVERIFY(spinUntil([&] { return desk.world.count("GET", "/api/v1/admin/deliveries/queue") >= 3; }));
        desk.settle();
        QVERIFY(spinUntil([&] { return desk.actionOn("997", "History") != nullptr; }));
        desk.clickAction("997", "History");
        QVERIFY(spinUntil([&] {
            return desk.world.count("GET", "/api/v1/admin/deliveries/orders/ord-0997/history") == 1;
        }));
        auto* sheet = desk.world.topDialog<ChoiceSheet>();
        QVERIFY(sheet);
        QVERIFY(spinUntil([&] {
            const int h = desk.world.nav()->height();
            // The sheet must be 72% of the window's height to within 2 px, with its bottom edge at
            // the window's bottom; in a 720 px window that is about 518 px tall with its top near
            // 202.
            return qAbs(sheet->height() - 0.72 * h) < 2 && qAbs(sheet->y() + sheet->height() - h) < 2;
        }));
        QVERIFY(desk.world.waitStill()); // the dialog has faded in
        desk.world.save("delivery_history_sheet_1440");
    }

    void dataCardKeepsTheKeyOrder()
    {
        // Keys come in the row's own order, not sorted: blank alpha and null beta are dropped,
        // orderNumber becomes words, true reads Yes, and the limit of five leaves f out.
        const Json row = *json::parse(QByteArray(
            R"({"zeta":"1","alpha":"  ","beta":null,"orderNumber":"5","gamma":2,"delta":true,"eps":"x","f":"y"})"));
        QCOMPARE(delivery::DataCard::linesOf(row, 5),
            QStringList({"Zeta: 1", "Order Number: 5", "Gamma: 2", "Delta: Yes", "Eps: x"}));
        // With a limit of four, exactly four lines are kept.
        QCOMPARE(delivery::DataCard::linesOf(row, 4).size(), 4);
        // The title comes from orderNumber; with nothing usable it is Record, and a status alone
        // gives its code in words.
        QCOMPARE(delivery::DataCard::titleOf(row), QStringLiteral("5"));
        QCOMPARE(delivery::DataCard::titleOf(Json::object()), QStringLiteral("Record"));
        QCOMPARE(delivery::DataCard::titleOf(Json{{"status", "PENDING"}}), QStringLiteral("Pending"));
    }

    // Cash records, assignment history and route trail points read in words
    // (the tests run with TZ=UTC).
    void dataCardReadsInWords_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QStringList>("lines");
        // The ids are dropped, amountMinor 305000 reads PKR 3050, and the UTC stamp at 20:55 reads
        // as 08:55 PM.
        QTest::newRow("cash record") << QByteArray(R"({"id":"cash-1","riderId":"rider-101","amountMinor":305000,)"
                                                   R"("status":"PENDING","collectedAt":"2026-12-15T20:55:06.095Z"})")
                                     << QStringList({"Amount: PKR 3050", "Status: Pending",
                                            "Collected At: 15 Dec 2026, 08:55 PM"});
        // The reason is kept untrimmed, so the space after the colon and the reason's own leading
        // space make two.
        QTest::newRow("history entry") << QByteArray(R"({"riderId":"rider-101","action":"ASSIGNED",)"
                                                     R"("at":"2026-12-15T20:55:06.095Z","reason":" late "})")
                                       << QStringList({"Action: Assigned", "Time: 15 Dec 2026, 08:55 PM", "Reason:  late "});
        // Float noise is cut from the coordinates, the speed is rounded to one decimal, and
        // amountMinor 1250 reads PKR 12.50.
        QTest::newRow("trail point") << QByteArray(R"({"lat":31.52040000000001,"lng":74.36800000000001,)"
                                                   R"("speedKmh":23.456,"amountMinor":1250})")
                                     << QStringList({"Latitude: 31.5204", "Longitude: 74.368", "Speed: 23.5 km/h",
                                            "Amount: PKR 12.50"});
    }
    void dataCardReadsInWords()
    {
        QFETCH(QByteArray, row);
        QFETCH(QStringList, lines);
        const std::optional<Json> parsed = json::parse(row);
        QVERIFY(parsed);
        QCOMPARE(delivery::DataCard::linesOf(*parsed, 5), lines);
    }

    // The cash tab, an order's assignment history and a rider's route trail
    // as the demo backend writes them: every line in words (no ids, no keys,
    // no minor units, no UTC stamps), and nothing cut at either size.
    void recordsReadInWordsOnScreen_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1280x720") << 1280 << 720;
        QTest::newRow("700x600") << 700 << 600;
    }
    void recordsReadInWordsOnScreen()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        testsupport::ScreenFixtureOptions options;
        options.height = height;
        // The routes below are set after the first load, so the desk shows the seeded data until a
        // tab reads again through them.
        DeskWorld desk(width, true, options);
        auto& backend = desk.world.backend;
        backend.on("GET", "/api/v1/admin/deliveries/cash-collections",
            FakeResponse::json(200,
                {{"cashCollections",
                    Json::array({Json{{"id", "cash-1"}, {"riderName", "Kamran Iqbal"}, {"orderNumber", "1032"},
                                     {"amountMinor", 305000}, {"status", "PENDING"},
                                     {"collectedAt", "2026-12-15T20:55:06.095Z"}, {"riderId", "rider-101"}},
                        Json{{"id", "cash-2"}, {"riderName", "Sana Javed"}, {"orderNumber", "1033"},
                            {"amountMinor", 98050}, {"status", "PENDING"}, {"collectedAt", "2026-12-15T21:15:00Z"},
                            {"riderId", "rider-103"}}})}}));
        // Answers with these two entries for whichever order's history is asked for.
        backend.on("GET", "/api/v1/admin/deliveries/orders/*/history",
            FakeResponse::json(200,
                {{"assignments",
                    Json::array({Json{{"action", "ASSIGNED"}, {"riderId", "rider-101"}, {"riderName", "Kamran Iqbal"},
                                     {"reason", ""}, {"at", "2026-12-15T20:55:06.095Z"}},
                        Json{{"action", "REASSIGNED"}, {"riderId", "rider-103"}, {"riderName", "Sana Javed"},
                            {"reason", "Rider's bike broke down near the ring road"},
                            {"at", "2026-12-15T21:05:00.000Z"}}})}}));
        Json points = Json::array();
        // Six points from i = 5 down to 0, six minutes apart. The first is at 31.5139, 74.3725,
        // moving at 23 km/h at 20:29. The last is at 31.5204, 74.368, at 18 km/h at 20:59.
        for (int i = 5; i >= 0; --i)
            points.push_back(Json{{"lat", 31.5204 - i * 0.0013}, {"lng", 74.368 + i * 0.0009}, {"speedKmh", 18 + i},
                {"recordedAt", QStringLiteral("2026-12-15T20:%1:00.000Z").arg(59 - i * 6).toStdString()}});
        backend.on("GET", "/api/v1/admin/deliveries/riders/*/route", FakeResponse::json(200, {{"points", points}}));

        // Every line of the data cards in `root` reads in words and shows whole.
        const auto checkCards = [](QWidget* root, int expected) {
            // QCOMPARE and QVERIFY2 inside this lambda return from the lambda only, so a failure
            // stops checking the remaining cards but not the test.
            const QList<delivery::DataCard*> cards = root->findChildren<delivery::DataCard*>();
            QCOMPARE(int(cards.size()), expected);
            // Flags raw data in a line: an Id field, the Minor or Kmh of a raw key, any
            // underscore, an ISO stamp with its T, a number with six decimals, and rider- or cash-
            // ids.
            static const QRegularExpression raw(
                QStringLiteral(R"((^| )Id:|Minor|Kmh|_|\d{4}-\d\d-\d\dT|\d\.\d{6}|rider-|cash-)"));
            for (delivery::DataCard* card : cards) {
                for (ui::ElidedLabel* line : card->findChildren<ui::ElidedLabel*>()) {
                    QVERIFY2(!raw.match(line->fullText()).hasMatch(), qPrintable(line->fullText()));
                    // An elided label's shown text differs from its full text, so equality means
                    // the whole line fits.
                    QVERIFY2(line->text() == line->fullText(), qPrintable(line->text())); // not cut
                }
            }
        };
        const QString size = QStringLiteral("%1x%2").arg(width).arg(height);

        desk.clickNamed("tab:Cash");
        desk.clickNamed("filter:PENDING"); // the selected pill loads the records again
        // Counts only visible cards, so cards that exist but are hidden are left out.
        const auto shownCards = [&] {
            QList<delivery::DataCard*> shown;
            for (delivery::DataCard* card : desk.world.nav()->findChildren<delivery::DataCard*>())
                if (card->isVisible())
                    shown << card;
            return shown;
        };
        const bool cashShown = spinUntil([&] { return shownCards().size() == 2; });
        // Saved before the check so a picture exists even when the count is wrong; it is saved
        // again below once the desk has settled.
        desk.world.save("delivery_cash_words_" + QStringLiteral("%1x%2").arg(width).arg(height));
        QVERIFY2(cashShown, qPrintable(QString::number(shownCards().size())));
        desk.settle();
        // The screen holds exactly the two cash cards, visible or not.
        checkCards(desk.screen, 2);
        // The first visible card holds the first record of the answer, the one with 305000 minor
        // units.
        const QStringList cashLines = shownCards().first()->lines();
        QVERIFY2(cashLines.contains(QStringLiteral("Amount: PKR 3050")), qPrintable(cashLines.join(" | ")));
        // The stamp at 20:55 UTC reads in words, in the test's UTC zone.
        QVERIFY(cashLines.contains(QStringLiteral("Collected At: 15 Dec 2026, 08:55 PM")));
        desk.world.save("delivery_cash_words_" + size);

        desk.clickNamed("tab:Queue");
        desk.settle();
        // The history route above answers for order 998 with two entries, hence two cards.
        desk.clickAction("998", "History");
        QVERIFY(spinUntil([&] { return desk.world.topDialog<ChoiceSheet>() != nullptr; }));
        auto* history = desk.world.topDialog<ChoiceSheet>();
        QVERIFY(desk.world.waitStill()); // the dialog has faded in
        checkCards(history, 2);
        desk.world.save("delivery_history_words_" + size);
        // Escape closes the sheet; the wait makes sure it is gone before the next tab is opened.
        QTest::keyClick(history, Qt::Key_Escape);
        QVERIFY(spinUntil([&] { return qobject_cast<ChoiceSheet*>(desk.world.nav()->topDialog()) == nullptr; }));

        desk.clickNamed("tab:Riders");
        desk.settle();
        // Route is an action on a rider card; the first one found is used, and its trail holds the
        // six points above.
        QVERIFY(spinUntil([&] { return desk.find("action:Route") != nullptr; }));
        desk.world.click(desk.find("action:Route"));
        QVERIFY(spinUntil([&] { return desk.world.topDialog<ChoiceSheet>() != nullptr; }));
        auto* trail = desk.world.topDialog<ChoiceSheet>();
        QVERIFY(desk.world.waitStill()); // the dialog has faded in
        checkCards(trail, 6);
        desk.world.save("delivery_route_words_" + size);
        QTest::keyClick(trail, Qt::Key_Escape);
    }

    // The drawer lists what the signed-in role may open, as on every other
    // page; F5 reloads as the top bar's Refresh does.
    void drawerFollowsTheRoleAndF5Reloads_data()
    {
        QTest::addColumn<QString>("role");
        QTest::newRow("tenant owner") << "TENANT_OWNER";
        QTest::newRow("branch manager") << "BRANCH_MANAGER";
    }
    void drawerFollowsTheRoleAndF5Reloads()
    {
        QFETCH(QString, role);
        testsupport::ScreenFixtureOptions options;
        options.role = role;
        // Each row signs in with its own role before the desk opens.
        DeskWorld desk(1280, true, options);
        // The drawer must list exactly the destinations AdminAccess allows for that role, with
        // Deliveries marked current.
        auto* drawer = desk.world.nav()->findChild<AppDrawer*>();
        QVERIFY(drawer);
        QCOMPARE(drawer->listedDests(), AdminAccess::allowedDrawerDests());
        QCOMPARE(drawer->current(), DrawerDest::deliveries);

        // Queue reads are counted from this number, so F5 and then Refresh must each add exactly
        // one. The window is made active and awaited before F5 is sent.
        const int queueReads = desk.world.count("GET", "/api/v1/admin/deliveries/queue");
        QApplication::setActiveWindow(desk.screen->window());
        QVERIFY(QTest::qWaitForWindowActive(desk.screen->window()));
        QTest::keyClick(desk.screen, Qt::Key_F5);
        QVERIFY(spinUntil([&] { return desk.world.count("GET", "/api/v1/admin/deliveries/queue") == queueReads + 1; }));
        // Each reload is let finish before the next one is triggered.
        desk.loaded();
        desk.clickNamed("refreshButton");
        QVERIFY(spinUntil([&] { return desk.world.count("GET", "/api/v1/admin/deliveries/queue") == queueReads + 2; }));
        desk.loaded();
    }

    void widthClasses()
    {
        // Compact below 620 px of body; two card columns from 860 px of tab width.
        DeskWorld desk(619);
        // At 619 px the body is compact; one pixel more leaves compact mode, yet 620 px is still
        // below the two-column width.
        QVERIFY(desk.screen->isCompact());
        desk.world.resize(620);
        QVERIFY(spinUntil([&] { return !desk.screen->isCompact(); }));
        QVERIFY(!desk.screen->usesTwoColumns());
        desk.world.resize(1440);
        QVERIFY(spinUntil([&] { return desk.screen->usesTwoColumns(); }));
        QCOMPARE(desk.screen->body()->scaffold()->desktopMaxWidth(), 1160.0);
        QCOMPARE(desk.screen->body()->scaffold()->tabletMaxWidth(), 980.0);
        // twoColumnsFor is checked right at its edge: 860 gives two columns and 859 does not, with
        // the second argument false in both.
        QVERIFY(DeliveryManagementScreen::twoColumnsFor(860, false));
        QVERIFY(!DeliveryManagementScreen::twoColumnsFor(859, false));

        // The drawer lists the role's destinations: a tenant owner's eight.
        auto* drawer = qobject_cast<AppDrawer*>(desk.screen->body()->scaffold()->sidePanel());
        QVERIFY(drawer);
        QCOMPARE(drawer->entryLabels(), QStringList({"Dashboard", "Live Orders", "Feedback", "Deliveries", "Menu & Stock",
                                       "Edit Menu", "Dispatch", "Settings"}));
    }

    void ridersMainPathWithClicksAndKeys()
    {
        // The backend keeps the riders it is given.
        DeskWorld desk(1440, false);
        // The desk was opened without waiting, so its first load used the default routes; the
        // Refresh on the Riders tab below reads through these handlers. The list is shared by all
        // three handlers, so a created rider shows in later reads and a deleted one leaves them.
        auto riders = std::make_shared<Json>(Json::array({Json{{"id", "rider-7"}, {"fullName", "Kamran Iqbal"},
            {"phone", "+923331112223"}, {"branchIds", Json::array({testsupport::admin_seed::branchId.toStdString()})}}}));
        desk.world.backend.on("GET", "/api/v1/admin/riders", [riders](const testsupport::FakeRequest&) {
            return FakeResponse::json(200, {{"content", *riders}});
        });
        desk.world.backend.on("POST", "/api/v1/admin/riders", [riders](const testsupport::FakeRequest& r) {
            // Stores the posted rider without its password under id rider-9 and answers 201 with
            // that copy.
            Json created = *r.json();
            created.erase("password");
            created["id"] = "rider-9";
            riders->push_back(created);
            return FakeResponse::json(201, created);
        });
        // Keeps every rider whose id differs from the last path segment and answers 204 with no
        // body.
        desk.world.backend.on("DELETE", "/api/v1/admin/riders/*", [riders](const testsupport::FakeRequest& r) {
            Json kept = Json::array();
            for (const Json& x : *riders)
                if (QString::fromStdString(x.value("id", "")) != r.pathSegments().last())
                    kept.push_back(x);
            *riders = kept;
            return FakeResponse::status(204);
        });
        desk.loaded();
        desk.clickNamed("tab:Riders");
        desk.clickNamed("refreshButton");
        desk.loaded();
        // The shared list starts with one rider, hence the count of one.
        QVERIFY(desk.shows("riderCount", QStringLiteral("1 active riders")));
        desk.clickNamed("addRider");
        auto* form = desk.world.topDialog<RiderFormDialog>();
        QVERIFY(form);
        // Add stays busy while its form is open.
        QVERIFY(spinUntil([&] {
            auto* add = desk.world.nav()->findChild<AppButtonBase*>("addRider");
            return add && add->isLoading();
        }));
        desk.world.typeInto(form->field("fullName"), QStringLiteral("Sana Javed"));
        desk.world.typeInto(form->field("phone"), QStringLiteral("+92300 1110004"));
        // Nine characters including the space, which the mask check below counts.
        desk.world.typeInto(form->field("password"), QStringLiteral("s3cret pw"));
        QCOMPARE(form->field("password")->displayText(), QString(9, QChar(0x2022))); // "•" per character
        desk.world.typeInto(form->field("vehicleNumber"), QStringLiteral("LED-1290"));
        // Selecting the second branch's chip makes branchIds in the post hold that branch alone.
        desk.world.click(form->branchChip(testsupport::admin_seed::secondBranchId));
        QVERIFY(desk.world.waitStill()); // the dialog has faded in
        desk.world.save("delivery_rider_form_adding_1440");
        desk.world.click(form->saveButton());
        // The form closes once the save succeeds, leaving no dialog on top.
        QVERIFY(spinUntil([&] { return desk.world.nav()->topDialog() == nullptr; }));
        const auto posts = desk.world.backend.requestsTo("POST", "/api/v1/admin/riders");
        QCOMPARE(posts.size(), 1);
        // The post itself still carries the password; only the stored copy drops it.
        QCOMPARE(posts.first().json()->value("branchIds", Json()), Json::array({testsupport::admin_seed::secondBranchId.toStdString()}));
        QCOMPARE(posts.first().json()->value("password", ""), std::string("s3cret pw"));
        // The new rider's card appears once the list is read again.
        QVERIFY(spinUntil([&] { return desk.find("riderCard:Sana Javed") != nullptr; }));

        // Deactivate the new rider.
        QWidget* card = desk.find("riderCard:Sana Javed");
        desk.world.click(card->findChild<QAbstractButton*>("action:Deactivate"));
        auto* confirm = desk.world.topDialog<ConfirmDialog>();
        QVERIFY(confirm);
        QVERIFY(desk.world.waitStill()); // the dialog has faded in
        desk.world.save("delivery_deactivate_1440");
        desk.world.click(confirm->confirmButton());
        QVERIFY(spinUntil([] { return testsupport::toastText() == QStringLiteral("Rider deactivated."); }));
        // Exactly one delete is sent, to the id the backend assigned.
        QCOMPARE(desk.world.count("DELETE", "/api/v1/admin/riders/rider-9"), 1);
        QVERIFY(spinUntil([&] { return desk.find("riderCard:Sana Javed") == nullptr; }));
        // Nothing logged during the run may contain any part of the typed password.
        QVERIFY(!testsupport::logText().contains("s3cret"));
    }

    // The form's own check is a toast that leaves the form's Cancel and
    // Save in reach: it covers neither (the toast takes the taps on it), and
    // a click on Cancel then closes the form.
    void riderFormCheckLeavesItsButtonsInReach_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1280x720") << 1280 << 720;
        QTest::newRow("700x600") << 700 << 600;
    }
    void riderFormCheckLeavesItsButtonsInReach()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        testsupport::ScreenFixtureOptions options;
        options.height = height;
        DeskWorld desk(width, true, options);
        desk.clickNamed("tab:Riders");
        desk.settle();
        desk.clickNamed("addRider");
        auto* form = desk.world.topDialog<RiderFormDialog>();
        QVERIFY(form);
        QVERIFY(desk.world.waitStill()); // the dialog has faded in
        desk.world.typeInto(form->field("fullName"), QStringLiteral("Sana Javed"));
        // The form is taller than the window: the person scrolls down to Save.
        const auto inView = [&](QWidget* w) { return w->visibleRegion().boundingRect() == w->rect(); };
        auto* scroll = form->findChild<QScrollArea*>();
        QVERIFY(scroll);
        // A widget counts as in view only when its whole rectangle is visible. Up to 40 wheel
        // steps of -3 scroll toward the bottom, stopping as soon as Save is whole; if it is still
        // hidden after them, the check below fails.
        for (int i = 0; i < 40 && !inView(form->saveButton()); ++i)
            testsupport::wheelOver(scroll->viewport(), -3);
        QVERIFY(inView(form->saveButton()) && inView(form->cancelButton()));
        desk.world.click(form->saveButton());
        // Only a name was typed, so the form refuses to save and names the missing fields.
        QVERIFY(spinUntil([] { return testsupport::toastText() == QStringLiteral("Name, phone and password are required."); }));
        testsupport::waitToastFadedIn();
        AppToastView* toast = AppToast::current();
        QWidget* top = desk.world.nav();
        // The toast's card rectangle is moved by the toast's position into the top widget's
        // coordinates, the same ones the buttons are mapped into below.
        const QRectF card = toast->cardRect().translated(toast->pos());
        for (QWidget* button : {static_cast<QWidget*>(form->saveButton()), static_cast<QWidget*>(form->cancelButton())}) {
            const QRectF at(button->mapTo(top, QPoint(0, 0)), button->size());
            QVERIFY2(!card.intersects(at), qPrintable(button->objectName()));
            QVERIFY(inView(button));
        }
        // The toast card must also lie whole inside the window.
        QVERIFY(top->rect().contains(card.toRect()));
        desk.world.save(QStringLiteral("delivery_rider_form_check_%1x%2").arg(width).arg(height));
        // The refused save must send nothing.
        QCOMPARE(desk.world.count("POST", "/api/v1/admin/riders"), 0);
        desk.world.click(form->cancelButton());
        // Cancel closes the form, leaving no dialog on top.
        QVERIFY(spinUntil([&] { return desk.world.nav()->topDialog() == nullptr; }));
    }

    // The kit's choice sheets of the desk (the rider picker, the history
    // sheet) in a 1280 x 720 and a 700 x 600 window.
    void choiceSheetRenders_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1280x720") << 1280 << 720;
        QTest::newRow("700x600") << 700 << 600;
    }
    void choiceSheetRenders()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const QString tag = QStringLiteral("%1x%2").arg(width).arg(height);
        testsupport::ScreenFixtureOptions options;
        options.height = height;
        DeskWorld desk(width, true, options);
        desk.clickNamed("tab:Queue");
        desk.settle();
        desk.clickAction("998", "Assign");
        QVERIFY(spinUntil([&] { return desk.world.topDialog<ChoiceSheet>() != nullptr; }));
        QVERIFY(desk.world.waitStill()); // the dialog has faded in
        desk.world.save("delivery_rider_picker_" + tag);
        // Escape closes the picker without a choice before the history sheet is opened.
        QTest::keyClick(desk.world.topDialog<ChoiceSheet>(), Qt::Key_Escape);
        QVERIFY(spinUntil([&] { return desk.world.topDialog<ChoiceSheet>() == nullptr; }));
        desk.clickNamed("filter:ACTIVE");
        desk.clickAction("997", "History");
        QVERIFY(spinUntil([&] { return desk.world.topDialog<ChoiceSheet>() != nullptr; }));
        QVERIFY(desk.world.waitStill()); // the dialog has faded in
        desk.world.save("delivery_history_sheet_" + tag);
    }

    // With the backend away, the desk keeps its empty lists and the toast, and
    // says in place of each tab that its data could not be loaded, with Retry:
    // no empty cards, no map saying no rider is out. Retry loads again, and
    // the load that works replaces the failure.
    void failedLoadSaysSoUntilRetry_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1280x720") << 1280 << 720;
        QTest::newRow("700x600") << 700 << 600;
    }
    void failedLoadSaysSoUntilRetry()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        testsupport::ScreenFixtureOptions options;
        options.height = height;
        const auto down = [](testsupport::FakeBackend& backend) {
            // A closed connection on every delivery read and on the rider list makes every part of
            // the desk fail to load.
            backend.on("GET", "/api/v1/admin/deliveries/**", FakeResponse::closeConnection());
            backend.on("GET", "/api/v1/admin/riders", FakeResponse::closeConnection());
        };
        DeskWorld desk(width, true, options, down);
        LoadFailureView* failure = desk.screen->failureView();
        // The failure view shows once loading fails; settling then waits for the body before its
        // content is read.
        QVERIFY(spinUntil([&] { return failure->isVisible(); }));
        desk.settle();
        QCOMPARE(failure->text(), DeliveryManagementState::loadFailedText);
        QVERIFY(failure->isRetryShown());
        // Neither the map panel nor an empty-list card is shown in place of the failed data.
        QVERIFY(!desk.find(QStringLiteral("LiveRiderMapPanel")));
        QVERIFY(!desk.find(QStringLiteral("emptyCard")));
        // The summary is left empty, not zeroed, after the failed read.
        QVERIFY(desk.screen->state()->summary().empty());
        // The figures were not read either: said above them, and none reads 0.
        const QStringList unread{ScreenState::unreadFigure, ScreenState::unreadFigure, ScreenState::unreadFigure};
        // The wait's result is ignored so that, on a timeout, the comparison below reports the
        // texts actually shown.
        spinUntil([&] { return heroValues(desk) == unread; });
        QCOMPARE(heroValues(desk), unread);
        QVERIFY(desk.find(QStringLiteral("summaryLoadError")));
        QVERIFY(!desk.find(QStringLiteral("summaryRetry"))); // one Retry: the tab's
        QVERIFY(desk.world.waitStill());
        desk.world.save(QStringLiteral("delivery_backend_down_%1x%2").arg(width).arg(height));

        // Another tab shows the same failure and no cash content, since its data failed too.
        desk.clickNamed(QStringLiteral("tab:Cash"));
        desk.settle();
        QVERIFY(failure->isVisible());
        QVERIFY(!desk.find(QStringLiteral("cashTab")));

        // Back: one press loads everything again.
        desk.world.backend.on("GET", "/api/v1/admin/deliveries/**", FakeResponse::json(200, Json::array()));
        // With the line above, every delivery read now succeeds with an empty list, the summary
        // gives 4 active deliveries, and the rider list is empty.
        desk.world.backend.on("GET", "/api/v1/admin/deliveries/summary",
            FakeResponse::json(200, {{"activeDeliveries", 4}}));
        desk.world.backend.on("GET", "/api/v1/admin/riders", FakeResponse::json(200, Json::array()));
        // Summary reads are counted from here, so the one Retry must add exactly one.
        const int summaries = int(desk.world.backend.requestsTo("GET", "/api/v1/admin/deliveries/summary").size());
        desk.world.click(failure->retryButton());
        desk.loaded();
        QCOMPARE(int(desk.world.backend.requestsTo("GET", "/api/v1/admin/deliveries/summary").size()), summaries + 1);
        QVERIFY(!failure->isVisible());
        // Empty lists now bring the empty-list card instead of the failure view.
        QVERIFY(spinUntil([&] { return desk.find(QStringLiteral("emptyCard")) != nullptr; }));
        QVERIFY(desk.shows(QStringLiteral("value"), QStringLiteral("4")));
        // Figures absent from the loaded summary read 0, unlike the unread mark shown after a
        // failure.
        spinUntil([&] { return heroValues(desk) == QStringList{"4", "0", "0"}; });
        QCOMPARE(heroValues(desk), (QStringList{"4", "0", "0"}));
        QVERIFY(!desk.find(QStringLiteral("summaryLoadError")));
    }

    // Each part of the desk says its own failure. A failed summary is said
    // above the header's figures, which read "–", and leaves every tab that
    // loaded with its lists and their actions; a tab shows the failure view
    // only when its own lists failed. The next good load replaces each.
    void failuresStayWithTheirOwnPart_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<QStringList>("failedTabs");
        const QString summary = QStringLiteral("/api/v1/admin/deliveries/summary");
        // Each row names the routes that fail and the tabs expected to show the failure view; a
        // failed workload read belongs to Overview, and a failed summary to no tab.
        QTest::newRow("summary only 1280x720") << 1280 << 720 << QStringList{summary} << QStringList{};
        QTest::newRow("summary only 700x600") << 700 << 600 << QStringList{summary} << QStringList{};
        QTest::newRow("queue only") << 1280 << 720 << QStringList{"/api/v1/admin/deliveries/queue"}
                                    << QStringList{"Queue"};
        QTest::newRow("workload: the overview")
            << 1280 << 720 << QStringList{"/api/v1/admin/deliveries/riders/workload"} << QStringList{"Overview"};
        QTest::newRow("summary, riders and cash")
            << 1280 << 720
            << QStringList{summary, "/api/v1/admin/riders", "/api/v1/admin/deliveries/cash-collections"}
            << QStringList{"Riders", "Cash"};
    }
    void failuresStayWithTheirOwnPart()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QStringList, failing);
        QFETCH(QStringList, failedTabs);
        testsupport::ScreenFixtureOptions options;
        options.height = height;
        const auto down = [&](testsupport::FakeBackend& backend) {
            // Each failing route answers 500 with a message body.
            for (const QString& path : failing)
                backend.on("GET", path.toUtf8(), FakeResponse::json(500, {{"message", "database is down"}}));
        };
        DeskWorld desk(width, true, options, down);
        const bool summaryFails = failing.contains(QStringLiteral("/api/v1/admin/deliveries/summary"));
        const QString unread = ScreenState::unreadFigure;
        // The seeded summary reads 3, 1 and 38; after a failed summary each figure shows the
        // unread mark.
        const QStringList figures = summaryFails ? QStringList{unread, unread, unread} : QStringList{"3", "1", "38"};
        LoadFailureView* failure = desk.screen->failureView();
        const QStringList tabs{"Overview", "Queue", "Riders", "Cash"};
        const QStringList content{"overviewTab", "queueTab", "ridersTab", "cashTab"};
        // An action of a tab's lists (the queue's, the riders'), which stays
        // offered when they loaded.
        const auto actionOf = [&](const QString& tab) -> QAbstractButton* {
            // The Queue tab's action is Assign on order 998, and the Riders tab's is Details on
            // the seeded rider's card; the other tabs have no action checked.
            if (tab == QLatin1String("Queue"))
                return desk.actionOn("998", "Assign");
            QWidget* card = desk.find(QStringLiteral("riderCard:Kamran Iqbal"));
            return card ? card->findChild<QAbstractButton*>(QStringLiteral("action:Details")) : nullptr;
        };
        for (const QString& tab : tabs) {
            desk.clickNamed(QStringLiteral("tab:") + tab);
            desk.settle();
            const bool failed = failedTabs.contains(tab);
            // The failure view follows the tab: it is visible exactly when this tab's own routes
            // failed.
            QCOMPARE(failure->isVisible(), failed);
            if (failed)
                QVERIFY(!desk.find(content.at(tabs.indexOf(tab))));
            else
                QVERIFY(spinUntil([&] { return desk.find(content.at(tabs.indexOf(tab))) != nullptr; }));
            if (!failed && (tab == QLatin1String("Queue") || tab == QLatin1String("Riders"))) {
                QAbstractButton* action = actionOf(tab);
                QVERIFY2(action && action->isVisible() && action->isEnabled(), qPrintable(tab));
            }
            // The header is built again with the tab: its new figures show on the next turn.
            spinUntil([&] { return heroValues(desk) == figures; });
            QCOMPARE(heroValues(desk), figures);
            QCOMPARE(desk.find(QStringLiteral("summaryLoadError")) != nullptr, summaryFails);
            // Pictures are saved only for the rows where the summary alone fails, on the Overview
            // and Queue tabs.
            if (summaryFails && failedTabs.isEmpty() && (tab == QLatin1String("Overview") || tab == QLatin1String("Queue"))) {
                QVERIFY(desk.world.waitStill());
                desk.world.save(QStringLiteral("delivery_summary_failed_%1_%2x%3").arg(tab.toLower()).arg(width).arg(height));
            }
        }
        if (summaryFails) {
            auto* text = desk.find<QLabel>(QStringLiteral("summaryLoadErrorText"));
            QVERIFY(text);
            QCOMPARE(text->text(), DeliveryManagementState::summaryFailedText);
            // Said above the figures.
            QWidget* line = desk.find(QStringLiteral("summaryLoadError"));
            QWidget* active = desk.find(QStringLiteral("hero:Active"));
            // The bottom of the error line must be at or above the top of the Active figure, both
            // in the screen's coordinates.
            QVERIFY(line->mapTo(desk.screen, QPoint(0, line->height())).y() <= active->mapTo(desk.screen, QPoint()).y());
        }

        // The backend back: Retry (the summary's, else a failed tab's) loads it all again.
        desk.world.backend.installAdminRoutes();
        // installAdminRoutes above has put every seeded route back, replacing the failing answers.
        if (summaryFails) {
            // On a tab that loaded (on a failed one the tab's Retry is the one offered).
            desk.clickNamed(QStringLiteral("tab:Queue"));
            desk.settle();
            desk.clickNamed(QStringLiteral("summaryRetry"));
        } else {
            desk.clickNamed(QStringLiteral("tab:") + failedTabs.first());
            desk.settle();
            desk.world.click(failure->retryButton());
        }
        desk.loaded();
        QVERIFY(!failure->isVisible());
        spinUntil([&] { return heroValues(desk) == QStringList{"3", "1", "38"}; });
        QCOMPARE(heroValues(desk), (QStringList{"3", "1", "38"}));
        QVERIFY(!desk.find(QStringLiteral("summaryLoadError")));
        // The tab checked last is Queue after a summary retry, and otherwise the first failed tab.
        const QString shown = content.at(tabs.indexOf(summaryFails ? QStringLiteral("Queue") : failedTabs.first()));
        QVERIFY(spinUntil([&] { return desk.find(shown) != nullptr; }));
    }

    void renders_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide desktop 1440") << 1440;
        QTest::newRow("desktop 1000") << 1000;
        QTest::newRow("tablet 700") << 700;
        QTest::newRow("narrow 600") << 600;
    }
    void renders()
    {
        QFETCH(int, width);
        const QString w = QString::number(width);
        {
            DeskWorld desk(width, false);
            // The queue read never answers, so the desk stays in its loading state for the
            // picture.
            desk.world.backend.on("GET", "/api/v1/admin/deliveries/queue", FakeResponse::hang());
            desk.world.resize(width + 1);
            desk.settle();
            desk.world.save("delivery_loading_" + w);
        }
        // The loading desk is destroyed at the end of the block above, before this second desk
        // opens its own window.
        DeskWorld desk(width);
        desk.world.save("delivery_overview_" + w);
        desk.clickNamed("tab:Queue");
        desk.settle();
        desk.world.save("delivery_queue_unassigned_" + w);
        desk.clickNamed("filter:ACTIVE");
        QVERIFY(spinUntil([&] { return desk.actionOn("997", "Unassign") != nullptr; }));
        desk.world.save("delivery_queue_active_" + w);
        // Every later queue read returns an empty content list, so the FAILED filter shows the
        // empty card.
        desk.world.backend.on("GET", "/api/v1/admin/deliveries/queue",
            FakeResponse::json(200, {{"content", Json::array()}}));
        desk.clickNamed("filter:FAILED");
        QVERIFY(spinUntil([&] { return desk.find("emptyCard") != nullptr; }));
        desk.world.save("delivery_queue_empty_" + w);
        desk.clickNamed("tab:Riders");
        desk.settle();
        desk.world.save("delivery_riders_" + w);
        desk.clickNamed("tab:Cash");
        desk.settle();
        desk.world.save("delivery_cash_" + w);
    }
};

OVENLARK_TEST(TestDeliveryScreen)
#include "tst_delivery_screen.moc"
