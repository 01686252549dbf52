// The new-order alarm's work with the order fixture and both platform doubles.

#include "orders/tst_alarm_fixture.h"
#include "support/test_registry.h"

#include "services/order_service.h"

#include <QFile>
#include <QTest>

using namespace testsupport;
using namespace alarmtest;

namespace {

// Whether an order list asked before `request` was still unanswered when it came.
bool unansweredBefore(const testsupport::FakeBackend& backend, const FakeRequest& request)
{
    // Every request the fake backend has recorded is scanned. This runs while `request` is being
    // handled, so any other request to the same path that has not ended was sent earlier and still
    // has no answer. Comparing serials keeps the request from matching itself.
    for (const FakeRequest& r : backend.requests()) {
        if (r.serial != request.serial && r.path == request.path && !r.ended())
            return true;
    }
    // Reached when no other request to that path is still open. That includes the case where
    // `request` is the only one recorded so far.
    return false;
}

} // namespace

// Each slot builds its own AlarmWorld and drives checks through enable() and check(). It then
// reads what the notifier and sound doubles recorded and which lists the fake backend was asked
// for.
class TestAlarm : public QObject {
    Q_OBJECT
private slots:
    // Runs after every slot and every data row. A poll period shortened by one test therefore does
    // not carry into the next.
    void cleanup() { Timings::reset(); }

    void sixWaitingOrdersGiveFourSinglesAndOneSummary()
    {
        AlarmWorld w;
        // Six PLACED orders, where the third argument orders them with o1 the newest. The ACCEPTED
        // and PREPARING orders below are not waiting, so they are neither announced nor counted.
        for (int i = 1; i <= 6; ++i)
            w.addPlaced(QStringLiteral("o%1").arg(i), branchId, i); // o1 newest
        w.world.orders.add(OrderFixture::order(QStringLiteral("taken"), branchId, QStringLiteral("ACCEPTED")));
        w.world.orders.add(OrderFixture::order(QStringLiteral("cooking"), branchId, QStringLiteral("PREPARING")));
        w.enable();

        // Notification set-up ran exactly once, and the app name was its only recorded argument.
        QCOMPARE(w.notifier.setupAppNames, QStringList{QStringLiteral("Quorvel Admin")});
        const QStringList ids = w.notifier.identifiers();
        // Worked split: six waiting orders give four single notifications for the newest (o1 to
        // o4). One summary covers the rest, 6 - 4 = 2, hence "2 more new orders". All six ids are
        // still recorded as notified.
        QCOMPARE(ids.size(), 5);
        QCOMPARE(ids.mid(0, 4), (QStringList{"quorvel-order-o1", "quorvel-order-o2", "quorvel-order-o3",
                                             "quorvel-order-o4"}));
        // The summary id ends in a varying suffix, so only its prefix is compared.
        QVERIFY(ids[4].startsWith(QStringLiteral("quorvel-order-summary-")));
        QCOMPARE(w.notifier.shown[4].title, QStringLiteral("2 more new orders"));
        QCOMPARE(w.notifier.shown[4].body, QStringLiteral("Open Live Orders to review pending orders."));
        QCOMPARE(w.notifier.shown[0].title, QStringLiteral("New order #O1"));
        QCOMPARE(w.notifier.shown[0].body,
                 QStringLiteral("Ovenlark Central - PKR 1200 - Open Live Orders to review it."));
        QCOMPARE(w.alarm->notifiedOrderIds().size(), 6);

        // The ring loops at full volume on the built-in tone, under the player id the alarm asks
        // for.
        QVERIFY(w.alarm->isRinging());
        QVERIFY(w.sound.playing);
        QVERIFY(w.sound.looping);
        QCOMPARE(w.sound.volume, 1.0);
        QCOMPARE(w.sound.lastAsset, QStringLiteral("ringtone/ring1.wav"));
        QCOMPARE(w.sound.lastPlayerId, QStringLiteral("windows_live_order_alarm"));

        // One request per branch: the NEW stage of all time, 200 rows, first page.
        const auto requests = w.world.backend.requestsTo("GET", "/api/v1/admin/orders");
        // The default world's owner watches both seeded branches, so there is one list request
        // each. Only the first request's query is checked.
        QCOMPARE(requests.size(), 2);
        QCOMPARE(admin_seed::queryValue(requests[0], "bucket"), std::optional<QString>("NEW"));
        QCOMPARE(admin_seed::queryValue(requests[0], "time"), std::optional<QString>("ALL"));
        QCOMPARE(admin_seed::queryValue(requests[0], "size"), std::optional<QString>("200"));
        QCOMPARE(admin_seed::queryValue(requests[0], "page"), std::optional<QString>("0"));

        // The same orders again: nothing new is shown and the ring goes on.
        w.check();
        // A second check over the same waiting orders adds no notification (still five). It reuses
        // the player made at the first check: one creation and one play.
        QCOMPARE(w.notifier.shown.size(), 5);
        QVERIFY(w.alarm->isRinging());
        QCOMPARE(w.sound.created, 1);
        QCOMPARE(w.sound.plays, 1);
    }

    // Rows go straight into orderTitle and orderBody through a PendingAlarmOrder, with no backend
    // involved.
    void notificationTexts_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("all parts") << "1042" << "Main" << qint64(1850) << "New order #1042"
                                   << "Main - PKR 1850 - Open Live Orders to review it.";
        // An empty number, an empty branch and a zero total each drop their part. The title loses
        // its "#" and the body keeps only its closing sentence.
        QTest::newRow("nothing known") << "" << "" << qint64(0) << "New order" << "Open Live Orders to review it.";
        QTest::newRow("no branch") << "7" << "" << qint64(99) << "New order #7"
                                   << "PKR 99 - Open Live Orders to review it.";
        // Outside text: control characters dropped, title cut to 120, body to 400.
        QTest::newRow("control characters") << "55\r\nX-Injected: 1\x1b]0;t\x07" << "Main\x1b[2J\n" << qint64(5)
                                            << "New order #55X-Injected: 1]0;t"
                                            << "Main[2J - PKR 5 - Open Live Orders to review it.";
        // Worked limits: the title is "New order #" (11 characters), 108 digits and an ellipsis,
        // 120 in all. The body is 399 characters of branch text and an ellipsis, 400 in all. The
        // branch alone fills it, so no total or closing sentence remains.
        QTest::newRow("5,000 characters")
            << QString(5000, QLatin1Char('9')) << QString(5000, QLatin1Char('b')) << qint64(5)
            << "New order #" + QString(108, QLatin1Char('9')) + QChar(0x2026) << QString(399, QLatin1Char('b')) + QChar(0x2026);
    }
    void notificationTexts()
    {
        QFETCH(QString, number);
        QFETCH(QString, branch);
        QFETCH(qint64, total);
        // The id and created time play no part in either text, so a fixed id and a null QDateTime
        // are enough.
        const PendingAlarmOrder order{QStringLiteral("id"), number, branch, total, QDateTime()};
        QTEST(NewOrderAlarmService::orderTitle(order), "title");
        QTEST(NewOrderAlarmService::orderBody(order), "body");
    }

    // A list repeating two waiting orders forty times (and the same list for
    // the second branch) announces each order once and sums up nothing.
    void repeatedRowsAnnounceEachOrderOnce()
    {
        AlarmWorld w;
        Json rows = Json::array();
        for (int i = 0; i < 40; ++i) {
            // Forty copies of each of two rows, 80 rows in all. The route below answers every list
            // request with this one page, so both branches return the same rows.
            rows.push_back(OrderFixture::order(QStringLiteral("r1"), branchId, QStringLiteral("PLACED"), 2));
            rows.push_back(OrderFixture::order(QStringLiteral("r2"), branchId, QStringLiteral("PLACED"), 3));
        }
        const Json page = {{"content", rows}};
        w.world.backend.on("GET", "/api/v1/admin/orders", FakeResponse::json(200, page));
        w.enable();
        // Repeats within a page and across branches collapse to one notification per id. With only
        // two orders there is no summary.
        QCOMPARE(w.notifier.identifiers(), (QStringList{"quorvel-order-r1", "quorvel-order-r2"}));
        QCOMPARE(w.alarm->notifiedOrderIds(), (QStringList{"r1", "r2"}));
        // A further check over the same page adds nothing.
        w.check();
        QCOMPARE(w.notifier.shown.size(), 2);
    }

    void pendingRowsUseTheAlarmKeyChains()
    {
        // The rows spell their keys three ways: snake case, camel case and a plain id. Padded
        // values and a lowercase status show that values are trimmed and status case is ignored.
        // The total comes as a string in one row and nested under bill in the other.
        const QList<Json> rows = {
            Json{{"order_id", " a "}, {"order_number", "11"}, {"status", " placed "}, {"total", "1450"},
                 {"createdAt", "2026-01-01T10:00:00Z"}},
            Json{{"orderId", "b"}, {"orderNumber", "12"}, {"status", "PLACED"}, {"bill", {{"total", 90}}},
                 {"createdAt", "not a time"}},
            Json{{"id", "  "}, {"status", "PLACED"}},             // blank id: skipped
            Json{{"id", "c"}, {"status", "ACCEPTED"}},            // not waiting
            Json{{"id", "d"}},                                    // no status
        };
        // The second argument becomes the branchName of every result.
        const QList<PendingAlarmOrder> pending = NewOrderAlarmService::pendingOrdersFromRows(rows, "Main");
        // Only a and b remain: the blank id, the non-waiting status and the missing status are
        // each dropped.
        QCOMPARE(pending.size(), 2);
        QCOMPARE(pending[0].id, QStringLiteral("a"));
        QCOMPARE(pending[0].orderNumber, QStringLiteral("11"));
        QCOMPARE(pending[0].total, qint64(1450));
        QCOMPARE(pending[0].branchName, QStringLiteral("Main"));
        QCOMPARE(pending[0].createdAt, QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC));
        QCOMPARE(pending[1].id, QStringLiteral("b"));
        QCOMPARE(pending[1].total, qint64(90));
        // An unreadable time counts as now.
        QVERIFY(qAbs(pending[1].createdAt.secsTo(QDateTime::currentDateTime())) < 60);
    }

    // Which branches are watched, and whether anything rings.
    void watchedBranches_data()
    {
        // Columns, in order: the signed-in role (empty means no session), the profile branch and
        // the stored selection. Next, whether the default branch list is served; false swaps in
        // one with ids "main" and "7". Then the branches muted before enabling and the user-level
        // ringing switch. Last, the branches whose lists are expected, in order, and the
        // notification ids expected.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("profileBranch");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("uuidBranches");
        QTest::addColumn<QStringList>("muted");
        QTest::addColumn<bool>("userRinging");
        QTest::addColumn<QStringList>("fetched");
        QTest::addColumn<QStringList>("announced");

        const QString b1 = branchId;
        const QString b2 = secondBranchId;
        const QString o1 = QStringLiteral("quorvel-order-p1");
        const QString o2 = QStringLiteral("quorvel-order-p2");
        QTest::newRow("owner: every branch") << "TENANT_OWNER" << "" << b1 << true << QStringList() << true
                                             << QStringList{b1, b2} << QStringList{o1, o2};
        QTest::newRow("owner: muted branch") << "TENANT_OWNER" << "" << b1 << true << QStringList{b2} << true
                                             << QStringList{b1} << QStringList{o1};
        // With the swapped list the owner falls back to the profile branch, then the selection: b2
        // is fetched before b1, yet the newer p1 is still announced first.
        QTest::newRow("owner without uuid branches: own, then selected")
            << "TENANT_OWNER" << b2 << b1 << false << QStringList() << true << QStringList{b2, b1}
            << QStringList{o1, o2};
        QTest::newRow("manager: own, then selected") << "BRANCH_MANAGER" << b1 << b2 << true << QStringList() << true
                                                     << QStringList{b1, b2} << QStringList{o1, o2};
        // Profile and selection name the same branch, which is fetched only once.
        QTest::newRow("dispatcher: one branch once") << "DISPATCHER" << b1 << b1 << true << QStringList() << true
                                                     << QStringList{b1} << QStringList{o1};
        // A manager whose own branch is muted and who has no selection watches nothing, so nothing
        // is fetched, announced or rung.
        QTest::newRow("manager: own branch muted") << "BRANCH_MANAGER" << b1 << "" << true << QStringList{b1}
                                                   << true << QStringList() << QStringList();
        // With user ringing off, or with no signed-in role, not a single list is requested.
        QTest::newRow("ringing off") << "TENANT_OWNER" << "" << b1 << true << QStringList() << false
                                     << QStringList() << QStringList();
        QTest::newRow("nobody signed in") << "" << "" << b1 << true << QStringList() << true << QStringList()
                                          << QStringList();
    }
    void watchedBranches()
    {
        QFETCH(QString, role);
        QFETCH(QString, profileBranch);
        QFETCH(QString, selected);
        QFETCH(bool, uuidBranches);
        QFETCH(QStringList, muted);
        QFETCH(bool, userRinging);
        QFETCH(QStringList, fetched);
        QFETCH(QStringList, announced);

        AlarmWorld w(role, profileBranch, selected);
        // p1 is newer than p2: the notifications come newest first whatever the branch order.
        w.addPlaced(QStringLiteral("p1"), branchId, 1);
        w.addPlaced(QStringLiteral("p2"), secondBranchId, 3);
        // This route is added after AlarmWorld set up the defaults, and the route added last wins.
        if (!uuidBranches) {
            const Json list = Json::array({Json{{"id", "main"}, {"name", "Main"}}, Json{{"id", "7"}, {"name", "X"}}});
            w.world.backend.on("GET", "/api/v1/menu/branches/me", FakeResponse::json(200, {{"branches", list}}));
        }
        // Settings are written and awaited before enable(), so the first check already sees them.
        for (const QString& id : muted)
            runTask(OrderAlertSettingsService::instance().setBranchRingingEnabled(id, false));
        runTask(OrderAlertSettingsService::instance().setUserRingingEnabled(userRinging));

        w.enable();
        QCOMPARE(w.fetchedBranches(), fetched);
        QCOMPARE(w.notifier.identifiers(), announced);
        // Ringing and playing follow exactly whether anything was announced.
        QCOMPARE(w.alarm->isRinging(), !announced.isEmpty());
        QCOMPARE(w.sound.playing, !announced.isEmpty());
    }

    void acceptingTheLastOrderThenRefreshingStopsTheRing()
    {
        // A manager whose own and selected branch are the same, so each check asks for a single
        // list.
        AlarmWorld w(QStringLiteral("BRANCH_MANAGER"), branchId, branchId);
        w.addPlaced(QStringLiteral("last"));
        w.enable();
        QVERIFY(w.sound.playing);
        // Accepting through the order service changes the order's status, so the next list has no
        // waiting order.
        QVERIFY(runTask(OrderService::instance().updateOrderAction(QStringLiteral("ACCEPT"), QStringLiteral("last"))));
        w.check();
        QVERIFY(!w.alarm->isRinging());
        QVERIFY(!w.alarm->hasPlayer());
        QVERIFY(!w.sound.playing);
        // Stopping the ring releases the player exactly once and leaves no player alive.
        QCOMPARE(w.sound.released, 1);
        QCOMPARE(w.sound.alive(), 0);
    }

    void failingBranchIsLoggedWhileTheOthersCountAndBranchesGoOneByOne()
    {
        AlarmWorld w;
        w.addPlaced(QStringLiteral("p1"), branchId);
        w.addPlaced(QStringLiteral("p2"), secondBranchId);
        int arrivals = 0;
        int overlapping = 0; // lists asked while an earlier one was unanswered
        OrderFixture& orders = w.world.orders;
        // This handler replaces the fixture's route. The counters are captured by reference and
        // read after enable() returns.
        w.world.backend.on("GET", "/api/v1/admin/orders", [&](const FakeRequest& r) {
            ++arrivals;
            if (unansweredBefore(w.world.backend, r))
                ++overlapping;
            const QString branch = admin_seed::queryValue(r, "branchId").value_or(QString());
            // The second branch always fails with 500.
            if (branch == secondBranchId)
                return FakeResponse::json(500, {{"message", "Branch is down"}});
            Json content = Json::array();
            for (const Json& row : orders.select(branch, "NEW", "ALL"))
                content.push_back(row);
            // The healthy answer is delayed 250 ms. A request for the second branch sent in
            // parallel would arrive while this one is open and would be counted as overlapping.
            return FakeResponse::json(200, {{"content", content}}).after(250);
        });
        w.enable();

        // Both branches were asked despite the failure. The healthy branch's p1 is announced and
        // rings, and the failing branch is named in the log.
        QCOMPARE(arrivals, 2);
        QVERIFY2(overlapping == 0, "the second branch was asked before the first answered");
        QCOMPARE(w.notifier.identifiers(), QStringList{"quorvel-order-p1"});
        QVERIFY(w.alarm->isRinging());
        QVERIFY(logText().contains(QStringLiteral("Live order alarm branch check failed for ") + secondBranchId));
    }

    void checkWithEveryFetchFailingStopsTheRing()
    {
        AlarmWorld w(QStringLiteral("BRANCH_MANAGER"), branchId, branchId);
        w.addPlaced(QStringLiteral("p1"));
        w.enable();
        QVERIFY(w.sound.playing);
        // From here on every list answers 503.
        w.world.backend.on("GET", "/api/v1/admin/orders", FakeResponse::json(503, {{"message", "down"}}));
        w.check();
        // With no branch answering, the check leaves nothing waiting: the ring stops and the
        // player is released.
        QVERIFY(!w.alarm->isRinging());
        QCOMPARE(w.sound.alive(), 0);
    }

    void notificationSetupIsSharedAndRetriedAfterAFailure()
    {
        AlarmWorld w;
        // The 100 ms set-up delay keeps the first call running while the second one is made.
        w.notifier.setupDelayMs = 100;
        SharedTask<void> first(w.alarm->ensureNotificationsReady());
        SharedTask<void> second(w.alarm->ensureNotificationsReady());
        // Both shared tasks finish, but the notifier saw one set-up, so the second call joined the
        // first.
        runTask(first.get());
        runTask(second.get());
        QCOMPARE(w.notifier.setupAppNames.size(), 1);
        QVERIFY(w.alarm->notificationsReady());

        // A fresh alarm whose set-up fails once: the order rings, is logged as
        // not announced, and is announced at the next check.
        w.alarm = std::make_unique<NewOrderAlarmService>();
        w.notifier.setupAppNames.clear();
        w.notifier.setupDelayMs = 0;
        // Only the next set-up attempt fails.
        w.notifier.failSetups = 1;
        w.addPlaced(QStringLiteral("p1"));
        w.enable();
        // The failed set-up leaves p1 unannounced and outside notifiedOrderIds, so it is tried
        // again. The sound does not wait for notifications.
        QVERIFY(w.notifier.shown.isEmpty());
        QVERIFY(w.alarm->notifiedOrderIds().isEmpty());
        QVERIFY(w.alarm->isRinging());
        QVERIFY(logText().contains(QStringLiteral("Order notification failed")));
        w.check();
        // The next check made a second set-up attempt, which succeeded and announced p1.
        QCOMPARE(w.notifier.setupAppNames.size(), 2);
        QCOMPARE(w.notifier.identifiers(), QStringList{"quorvel-order-p1"});
        QCOMPARE(w.alarm->notifiedOrderIds(), QStringList{"p1"});
    }

    void trimmingKeepsOnlyWaitingIds()
    {
        // Twenty orders, w0 to w19, are waiting.
        QList<PendingAlarmOrder> pending;
        for (int i = 0; i < 20; ++i)
            pending.append(PendingAlarmOrder{QStringLiteral("w%1").arg(i), {}, {}, 0, QDateTime()});
        QStringList notified;
        for (int i = 0; i < 596; ++i)
            notified << QStringLiteral("old%1").arg(i);
        // 596 old ids plus five ids of waiting orders make 601, one over the limit of 600.
        notified << "w3" << "w1" << "w7" << "w0" << "w19"; // 601 in all
        QCOMPARE(notified.size(), 601);
        // Above 600 only the ids of waiting orders survive, in their stored order; all 596 old
        // ones go.
        QCOMPARE(NewOrderAlarmService::trimmedNotifiedOrderIds(notified, pending),
                 (QStringList{"w3", "w1", "w7", "w0", "w19"}));
        // 600 are kept as they are.
        notified.removeFirst();
        // At exactly 600 the list comes back unchanged, old ids included.
        QCOMPARE(NewOrderAlarmService::trimmedNotifiedOrderIds(notified, pending), notified);
    }

    void soundFailureLeavesTheAlarmSilentUntilALaterCheck()
    {
        AlarmWorld w;
        w.addPlaced(QStringLiteral("p1"));
        // Playing fails from the very first check.
        w.sound.failPlay = true;
        w.enable();
        // A failed play leaves no ring and no player held, yet the notification still goes out.
        QVERIFY(!w.alarm->isRinging());
        QVERIFY(!w.alarm->hasPlayer());
        QCOMPARE(w.sound.alive(), 0);
        QCOMPARE(w.notifier.identifiers(), QStringList{"quorvel-order-p1"});
        QVERIFY(logText().contains(QStringLiteral("Live order alarm audio failed")));
        w.sound.failPlay = false;
        // The next check tries the sound again, and it rings.
        w.check();
        QVERIFY(w.alarm->isRinging());
        QVERIFY(w.sound.playing);
    }

    // Without a sound device, a notification service or a branch the
    // backend lists, every check fails the same way: the log gets one entry
    // when it starts and one, with the count, when it ends.
    void failureAtEveryCheckIsLoggedAtItsStartAndEnd_data()
    {
        // fault picks what fails. startEntry is the whole first log entry, and its first line is
        // the message used for counting.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("startEntry");
        QTest::newRow("no notification service") << "setup" << "Order notification failed\nerror: Notification service unavailable";
        QTest::newRow("notification refused") << "show" << "Order notification failed\nerror: Notification refused";
        QTest::newRow("no sound device") << "sound" << "Live order alarm audio failed\nerror: No audio output device";
        // The branch case fails on the backend: the handler below answers 503 instead of a double
        // failing.
        QTest::newRow("branch list refused") << "branch" << QStringLiteral("Live order alarm branch check failed for ") + branchId;
    }
    void failureAtEveryCheckIsLoggedAtItsStartAndEnd()
    {
        QFETCH(QString, fault);
        QFETCH(QString, startEntry);
        // One hundred checks in a row: enable() makes the first and the loop makes the other 99.
        constexpr int checks = 100;
        AlarmWorld w(QStringLiteral("BRANCH_MANAGER"), branchId, branchId);
        w.addPlaced(QStringLiteral("p1"));
        // Captured by reference, so clearing it later changes what the handler answers.
        bool refuseList = fault == QStringLiteral("branch");
        OrderFixture& orders = w.world.orders;
        w.world.backend.on("GET", "/api/v1/admin/orders", [&](const FakeRequest&) {
            if (refuseList)
                return FakeResponse::json(503, {{"message", "down"}});
            Json content = Json::array();
            for (const Json& row : orders.select(branchId, "NEW", "ALL"))
                content.push_back(row);
            return FakeResponse::json(200, {{"content", content}});
        });
        // These counts fall by one with each failed attempt, as the set-up test above shows with a
        // count of 1. Set to 100, they run out by the 101st check without being reset.
        w.notifier.failSetups = fault == QStringLiteral("setup") ? checks : 0;
        w.notifier.failShows = fault == QStringLiteral("show") ? checks : 0;
        w.sound.failPlay = fault == QStringLiteral("sound");
        const qsizetype logStart = logText().size();

        w.enable(); // the first check
        for (int i = 1; i < checks; ++i)
            w.check();
        // The manager watches one branch, so there is one list request per check: 100 in all.
        QCOMPARE(w.world.listRequests(), checks);
        QString log = logText().mid(logStart);
        const QString message = startEntry.section(QLatin1Char('\n'), 0, 0);
        // One hundred failures in a row write the message once, together with its error detail.
        QCOMPARE(log.count(startEntry), qsizetype(1));
        QCOMPARE(log.count(message), qsizetype(1));

        // Working again: one entry with the count, and nothing more after it.
        refuseList = false;
        w.sound.failPlay = false;
        // After recovery the first check ends the run of failures, and the second must log
        // nothing.
        w.check();
        w.check();
        QVERIFY(w.alarm->isRinging());
        QCOMPARE(w.notifier.identifiers(), QStringList{"quorvel-order-p1"});
        log = logText().mid(logStart);
        // The message now appears twice: the start entry and one end entry reporting 100 failures
        // in a row.
        QCOMPARE(log.count(message), qsizetype(2));
        QCOMPARE(log.count(message + QStringLiteral(" 100 times in a row; working again\n")), qsizetype(1));
        // The entry header marker appears twice, so this source wrote only those two entries after
        // logStart.
        QCOMPARE(log.count(QStringLiteral("][QuorvelAdmin]\n")), qsizetype(2));
    }

    void failuresStillRunningWhenTheAlarmIsSwitchedOffEndInTheLog()
    {
        AlarmWorld w;
        w.addPlaced(QStringLiteral("p1"));
        w.sound.failPlay = true;
        // Sound fails at every attempt, and shows keep failing for far longer than this test runs.
        w.notifier.failShows = 1000;
        const qsizetype logStart = logText().size();
        w.enable();
        w.check();
        w.check();
        // enable() and two checks make three failed attempts for each. Switching off closes both
        // runs in the log with that count.
        runTask(w.alarm->setEnabled(false));
        const QString log = logText().mid(logStart);
        QCOMPARE(log.count(QStringLiteral("Live order alarm audio failed\nerror:")), qsizetype(1));
        QCOMPARE(log.count(QStringLiteral("Live order alarm audio failed 3 times in a row; no longer tried")),
                 qsizetype(1));
        QCOMPARE(log.count(QStringLiteral("Order notification failed 3 times in a row; no longer tried")), qsizetype(1));
    }

    void ringToneIsBuiltInAndAMissingAssetFails()
    {
        // The real player (from the audio module, loaded on this first use):
        // a missing asset is refused whatever the audio device.
        std::unique_ptr<AlarmPlayer> player = AlarmSound().createPlayer(QStringLiteral("windows_live_order_alarm"));
        // Stays empty if play does not throw, which makes the comparison below fail.
        QString refusal;
        try {
            player->play(QStringLiteral("ringtone/missing.wav"));
        } catch (const std::runtime_error& e) {
            refusal = QString::fromUtf8(e.what());
        }
        QCOMPARE(refusal, QStringLiteral("Sound asset not found: ringtone/missing.wav"));
        // The player is released even though it refused to play.
        player->release();

        // The built-in tone is read straight from its resource path.
        QFile tone(AlarmSound::resourcePath(QStringLiteral("ringtone/ring1.wav")));
        QVERIFY(tone.open(QIODevice::ReadOnly));
        const QByteArray bytes = tone.readAll();
        QVERIFY(bytes.startsWith("RIFF"));
        // In a RIFF file, bytes 8 to 15 hold the WAVE tag and the id of the fmt chunk.
        QCOMPARE(bytes.mid(8, 8), QByteArray("WAVEfmt "));
        QVERIFY(bytes.size() > 40000);
        // It loops without a click: the first and the last sample are silent.
        const auto sampleAt = [&](qsizetype offset) {
            // A signed 16-bit sample built from two bytes, low byte first.
            return qint16(quint8(bytes[offset]) | (quint8(bytes[offset + 1]) << 8));
        };
        // Offset 44 is where the samples begin after a plain 44-byte header. The last two bytes
        // hold the final sample.
        QCOMPARE(sampleAt(44), qint16(0));
        QCOMPARE(sampleAt(bytes.size() - 2), qint16(0));
    }

    void pollingChecksEveryPeriodWithoutOverlap()
    {
        // A shortened poll period; cleanup() restores the timings.
        Timings::current().alarmPollPeriodMs = 60;
        AlarmWorld w;
        w.addPlaced(QStringLiteral("p1"));
        // Each answer takes longer than the period: ticks during a check are
        // dropped, so a branch's next list request comes only after the
        // answer to its last one (an overlapping poll would come after 60 ms,
        // while the last one is still unanswered).
        OrderFixture& orders = w.world.orders;
        // Only the first branch's requests are counted; the second branch gets the same answer.
        int arrivals = 0; // of the first branch's list requests
        int overlapping = 0;
        w.world.backend.on("GET", "/api/v1/admin/orders", [&](const FakeRequest& r) {
            if (testsupport::admin_seed::queryValue(r, QStringLiteral("branchId")) == branchId) {
                ++arrivals;
                if (unansweredBefore(w.world.backend, r))
                    ++overlapping;
            }
            Json content = Json::array();
            for (const Json& row : orders.select(branchId, "NEW", "ALL"))
                content.push_back(row);
            // At 150 ms each answer outlasts the 60 ms period, so ticks fall inside running
            // checks.
            return FakeResponse::json(200, {{"content", content}}).after(150);
        });
        w.enable();
        // Four arrivals show the poll keeps running; 20 s is only an upper bound.
        QVERIFY(spinUntil([&] { return arrivals >= 4; }, 20000));
        QCOMPARE(overlapping, 0);

        // Disabled: once the check running then has ended, nothing more is asked.
        runTask(w.alarm->setEnabled(false));
        // Disabling stops the poll at once, though a check already in flight may still finish.
        QVERIFY(!w.alarm->isPolling());
        QVERIFY(spinUntil([&] { return !w.alarm->isChecking(); }));
        // Counted only after the last check has ended, so no late request is mistaken for a new
        // one.
        const int afterDisable = w.world.listRequests();
        flushEvents(); // the poll has stopped (above): nothing is left to ask
        // Pending events have run, and no further list was asked for.
        QCOMPARE(w.world.listRequests(), afterDisable);
    }

    // A check that was running when the alarm was disabled.
    void disableDuringACheck_data()
    {
        QTest::addColumn<bool>("enableAgain");
        QTest::newRow("disabled") << false;
        QTest::newRow("disabled and enabled again") << true;
    }
    void disableDuringACheck()
    {
        QFETCH(bool, enableAgain);
        AlarmWorld w(QStringLiteral("BRANCH_MANAGER"), branchId, branchId);
        w.addPlaced(QStringLiteral("p1"));
        OrderFixture& orders = w.world.orders;
        int answered = 0;
        // The response is held at this gate, so the first check stays in flight while the alarm is
        // switched off and on.
        FakeGate firstCheck; // the check stays in flight while the alarm is switched
        w.world.backend.on("GET", "/api/v1/admin/orders", [&](const FakeRequest&) {
            ++answered;
            Json content = Json::array();
            for (const Json& row : orders.select(branchId, "NEW", "ALL"))
                content.push_back(row);
            return FakeResponse::json(200, {{"content", content}}).held(firstCheck);
        });
        // Kept so the enabling's first check, blocked at the gate, can be awaited later.
        SharedTask<void> enabling(w.alarm->setEnabled(true));
        // Waits until the single list request is in flight.
        QVERIFY(spinUntil([&] { return w.world.listRequests() == 1; }));
        runTask(w.alarm->setEnabled(false));
        if (enableAgain)
            runTask(w.alarm->setEnabled(true)); // returns at once: the stale check is still running
        // The stale check is still running in both rows.
        QVERIFY(w.alarm->isChecking());
        firstCheck.release();
        // Opening the gate lets the stale check end, and with it the first enabling.
        runTask(enabling.get());
        QVERIFY(spinUntil([&] { return !w.alarm->isChecking(); }));

        if (!enableAgain) {
            // The stale check's result is discarded: nothing is announced or recorded, and no
            // player is ever created.
            flushEvents();
            QVERIFY(w.notifier.shown.isEmpty());
            QVERIFY(w.alarm->notifiedOrderIds().isEmpty());
            QVERIFY(!w.alarm->isRinging());
            QCOMPARE(w.sound.created, 0);
            return;
        }
        // One fresh check ran for the new enabling: announced once, ringing.
        QCOMPARE(w.world.listRequests(), 2);
        QCOMPARE(w.notifier.identifiers(), QStringList{"quorvel-order-p1"});
        QVERIFY(w.alarm->isRinging());
    }

    void disablingAndEnablingAgainAnnouncesAgain()
    {
        AlarmWorld w;
        w.addPlaced(QStringLiteral("p1"));
        w.enable();
        // Disabling stops and releases the player and forgets the notified ids.
        runTask(w.alarm->setEnabled(false));
        QVERIFY(!w.sound.playing);
        QCOMPARE(w.sound.alive(), 0);
        QVERIFY(w.alarm->notifiedOrderIds().isEmpty());
        w.enable();
        // Because the ids were forgotten, the same order is announced a second time.
        QCOMPARE(w.notifier.identifiers(), (QStringList{"quorvel-order-p1", "quorvel-order-p1"}));
        QVERIFY(w.sound.playing);
    }

    void aClickWithNobodySignedInDoesNothing()
    {
        AlarmWorld w;
        // A navigator double that accepts sign-in and records each route brought to the front.
        struct Navigator : RootNavigator {
            bool showSignInReplacingAll() override { return true; }
            bool bringRouteToFront(const QString& name) override
            {
                routes << name;
                return true;
            }
            QStringList routes;
        } navigator;
        // Installed globally; removed again before the local navigator goes out of scope.
        RootNavigator::install(&navigator);
        w.addPlaced(QStringLiteral("p1"));
        w.enable();
        // Clicking p1's notification brings the live orders route to the front.
        QVERIFY(w.notifier.click(QStringLiteral("quorvel-order-p1")));
        QCOMPARE(navigator.routes, QStringList{"/live-orders"});

        // With the in-memory session cleared, the click is still accepted, but no route is added.
        AdminSession::instance().clearInMemorySessionState();
        QVERIFY(w.notifier.click(QStringLiteral("quorvel-order-p1")));
        QCOMPARE(navigator.routes, QStringList{"/live-orders"});
        RootNavigator::install(nullptr);
    }
};

OVENLARK_TEST(TestAlarm)
#include "tst_alarm.moc"
