/*
 * Drives the settings page state against a fake backend, with no widgets. Each test builds a
 * SettingsWorld first, then a Loaded page, waits for the first load, and then checks the bodies
 * the backend recorded, the last toast text and the dirty and save flags. Coroutines either run to
 * their end with runTask, or start with spawnDetached and are polled with spinUntil. FakeGate
 * holds a response until it is released, which lets a test edit, switch or close while a request
 * is still open. Timings are shared across tests, so cleanup resets them.
 */
#include "settings/settings_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace settingstest;
using namespace settings_values;
using FeeField = DeliveryFeeState::FeeField;

namespace {

// The one text the page shows for a failed save, load or branch toggle. It is compared word for
// word, so any change to the page's wording must be made here too.
const QString kGeneric = QStringLiteral("Something went wrong. Please try again.");

// Builds a time picker that ignores the time it is offered and at once yields the fixed answer. A
// nullopt answer acts as a dismissed picker.
std::function<QCoro::Task<std::optional<TimeOfDay>>(TimeOfDay)> answerTime(std::optional<TimeOfDay> answer)
{
    return [answer](TimeOfDay) -> QCoro::Task<std::optional<TimeOfDay>> { co_return answer; };
}

// Writes a day's slots as "HH:MM-HH:MM" joined by commas, in stored order, so a whole day can be
// compared in one go. A day with no slots gives an empty string.
QString slotsOf(const SettingsPageState& s, const QString& day)
{
    QStringList parts;
    for (const TimeSlot& slot : s.hours().day(day).timeSlots)
        parts << formatTime24(slot.start) + "-" + formatTime24(slot.end);
    return parts.join(',');
}

} // namespace

class TestSettingsController : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test. refreshWhileBusyKeepsCopy shortens branchRefreshPeriodMs, and without
    // this reset the short period would carry into later tests.
    void cleanup() { Timings::reset(); }

    // ---- loading and delivery settings -------------------------------------------------------

    void loadsTheSelectedBranch()
    {
        SettingsWorld world;
        Loaded l;
        // Fails the test if the first load of the seeded branch does not finish; every later check
        // relies on the seeded values.
        QVERIFY(l.waitLoaded());
        QCOMPARE(l.state.selectedBranchId(), std::optional<QString>(seed::branchId));
        QCOMPARE(l.state.branchTitle(), QStringLiteral("Ovenlark Central"));
        QCOMPARE(slotsOf(l.state, "mon"), QStringLiteral("11:00-23:00"));
        // The seeded record shows a fee of 150, a rate of 20 and a radius of 8 km.
        QCOMPARE(l.state.delivery().deliveryFee(), qint64(150));
        QCOMPARE(l.state.delivery().ratePerKm(), qint64(20));
        QCOMPARE(l.state.delivery().radiusKm(), 8.0);
        QVERIFY(!l.state.isDirty());
        // A page that has just loaded has nothing to save, so Save stays off.
        QVERIFY(!l.state.canSave());
    }

    void applyDeliverySettings()
    {
        SettingsWorld world;
        Loaded l;
        QVERIFY(l.waitLoaded());
        SettingsPageState& s = l.state;
        // fixedFeeMinor 250 is 2.5 whole units, shown as 3. activeRadiusKm 20 is held at 15.
        // Values that come from the backend leave both dirty flags clear.
        s.delivery().applyDeliverySettings(*json::parse(QByteArray(R"({"fixedFeeMinor":250,"activeRadiusKm":20})")));
        QCOMPARE(s.delivery().deliveryFee(), qint64(3));
        QCOMPARE(s.delivery().radiusKm(), 15.0);
        QVERIFY(!s.delivery().isRadiusDirty());
        QVERIFY(!s.delivery().isFeeDirty());
        // Missing keys: 0, 3 and the current radius.
        s.delivery().applyDeliverySettings(Json::object());
        QCOMPARE(s.delivery().deliveryFee(), qint64(0));
        QCOMPARE(s.delivery().initialKm(), 3.0);
        QCOMPARE(s.delivery().ratePerKm(), qint64(0));
        // The radius is not reset by a missing key; it keeps the 15 from the call before.
        QCOMPARE(s.delivery().radiusKm(), 15.0);
        // A whole number is shown without decimals.
        QCOMPARE(s.delivery().feeText(FeeField::initialKm), QStringLiteral("3"));
        // Dirty edits survive a reload; the saved values follow it.
        s.delivery().setFeeText(FeeField::initialRate, QStringLiteral("40"));
        s.delivery().setRadiusKm(5);
        // The fee typed as 40 and the radius set to 5 are edits, so they survive. Only the saved
        // fee moves, to 9900 / 100 = 99.
        s.delivery().applyDeliverySettings(*json::parse(QByteArray(R"({"fixedFeeMinor":9900,"activeRadiusKm":9})")));
        QCOMPARE(s.delivery().deliveryFee(), qint64(40));
        QCOMPARE(s.delivery().savedDeliveryFee(), qint64(99));
        QCOMPARE(s.delivery().radiusKm(), 5.0);
        QVERIFY(s.delivery().isFeeDirty());
        // Back to the saved value: clean again.
        s.delivery().setFeeText(FeeField::initialRate, QStringLiteral("99"));
        QVERIFY(!s.delivery().isFeeDirty());
        // 3.00001 counts as the saved 3, so a tiny difference does not mark the fee as changed.
        s.delivery().setFeeText(FeeField::initialKm, QStringLiteral("3.00001"));
        QVERIFY(!s.delivery().isFeeDirty());
        s.delivery().setFeeText(FeeField::initialKm, QStringLiteral("2.50"));
        QCOMPARE(s.delivery().initialKm(), 2.5);
        // While editing, the text stays as typed. finishFeeEditing then rewrites it in its normal
        // form: "2.50" becomes "2.5".
        QCOMPARE(s.delivery().feeText(FeeField::initialKm), QStringLiteral("2.50"));
        s.delivery().finishFeeEditing(FeeField::initialKm);
        QCOMPARE(s.delivery().feeText(FeeField::initialKm), QStringLiteral("2.5"));
    }

    // A fee of 250 minor units shows 3 and a fee save sends 300.
    void feeSaveSendsMinorUnits()
    {
        SettingsWorld world;
        // Overrides the seeded delivery settings so the fee loads as 250 minor units.
        world.backend.on("GET", "/api/v1/admin/branches/*/delivery-settings",
                         FakeResponse::json(200, {{"activeRadiusKm", 8.0}, {"fixedFeeMinor", 250},
                                                  {"fixedFeeUptoKm", 3.0}, {"extraFeePerKmMinor", 0}}));
        Loaded l;
        QVERIFY(l.waitLoaded());
        QCOMPARE(l.state.delivery().deliveryFee(), qint64(3));
        // Only the rate is edited; the fee is not touched.
        l.state.delivery().setFeeText(FeeField::ratePerKm, QStringLiteral("15"));
        runTask(l.state.saveAllSettings());
        const QList<Json> puts = world.bodies("PUT", world.settingsPath());
        QCOMPARE(puts.size(), 1);
        // The fee goes out as the shown 3 × 100 = 300, not as the 250 that was loaded. A save of
        // any fee field therefore rewrites the fixed fee with the rounded value.
        QCOMPARE(json::dump(puts.first()["fixedFeeMinor"]), json::dump(Json(300)));
        // The typed 15 goes out as 15 × 100 = 1500.
        QCOMPARE(json::dump(puts.first()["extraFeePerKmMinor"]), json::dump(Json(1500)));
        // The hours were not edited, so no opening-slots PUT is sent.
        QCOMPARE(world.bodies("PUT", world.slotsPath()).size(), 0);
        QCOMPARE(l.lastText(), SettingsPageState::savedText);
        QVERIFY(!l.state.isDirty());
    }

    // ---- hours edits ---------------------------------------------------------------------------

    void hoursEdits()
    {
        SettingsWorld world;
        Loaded l;
        QVERIFY(l.waitLoaded());
        SettingsPageState& s = l.state;
        // 11:00-23:59 leaves no two-hour window from its end, nor from 10:00.
        s.hours().timePicker = answerTime(TimeOfDay{23, 59});
        runTask(s.hours().pickSlotTime("mon", 0, false));
        QCOMPARE(slotsOf(s, "mon"), QStringLiteral("11:00-23:59"));
        s.hours().addSlot("mon");
        // The refusal shows as a toast and leaves the day as it was.
        QCOMPARE(l.lastText(), QStringLiteral("Unable to add a non-overlapping slot. Adjust current slots first."));
        QCOMPARE(slotsOf(s, "mon"), QStringLiteral("11:00-23:59"));

        // Removing the last slot empties the day but does not close it.
        s.hours().removeSlot("mon", 0);
        QCOMPARE(slotsOf(s, "mon"), QString());
        QVERIFY(!s.hours().day("mon").off); // open without slots
        // On a day with no slots, a new slot is 10:00-22:00.
        s.hours().addSlot("mon");
        QCOMPARE(slotsOf(s, "mon"), QStringLiteral("10:00-22:00"));
        s.hours().timePicker = answerTime(TimeOfDay{12, 0});
        // Moving the end to 12:00 gives 10:00-12:00. Each addSlot after this adds a two-hour slot
        // from the previous slot's end: 12-14, 14-16, 16-18.
        runTask(s.hours().pickSlotTime("mon", 0, false));
        s.hours().addSlot("mon");
        s.hours().addSlot("mon");
        s.hours().addSlot("mon");
        QCOMPARE(slotsOf(s, "mon"), QStringLiteral("10:00-12:00,12:00-14:00,14:00-16:00,16:00-18:00"));
        // A day holds at most four slots.
        s.hours().addSlot("mon"); // a fifth is not offered
        QCOMPARE(s.hours().day("mon").timeSlots.size(), 4);

        // Time rules, each refusal with its text; the day stays as it was.
        struct Case {
            int index;
            bool start;
            TimeOfDay time;
            QString text;
        };
        // All three cases change the end of 10:00-12:00. 10:00 equals the start; 9:00 is before
        // the start; 13:00 runs into 12:00-14:00.
        const Case cases[] = {
            {0, false, {10, 0}, "Start and end time cannot be the same."},
            {0, false, {9, 0}, "End time must be later than start time. Overnight slots are not supported."},
            {0, false, {13, 0}, "Time slots cannot overlap for the same day."},
        };
        for (const Case& c : cases) {
            s.hours().timePicker = answerTime(c.time);
            runTask(s.hours().pickSlotTime("mon", c.index, c.start));
            QCOMPARE(l.lastText(), c.text);
            // Each refused pick leaves all four slots as they were.
            QCOMPARE(slotsOf(s, "mon"), QStringLiteral("10:00-12:00,12:00-14:00,14:00-16:00,16:00-18:00"));
        }
        // A dismissed picker changes nothing; an accepted start may move the slot.
        s.hours().timePicker = answerTime(std::nullopt);
        runTask(s.hours().pickSlotTime("mon", 3, true));
        // This leaves 12-14, 14-16, 16-18. A start of 8:00 for 16-18 would cover the other two and
        // is refused.
        s.hours().removeSlot("mon", 0);
        s.hours().timePicker = answerTime(TimeOfDay{8, 0});
        runTask(s.hours().pickSlotTime("mon", 2, true));
        QCOMPARE(l.lastText(), QStringLiteral("Time slots cannot overlap for the same day."));
        s.hours().timePicker = answerTime(TimeOfDay{7, 0});
        // Slot 0, 12:00-14:00, may start earlier: 7:00 gives 07:00-14:00 with no overlap.
        runTask(s.hours().pickSlotTime("mon", 0, true));
        QCOMPARE(slotsOf(s, "mon"), QStringLiteral("07:00-14:00,14:00-16:00,16:00-18:00"));

        // Closing keeps the slots; reopening shows them; a closed day without slots opens with 10-22.
        s.hours().toggleOff("tue", true);
        QVERIFY(s.hours().day("tue").off);
        s.hours().toggleOff("tue", false);
        QCOMPARE(slotsOf(s, "tue"), QStringLiteral("11:00-23:00"));
        // Wednesday loses its only slot before it is closed, so on reopening it gets the
        // 10:00-22:00 default rather than its old hours.
        s.hours().removeSlot("wed", 0);
        s.hours().toggleOff("wed", true);
        s.hours().toggleOff("wed", false);
        QCOMPARE(slotsOf(s, "wed"), QStringLiteral("10:00-22:00"));
        // Each of these hour changes counts as an unsaved edit.
        QVERIFY(s.hours().isDirty());
    }

    // ---- save all ------------------------------------------------------------------------------

    // Hours only: one opening-slots PUT, Sunday to Saturday, closed days absent,
    // no delivery settings PUT; a day emptied of slots goes as closed.
    void saveHoursOnly()
    {
        SettingsWorld world;
        Loaded l;
        QVERIFY(l.waitLoaded());
        // Sunday is closed and Tuesday is emptied. Neither may appear in the PUT.
        l.state.hours().toggleOff("sun", true);
        l.state.hours().removeSlot("tue", 0);
        QVERIFY(l.state.canSave());
        runTask(l.state.saveAllSettings());
        const QList<Json> puts = world.bodies("PUT", world.slotsPath());
        QCOMPARE(puts.size(), 1);
        QList<int> days;
        for (const Json& slot : puts.first()["slots"])
            days << slot["dayOfWeek"].get<int>();
        // dayOfWeek 0 is Sunday and 2 is Tuesday. Both are missing, and the rest run in order up
        // to Saturday, 6.
        QCOMPARE(days, (QList<int>{1, 3, 4, 5, 6}));
        // Each slot entry is sent as day, "HH:MM" opening and closing times, and isActive true.
        QCOMPARE(json::dump(puts.first()["slots"][0]), json::dump((Json{{"dayOfWeek", 1}, {"opensAt", "11:00"}, {"closesAt", "23:00"},
                                                 {"isActive", true}})));
        QCOMPARE(world.bodies("PUT", world.settingsPath()).size(), 0);
        QCOMPARE(l.lastText(), SettingsPageState::savedText);
        QVERIFY(!l.state.isDirty());
        QVERIFY(!l.state.canSave());
    }

    void saveRadius()
    {
        SettingsWorld world;
        Loaded l;
        QVERIFY(l.waitLoaded());
        l.state.delivery().setRadiusKm(7.3);
        // The radius snaps to half-kilometre steps: 7.3 becomes 7.5.
        QCOMPARE(l.state.delivery().radiusKm(), 7.5);
        runTask(l.state.saveAllSettings());
        const QList<Json> puts = world.bodies("PUT", world.settingsPath());
        QCOMPARE(puts.size(), 1);
        QCOMPARE(json::dump(puts.first()["activeRadiusKm"]), json::dump(Json(7.5)));
        // The seeded fee of 150 is sent as 150 × 100 = 15000.
        QCOMPARE(json::dump(puts.first()["fixedFeeMinor"]), json::dump(Json(15000))); // the rest as the backend has it
        QCOMPARE(world.bodies("PUT", world.slotsPath()).size(), 0);
        QVERIFY(!l.state.delivery().isRadiusDirty());
    }

    // A failing hours PUT: no payment save, no success, the generic text, every flag kept.
    void failingSaveKeepsEverything()
    {
        SettingsWorld world;
        // Only the hours PUT fails. Delivery settings and the payment card are left with their
        // defaults.
        world.backend.on("PUT", "/api/v1/admin/branches/*/opening-slots",
                         FakeResponse::json(500, {{"message", "db down"}}));
        Loaded l;
        QVERIFY(l.waitLoaded());
        FakePaymentCard card;
        l.state.setPaymentCard(&card);
        l.state.hours().removeSlot("mon", 0);
        l.state.delivery().setRadiusKm(5);
        l.state.delivery().setFeeText(FeeField::initialRate, QStringLiteral("99"));
        l.state.setPaymentDirty(true);
        runTask(l.state.saveAllSettings());
        // The save stops at the failing hours PUT. The card's save is never reached, and neither
        // is the delivery PUT checked below, so hours are sent before delivery.
        QCOMPARE(card.saves, 0);
        QCOMPARE(l.lastText(), kGeneric);
        QCOMPARE(l.messages.last().type, AppToastType::error);
        // A failed save clears none of the four dirty flags, so the next Save tries everything
        // again.
        QVERIFY(l.state.hours().isDirty() && l.state.delivery().isRadiusDirty() && l.state.delivery().isFeeDirty() && l.state.isPaymentDirty());
        QVERIFY(!l.state.isSaving());
        QCOMPARE(world.bodies("PUT", world.settingsPath()).size(), 0);
    }

    // Only the payment card dirty: only its save runs, then "Settings saved.".
    void paymentOnly()
    {
        SettingsWorld world;
        Loaded l;
        QVERIFY(l.waitLoaded());
        FakePaymentCard card;
        l.state.setPaymentCard(&card);
        l.state.setPaymentDirty(true);
        // Drops the requests made during loading, so the count below only covers the save.
        world.backend.clearRequests();
        runTask(l.state.saveAllSettings());
        QCOMPARE(card.saves, 1);
        // The fake card saves on its own; the page sends nothing to the backend for it.
        QCOMPARE(world.backend.requests().size(), 0);
        QCOMPARE(l.lastText(), SettingsPageState::savedText);
        QVERIFY(!l.state.isPaymentDirty());
        // A failing card save: no toast, still dirty.
        card.result = false;
        l.state.setPaymentDirty(true);
        l.messages.clear();
        runTask(l.state.saveAllSettings());
        QVERIFY(l.messages.isEmpty());
        QVERIFY(l.state.isPaymentDirty());
    }

    // Save is offered only while idle, loaded, with a branch and edits.
    void saveEnableMatrix()
    {
        SettingsWorld world;
        Loaded l;
        QVERIFY(l.waitLoaded());
        FakePaymentCard card;
        l.state.setPaymentCard(&card);
        QVERIFY(!l.state.canSave()); // clean
        l.state.delivery().setRadiusKm(4);
        QVERIFY(l.state.canSave());
        // A payment card that is loading or saving blocks Save, even when delivery has edits.
        card.loading = true;
        QVERIFY(!l.state.canSave());
        card.loading = false;
        card.saving = true;
        QVERIFY(!l.state.canSave());
        card.saving = false;
        // The opening-slots GET never answers, so the branch load stays in progress while canSave
        // is checked.
        world.backend.on("GET", "/api/v1/admin/branches/*/opening-slots", FakeResponse::hang());
        spawnDetached(l.state.loadBranchSettings(seed::secondBranchId));
        QVERIFY(l.state.isLoadingBranchSettings());
        QVERIFY(!l.state.canSave());
    }

    // A tap while saving is ignored; an edit during the held save stays unsaved.
    void editDuringSaveStaysDirty()
    {
        SettingsWorld world;
        world.backend.on("PUT", "/api/v1/admin/branches/*/opening-slots", [](const FakeRequest& r) {
            // Echoes the sent slots back after 300 ms, which leaves time to edit while the save is
            // in flight.
            return FakeResponse::json(200, {{"slots", r.json()->value("slots", Json::array())}}).after(300);
        });
        Loaded l;
        QVERIFY(l.waitLoaded());
        l.state.hours().removeSlot("mon", 0);
        l.state.delivery().setFeeText(FeeField::initialRate, QStringLiteral("200"));
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await l.state.saveAllSettings();
            done = true;
        };
        spawnDetached(run());
        // The save is already marked as running by the time spawnDetached returns.
        QVERIFY(l.state.isSaving());
        QVERIFY(!l.state.canSave());
        // A second save while one runs does nothing. The single slots PUT below proves it.
        spawnDetached(l.state.saveAllSettings()); // ignored
        // These edits arrive after the values were sent, so they must stay unsaved.
        l.state.hours().removeSlot("tue", 0);
        l.state.delivery().setFeeText(FeeField::initialRate, QStringLiteral("250"));
        QVERIFY(spinUntil([&] { return done; }));
        QCOMPARE(world.bodies("PUT", world.slotsPath()).size(), 1);
        QVERIFY(l.state.hours().isDirty());
        QVERIFY(l.state.delivery().isFeeDirty());
        // The saved fee is the 200 that was sent, not the 250 typed during the save. The fee
        // therefore stays dirty.
        QCOMPARE(l.state.delivery().savedDeliveryFee(), qint64(200));
        QVERIFY(l.state.isDirty());
    }

    // Closing mid-save: nothing shown, and the second PUT still goes out.
    void closingMidSave()
    {
        SettingsWorld world;
        FakeGate slotsSaved; // answered once the page has closed
        world.backend.on("PUT", "/api/v1/admin/branches/*/opening-slots", [slotsSaved](const FakeRequest& r) {
            return FakeResponse::json(200, {{"slots", r.json()->value("slots", Json::array())}}).held(slotsSaved);
        });
        // The page lives on the heap so it can be closed, and later deleted, while the held save
        // keeps running.
        auto* l = new Loaded;
        QVERIFY(l->waitLoaded());
        l->state.hours().removeSlot("mon", 0);
        l->state.delivery().setRadiusKm(6);
        // SharedTask starts the save and lets the test poll isDone without waiting on it.
        SharedTask<void> saving(l->state.saveAllSettings());
        QVERIFY(spinUntil([&] { return world.backend.requestsTo("PUT", world.slotsPath()).size() == 1; }));
        l->state.close();
        // Messages shown before the release. The count must not grow after close.
        const int before = int(l->messages.size());
        slotsSaved.release();
        // Once the held slots PUT answers, the delivery PUT still goes out, although the page is
        // closed.
        QVERIFY(spinUntil([&] { return world.backend.requestsTo("PUT", world.settingsPath()).size() == 1; }));
        // The save has run to its end: anything it had to say would be said by now.
        QVERIFY(spinUntil([&] { return saving.isDone(); }));
        testsupport::flushEvents();
        QCOMPARE(int(l->messages.size()), before);
        delete l;
    }

    // Signed out: the service refuses, the generic text shows, edits stay.
    void signedOutSaveFails()
    {
        SettingsWorld world;
        Loaded l;
        QVERIFY(l.waitLoaded());
        l.state.delivery().setRadiusKm(5);
        // Clears the session and the stored access token, and drops the store's cache, so the save
        // runs with no sign-in.
        AdminSession::resetForTests();
        PreferenceStore::instance().remove(AdminSession::accessTokenKey);
        PreferenceStore::instance().invalidate();
        runTask(l.state.saveAllSettings());
        QCOMPARE(l.lastText(), kGeneric);
        QVERIFY(l.state.delivery().isRadiusDirty());
        // No delivery PUT reaches the backend, and the radius edit is kept.
        QCOMPARE(world.bodies("PUT", world.settingsPath()).size(), 0);
    }

    // ---- loads across switches -----------------------------------------------------------------

    void heldLoadOfAnotherBranchNeverShows()
    {
        SettingsWorld world;
        Loaded l;
        QVERIFY(l.waitLoaded());
        const QByteArray first = world.slotsPath(seed::branchId);
        // Branch B's hours are 08:00-09:00, so whichever load shows can be told apart from A's
        // 06:00-07:00.
        world.backend.on("GET", "/api/v1/admin/branches/" + seed::secondBranchId.toUtf8() + "/opening-slots",
                         FakeResponse::json(200, {{"slots", Json::array({Json{{"dayOfWeek", 1}, {"opensAt", "08:00"},
                                                                              {"closesAt", "09:00"}}})}}));
        // Branch A reloaded with a held answer, then a switch to B; A's
        // answer comes only once B's hours are shown.
        BranchService::resetForTests();
        FakeGate late;
        world.backend.on("GET", first,
                         FakeResponse::json(200, {{"slots", Json::array({Json{{"dayOfWeek", 1}, {"opensAt", "06:00"},
                                                                              {"closesAt", "07:00"}}})}})
                             .held(late));
        // Starts a reload of A whose answer waits on the gate.
        SharedTask<void> held(l.state.loadBranchSettings(seed::branchId));
        // Selecting B starts B's load while A's load is still open.
        l.state.setSelectedBranch(Branch(seed::secondBranchId, "Ovenlark Harbour", {}, 0, 0, {}, {}, false, 0, 0,
                                         Json::object(), std::nullopt));
        QVERIFY(spinUntil([&] { return !l.state.isLoadingBranchSettings(); }));
        QCOMPARE(slotsOf(l.state, "mon"), QStringLiteral("08:00-09:00"));
        late.release();
        // The held load has ended too (dropped or answered late).
        QVERIFY(spinUntil([&] { return held.isDone(); }));
        testsupport::flushEvents();
        // A's late answer does not overwrite B's hours.
        QCOMPARE(slotsOf(l.state, "mon"), QStringLiteral("08:00-09:00"));
    }

    void failedLoadKeepsHours()
    {
        SettingsWorld world;
        Loaded l;
        QVERIFY(l.waitLoaded());
        BranchService::resetForTests();
        world.backend.on("GET", "/api/v1/admin/branches/*/opening-slots", FakeResponse::json(500, {}));
        runTask(l.state.loadBranchSettings(seed::branchId));
        // The failed reload keeps the hours that were shown, ends the loading state and shows the
        // generic text.
        QCOMPARE(slotsOf(l.state, "mon"), QStringLiteral("11:00-23:00"));
        QVERIFY(!l.state.isLoadingBranchSettings());
        QCOMPARE(l.lastText(), kGeneric);
    }

    // ---- branch header -------------------------------------------------------------------------

    // A stored selection that is not a UUID: the first branch is selected and stored.
    void nonUuidSelection()
    {
        // Seeds the stored selection as "branch-7".
        SettingsWorld world(true, QStringLiteral("branch-7"));
        Loaded l;
        QVERIFY(l.waitLoaded());
        QCOMPARE(l.state.selectedBranchId(), std::optional<QString>(seed::branchId));
        // The fallback is also written back to the branch service, not only to the page.
        QCOMPARE(BranchService::instance().selectedBranchIdForApi(), std::optional<QString>(seed::branchId));
        QVERIFY(l.state.canSwitchBranch());
    }

    void oneBranchNoSwitch()
    {
        SettingsWorld world;
        // The list of branches holds only the first seeded branch.
        world.backend.on("GET", "/api/v1/menu/branches/me",
                         FakeResponse::json(200, {{"branches", Json::array({seed::branches()[0]})}}));
        Loaded l;
        QVERIFY(l.waitLoaded());
        QVERIFY(!l.state.canSwitchBranch());
        // With one branch there is no switch, but the branch can still be managed.
        QVERIFY(l.state.canManage());
    }

    // A dirty screen refuses to switch; a clean one passes the current id and
    // adopts what comes back (the same branch resets the edits).
    void switching()
    {
        SettingsWorld world;
        Loaded l;
        QVERIFY(l.waitLoaded());
        std::optional<QString> askedWith;
        int asked = 0;
        std::optional<Branch> answer = l.state.selectedBranch();
        // Counts calls and records the id the picker is opened with, then yields the answer the
        // test sets.
        l.state.branchPicker = [&](std::optional<QString> id) -> QCoro::Task<std::optional<Branch>> {
            ++asked;
            askedWith = id;
            co_return answer;
        };
        l.state.delivery().setRadiusKm(5);
        // Dirty edits block the switch before the picker is asked at all.
        runTask(l.state.openBranchSelect());
        QCOMPARE(asked, 0);
        QCOMPARE(l.lastText(), SettingsPageState::switchRefusedText);
        QVERIFY(l.state.delivery().isRadiusDirty());

        l.state.delivery().setRadiusKm(8); // still marked: moving back does not clear it
        QVERIFY(l.state.delivery().isRadiusDirty());
        // The save clears the radius flag, so the page is clean again.
        runTask(l.state.saveAllSettings());
        // A fee text typed in another form than its normal one; the same
        // branch adopted again puts every field back to the record's values.
        l.state.delivery().setFeeText(FeeField::initialRate, QStringLiteral("0150"));
        // "0150" equals the saved 150, so typing it does not dirty the page.
        QVERIFY(!l.state.isDirty());
        runTask(l.state.openBranchSelect());
        QCOMPARE(asked, 1);
        // The picker is handed the id of the branch now selected.
        QCOMPARE(askedWith, std::optional<QString>(seed::branchId));
        QVERIFY(l.waitLoaded());
        // Adopting the same branch again reloads, and the fee text returns to "150".
        QCOMPARE(l.state.delivery().feeText(FeeField::initialRate), QStringLiteral("150"));
        QVERIFY(!l.state.isDirty());

        answer = std::nullopt; // Back
        runTask(l.state.openBranchSelect());
        // No answer from the picker leaves the selection as it was.
        QCOMPARE(l.state.selectedBranchId(), std::optional<QString>(seed::branchId));
    }

    // Activating asks nothing; a cancelled deactivation sends nothing; a failing one undoes the copy.
    void activation()
    {
        SettingsWorld world;
        Loaded l;
        QVERIFY(l.waitLoaded());
        // The branch PUT that carries the active flag.
        const QByteArray put = "/api/v1/menu/branches/" + seed::branchId.toUtf8();
        int prompts = 0;
        std::optional<QString> reason;
        l.state.deactivateReasonPrompt = [&](QString) -> QCoro::Task<std::optional<QString>> {
            ++prompts;
            co_return reason;
        };
        // Cancelled.
        runTask(l.state.toggleSelectedBranchActive());
        // The prompt was shown once, and its empty answer sent nothing.
        QCOMPARE(prompts, 1);
        QCOMPARE(world.backend.requestsTo("PUT", put).size(), 0);
        QVERIFY(l.state.selectedBranch()->isActive());
        QVERIFY(!l.state.isBranchToggleBusy());

        // Failing: inactive during the call, active again after.
        reason = QStringLiteral("  staff  ");
        FakeGate failing;
        // A 500 held on the gate, so the state can be checked during the call.
        world.backend.on("PUT", put, FakeResponse::json(500, {}).held(failing));
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            co_await l.state.toggleSelectedBranchActive();
            done = true;
        };
        spawnDetached(run());
        QVERIFY(spinUntil([&] { return world.backend.requestsTo("PUT", put).size() == 1; }));
        QVERIFY(!l.state.selectedBranch()->isActive());
        // The optimistic copy is inactive at once, with the reason trimmed of spaces.
        QCOMPARE(l.state.selectedBranch()->inactiveReason(), QStringLiteral("staff"));
        QVERIFY(l.state.isBranchToggleBusy());
        failing.release();
        QVERIFY(spinUntil([&] { return done; }));
        QVERIFY(l.state.selectedBranch()->isActive());
        QCOMPARE(l.lastText(), kGeneric);
        // The body holds only isActive: false; the reason is not sent.
        QCOMPARE(json::dump((*world.backend.requestsTo("PUT", put).first().json())), json::dump((Json{{"isActive", false}})));

        // Activating an inactive branch: no prompt, no reason, the toast.
        world.backend.on("PUT", put, FakeResponse::json(200, {{"id", seed::branchId.toStdString()}}));
        // Makes the selected branch inactive with reason "x", so the next toggle activates it.
        l.state.setSelectedBranch(SettingsPageState::branchWithToggledState(*l.state.selectedBranch(), "x", false));
        prompts = 0;
        runTask(l.state.toggleSelectedBranchActive());
        QCOMPARE(prompts, 0);
        QCOMPARE(l.lastText(), QStringLiteral("Ovenlark Central is now Active"));
        QCOMPARE(json::dump((*world.backend.requestsTo("PUT", put).last().json())), json::dump((Json{{"isActive", true}})));
    }

    // A list refresh while the change runs keeps the optimistic copy.
    void refreshWhileBusyKeepsCopy()
    {
        // A 30 ms period lets several list refreshes happen while the branch PUT is held.
        Timings::current().branchRefreshPeriodMs = 30;
        SettingsWorld world;
        Loaded l;
        QVERIFY(l.waitLoaded());
        const QByteArray put = "/api/v1/menu/branches/" + seed::branchId.toUtf8();
        FakeGate saved;
        world.backend.on("PUT", put, FakeResponse::json(200, {}).held(saved));
        l.state.deactivateReasonPrompt = [](QString) -> QCoro::Task<std::optional<QString>> {
            co_return QStringLiteral("maintenance");
        };
        spawnDetached(l.state.toggleSelectedBranchActive());
        const int lists = world.backend.requestsTo("GET", "/api/v1/menu/branches/me").size();
        // Waits for at least two list refreshes after the toggle began.
        QVERIFY(spinUntil([&] { return world.backend.requestsTo("GET", "/api/v1/menu/branches/me").size() > lists + 1; }));
        QVERIFY(l.state.isBranchToggleBusy());
        // The refreshed list does not undo the inactive copy while the change is running.
        QVERIFY(!l.state.selectedBranch()->isActive());
        saved.release();
        QVERIFY(spinUntil([&] { return !l.state.isBranchToggleBusy(); }));
    }

    // The edited branch gone from a new list: the first is adopted as a switch,
    // its edits dropped with a word.
    void vanishedBranch()
    {
        SettingsWorld world;
        // The first seeded branch comes second in this list, yet it is still the one selected.
        world.backend.on("GET", "/api/v1/menu/branches/me", FakeResponse::json(200, {{"branches",
            Json::array({seed::branches()[1], seed::branches()[0]})}}));
        Loaded l;
        QVERIFY(l.waitLoaded());
        QCOMPARE(l.state.selectedBranchId(), std::optional<QString>(seed::branchId));
        l.state.delivery().setRadiusKm(4);
        l.state.delivery().setFeeText(FeeField::initialRate, QStringLiteral("1"));
        // The next list no longer holds the edited branch.
        world.backend.on("GET", "/api/v1/menu/branches/me", FakeResponse::json(200, {{"branches",
            Json::array({seed::branches()[1]})}}));
        runTask(BranchService::instance().refreshBranches());
        QCOMPARE(l.state.selectedBranchId(), std::optional<QString>(seed::secondBranchId));
        // Both edits are dropped, the new branch's settings are loaded, and the service stores the
        // new choice.
        QVERIFY(!l.state.delivery().isRadiusDirty());
        QVERIFY(!l.state.delivery().isFeeDirty());
        QCOMPARE(l.state.loadedBranchId(), std::optional<QString>(seed::secondBranchId));
        QCOMPARE(l.lastText(), SettingsPageState::branchGoneText);
        QCOMPARE(BranchService::instance().selectedBranchIdForApi(), std::optional<QString>(seed::secondBranchId));
    }

    void emptyList()
    {
        SettingsWorld world;
        // The account has no branches at all.
        world.backend.on("GET", "/api/v1/menu/branches/me", FakeResponse::json(200, {{"branches", Json::array()}}));
        Loaded l;
        // Right after construction the page shows its loading body; the empty body comes only when
        // the list answers.
        QCOMPARE(l.state.body(), SettingsPageState::Body::loading);
        QVERIFY(spinUntil([&] { return l.state.body() == SettingsPageState::Body::empty; }));
        QCOMPARE(l.state.branchTitle(), QStringLiteral("No Branch"));
        QVERIFY(!l.state.canSave());
    }
};

// Registers the test class with the test registry so it runs with the rest of the suite.
OVENLARK_TEST(TestSettingsController)
#include "tst_settings_controller.moc"
