/*
 * Drives the settings screen against a fake backend and checks what it sends, where the focus
 * goes, how it lays out at several window sizes, and the pictures it saves. SettingsWorld holds
 * the backend, whose answers a test sets with backend.on before OpenSettings opens the screen at a
 * window size. The test then presses the page by pointer or keys, and waits with spinUntil until
 * the state settles. Request bodies are read back through world.bodies and compared by their
 * dumped JSON. Every render is taken only after waitStill, so the picture holds no half-finished
 * animation.
 */
#include "settings/settings_fixture.h"
#include "support/test_registry.h"

#include "screens/branches/branch_deactivate_dialog.h"
#include "screens/branches/branch_select_screen.h"
#include "screens/settings/settings_hours_card.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/settings_time_picker.h"
#include "screens/settings/tax_payment_settings_card.h"
#include "theme/app_theme.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_buttons.h"
#include "widgets/app_top_bar.h"
#include "widgets/card_panel.h"
#include "widgets/plain_label.h"
#include "widgets/status_pill.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimeEdit>

using namespace settingstest;
using testsupport::click;
using testsupport::spin;
using FeeField = DeliveryFeeState::FeeField;


// Each private slot is a Qt Test function; a slot ending in _data supplies the rows its partner
// runs once each, read back with QFETCH.
class TestSettingsScreen : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls cleanup after every test function, so resetting Timings here keeps one test's
    // timing changes out of the next.
    void cleanup() { Timings::reset(); }

    // A user opens a closed day, picks its times, types a fee, moves the
    // slider with the arrow keys and saves; the bodies carry what was done.
    void mainPathWithClicksAndKeys()
    {
        // Only Monday (dayOfWeek 1) is open, 11:00 to 23:00, so the saved slots list below holds
        // Monday first and the newly opened Wednesday second.
        SettingsWorld world;
        world.backend.on("GET", "/api/v1/admin/branches/*/opening-slots",
                         FakeResponse::json(200, {{"slots", Json::array({Json{{"dayOfWeek", 1}, {"opensAt", "11:00"},
                                                                              {"closesAt", "23:00"}}})}}));
        // At 1440 the hours card uses its table layout, as the layoutThresholds row for 1440 also
        // expects.
        OpenSettings open(1440);
        QVERIFY(open.waitLoaded());
        SettingsScreen* screen = open.screen;
        QVERIFY(screen->hoursCard()->isTableLayout());
        QVERIFY(!screen->saveButton()->isEnabled());
        QCOMPARE(screen->saveStatus()->text(), QStringLiteral("All changes are saved."));

        // Wednesday is closed: open it (10:00-22:00), then set 09:30 to 21:00.
        click(open.find("dayToggle_wed"));
        QVERIFY(spinUntil([&] { return open.find("slotStart_wed_0"); }));
        click(open.find("slotStart_wed_0"));
        // The picker takes the time as typed digits plus AM/PM, and the slot button shows it back
        // as "9:30 AM".
        open.answerTime(QStringLiteral("0930AM"));
        QVERIFY(spinUntil([&] { return open.find<AppButtonBase>("slotEnd_wed_0"); }));
        click(open.find("slotEnd_wed_0"));
        // One Down step moves the end time back an hour, from the 10:00 PM that opening Wednesday
        // sets.
        open.answerTimeByKeys(Qt::Key_Down, 1); // 10:00 PM -> 9:00 PM
        QVERIFY(spinUntil([&] {
            auto* b = open.find<AppButtonBase>("slotEnd_wed_0");
            return b && b->text() == QStringLiteral("9:00 PM");
        }));
        // The start button is looked up again instead of kept, since the slot row can be built
        // anew after an answer.
        QCOMPARE(open.find<AppButtonBase>("slotStart_wed_0")->text(), QStringLiteral("9:30 AM"));

        // The fee, typed; a tenth digit is refused.
        QLineEdit* rate = screen->feeField(FeeField::initialRate);
        click(rate);
        QTest::keyClick(rate, Qt::Key_A, Qt::ControlModifier);
        // The field keeps at most nine characters: ten digits typed leave "123456789".
        QTest::keyClicks(rate, QStringLiteral("1234567890"));
        QCOMPARE(rate->text(), QStringLiteral("123456789"));
        QTest::keyClick(rate, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(rate, QStringLiteral("250"));
        // Return commits the text, and the state reads back 250.
        QTest::keyClick(rate, Qt::Key_Return);
        QCOMPARE(screen->state()->delivery().deliveryFee(), qint64(250));

        // The slider, two steps up with the keyboard: 8 -> 9 km.
        click(screen->radiusSlider());
        screen->radiusSlider()->setFocus();
        const double before = screen->state()->delivery().radiusKm();
        QTest::keyClick(screen->radiusSlider(), Qt::Key_Right);
        QTest::keyClick(screen->radiusSlider(), Qt::Key_Right);
        // Two Right steps add 1.0 km in all, so each step is half a kilometre, e.g. 8 to 8.5 to 9.
        QCOMPARE(screen->state()->delivery().radiusKm(), before + 1.0);

        QCOMPARE(screen->saveStatus()->text(), QStringLiteral("You have unsaved changes."));
        QVERIFY(screen->saveButton()->isEnabled());
        click(screen->saveButton());
        QVERIFY(spinUntil([&] { return testsupport::toastText() == SettingsPageState::savedText; }));

        // Exactly one slots PUT is sent, carrying the whole week's open slots rather than only the
        // change.
        const QList<Json> timeSlots = world.bodies("PUT", world.slotsPath());
        QCOMPARE(timeSlots.size(), 1);
        QCOMPARE(timeSlots.first()["slots"].size(), size_t(2));
        // Wednesday is dayOfWeek 3, and its times go out in 24-hour form: 9:30 AM as 09:30 and
        // 9:00 PM as 21:00.
        QCOMPARE(json::dump(timeSlots.first()["slots"][1]), json::dump((Json{{"dayOfWeek", 3}, {"opensAt", "09:30"}, {"closesAt", "21:00"},
                                                  {"isActive", true}})));
        const QList<Json> settings = world.bodies("PUT", world.settingsPath());
        QCOMPARE(settings.size(), 1);
        // The fee goes out in minor units: 250 typed becomes 250 × 100 = 25000.
        QCOMPARE(json::dump(settings.first()["fixedFeeMinor"]), json::dump(Json(25000)));
        QCOMPARE(json::dump(settings.first()["activeRadiusKm"]), json::dump(Json(before + 1.0)));
        // After a successful save nothing is dirty, so the save button is off again.
        QVERIFY(!screen->saveButton()->isEnabled());
    }

    // A focused control whose row goes away (a slot's remover, a slot's time
    // answered in the picker it opened) leaves the focus on the page: not
    // on the page's first stop (the side panel's Dashboard), and Space and
    // Return then act on nothing.
    void focusStaysOnThePageWhenItsRowGoes()
    {
        SettingsWorld world;
        world.backend.on("GET", "/api/v1/admin/branches/*/opening-slots",
                         FakeResponse::json(200, {{"slots", Json::array({Json{{"dayOfWeek", 1}, {"opensAt", "11:00"},
                                                                              {"closesAt", "23:00"}},
                                                                         Json{{"dayOfWeek", 2}, {"opensAt", "11:00"},
                                                                              {"closesAt", "23:00"}}})}}));
        // Monday and Tuesday are open, so one slot can be removed and the other re-timed.
        OpenSettings open(1280, 720);
        QVERIFY(open.waitLoaded());
        auto* page = open.screen->findChild<AdaptiveAdminScaffold*>();
        QVERIFY(page);
        // firstStop is the first visible, enabled stop in the frame's tab order, the place focus
        // must not fall back to.
        QWidget* firstStop = nullptr;
        for (QWidget* stop : page->pageTabStops()) {
            if (!firstStop && stop->isVisible() && stop->isEnabled())
                firstStop = stop;
        }
        QVERIFY(firstStop);
        // The navigator depth is kept so the check can prove that no page was pushed.
        const int depth = open.win.nav->depth();
        // The focus holder must be the page frame or inside it, and not a window. Space and Return
        // then must leave focus, depth, dialogs, drawer and hours unchanged. `after` labels which
        // step failed.
        const auto nothingActs = [&](const char* after) {
            QWidget* holder = QApplication::focusWidget();
            QVERIFY2(holder, after);
            QVERIFY2(holder != firstStop, after);
            QVERIFY2(!holder->isWindow() && (page == holder || page->isAncestorOf(holder)), after);
            const auto hours = open.screen->state()->hours().hours();
            QTest::keyClick(holder, Qt::Key_Space);
            // Return goes to whatever holds focus after Space, so a focus move caused by Space
            // would still be caught by the comparison below.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            testsupport::flushEvents();
            QCOMPARE(QApplication::focusWidget(), holder);
            QCOMPARE(open.win.nav->depth(), depth);
            QCOMPARE(open.win.nav->openDialogCount(), 0);
            QVERIFY(!page->isDrawerOpen());
            QVERIFY2(open.screen->state()->hours().hours() == hours, after);
        };

        QWidget* remover = open.find("slotRemove_mon_0");
        QVERIFY(remover);
        QVERIFY(testsupport::tabTo(remover));
        QTest::keyClick(remover, Qt::Key_Space);
        // The wait ends once Monday has no slots, which means the focused remover's row is gone.
        QVERIFY(spinUntil([&] { return open.screen->state()->hours().day(QStringLiteral("mon")).timeSlots.isEmpty(); }));
        nothingActs("the slot removed");

        QWidget* start = open.find("slotStart_tue_0");
        QVERIFY(start);
        QVERIFY(testsupport::tabTo(start));
        // Space on the start button opens the time picker; answering it rebuilds the row.
        QTest::keyClick(start, Qt::Key_Space);
        open.answerTime(QStringLiteral("0930AM"));
        QVERIFY(spinUntil([&] {
            auto* b = open.find<AppButtonBase>("slotStart_tue_0");
            // `b != start` proves the row was rebuilt, so the button that had focus no longer
            // exists.
            return b && b != start && b->text() == QStringLiteral("9:30 AM");
        }));
        nothingActs("the picker answered");
    }

    // The Delivery Fee fields draw their focus on their frames as plainly as
    // the kit's ring, not only as selected text.
    void deliveryFeeFieldsShowTheirFocus()
    {
        SettingsWorld world;
        OpenSettings open(1280, 720);
        QVERIFY(open.waitLoaded());
        // Each fee field sits directly in a frame named feeFieldFrame, and that frame draws the
        // focus line only once the field has focus by Tab.
        for (const char* name : {"initialKmField", "initialRateField", "ratePerKmField"}) {
            QWidget* field = open.find(QString::fromLatin1(name));
            QVERIFY2(field, name);
            QWidget* frame = field->parentWidget();
            QCOMPARE(frame->objectName(), QStringLiteral("feeFieldFrame"));
            QVERIFY2(!testsupport::drawsFocusLine(frame), name);
            QVERIFY2(testsupport::tabTo(field), name);
            QVERIFY2(testsupport::drawsFocusLine(frame), name);
        }
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_fee_focus_1280"));
    }

    // Online payment switched on and its account typed on the page, then the
    // save bar: only the payment step runs, the online setting is created and
    // the branch's stored card setting updated after it.
    void paymentMethodsThroughTheSaveBar()
    {
        using PayField = TaxPaymentSettingsState::Field;
        SettingsWorld world;
        OpenSettings open(1440);
        QVERIFY(open.waitLoaded());
        TaxPaymentSettingsCard* card = open.screen->paymentCard();
        QVERIFY(card);
        // The card must finish loading and drop its skeleton, or the toggle below would not be
        // there to click.
        QVERIFY(spinUntil([&] { return !card->state()->isLoading() && !card->showsSkeleton(); }));
        QVERIFY(!open.screen->saveButton()->isEnabled());
        auto* scroll = open.find<QScrollArea>("settingsScroll");
        // The toggle is scrolled into view first so the simulated click lands on it.
        scroll->ensureWidgetVisible(card->toggle(QStringLiteral("ONLINE")));
        click(card->toggle(QStringLiteral("ONLINE")));
        QVERIFY(spinUntil([&] { return card->field(PayField::accountTitle)->isVisible(); }));
        const std::pair<PayField, const char*> typed[] = {{PayField::accountMethodName, "Bank Transfer"},
                                                          {PayField::accountTitle, "Quorvel Foods"},
                                                          {PayField::accountNumber, "0123456789012"},
                                                          {PayField::bankName, "Habib Bank"}};
        for (const auto& [field, text] : typed) {
            QLineEdit* edit = card->field(field);
            scroll->ensureWidgetVisible(edit);
            click(edit);
            QTest::keyClicks(edit, QString::fromUtf8(text));
        }
        QCOMPARE(open.screen->saveStatus()->text(), QStringLiteral("You have unsaved changes."));
        // The card's top is placed 12 px below the top of the view for the picture.
        scroll->verticalScrollBar()->setValue(card->y() - 12);
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_payment_online_1440"));
        QVERIFY(open.screen->saveButton()->isEnabled());
        click(open.screen->saveButton());
        QVERIFY(spinUntil([&] { return testsupport::toastText() == SettingsPageState::savedText; }));

        // Non-GET payment requests are collected in the order sent, so the comparison checks both
        // which requests ran and their order: create ONLINE first, then update the stored card
        // setting.
        QStringList payments;
        for (const FakeRequest& r : world.backend.requests())
            if (r.target.startsWith("/api/v1/admin/payment-method-settings") && r.method != "GET")
                payments << QString::fromLatin1(r.method + " " + r.target);
        QCOMPARE(payments, QStringList({"POST /api/v1/admin/payment-method-settings",
                                        "PUT /api/v1/admin/payment-method-settings/pay-card"}));
        const Json online = world.bodies("POST", "/api/v1/admin/payment-method-settings").first();
        QCOMPARE(json::dump(online["paymentMethod"]), json::dump(Json("ONLINE")));
        QCOMPARE(json::dump(online["accountTitle"]), json::dump(Json("Quorvel Foods")));
        QCOMPARE(json::dump(online["accountNumber"]), json::dump(Json("0123456789012")));
        // Nothing else was dirty, so neither the branch settings nor the slots are sent.
        QVERIFY(world.bodies("PUT", world.settingsPath()).isEmpty());
        QVERIFY(world.bodies("PUT", world.slotsPath()).isEmpty());
        // The save button turns off only after the payment step ends, so this is waited for rather
        // than checked at once.
        QVERIFY(spinUntil([&] { return !open.screen->saveButton()->isEnabled(); }));
        QCOMPARE(open.screen->saveStatus()->text(), QStringLiteral("All changes are saved."));
    }

    // The link cards push their screens; a button stays busy until its
    // screen closes.
    void linkCardsOpenTheirScreens()
    {
        SettingsWorld world;
        OpenSettings open(1280, 720);
        QVERIFY(open.waitLoaded());
        // Each button is paired with the class name of the screen it must push, matched through
        // inherits.
        const std::pair<const char*, const char*> links[] = {{"managePrintersButton", "PrinterManagementScreen"},
                                                             {"managePromotionsButton", "PromotionsScreen"},
                                                             {"manageTaxesButton", "TaxManagementScreen"}};
        for (const auto& [button, screen] : links) {
            auto* b = open.find<AppButtonBase>(QString::fromLatin1(button));
            QVERIFY(b);
            open.screen->findChild<QScrollArea*>("settingsScroll")->ensureWidgetVisible(b);
            click(b);
            // The structured binding is copied into the capture by name, since capturing it
            // directly is not allowed before C++20.
            QVERIFY(spinUntil([&, screen = screen] {
                return open.win.nav->currentPage()->inherits(screen) && !open.win.nav->isTransitionRunning();
            }));
            // While the pushed screen is shown, its button stays disabled and shows loading.
            QVERIFY(!b->isEnabled());
            QVERIFY(spinUntil([&] { return b->isLoading(); }));
            open.win.nav->pop();
            // Only after the pop returns to settings does the button leave its loading look.
            QVERIFY(spinUntil([&] { return open.win.nav->currentPage() == open.screen && !b->isLoading(); }));
        }
    }

    // Scrolled well down, "Manage Taxes" opens the charges page; the window
    // is then resized across the side panel's width and Back is clicked.
    // The settings page, its frame laid out again for the new width while it
    // was covered, shows its cards (and its side panel, where there is one)
    // at the place the person left, and the wheel moves them.
    void backAfterTheWindowCrossedTheSidePanelWidth_data()
    {
        QTest::addColumn<QSize>("before");
        QTest::addColumn<QSize>("after");
        // The two rows cross the side-panel width in each direction: wide to narrow, then narrow
        // to wide.
        QTest::newRow("side panel to drawer") << QSize(1280, 720) << QSize(700, 600);
        QTest::newRow("drawer to side panel") << QSize(700, 600) << QSize(1280, 720);
    }
    void backAfterTheWindowCrossedTheSidePanelWidth()
    {
        QFETCH(QSize, before);
        QFETCH(QSize, after);
        SettingsWorld world;
        OpenSettings open(before.width(), before.height());
        QVERIFY(open.waitLoaded());
        AppNavigator* nav = open.win.nav.get();
        QVERIFY(testsupport::waitStill(nav));
        auto* scroll = open.find<QScrollArea>("settingsScroll");
        QScrollBar* bar = scroll->verticalScrollBar();
        auto* taxes = open.find<AppButtonBase>("manageTaxesButton");
        QVERIFY(taxes);
        // inView is true only when the widget's whole rectangle lies inside the viewport, not just
        // part of it.
        const auto inView = [&](QWidget* w) {
            return scroll->viewport()->rect().contains(QRect(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size()));
        };
        // The wheel is turned at most 100 times, so a page that never brings the button into view
        // fails instead of hanging.
        for (int i = 0; i < 100 && !inView(taxes); ++i)
            testsupport::wheelOver(scroll->viewport());
        QVERIFY(inView(taxes));
        // Past half the scroll range is what "scrolled well down" means here.
        QVERIFY(bar->value() > bar->maximum() / 2);
        click(taxes);
        QVERIFY(spinUntil([&] { return nav->currentPage()->inherits("TaxManagementScreen") && !nav->isTransitionRunning(); }));
        QVERIFY(testsupport::waitStill(nav));

        // The resize happens while the tax page covers settings, so settings must lay itself out
        // for the new width while hidden.
        nav->resize(after);
        testsupport::waitResized(nav);
        // The Back button is found by its tooltip; if several match, the last visible one wins.
        AppIconButton* back = nullptr;
        for (auto* b : nav->currentPage()->findChildren<AppIconButton*>())
            if (b->isVisible() && b->toolTip() == QLatin1String("Back"))
                back = b;
        click(back);
        QVERIFY(spinUntil([&] { return nav->currentPage() == open.screen && !nav->isTransitionRunning(); }));
        QVERIFY(testsupport::waitStill(nav));
        // A value above zero shows that the return did not reset the page to its top.
        QVERIFY(bar->value() > 0);

        // What the window shows over the upper half of `part` (clear of a
        // toast at the foot): enough of it differs from the bare page
        // background to be cards, text and buttons.
        const auto painted = [&](QWidget* part) {
            // Every second pixel is sampled in both directions, so each sample stands for four
            // pixels.
            const QImage shot = nav->grab().toImage();
            // The area is clipped to the navigator so no sample falls outside the grabbed image.
            const QRect area = QRect(part->mapTo(nav, QPoint(0, 0)), QSize(part->width(), part->height() / 2)) & nav->rect();
            qsizetype inked = 0;
            for (int y = area.top(); y <= area.bottom(); y += 2)
                for (int x = area.left(); x <= area.right(); x += 2)
                    inked += shot.pixelColor(x, y) != AppColors::background;
            // Inked samples × 4 estimate inked pixels, and × 20 compares them with 5% of the area.
            // For a 400 × 200 area (80000 pixels), more than 1000 of the 20000 samples must
            // differ.
            return inked * 4 * 20 > qsizetype(area.width()) * area.height(); // over 5%
        };
        auto* frame = open.screen->findChild<AdaptiveAdminScaffold*>();
        // The frame must show a side panel exactly when the static rule says so for the new width.
        QCOMPARE(frame->hasSidePanel(), AdaptiveAdminScaffold::usesSidePanel(after.width(), true));
        testsupport::saveRender(nav, QStringLiteral("settings_back_resized_%1").arg(after.width()));
        QVERIFY(painted(scroll->viewport()));
        if (frame->hasSidePanel())
            QVERIFY(painted(frame->sidePanel()));
        const QImage shown = scroll->viewport()->grab().toImage();
        const int at = bar->value();
        // Two wheel steps scroll toward the top, so the bar value falls and the viewport's picture
        // must change.
        testsupport::wheelOver(scroll->viewport(), 2);
        QVERIFY(bar->value() < at);
        QVERIFY(testsupport::waitStill(nav));
        QVERIFY(painted(scroll->viewport()));
        QVERIFY(scroll->viewport()->grab().toImage() != shown);
    }

    // The header: the switch pushes the selection page marked with the
    // current branch; deactivation opens the reason dialog over the screen.
    void headerSwitchAndDeactivate()
    {
        SettingsWorld world;
        OpenSettings open(1280, 720);
        QVERIFY(open.waitLoaded());
        SettingsScreen* screen = open.screen;
        // The screen starts on the seeded first branch, shown as the top bar's subtitle.
        QCOMPARE(screen->topBar()->subtitle(), QStringLiteral("Ovenlark Central"));
        QVERIFY(screen->switchButton()->isVisible());
        click(screen->switchButton());
        QVERIFY(spinUntil([&] { return qobject_cast<BranchSelectScreen*>(open.win.nav->currentPage()); }));
        auto* select = qobject_cast<BranchSelectScreen*>(open.win.nav->currentPage());
        QVERIFY(spinUntil([&] { return select->cards().size() == 2; }));
        // The selection page marks the branch that is current when it opens.
        QCOMPARE(select->state()->selectedBranchId(), std::optional<QString>(seed::branchId));
        // The second card is the Harbour branch, which becomes the screen's branch after the pop.
        click(select->cards().at(1)); // Harbour
        QVERIFY(spinUntil([&] { return open.win.nav->currentPage() == screen && !open.win.nav->isTransitionRunning(); }));
        QVERIFY(spinUntil([&] { return screen->topBar()->subtitle() == QStringLiteral("Ovenlark Harbour"); }));
        QVERIFY(open.waitLoaded());

        // Harbour is inactive: activate it at once; then deactivate with a reason.
        QCOMPARE(screen->activePill()->label(), QStringLiteral("Inactive"));
        click(screen->activeToggle());
        QVERIFY(spinUntil([&] { return testsupport::toastText() == QStringLiteral("Ovenlark Harbour is now Active"); }));
        // The toggle is off while its request is in flight, so the second click waits until it is
        // enabled again.
        QVERIFY(spinUntil([&] { return screen->activeToggle()->isEnabled(); }));
        click(screen->activeToggle());
        QVERIFY(spinUntil([&] { return qobject_cast<BranchDeactivateDialog*>(open.win.nav->topDialog()); }));
        auto* dialog = qobject_cast<BranchDeactivateDialog*>(open.win.nav->topDialog());
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_deactivate_dialog_1280"));
        click(dialog->confirmButton());
        QVERIFY(spinUntil([&] { return testsupport::toastText() == QStringLiteral("Ovenlark Harbour is now Inactive"); }));
        // Two PUTs reach the Harbour branch: one to activate, one to deactivate after the dialog
        // is confirmed.
        QCOMPARE(world.backend.requestsTo("PUT", "/api/v1/menu/branches/" + seed::secondBranchId.toUtf8()).size(), 2);
    }

    // Radius and fee share a row from a body of 780; their height follows the window.
    void layoutThresholds_data()
    {
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("inRow");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("table");
        // 700 and 1000 stay stacked with the day list; only 1440 puts radius and fee side by side
        // at height 212 with the hours table.
        QTest::newRow("700") << 700 << false << 0 << false;
        QTest::newRow("1000") << 1000 << false << 0 << false;
        QTest::newRow("1440") << 1440 << true << 212 << true;
    }
    void layoutThresholds()
    {
        QFETCH(int, window);
        QFETCH(bool, inRow);
        QFETCH(int, height);
        QFETCH(bool, table);
        SettingsWorld world;
        OpenSettings open(window);
        QVERIFY(open.waitLoaded());
        testsupport::flushLayouts();
        // The rule itself is checked too: side by side exactly when the body is at least 780 wide.
        QCOMPARE(open.screen->primaryInRow(), open.screen->bodyWidth() >= 780);
        QCOMPARE(open.screen->primaryInRow(), inRow);
        if (inRow) {
            QCOMPARE(open.screen->radiusCard()->height(), height);
            QCOMPARE(open.screen->feeCard()->height(), height);
        }
        QCOMPARE(open.screen->hoursCard()->isTableLayout(), table);
        // The hours card uses the table exactly when its inner width is at least 680.
        QCOMPARE(open.screen->hoursCard()->isTableLayout(), open.screen->hoursCard()->innerWidth() >= 680);
        if (!table) {
            // Stacked, the hours card shows one day until "Show all" reveals all seven.
            QCOMPARE(open.screen->hoursCard()->shownDays().size(), 1);
            click(open.find("hoursShowAllButton"));
            QVERIFY(spinUntil([&] { return open.screen->hoursCard()->shownDays().size() == 7; }));
        }
    }

    void renders_data()
    {
        // Supplies the width and height columns that renders reads.
        settingstest::addWindowSizes();
    }
    void renders()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        {
            SettingsWorld world;
            // The branch list never answers, so the picture shows the loading state; the world and
            // screen close at the end of the block.
            world.backend.on("GET", "/api/v1/menu/branches/me", FakeResponse::hang());
            OpenSettings open(width, height);
            QVERIFY(testsupport::waitStill(open.win.nav.get()));
            testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_loading_%1").arg(width));
        }
        {
            SettingsWorld world;
            // An empty branch list gives the empty body state.
            world.backend.on("GET", "/api/v1/menu/branches/me", FakeResponse::json(200, {{"branches", Json::array()}}));
            OpenSettings open(width, height);
            QVERIFY(spinUntil([&] { return open.screen->state()->body() == SettingsPageState::Body::empty; }));
            QVERIFY(testsupport::waitStill(open.win.nav.get()));
            testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_empty_%1").arg(width));
        }
        SettingsWorld world;
        // The slots PUT answer is held until saving.release(), so the saving picture can be taken
        // mid-save.
        FakeGate saving; // the save stays in flight until its picture is taken
        world.backend.on("PUT", "/api/v1/admin/branches/*/opening-slots",
                         FakeResponse::json(200, {{"slots", Json::array()}}).held(saving));
        OpenSettings open(width, height);
        QVERIFY(open.waitLoaded());
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_clean_%1").arg(width));
        auto* scroll = open.find<QScrollArea>("settingsScroll");
        QVERIFY(spinUntil([&] { return !open.screen->paymentCard()->state()->isLoading(); }));
        // The card is placed 12 px below the top of the view, as in the payment test.
        scroll->verticalScrollBar()->setValue(open.screen->paymentCard()->y() - 12);
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_payment_%1").arg(width));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_bottom_%1").arg(width));
        scroll->verticalScrollBar()->setValue(0);
        // The page is made dirty through its state directly rather than by clicks.
        open.screen->state()->hours().removeSlot("mon", 0);
        open.screen->state()->delivery().setRadiusKm(5);
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_dirty_%1").arg(width));
        click(open.screen->saveButton());
        // The busy look appears only after a delay, so the test waits past it before taking the
        // saving picture.
        testsupport::waitPastBusyDelay(); // the busy look shows only after its delay
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_saving_%1").arg(width));
        QVERIFY(open.screen->state()->isSaving());
        // Releasing the gate lets the held answer through, and isSaving then clears.
        saving.release();
        QVERIFY(spinUntil([&] { return !open.screen->state()->isSaving(); }));
        // The "Show all" button exists only in the stacked layout, so the all-days picture is
        // taken only there.
        if (!open.screen->hoursCard()->isTableLayout()) {
            click(open.find("hoursShowAllButton"));
            QVERIFY(testsupport::waitStill(open.win.nav.get()));
            testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_days_%1").arg(width));
        }
        click(open.find(QStringLiteral("slotStart_tue_0")));
        QVERIFY(spinUntil([&] { return qobject_cast<SettingsTimePicker*>(open.win.nav->topDialog()); }));
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_time_picker_%1").arg(width));
        // The picker is cancelled, so no time answer is applied to the slot.
        click(qobject_cast<SettingsTimePicker*>(open.win.nav->topDialog())->cancelButton());
    }
};

OVENLARK_TEST(TestSettingsScreen)
#include "tst_settings_screen.moc"
