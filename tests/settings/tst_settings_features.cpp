/*
 * Checks the settings page's feature area: order ringing (who may manage it, the master switch,
 * branch mutes, the branch list, and the card with its layout), the WhatsApp receipt card, the
 * link cards by width and role, and the broadcast dialog. Each test builds a SettingsWorld with a
 * fake backend and stored preferences, then drives either the page state through Loaded or the
 * real screen through OpenSettings. CheckingAlarm stands in for the live-order alarm worker. It
 * records each switch and check, so tests can see the order of preference writes and alarm calls.
 * Async steps run through runTask, or through spawnDetached plus spinUntil, which lets a test
 * inspect state while a step is still saving.
 */
#include "settings/settings_fixture.h"
#include "support/preference_write_failure.h"
#include "support/test_registry.h"

#include "screens/settings/settings_broadcast_dialog.h"
#include "screens/settings/settings_feature_cards.h"
#include "screens/settings/settings_screen.h"
#include "services/admin_push_notification_service.h"
#include "services/order_alert_settings_service.h"
#include "services/whatsapp_receipt_service.h"
#include "widgets/active_toggle_pill.h"
#include "widgets/app_buttons.h"
#include "widgets/plain_label.h"
#include "widgets/status_pill.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroSignal>

using namespace settingstest;
using testsupport::click;
using testsupport::spin;

namespace {

// The broadcast endpoint; tests attach held fake responses to it and count the POST requests and
// bodies recorded for it.
const QString kAlertsPath = QStringLiteral("/api/v1/admin/notifications/broadcast");

// The new-order alarm's worker, recording each switch with the stored
// preferences as they were when it was called; it can be made to fail.
class CheckingAlarm : public LiveOrderAlarmService::Worker {
public:
    // Installing in the constructor and clearing in the destructor keeps this worker in place
    // exactly while the object lives, so each test's alarm calls reach its own recorder.
    CheckingAlarm() { LiveOrderAlarmService::installWorker(this); }
    ~CheckingAlarm() override { LiveOrderAlarmService::installWorker(nullptr); }
    // The store is invalidated first so both reads come from the preference file, not a cached
    // value. The second list gets true only when both keys already equal the requested state,
    // which proves both writes finished before the alarm was called. For example, switching off
    // after both keys were stored false records false and true. A failure is thrown after
    // recording, so a failing call still counts as a switch.
    QCoro::Task<void> setEnabled(bool enabled) override
    {
        PreferenceStore::instance().invalidate();
        const auto user = PreferenceStore::instance().getBool(OrderAlertSettingsService::userEnabledKey);
        const auto push = PreferenceStore::instance().getBool(AdminPushNotificationService::alertsEnabledKey);
        switches << enabled;
        storedWhenSwitched << (user == enabled && push == enabled);
        if (fail)
            throw std::runtime_error("alarm worker failed");
        co_return;
    }
    // Each check is counted before any wait. With holdRefresh set, the coroutine waits for the
    // gate's timeout, so the caller stays saving until release() is called. branchMutes makes the
    // gate single-shot so one release ends one wait.
    QCoro::Task<void> refreshNow() override
    {
        ++refreshes;
        if (holdRefresh)
            co_await qCoro(&gate, &QTimer::timeout);
    }
    // Lets a held check end.
    void release() { gate.start(0); }
    // switches and storedWhenSwitched grow together, one entry per setEnabled call.
    QList<bool> switches;
    QList<bool> storedWhenSwitched;
    int refreshes = 0;
    bool fail = false;
    bool holdRefresh = false;
    QTimer gate;
};

// The stored switch and mutes, read again from the preference file.
std::optional<bool> storedBool(const QString& key)
{
    // Invalidating before the read makes the result reflect what was actually written, so a test
    // can tell a stored value from one only shown on screen.
    PreferenceStore::instance().invalidate();
    return PreferenceStore::instance().getBool(key);
}
// An empty optional means the key is absent, as after the last branch mute is lifted in
// branchMutes.
std::optional<QString> storedText(const QString& key)
{
    PreferenceStore::instance().invalidate();
    return PreferenceStore::instance().getString(key);
}

// Only the id, name and address vary; every other constructor argument is the same for each branch
// these tests publish.
Branch ringingBranch(const QString& id, const QString& name, const QString& address = QString())
{
    return Branch(id, name, {}, 0, 0, {}, address, true, 3000, 0, Json::object(), std::nullopt);
}

} // namespace

class TestSettingsFeatures : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function, so timing changes made by one test do not carry into the
    // next.
    void cleanup() { Timings::reset(); }

    // Who may manage this computer's ringing: any staff role, no customer,
    // nobody signed out.
    void canManageOrderRinging_data()
    {
        // Each row pairs a role with whether ringing may be managed; the last row has no role at
        // all.
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("owner") << "TENANT_OWNER" << true;
        QTest::newRow("manager") << "BRANCH_MANAGER" << true;
        QTest::newRow("dispatcher") << "DISPATCHER" << true;
        QTest::newRow("customer") << "CUSTOMER" << false;
        QTest::newRow("signed out") << QString() << false;
    }
    void canManageOrderRinging()
    {
        QFETCH(QString, role);
        QFETCH(bool, allowed);
        // The world's flag is true only for rows with a role; the signed-out row builds it with
        // false and signs no one in.
        SettingsWorld world(!role.isEmpty());
        if (!role.isEmpty())
            world.signInAs(role);
        // Read straight from OrderRingingState, with no page loaded.
        QCOMPARE(OrderRingingState::canManage(), allowed);
    }

    // The master switch: shown at once, the three steps in order (the alarm
    // after both preferences are written), the mutes kept across off and on.
    void ringingMasterSwitch()
    {
        SettingsWorld world;
        CheckingAlarm alarm;
        // The second branch is muted through the service before the page loads, so the page starts
        // enabled with exactly one stored mute.
        runTask(OrderAlertSettingsService::instance().setBranchRingingEnabled(seed::secondBranchId, false));
        Loaded l;
        QVERIFY(spinUntil([&] { return l.state.ringing().isLoaded(); }));
        QVERIFY(l.waitLoaded());
        QVERIFY(l.state.ringing().isEnabled());
        QCOMPARE(l.state.ringing().mutedBranchIds(), QStringList{seed::secondBranchId});

        bool done = false;
        // Run detached so the test can look at the state while the switch is still saving.
        auto off = [&]() -> QCoro::Task<void> {
            co_await l.state.ringing().setEnabled(false);
            done = true;
        };
        spawnDetached(off());
        // Checked before any spinning: the shown value flips as soon as the call starts, ahead of
        // the writes and the alarm call.
        QVERIFY(!l.state.ringing().isEnabled());
        QVERIFY(spinUntil([&] { return done; }));
        QVERIFY(!l.state.ringing().isSaving());
        // One alarm call with false; the true in storedWhenSwitched shows both keys were written
        // before that call.
        QCOMPARE(alarm.switches, QList<bool>{false});
        QCOMPARE(alarm.storedWhenSwitched, QList<bool>{true});
        // Turning ringing off leaves the mute set untouched, both in memory and as it was loaded.
        QCOMPARE(l.state.ringing().mutedBranchIds(), QStringList{seed::secondBranchId});
        QCOMPARE(storedBool(OrderAlertSettingsService::userEnabledKey), std::optional<bool>(false));
        QCOMPARE(storedBool(AdminPushNotificationService::alertsEnabledKey), std::optional<bool>(false));

        // Switching back on reaches the alarm a second time; with the second branch still muted,
        // one of the two branches is enabled.
        runTask(l.state.ringing().setEnabled(true));
        QCOMPARE(alarm.switches, (QList<bool>{false, true}));
        QCOMPARE(l.state.ringing().mutedBranchIds(), QStringList{seed::secondBranchId});
        QCOMPARE(l.state.ringing().enabledCount(), 1);
    }

    // Failures: a failed write calls no alarm; a failing alarm leaves both
    // writes; either way the shown value goes back with the generic text.
    void ringingFailures()
    {
        SettingsWorld world;
        CheckingAlarm alarm;
        Loaded l;
        QVERIFY(spinUntil([&] { return l.state.ringing().isLoaded(); }));
        {
            // The write failure lasts only for this block, so later writes in the test succeed.
            testsupport::ScopedPreferenceWriteFailure failing;
            runTask(l.state.ringing().setEnabled(false));
        }
        // The write fails before the alarm step, so the alarm is never called.
        QVERIFY(alarm.switches.isEmpty());
        // The shown value goes back to enabled after the failed save.
        QVERIFY(l.state.ringing().isEnabled());
        QVERIFY(!l.state.ringing().isSaving());
        QCOMPARE(l.lastText(), UserMessage::genericFailureText);

        // Now the writes succeed and the alarm throws after recording its switch.
        alarm.fail = true;
        // Cleared so lastText reports only the message from this attempt.
        l.messages.clear();
        runTask(l.state.ringing().setEnabled(false));
        QCOMPARE(alarm.switches, QList<bool>{false});
        // The page shows enabled again, but the checks below find both keys stored as false: the
        // writes are not rolled back when the alarm fails.
        QVERIFY(l.state.ringing().isEnabled());
        QCOMPARE(l.lastText(), UserMessage::genericFailureText);
        QCOMPARE(storedBool(OrderAlertSettingsService::userEnabledKey), std::optional<bool>(false));
        QCOMPARE(storedBool(AdminPushNotificationService::alertsEnabledKey), std::optional<bool>(false));

        // A branch mute that cannot be stored: the set comes back.
        l.messages.clear();
        {
            testsupport::ScopedPreferenceWriteFailure failing;
            runTask(l.state.ringing().setBranchEnabled(seed::branchId, false));
        }
        // The optimistic mute is removed again, leaving the set empty as before the failed call.
        QVERIFY(l.state.ringing().mutedBranchIds().isEmpty());
        QCOMPARE(l.lastText(), UserMessage::genericFailureText);
    }

    // Branch mutes: the set changes at once; the alarm checks again only
    // while ringing is on; the stored list goes when the last mute goes; a
    // tap while saving does nothing.
    void branchMutes()
    {
        SettingsWorld world;
        CheckingAlarm alarm;
        // Ringing is switched on first so the mute below triggers an alarm check; the resulting
        // switch is cleared so it does not count later.
        runTask(LiveOrderAlarmService::instance().setEnabled(true)); // as after sign-in
        alarm.switches.clear();
        alarm.gate.setSingleShot(true);
        alarm.holdRefresh = true; // the change stays saving until the alarm has checked
        Loaded l;
        QVERIFY(spinUntil([&] { return l.state.ringing().isLoaded(); }));
        QVERIFY(l.waitLoaded());
        bool done = false;
        auto mute = [&]() -> QCoro::Task<void> {
            // The id is padded with spaces; the check below finds it stored trimmed.
            co_await l.state.ringing().setBranchEnabled(QStringLiteral("  ") + seed::branchId + QStringLiteral(" "), false);
            done = true;
        };
        spawnDetached(mute());
        // The mute shows at once, and the change stays saving because refreshNow is waiting on the
        // gate.
        QCOMPARE(l.state.ringing().mutedBranchIds(), QStringList{seed::branchId});
        QVERIFY(l.state.ringing().isSaving());
        // Neither call changes anything: the second branch stays unmuted and the master switch
        // stays on.
        runTask(l.state.ringing().setBranchEnabled(seed::secondBranchId, false)); // ignored while saving
        runTask(l.state.ringing().setEnabled(false));                            // so is the master switch
        QVERIFY(l.state.ringing().isEnabled());
        // Opens the gate so the held check, and with it the pending mute, can finish.
        alarm.release();
        QVERIFY(spinUntil([&] { return done; }));
        alarm.holdRefresh = false;
        QCOMPARE(l.state.ringing().mutedBranchIds(), QStringList{seed::branchId});
        // Only the first mute caused a check; the two calls ignored while saving caused none.
        QCOMPARE(alarm.refreshes, 1);
        const QString key = OrderAlertSettingsService::mutedBranchIdsKey;
        // Mutes are stored as a JSON array of ids, here one element long.
        QCOMPARE(storedText(key), std::optional<QString>(QStringLiteral("[\"%1\"]").arg(seed::branchId)));

        // With ringing off, lifting the last mute causes no check, and the stored key is removed
        // rather than left as an empty list.
        runTask(l.state.ringing().setEnabled(false));
        runTask(l.state.ringing().setBranchEnabled(seed::branchId, true));
        QCOMPARE(alarm.refreshes, 1); // ringing is off: no check
        QVERIFY(l.state.ringing().mutedBranchIds().isEmpty());
        QCOMPARE(storedText(key), std::optional<QString>());
        // A blank id is ignored after trimming, so the set stays empty.
        runTask(l.state.ringing().setBranchEnabled(QStringLiteral(" "), false)); // blank id: nothing
        QVERIFY(l.state.ringing().mutedBranchIds().isEmpty());
    }

    // The listed branches and the status line, from the list the page shows.
    void ringingBranchList()
    {
        SettingsWorld world;
        Loaded l;
        QVERIFY(l.waitLoaded());
        QVERIFY(spinUntil([&] { return l.state.ringing().isLoaded(); }));
        // Emits the branch stream's published signal directly, so the page state sees a new list
        // without a backend round trip.
        auto publish = [](const QList<Branch>& list) { emit BranchService::instance().branchesStream()->published(list); };

        // A branch whose id trims to empty is dropped, leaving no branches and the "none found"
        // status line.
        publish({ringingBranch(QStringLiteral("  "), QStringLiteral("Blank"))});
        QVERIFY(l.state.ringing().branches().isEmpty());
        QCOMPARE(l.state.ringing().statusText(), QStringLiteral("No accessible branches found."));

        // Ids are trimmed before comparing, so the first and third records share an id and
        // collapse into one. The second record keeps its place even though its name is blank,
        // giving two listed branches.
        publish({ringingBranch(seed::branchId, QStringLiteral("Central"), QStringLiteral("Mall Road")),
                 ringingBranch(QStringLiteral(" ") + seed::secondBranchId, QStringLiteral("   ")),
                 ringingBranch(seed::branchId + QStringLiteral(" "), QStringLiteral("Central (new)"))});
        const auto listed = l.state.ringing().branches();
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.at(0).id, seed::branchId);
        QCOMPARE(listed.at(0).name, QStringLiteral("Central (new)")); // the later record, at the first one's place
        QCOMPARE(listed.at(1).id, seed::secondBranchId);
        QCOMPARE(l.state.ringing().statusText(), QStringLiteral("The phone rings only for enabled branches."));

        // A muted id of no listed branch counts for nothing and stays stored.
        runTask(l.state.ringing().setBranchEnabled(QStringLiteral("gone-branch"), false));
        QCOMPARE(l.state.ringing().enabledCount(), 2);
        // With both listed branches muted, the count drops to 0 and the status line changes, while
        // the master switch stays on.
        runTask(l.state.ringing().setBranchEnabled(seed::branchId, false));
        runTask(l.state.ringing().setBranchEnabled(seed::secondBranchId, false));
        QCOMPARE(l.state.ringing().enabledCount(), 0);
        QCOMPARE(l.state.ringing().statusText(), QStringLiteral("All branches are muted. The phone will not ring."));
        QVERIFY(l.state.ringing().isEnabled());
        // The unknown id stays in the mute set and is not pruned against the list.
        QVERIFY(l.state.ringing().mutedBranchIds().contains(QStringLiteral("gone-branch")));
    }

    // The card on the page: clicks on the master switch and a branch's
    // switch reach the stored form; the list hides while ringing is off.
    void ringingCardWithClicks()
    {
        SettingsWorld world;
        // Uses the session tests' recording alarm instead of CheckingAlarm; the checks below read
        // its switches and refreshes.
        sessiontest::RecordingAlarm alarm;
        OpenSettings open(1440);
        QVERIFY(open.waitLoaded());
        auto* card = open.find<SettingsRingingCard>("ringingCard");
        QVERIFY(card);
        // Clicks only work once the state has loaded and the switch is enabled, so the test waits
        // for both.
        QVERIFY(spinUntil([&] { return open.screen->state()->ringing().isLoaded() && card->masterToggle()->isEnabled(); }));
        // Scrolled into view so the synthetic clicks land on the card.
        open.reveal(card);
        QCOMPARE(card->headerPill()->label(), QStringLiteral("Enabled"));
        QVERIFY(card->branchSection()->isVisible());
        // The count pill reads enabled branches over listed ones, here 2 of 2.
        QCOMPARE(card->countPill()->label(), QStringLiteral("2/2"));

        // The header pill and the hidden branch section change straight after the click, before
        // saving ends.
        click(card->masterToggle());
        QCOMPARE(card->headerPill()->label(), QStringLiteral("Muted"));
        QVERIFY(!card->branchSection()->isVisible());
        QVERIFY(spinUntil([&] { return !open.screen->state()->ringing().isSaving(); }));
        QCOMPARE(storedBool(OrderAlertSettingsService::userEnabledKey), std::optional<bool>(false));
        // Switching back on shows the branch list again.
        click(card->masterToggle());
        QVERIFY(spinUntil([&] { return !open.screen->state()->ringing().isSaving(); }));
        QVERIFY(card->branchSection()->isVisible());

        // Muting the second branch from its own switch stores its id and drops the count to 1/2.
        click(card->branchToggle(seed::secondBranchId));
        QVERIFY(spinUntil([&] { return !open.screen->state()->ringing().isSaving(); }));
        QCOMPARE(storedText(OrderAlertSettingsService::mutedBranchIdsKey),
                 std::optional<QString>(QStringLiteral("[\"%1\"]").arg(seed::secondBranchId)));
        QVERIFY(!card->branchToggle(seed::secondBranchId)->isActive());
        QCOMPARE(card->countPill()->label(), QStringLiteral("1/2"));
        // The two master clicks gave off then on, and the one branch mute made a single check
        // because ringing was on.
        QCOMPARE(alarm.switches, (QList<bool>{false, true}));
        QCOMPARE(alarm.refreshes, 1);
    }

    // Layout by the card's width and the window's band.
    void ringingCardLayout_data()
    {
        // Expected toggle track sizes per window width, for the master switch, a branch row, and a
        // branch chip.
        QTest::addColumn<int>("width");
        QTest::addColumn<QSizeF>("master");
        QTest::addColumn<QSizeF>("row");
        QTest::addColumn<QSizeF>("chip");
        QTest::newRow("1440") << 1440 << QSizeF(50, 26) << QSizeF(48, 26) << QSizeF(44, 24);
        QTest::newRow("1000") << 1000 << QSizeF(54, 28) << QSizeF(52, 28) << QSizeF(48, 26);
        QTest::newRow("700") << 700 << QSizeF(62, 30) << QSizeF(58, 30) << QSizeF(48, 26);
    }
    void ringingCardLayout()
    {
        QFETCH(int, width);
        QFETCH(QSizeF, master);
        QFETCH(QSizeF, row);
        QFETCH(QSizeF, chip);
        SettingsWorld world;
        OpenSettings open(width);
        QVERIFY(open.waitLoaded());
        auto* card = open.find<SettingsRingingCard>("ringingCard");
        QVERIFY(spinUntil([&] { return open.screen->state()->ringing().isLoaded(); }));
        // The layout mode can settle after the card is shown, so the test waits until it matches
        // the card's width against wideWidth.
        QVERIFY(spinUntil([&] { return card->isWideLayout() == (card->width() >= SettingsRingingCard::wideWidth); }));
        QCOMPARE(card->masterToggle()->trackRect().size(), master);
        // The wide layout uses chip-sized branch toggles; otherwise they are row-sized.
        QCOMPARE(card->branchToggle(seed::branchId)->trackRect().size(), card->isWideLayout() ? chip : row);
        // Inner width of the branch panel: the card's width minus its side padding and another 24.
        // For example, a card 600 wide with 20 padding on each side gives 536.
        const int panelInner = card->width() - card->padding().left() - card->padding().right() - 24;
        // Two chip columns appear only in the wide layout when that inner width reaches
        // twoColumnWidth; otherwise there is one.
        QCOMPARE(card->chipColumns(), card->isWideLayout() && panelInner >= SettingsRingingCard::twoColumnWidth ? 2 : 1);
        QCOMPARE(card->branchItems().size(), 2);
        // Two columns put the two branches on one row; one column stacks the second below the
        // first.
        if (card->isWideLayout() && card->chipColumns() == 2)
            QCOMPARE(card->branchItems().at(0)->y(), card->branchItems().at(1)->y());
        else
            QVERIFY(card->branchItems().at(0)->y() < card->branchItems().at(1)->y());
        // No Android rows at any width.
        QVERIFY(!card->findChild<QWidget*>(QStringLiteral("autostartRow")));
        QVERIFY(!card->findChild<QWidget*>(QStringLiteral("batteryRow")));
    }

    // WhatsApp receipts: Off and disabled until read; a click shows On at
    // once and tells; a failed write turns it back with the generic text.
    void whatsAppCard()
    {
        SettingsWorld world;
        // Reset so receipt state from an earlier test does not carry into this one.
        WhatsAppReceiptService::instance().resetForTests();
        OpenSettings open(1280, 720);
        auto* card = open.find<SettingsWhatsAppCard>("whatsAppCard");
        QVERIFY(card);
        // Before the setting is read, the pill shows Off; it stays Off after loading because
        // nothing is stored yet.
        QCOMPARE(card->pill()->label(), QStringLiteral("Off"));
        QVERIFY(open.waitLoaded());
        QVERIFY(spinUntil([&] { return card->toggle()->isEnabled(); }));
        QCOMPARE(card->pill()->label(), QStringLiteral("Off"));
        open.reveal(card);
        // The pill and the toggle change at once, before the write ends.
        click(card->toggle());
        QCOMPARE(card->pill()->label(), QStringLiteral("On"));
        QVERIFY(card->toggle()->isActive());
        QVERIFY(spinUntil([&] { return testsupport::toastText() == QStringLiteral("WhatsApp receipts enabled."); }));
        QVERIFY(spinUntil([&] { return card->toggle()->isEnabled(); }));
        QCOMPARE(card->pill()->label(), QStringLiteral("On"));
        // The service itself reports the new value, not just the card.
        QVERIFY(runTask(WhatsAppReceiptService::instance().isAutoSendEnabled()));

        {
            testsupport::ScopedPreferenceWriteFailure failing;
            // This click turns receipts off, the write fails, and after the generic toast the card
            // and service are both still on.
            click(card->toggle());
            QVERIFY(spinUntil([&] { return testsupport::toastText() == UserMessage::genericFailureText; }));
        }
        QVERIFY(spinUntil([&] { return card->toggle()->isEnabled(); }));
        QCOMPARE(card->pill()->label(), QStringLiteral("On"));
        QVERIFY(runTask(WhatsAppReceiptService::instance().isAutoSendEnabled()));
    }

    // Link cards: the button beside the title from a card of 430, across
    // the card below; heights by window; Promotions and Notifications for
    // owners and managers only.
    void linkCards_data()
    {
        // Expected link button heights per window width.
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1440") << 1440 << 38;
        QTest::newRow("1000") << 1000 << 40;
        QTest::newRow("700") << 700 << 46;
    }
    void linkCards()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        SettingsWorld world;
        OpenSettings open(width);
        QVERIFY(open.waitLoaded());
        // All three link cards are shown for the world's default user, and each places its button
        // beside the title only from rowWidth up.
        for (const char* name : {"printersCard", "promotionsCard", "notificationsCard"}) {
            auto* card = open.find<SettingsLinkCard>(QString::fromLatin1(name));
            QVERIFY2(card && card->isVisible(), name);
            QCOMPARE(card->button()->height(), height);
            QCOMPARE(card->buttonBeside(), card->width() >= SettingsLinkCard::rowWidth);
        }
        // A narrow card puts its button under the title, across the card.
        auto* card = open.find<SettingsLinkCard>("printersCard");
        // A fixed width of 400 forces the narrow layout.
        card->setFixedWidth(400);
        QVERIFY(spinUntil([&] { return !card->buttonBeside(); }));
        // In the narrow layout the button spans the card's full width inside its padding.
        QVERIFY(spinUntil([&] { return card->button()->width() == card->width() - card->padding().left() - card->padding().right(); }));

        // A new page is opened after signing in as a dispatcher. It hides Promotions and
        // Notifications and keeps the other cards.
        world.signInAs(QStringLiteral("DISPATCHER"));
        OpenSettings other(width);
        QVERIFY(other.waitLoaded());
        QVERIFY(!other.find<QWidget>("promotionsCard")->isVisible());
        QVERIFY(!other.find<QWidget>("notificationsCard")->isVisible());
        QVERIFY(other.find<QWidget>("printersCard")->isVisible());
        QVERIFY(other.find<QWidget>("whatsAppCard")->isVisible());
        QVERIFY(other.find<QWidget>("ringingCard")->isVisible());
    }

    // The broadcast, as a user sends it: the title and message typed, Send
    // clicked; the body is trimmed; the dialog closes with the toast.
    void broadcastWithClicksAndKeys()
    {
        SettingsWorld world;
        OpenSettings open(1440);
        QVERIFY(open.waitLoaded());
        SettingsBroadcastDialog* dialog = open.openBroadcast();
        QVERIFY(dialog);
        // Send starts disabled, and a message that is only spaces keeps it disabled.
        QVERIFY(!dialog->sendButton()->isEnabled());
        testsupport::typeInto(dialog->messageField(), QStringLiteral("   "));
        QVERIFY(!dialog->sendButton()->isEnabled());
        testsupport::typeInto(dialog->titleField(), QStringLiteral("  Eid hours "));
        // Selecting all makes the next typing replace the blank text instead of adding to it.
        dialog->messageField()->selectAll();
        testsupport::typeInto(dialog->messageField(), QStringLiteral("  Open till 2am tonight  "));
        QVERIFY(dialog->sendButton()->isEnabled());
        // The counter counts the untrimmed text: 21 characters plus two leading and two trailing
        // spaces gives 25.
        QCOMPARE(dialog->messageCounter()->text(), QStringLiteral("25/99"));
        click(dialog->sendButton());
        QVERIFY(spinUntil([&] { return testsupport::toastText() == QStringLiteral("Notification sent."); }));
        // The dialog closes after a successful send, leaving no open dialogs.
        QVERIFY(spinUntil([&] { return open.win.nav->openDialogCount() == 0; }));
        const QList<Json> bodies = world.bodies("POST", kAlertsPath.toUtf8());
        QCOMPARE(bodies.size(), 1);
        // Both title and text reach the backend trimmed.
        QCOMPARE(json::dump(bodies.first()), json::dump((Json{{"title", "Eid hours"}, {"text", "Open till 2am tonight"}})));

        // A blank title goes as "Notification"; each opening starts empty.
        dialog = open.openBroadcast();
        // The new dialog starts empty even though the last one was sent with text.
        QVERIFY(dialog->titleField()->text().isEmpty());
        testsupport::typeInto(dialog->titleField(), QStringLiteral("   "));
        testsupport::typeInto(dialog->messageField(), QStringLiteral("Hi"));
        click(dialog->sendButton());
        // A title of only spaces is sent as "Notification".
        QVERIFY(spinUntil([&] { return world.bodies("POST", kAlertsPath.toUtf8()).size() == 2; }));
        QCOMPARE(json::dump(world.bodies("POST", kAlertsPath.toUtf8()).last()),
                 json::dump((Json{{"title", "Notification"}, {"text", "Hi"}})));
    }

    // The fields' limits count characters as seen; a 100th is refused.
    void broadcastLimits()
    {
        SettingsWorld world;
        OpenSettings open(1000);
        QVERIFY(open.waitLoaded());
        SettingsBroadcastDialog* dialog = open.openBroadcast();
        // An escaped UTF-8 character; the counter checks below show it counts as one character, as
        // seen.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x8D\x95");
        testsupport::typeInto(dialog->messageField(), QString(98, 'm'));
        // Sent as key text so it arrives as typed input after 98 ordinary characters, filling the
        // field to 99.
        QTest::sendKeyEvent(QTest::Click, dialog->messageField(), Qt::Key_unknown, emoji, Qt::NoModifier);
        // The field is full at 99, so this extra key is refused.
        QTest::keyClicks(dialog->messageField(), QStringLiteral("x"));
        QCOMPARE(dialog->messageField()->toPlainText(), QString(98, 'm') + emoji);
        QCOMPARE(dialog->messageCounter()->text(), QStringLiteral("99/99"));
        testsupport::typeInto(dialog->titleField(), QString(59, 't'));
        // Insert acts like a paste. Only the first character fits into the last free place (59 + 1
        // = 60), and "tail" is dropped.
        dialog->titleField()->insert(emoji + QStringLiteral("tail")); // a paste
        QCOMPARE(dialog->titleField()->text(), QString(59, 't') + emoji);
        QCOMPARE(dialog->titleCounter()->text(), QStringLiteral("60/60"));

        // Escape and a click beside it leave it open.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::mouseClick(open.win.nav.get(), Qt::LeftButton, {}, QPoint(5, 5));
        testsupport::flushEvents();
        QCOMPARE(open.win.nav->topDialog(), dialog);
        click(dialog->cancelButton());
        QVERIFY(spinUntil([&] { return open.win.nav->openDialogCount() == 0; }));
        // Cancelling sends nothing to the backend.
        QVERIFY(world.bodies("POST", kAlertsPath.toUtf8()).isEmpty());
    }

    // While a send runs, Cancel and Send are disabled and no second dialog
    // opens; a failure keeps the text and enables Send again.
    void broadcastWhileSendingAndFailing()
    {
        SettingsWorld world;
        FakeGate answer;
        // The backend answers 500, but only once the gate is released, so the send stays in flight
        // until then.
        world.backend.on("POST", kAlertsPath.toUtf8(), FakeResponse::json(500, {{"message", "down"}}).held(answer));
        OpenSettings open(1440);
        QVERIFY(open.waitLoaded());
        SettingsBroadcastDialog* dialog = open.openBroadcast();
        testsupport::typeInto(dialog->messageField(), QStringLiteral("Hello"));
        click(dialog->sendButton());
        // Waiting for the recorded request ensures the send is really running before buttons are
        // checked.
        QVERIFY(spinUntil([&] { return world.backend.requestsTo("POST", kAlertsPath.toUtf8()).size() == 1; }));
        QVERIFY(open.screen->state()->broadcast().isSending());
        QVERIFY(!dialog->cancelButton()->isEnabled());
        QVERIFY(!dialog->sendButton()->isEnabled());
        // Trying to open the dialog again while sending adds no second dialog.
        runTask(SettingsBroadcastDialog::open(open.screen, &open.screen->state()->broadcast()));
        QCOMPARE(open.win.nav->openDialogCount(), 1);
        QVERIFY(open.screen->state()->broadcast().isSending());
        answer.release();
        // The backend's own message is not shown; the user sees the generic failure text.
        QVERIFY(spinUntil([&] { return testsupport::toastText() == UserMessage::genericFailureText; }));
        QVERIFY(spinUntil([&] { return dialog->sendButton()->isEnabled() && dialog->cancelButton()->isEnabled(); }));
        // The typed text survives the failure, and the same dialog stays on top.
        QCOMPARE(dialog->messageField()->toPlainText(), QStringLiteral("Hello"));
        QCOMPARE(open.win.nav->topDialog(), dialog);
        click(dialog->cancelButton());
        QVERIFY(spinUntil([&] { return open.win.nav->openDialogCount() == 0; }));
    }

    // The page closed while a send runs: the send still reaches the backend,
    // and nothing is shown.
    void broadcastAfterClose()
    {
        SettingsWorld world;
        FakeGate answer;
        // A held success answer, so the page can be closed while the request is still outstanding.
        world.backend.on("POST", kAlertsPath.toUtf8(), FakeResponse::json(204, {}).held(answer));
        Loaded l;
        QVERIFY(l.waitLoaded());
        bool done = false;
        // Starts true so the check below shows that send really returned false.
        bool sent = true;
        auto run = [&]() -> QCoro::Task<void> {
            sent = co_await l.state.broadcast().send(QStringLiteral("Closing early"), QString());
            done = true;
        };
        spawnDetached(run());
        QVERIFY(spinUntil([&] { return world.backend.requestsTo("POST", kAlertsPath.toUtf8()).size() == 1; }));
        // Closing the page while the request is held.
        l.state.close();
        testsupport::flushEvents();
        QVERIFY(!done); // not aborted with the page's loads (an abort ends it at once)
        answer.release();
        QVERIFY(spinUntil([&] { return done; }));
        // Even though the backend answers 204, send yields false once the page is closed, and no
        // message is shown.
        QVERIFY(!sent);
        QVERIFY(l.messages.isEmpty());
        // Closing did not cause a retry or a second request.
        QCOMPARE(world.backend.requestsTo("POST", kAlertsPath.toUtf8()).size(), 1);
    }

    // Pictures of the cards and the dialog for review.
    void renders_data()
    {
        // One row per window size shared by the settings tests; each row supplies width and
        // height.
        settingstest::addWindowSizes();
    }
    void renders()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        SettingsWorld world;
        FakeGate sending; // the send stays in flight until its picture is taken
        world.backend.on("POST", kAlertsPath.toUtf8(), FakeResponse::json(204, {}).held(sending));
        sessiontest::RecordingAlarm alarm;
        OpenSettings open(width, height);
        QVERIFY(open.waitLoaded());
        SettingsPageState* state = open.screen->state();
        // Shots are taken only after both ringing and receipt settings have loaded, so the cards
        // show real values.
        QVERIFY(spinUntil([&] { return state->ringing().isLoaded() && state->whatsAppReceipt().isLoaded(); }));
        auto* ringing = open.find<SettingsRingingCard>("ringingCard");
        auto* scroll = open.find<QScrollArea>("settingsScroll");
        auto shot = [&](QWidget* shown, const QString& name) {
            // The card at the top of the view.
            scroll->verticalScrollBar()->setValue(shown->mapTo(scroll->widget(), QPoint(0, 0)).y() - 12);
            // Waits for the window to stop changing so the saved picture is stable.
            QVERIFY(testsupport::waitStill(open.win.nav.get()));
            testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_%1_%2").arg(name).arg(width));
        };
        shot(ringing, QStringLiteral("ringing_on"));
        // Muting both branches gives the "all muted" picture; switching ringing off then gives the
        // "off" picture.
        runTask(state->ringing().setBranchEnabled(seed::branchId, false));
        runTask(state->ringing().setBranchEnabled(seed::secondBranchId, false));
        shot(ringing, QStringLiteral("ringing_all_muted"));
        runTask(state->ringing().setEnabled(false));
        shot(ringing, QStringLiteral("ringing_off"));
        // Receipts are switched on before the shot that shows the link cards.
        runTask(state->whatsAppReceipt().setEnabled(true));
        shot(open.find<QWidget>("notificationsCard"), QStringLiteral("links"));

        SettingsBroadcastDialog* dialog = open.openBroadcast();
        QVERIFY(dialog);
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_broadcast_empty_%1").arg(width));
        testsupport::typeInto(dialog->titleField(), QStringLiteral("Eid timings"));
        testsupport::typeInto(dialog->messageField(), QStringLiteral("We are open till 2am all week. Order now!"));
        // This shot is taken straight after typing, without a wait for stillness.
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_broadcast_typed_%1").arg(width));
        click(dialog->sendButton());
        testsupport::waitPastBusyDelay(); // the busy look shows only after its delay
        QVERIFY(testsupport::waitStill(open.win.nav.get()));
        testsupport::saveRender(open.win.nav.get(), QStringLiteral("settings_broadcast_sending_%1").arg(width));
        // The held gate keeps the send running while its picture is taken.
        QVERIFY(state->broadcast().isSending());
        // Releasing the answer lets the send finish and the dialog close, so the test ends with no
        // open dialog.
        sending.release();
        QVERIFY(spinUntil([&] { return open.win.nav->openDialogCount() == 0; }));
    }
};

OVENLARK_TEST(TestSettingsFeatures)
#include "tst_settings_features.moc"
