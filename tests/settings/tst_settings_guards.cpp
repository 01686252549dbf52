// The settings page sends only values it read or the person typed, and a
// control changes only when the person aims at it: groups whose stored values
// could not be read, edits made while a save runs, typed times, and the wheel
// over controls without focus.

#include "settings/settings_fixture.h"
#include "support/test_registry.h"

#include "screens/settings/tax_payment_settings_card.h"
#include "screens/settings/tax_payment_settings_state.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/message_state.h"
#include "widgets/plain_label.h"
#include "widgets/screen_body.h"
#include "widgets/wheel_guard.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>

using namespace settingstest;
using namespace settings_values;
using FeeField = DeliveryFeeState::FeeField;

namespace {

// Predicate polled by spinUntil. It is true once the page body is loaded, a branch id is set, at
// least one branch-settings read has run, and neither that read nor the hours or delivery group is
// still loading. A group that failed still counts as settled, because only the loading state is
// excluded, so the failure tests can wait on it.
bool guardsSettled(OpenSettings& open)
{
    SettingsPageState* s = open.screen->state();
    return s->body() == SettingsPageState::Body::loaded && s->loadedBranchId() && s->branchSettingsReads() > 0
        && !s->isLoadingBranchSettings() && s->hours().load() != BranchSettingsGroup::Load::loading
        && s->delivery().load() != BranchSettingsGroup::Load::loading;
}

// Ctrl+A selects the whole field before typing, so the text replaces the old value instead of
// adding to it: "150" followed by typing "160" would otherwise read "150160". Return then commits
// the edit.
void retypeFee(QLineEdit* field, const QString& text)
{
    click(field);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

// Each private slot is a Qt Test function, and a slot ending in _data supplies the rows that the
// same-named test fetches with QFETCH.
class TestSettingsGuards : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls cleanup after every test function, and after each data row, so Timings is
    // reset between runs.
    void cleanup() { Timings::reset(); }

    // One group's stored values cannot be read: its card shows the error with
    // "Retry" and takes no edits, a save sends only the other group, and after
    // a Retry that reads them an edit goes through with the stored rest.
    void unreadGroupIsNeverSent_data()
    {
        // true makes the opening-hours read fail; false makes the delivery-settings read fail
        // instead.
        QTest::addColumn<bool>("hoursFail");
        QTest::newRow("opening hours") << true;
        QTest::newRow("delivery fees") << false;
    }
    void unreadGroupIsNeverSent()
    {
        QFETCH(bool, hoursFail);
        SettingsWorld world;
        // The handler lambdas hold a copy of this shared_ptr, so setting *failing to false later
        // makes the same registered handler answer 200 on Retry. A bool captured by value would
        // stay true forever.
        auto failing = std::make_shared<bool>(true);
        if (hoursFail) {
            // The * in the path matches any branch id. While failing, the handler answers 500;
            // afterwards it returns a full week, days 0 to 6, open 11:00 to 23:00.
            world.backend.on("GET", "/api/v1/admin/branches/*/opening-slots", [failing](const FakeRequest&) {
                if (*failing)
                    return FakeResponse::json(500, {});
                Json list = Json::array();
                for (int day = 0; day < 7; ++day)
                    list.push_back(Json{{"dayOfWeek", day}, {"opensAt", "11:00"}, {"closesAt", "23:00"}});
                return FakeResponse::json(200, {{"slots", list}});
            });
        } else {
            world.backend.on("GET", "/api/v1/admin/branches/*/delivery-settings", [failing](const FakeRequest&) {
                if (*failing)
                    return FakeResponse::json(500, {});
                // The stored fixedFeeMinor of 15000 later shows as "150" in the rate field, and
                // typing 160 is sent as 16000. The stored extraFeePerKmMinor of 2000 must come
                // back unchanged.
                return FakeResponse::json(200, {{"activeRadiusKm", 8.0}, {"fixedFeeMinor", 15000},
                                                {"fixedFeeUptoKm", 3.0}, {"extraFeePerKmMinor", 2000}});
            });
        }
        OpenSettings open(1440);
        // The failing group reaches its failed state here rather than loading, and guardsSettled
        // accepts that.
        QVERIFY(spinUntil([&] { return guardsSettled(open); }));
        SettingsScreen* screen = open.screen;
        QLineEdit* rate = screen->feeField(FeeField::initialRate);
        // The hours error is looked up by object name, while the fee error has its own accessor on
        // the screen.
        MessageState* error = hoursFail ? open.find<MessageState>("hoursLoadError") : screen->feeLoadError();
        QVERIFY(error && error->isVisible());
        QVERIFY(error->isRetryShown());
        // With hours unread, the day toggles do not exist, so the page is made dirty through the
        // fee group. With delivery unread, both delivery cards show the error, the fee field and
        // radius slider take no input, and a Tuesday toggle makes the hours dirty.
        if (hoursFail) {
            QVERIFY(!open.find("dayToggle_tue"));
            // The other group still saves.
            retypeFee(rate, QStringLiteral("160"));
        } else {
            QVERIFY(screen->radiusLoadError()->isVisible());
            QVERIFY(!rate->isVisible() || !rate->isEnabled());
            QVERIFY(!screen->radiusSlider()->isEnabled());
            click(open.find("dayToggle_tue"));
        }
        // Save is enabled only because the readable group holds an edit.
        QVERIFY(screen->saveButton()->isEnabled());
        click(screen->saveButton());
        QVERIFY(spinUntil([&] { return testsupport::toastText() == SettingsPageState::savedText; }));
        // The failed group produces no PUT at all. The edited group produces exactly one: slots
        // when delivery failed, settings when hours failed.
        QCOMPARE(world.bodies("PUT", world.slotsPath()).size(), hoursFail ? 0 : 1);
        QCOMPARE(world.bodies("PUT", world.settingsPath()).size(), hoursFail ? 1 : 0);
        // Clearing the log here means the checks after Retry count only requests made from this
        // point on.
        world.backend.clearRequests();

        // Retry reads the group; an edit then goes through.
        *failing = false;
        // failing was cleared just above, so the Retry read now returns the stored values.
        click(error->retryButton());
        QVERIFY(spinUntil([&] { return guardsSettled(open); }));
        if (hoursFail) {
            // The day toggles are built only after the hours read succeeds, so the test waits for
            // the toggle to exist and be visible before clicking it.
            QVERIFY(spinUntil([&] { return open.find("dayToggle_tue") && open.find("dayToggle_tue")->isVisible(); }));
            click(open.find("dayToggle_tue"));
        } else {
            QVERIFY(spinUntil([&] { return rate->isVisible() && rate->isEnabled(); }));
            // 15000 minor units are shown as 150.
            QCOMPARE(rate->text(), QStringLiteral("150"));
            retypeFee(rate, QStringLiteral("160"));
        }
        QVERIFY(spinUntil([&] { return screen->saveButton()->isEnabled(); }));
        click(screen->saveButton());
        // The save is done only when it has stopped and the page is no longer dirty.
        QVERIFY(spinUntil([&] { return !screen->state()->isSaving() && !screen->state()->isDirty(); }));
        if (hoursFail) {
            const QList<Json> sent = world.bodies("PUT", world.slotsPath());
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.first()["slots"].size(), size_t(6)); // the stored week less Tuesday
        } else {
            const QList<Json> sent = world.bodies("PUT", world.settingsPath());
            QCOMPARE(sent.size(), 1);
            // Comparing serialized text means the type must match too, not just the number. 160
            // typed becomes 16000, and the untouched per-km fee is the stored 2000 rather than a
            // default.
            QCOMPARE(json::dump(sent.first()["fixedFeeMinor"]), json::dump(Json(16000)));
            QCOMPARE(json::dump(sent.first()["extraFeePerKmMinor"]), json::dump(Json(2000)));
        }
    }

    // The service never fills unread values with defaults: a radius save
    // whose current settings cannot be read sends nothing and fails.
    void partialSaveWithUnreadSettingsFails()
    {
        SettingsWorld world;
        // Every read of delivery settings fails, so the service cannot learn the current values.
        world.backend.on("GET", "/api/v1/admin/branches/*/delivery-settings", FakeResponse::json(500, {}));
        // Only the radius is set. The other delivery values would have to come from the failed
        // read.
        BranchService::SettingsUpdate update;
        update.activeRadiusMeters = 9000;
        bool raised = false;
        try {
            // The test expects the failure to surface as an exception out of runTask, and it
            // accepts any exception type.
            runTask(BranchService::instance().updateBranchSettings(seed::branchId, update));
        } catch (...) {
            raised = true;
        }
        QVERIFY(raised);
        // Besides raising, the service must not have sent any PUT.
        QVERIFY(world.bodies("PUT", world.settingsPath()).isEmpty());
    }

    // A payment edit made while the page saves stays unsaved, keeps the page
    // dirty, and the next Save sends it.
    void paymentEditDuringSaveIsSavedNext()
    {
        using PayField = TaxPaymentSettingsState::Field;
        SettingsWorld world;
        // The POST that creates the payment record is held until created.release(), which keeps
        // the page saving while the IBAN is typed.
        FakeGate created; // the save runs while the field is edited
        world.backend.on("POST", "/api/v1/admin/payment-method-settings", [created](const FakeRequest& r) {
            Json body = r.json().value_or(Json::object());
            // The response echoes the request and adds the id "pay-online". Later saves then PUT
            // to that id, which the final scan relies on.
            body["id"] = "pay-online";
            return FakeResponse::json(200, body).held(created);
        });
        // PUTs to any payment record are answered by echoing their body.
        world.backend.on("PUT", "/api/v1/admin/payment-method-settings/*", [](const FakeRequest& r) {
            return FakeResponse::json(200, r.json().value_or(Json::object()));
        });
        OpenSettings open(1440);
        QVERIFY(open.waitLoaded());
        TaxPaymentSettingsCard* card = open.screen->paymentCard();
        // The toggles and fields only exist once the card has loaded and its skeleton is gone.
        QVERIFY(spinUntil([&] { return !card->state()->isLoading() && !card->showsSkeleton(); }));
        open.reveal(card->toggle(QStringLiteral("ONLINE")));
        // Switching ONLINE on makes its account fields appear, and the test waits for them.
        click(card->toggle(QStringLiteral("ONLINE")));
        QVERIFY(spinUntil([&] { return card->field(PayField::accountTitle)->isVisible(); }));
        // These four fields are typed before the save. The IBAN is left empty so it can be typed
        // while the save runs.
        const std::pair<PayField, const char*> typed[] = {{PayField::accountMethodName, "Bank Transfer"},
                                                          {PayField::accountTitle, "Quorvel Foods"},
                                                          {PayField::accountNumber, "0123456789012"},
                                                          {PayField::bankName, "Habib Bank"}};
        for (const auto& [field, text] : typed) {
            open.reveal(card->field(field));
            click(card->field(field));
            QTest::keyClicks(card->field(field), QString::fromUtf8(text));
        }
        // This first save blocks on the held POST.
        click(open.screen->saveButton());
        // Both the page's save status and the card's own state must report the save in flight
        // before the mid-save edit.
        QVERIFY(spinUntil([&] { return open.screen->saveStatus()->isVisible() && card->state()->isSaving(); }));
        QLineEdit* iban = card->field(PayField::iban);
        open.reveal(iban);
        click(iban);
        // This input arrives after the first save's body was built, so the first save cannot
        // include it.
        QTest::keyClicks(iban, QStringLiteral("PK36"));
        QVERIFY(card->state()->isSaving());
        // Letting the POST answer allows the first save to finish.
        created.release();
        QVERIFY(spinUntil([&] { return !open.screen->state()->isSaving(); }));
        // The mid-save edit keeps the page dirty, so the status reads as unsaved rather than
        // saved.
        QCOMPARE(open.screen->saveStatus()->text(), QStringLiteral("You have unsaved changes."));
        QVERIFY(open.screen->saveButton()->isEnabled());
        // The field now reads "PK3600". This second save goes as a PUT to pay-online, because the
        // POST created that record.
        QTest::keyClicks(iban, QStringLiteral("00"));
        click(open.screen->saveButton());
        QVERIFY(spinUntil([&] { return !open.screen->state()->isSaving() && !open.screen->state()->isDirty(); }));
        bool ibanSent = false;
        // Any PUT to the pay-online record carrying IBAN "PK3600" passes. The OR keeps a match
        // from being reset by a later request.
        for (const FakeRequest& r : world.backend.requests())
            if (r.method == "PUT" && r.target.startsWith("/api/v1/admin/payment-method-settings/pay-online"))
                ibanSent = ibanSent || json::textOf(json::find(r.json().value_or(Json()), "iban")) == "PK3600";
        QVERIFY(ibanSent);
    }

    // Typed times, with AM or PM typed last: OK takes what the field shows.
    void typedTimesGiveWhatTheFieldShows_data()
    {
        // initialHour is the hour the picker opens with. It matters when no AM or PM is typed: "9"
        // from 22:00 stays PM and gives 21:00, which is 1260 minutes.
        QTest::addColumn<int>("initialHour");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("shown");
        // "930p" gives 21*60+30 = 1290 minutes, shown as "9:30 PM". "12:05 am" gives 5 minutes,
        // and "1000a" overrides the PM start time to give 600.
        QTest::newRow("930p") << 10 << "930p" << 21 * 60 + 30 << "9:30 PM";
        QTest::newRow("0100p") << 10 << "0100p" << 13 * 60 << "1:00 PM";
        QTest::newRow("1000a on a PM time") << 22 << "1000a" << 10 * 60 << "10:00 AM";
        QTest::newRow("12:05 am") << 22 << "12:05 am" << 5 << "12:05 AM";
        QTest::newRow("7:45pm") << 9 << "7:45pm" << 19 * 60 + 45 << "7:45 PM";
        QTest::newRow("9 keeps PM") << 22 << "9" << 21 * 60 << "9:00 PM";
    }
    void typedTimesGiveWhatTheFieldShows()
    {
        QFETCH(int, initialHour);
        QFETCH(QString, typed);
        QFETCH(int, minutes);
        QFETCH(QString, shown);
        testsupport::NavigatorWindow win(1280, 720);
        QPointer<QWidget> page = win.pushPage(new QWidget);
        std::optional<TimeOfDay> answer;
        bool done = false;
        // The coroutine stores the picker's answer and sets done. The test polls done instead of
        // awaiting.
        auto ask = [&]() -> QCoro::Task<void> {
            const TimeOfDay initial{initialHour, 0};
            answer = co_await SettingsTimePicker::ask(page, initial);
            done = true;
        };
        // spawnDetached starts the coroutine without waiting on it, so the test can drive the
        // dialog while ask() is suspended.
        spawnDetached(ask());
        // The picker appears asynchronously as the navigator's top dialog.
        QVERIFY(spinUntil([&] { return qobject_cast<SettingsTimePicker*>(win.nav->topDialog()); }));
        auto* picker = qobject_cast<SettingsTimePicker*>(win.nav->topDialog());
        QTest::keyClicks(picker->timeField(), typed);
        click(picker->okButton());
        QVERIFY(spinUntil([&] { return done; }));
        QVERIFY(answer.has_value());
        QCOMPARE(answer->minutes(), minutes);
        // The formatted answer must equal the expected text, so the value returned matches what
        // the field displayed.
        QCOMPARE(formatTime12(*answer), shown);
    }

    // The typed time is taken by Return and by Enter as by OK, and Tab
    // leaves the field for Cancel and then OK, where Space answers it.
    void keysAnswerWithTheTypedTime_data()
    {
        QTest::addColumn<QString>("finish");
        QTest::newRow("Return") << "Return";
        QTest::newRow("keypad Enter") << "Enter";
        QTest::newRow("Tab to OK, Space") << "Tab";
    }
    void keysAnswerWithTheTypedTime()
    {
        QFETCH(QString, finish);
        testsupport::NavigatorWindow win(1280, 720);
        // Keyboard focus and focusWidget follow the active window, so the window is activated and
        // the test waits for that before sending keys.
        QApplication::setActiveWindow(win.nav.get());
        QVERIFY(QTest::qWaitForWindowActive(win.nav.get()));
        QPointer<QWidget> page = win.pushPage(new QWidget);
        std::optional<TimeOfDay> answer;
        bool done = false;
        auto ask = [&]() -> QCoro::Task<void> {
            const TimeOfDay initial{10, 0};
            answer = co_await SettingsTimePicker::ask(page, initial);
            done = true;
        };
        spawnDetached(ask());
        QVERIFY(spinUntil([&] { return qobject_cast<SettingsTimePicker*>(win.nav->topDialog()); }));
        auto* picker = qobject_cast<SettingsTimePicker*>(win.nav->topDialog());
        // Focus must start inside the time field, either on it or on a child such as its editor,
        // so typing needs no click.
        QVERIFY(picker->timeField()->isAncestorOf(QApplication::focusWidget())
                || QApplication::focusWidget() == picker->timeField());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("11:15 AM"));
        if (finish == QLatin1String("Return")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (finish == QLatin1String("Enter")) {
            // Keypad Enter is a separate key from Return and carries KeypadModifier.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        } else {
            QList<QWidget*> visited;
            // At most 8 Tabs keep the loop finite if OK never gets focus. Each distinct widget
            // reached is recorded in the order it was first reached.
            for (int i = 0; i < 8 && QApplication::focusWidget() != picker->okButton(); ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                if (!visited.contains(QApplication::focusWidget()))
                    visited << QApplication::focusWidget();
            }
            QCOMPARE(QApplication::focusWidget(), picker->okButton());
            const qsizetype cancelAt = visited.indexOf(picker->cancelButton());
            // Cancel must appear in the visited list before OK; otherwise Tab skipped it.
            QVERIFY2(cancelAt >= 0 && cancelAt < visited.indexOf(picker->okButton()), "Tab skipped Cancel");
            // Space activates the focused OK button.
            QTest::keyClick(picker->okButton(), Qt::Key_Space);
        }
        QVERIFY(spinUntil([&] { return done; }));
        QVERIFY(answer.has_value());
        // 11:15 AM is 11*60+15 = 675 minutes whichever key finished the input.
        QCOMPARE(answer->minutes(), 11 * 60 + 15);
    }

    // "930p" typed on the page is shown and saved as 21:30.
    void typedPmTimeIsSaved()
    {
        SettingsWorld world;
        OpenSettings open(1440);
        QVERIFY(open.waitLoaded());
        // Waiting for the end-time button means Monday's first slot row has been built. Clicking
        // its start button opens the picker, and answerTime types the time and confirms it.
        QVERIFY(spinUntil([&] { return open.find("slotEnd_mon_0"); }));
        click(open.find("slotStart_mon_0"));
        open.answerTime(QStringLiteral("930p"));
        // The start button's text shows the picked time once the answer is applied.
        QVERIFY(spinUntil([&] {
            auto* b = open.find<AppButtonBase>("slotStart_mon_0");
            return b && b->text() == QStringLiteral("9:30 PM");
        }));
        click(open.screen->saveButton());
        QVERIFY(spinUntil([&] { return !open.screen->state()->isSaving() && !open.screen->state()->isDirty(); }));
        const QList<Json> sent = world.bodies("PUT", world.slotsPath());
        QCOMPARE(sent.size(), 1);
        // The test treats dayOfWeek 1 as Monday. Its start must be 21:30 and its close must stay
        // at 23:00.
        bool monday = false;
        for (const Json& slot : sent.first()["slots"])
            if (slot["dayOfWeek"] == 1)
                monday = slot["opensAt"] == "21:30" && slot["closesAt"] == "23:00";
        QVERIFY(monday);
    }

    // The wheel over the radius slider scrolls the settings page; the radius
    // and the save bar stay as they were.
    void wheelOverSliderScrollsThePage()
    {
        SettingsWorld world;
        // The small window makes the page taller than the viewport, so the scroll bar has room to
        // move.
        OpenSettings open(700, 600);
        QVERIFY(spinUntil([&] { return guardsSettled(open); }));
        QSlider* slider = open.screen->radiusSlider();
        open.reveal(slider);
        auto* scroll = open.find<QScrollArea>("settingsScroll");
        const int before = scroll->verticalScrollBar()->value();
        const double km = open.screen->state()->delivery().radiusKm();
        // The negative delta scrolls down, which should raise the scroll bar value and leave the
        // slider alone.
        testsupport::wheelOver(slider, -3);
        // The radius must be exactly what it was before the wheel turned.
        QCOMPARE(open.screen->state()->delivery().radiusKm(), km);
        QVERIFY(scroll->verticalScrollBar()->value() > before);
        // Nothing changed, so Save stays disabled and the status still reads saved.
        QVERIFY(!open.screen->saveButton()->isEnabled());
        QCOMPARE(open.screen->saveStatus()->text(), QStringLiteral("All changes are saved."));
    }

    // The kit's rule on any page: a slider, spin box, combo box or time field
    // without focus passes the wheel to the page; with focus it takes it.
    void wheelChangesOnlyFocusedControls_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("slider") << "slider";
        QTest::newRow("spin box") << "spin";
        QTest::newRow("combo box") << "combo";
        QTest::newRow("time field") << "time";
    }
    void wheelChangesOnlyFocusedControls()
    {
        QFETCH(QString, kind);
        testsupport::NavigatorWindow win(700, 600);
        auto* body = new ScreenBody(QStringLiteral("Wheel"));
        QWidget* control = nullptr;
        std::function<QString()> value;
        if (kind == "slider") {
            auto* s = new QSlider(Qt::Horizontal);
            s->setRange(0, 100);
            s->setValue(50);
            control = s;
            value = [s] { return QString::number(s->value()); };
        } else if (kind == "spin") {
            auto* s = new QSpinBox;
            s->setValue(5);
            control = s;
            value = [s] { return QString::number(s->value()); };
        } else if (kind == "combo") {
            auto* c = new QComboBox;
            // Three items let a single wheel step change the current text.
            c->addItems({QStringLiteral("Fixed per order"), QStringLiteral("Daily salary"), QStringLiteral("None")});
            control = c;
            value = [c] { return c->currentText(); };
        } else {
            auto* t = new QTimeEdit(QTime(10, 0));
            control = t;
            value = [t] { return t->time().toString(); };
        }
        // "Before" holds focus so the control starts without it. Later, Tab from Before moves
        // focus to the control next in the layout.
        auto* before = new QPushButton(QStringLiteral("Before"));
        body->contentLayout()->addWidget(before);
        body->contentLayout()->addWidget(control);
        // The 2000 px spacing makes the content taller than the 600 px window, so the page can
        // scroll.
        body->contentLayout()->addSpacing(2000);
        win.pushPage(body);
        // The rule is checked through WheelGuard, which must be installed before any wheel is
        // sent.
        QVERIFY(WheelGuard::isInstalled());
        QVERIFY(spinUntil([&] { return control->isVisible(); }));
        before->setFocus();
        const QString start = value();
        QScrollBar* bar = body->scrollArea()->verticalScrollBar();
        testsupport::wheelOver(control, -1);
        QCOMPARE(value(), start);
        QVERIFY(!control->hasFocus());
        // The wheel went to the page instead of the control.
        QVERIFY(bar->value() > 0);

        // Aimed at (focused by a click), it takes the wheel.
        bar->setValue(0);
        testsupport::flushEvents();
        before->setFocus();
        // Tab from Before gives the control keyboard focus, and with focus it takes the wheel.
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(control->hasFocus());
        testsupport::wheelOver(control, -1);
        QVERIFY(value() != start);
    }

    // The payment settings unread: the payment card shows its failure with
    // Retry, and the save bar still saves the groups that did load, sending
    // nothing for payments.
    void failedPaymentsLeaveTheOtherGroupsSavable_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1280") << 1280 << 720;
        QTest::newRow("700") << 700 << 600;
    }
    void failedPaymentsLeaveTheOtherGroupsSavable()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        SettingsWorld world;
        const QByteArray payments = "/api/v1/admin/payment-method-settings";
        // Every read of payment settings fails, with a message body.
        world.backend.on("GET", payments, FakeResponse::json(500, {{"message", "down"}}));
        OpenSettings open(width, height);
        QVERIFY(spinUntil([&] { return guardsSettled(open); }));
        TaxPaymentSettingsCard* card = open.screen->paymentCard();
        // The card reports its failed load before the error is revealed and pictured.
        QVERIFY(spinUntil([&] { return card->state()->loadFailed(); }));
        open.reveal(card->loadError());
        QVERIFY(card->loadError()->isVisible() && card->loadError()->isRetryShown());
        auto* scroll = open.find<QScrollArea>("settingsScroll");
        // Scrolling to 12 px above the card puts it at the top of the picture.
        scroll->verticalScrollBar()->setValue(card->y() - 12);
        // waitStill lets the window settle before the render is saved.
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_payment_failed_%1").arg(width));

        // Changing the radius gives the save bar a loaded group to send.
        open.nudgeRadiusAndSave();
        QVERIFY(spinUntil([&] { return world.backend.requestsTo("PUT", world.settingsPath()).size() == 1; }));
        // Done means the page is clean and the button has left its "Saving..." label.
        QVERIFY(spinUntil([&] { return !open.screen->state()->isDirty() && open.screen->saveButton()->text() != "Saving..."; }));
        for (const FakeRequest& r : world.backend.requests())
            QVERIFY2(r.method == "GET" || !r.path.startsWith(payments), r.target.constData());
        // Saving the other groups leaves the payment card in its failed state.
        QVERIFY(card->state()->loadFailed());
    }

    // Pictures: both groups unread (their errors with Retry), the delivery
    // cards and the feature cards in order, the payment card with its boxes
    // ticked.
    void guardRenders_data() { settingstest::addWindowSizes(); }
    void guardRenders()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        // Rows at width 1280 always use height 720.
        if (width == 1280)
            height = 720;
        {
            SettingsWorld world;
            world.backend.on("GET", "/api/v1/admin/branches/*/opening-slots", FakeResponse::json(500, {}));
            world.backend.on("GET", "/api/v1/admin/branches/*/delivery-settings", FakeResponse::json(500, {}));
            OpenSettings open(width, height);
            QVERIFY(spinUntil([&] { return guardsSettled(open); }));
            // With both reads failing, the fee card's error is visible.
            QVERIFY(open.screen->feeLoadError()->isVisible());
            QVERIFY(testsupport::waitStill(open.win.nav.get()));
            testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_load_failed_%1").arg(width));
        }
        SettingsWorld world;
        OpenSettings open(width, height);
        QVERIFY(spinUntil([&] { return guardsSettled(open); }));
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_delivery_%1").arg(width));
        TaxPaymentSettingsCard* card = open.screen->paymentCard();
        QVERIFY(spinUntil([&] { return !card->state()->isLoading() && !card->showsSkeleton(); }));
        // Clicking each scope box ticks it, which must set applyToAllBranches for both online and
        // card payments.
        for (const char* name : {"onlineScope", "cardScope"}) {
            auto* box = open.find<QWidget>(QString::fromLatin1(name));
            QVERIFY(box);
            open.reveal(box);
            click(box);
        }
        QVERIFY(card->state()->online().applyToAllBranches && card->state()->card().applyToAllBranches);
        auto* scroll = open.find<QScrollArea>("settingsScroll");
        scroll->verticalScrollBar()->setValue(card->y() - 12);
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_payment_ticked_%1").arg(width));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_features_%1").arg(width));
        // The feature cards in their order.
        QStringList order;
        // Each entry is the card's y padded to 6 digits plus its name, for example "000840
        // printersCard", so sorting the text sorts by position. If the sorted list equals the
        // listed order, the cards run top to bottom in that order. Cards not found are left out,
        // and the size check below catches them.
        for (const char* name : {"printersCard", "whatsAppCard", "taxesCard", "promotionsCard", "notificationsCard"})
            if (auto* w = open.find<QWidget>(QString::fromLatin1(name)))
                order << QString::number(w->y()).rightJustified(6, QLatin1Char('0')) + QLatin1Char(' ') + name;
        QStringList sorted = order;
        sorted.sort();
        QCOMPARE(sorted, order);
        QCOMPARE(order.size(), 5);
    }

    // Pictures of the page at 1280 x 720 and 700 x 600: the delivery settings
    // unread (their cards show the error with Retry, the hours take edits),
    // loaded, and a save under way.
    void pageRenders_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1280") << 1280 << 720;
        QTest::newRow("700") << 700 << 600;
    }
    void pageRenders()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        {
            SettingsWorld world;
            world.backend.on("GET", "/api/v1/admin/branches/*/delivery-settings", FakeResponse::json(500, {}));
            OpenSettings open(width, height);
            QVERIFY(spinUntil([&] { return guardsSettled(open); }));
            QVERIFY(open.screen->radiusLoadError()->isVisible() && open.screen->feeLoadError()->isVisible());
            // Failed delivery reads leave the opening hours editable.
            QVERIFY(open.screen->state()->hours().isEditable());
            QVERIFY(testsupport::waitStill(open.win.nav.get()));
            testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_page_delivery_failed_%1").arg(width));
        }
        SettingsWorld world;
        // The settings PUT never answers, so the save stays under way for the last picture.
        world.backend.on("PUT", "/api/v1/admin/branches/*/delivery-settings", FakeResponse::hang());
        OpenSettings open(width, height);
        QVERIFY(spinUntil([&] { return guardsSettled(open); }));
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_page_loaded_%1").arg(width));
        open.nudgeRadiusAndSave();
        // The save bar's button shows "Saving..." while the held PUT is pending.
        QVERIFY(spinUntil([&] { return open.screen->saveButton()->text() == QStringLiteral("Saving..."); }));
        // The held save is on the wire (and ends with this test's backend, not in a later test's).
        QVERIFY(spinUntil([&] { return world.backend.requestsTo("PUT", world.settingsPath()).size() == 1; }));
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_page_saving_%1").arg(width));
    }
};

OVENLARK_TEST(TestSettingsGuards)
#include "tst_settings_guards.moc"
