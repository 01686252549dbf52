#include "live_orders/live_orders_fixture.h"
#include "support/test_registry.h"

#include "client/admin_api_exception.h"

#include <QAbstractItemModelTester>
#include <QTest>

using namespace livetest;

namespace {

const QString A = seed::branchId;
const QString B = seed::secondBranchId;

} // namespace

class TestLiveOrdersState : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Timings::reset(); }

    // ---- streams and cache ----------------------------------------------------------

    // Returning to a list seen before shows its rows at once and polls it
    // again with the stage's period and size.
    void cachedKeyShowsAtOnceAndRestartsPolling()
    {
        LiveWorld w;
        w.addOrders("new", "PLACED", 3);
        w.addOrders("prep", "PREPARING", 2);
        w.addOrders("del", "DELIVERED", 4);
        LiveOrdersState& s = w.open();
        QVERIFY(w.waitReady());
        QCOMPARE(w.shownIds().size(), 3);
        QCOMPARE(s.ordersStreamKey(), A + "|newOrders|all");

        s.selectStage(AdminOrderBucket::preparing);
        QVERIFY(w.waitReady());
        QCOMPARE(w.shownIds().size(), 2);
        const int newPolls = w.listCount("NEW", "ALL", "200");

        s.selectStage(AdminOrderBucket::newOrders);
        QCOMPARE(w.shownIds().size(), 3); // before any answer
        QCOMPARE(s.content().phase, StageContent::Phase::ready);
        QVERIFY(spinUntil([&] { return w.listCount("NEW", "ALL", "200") > newPolls; }));

        s.selectStage(AdminOrderBucket::delivered);
        QVERIFY(w.waitReady());
        QCOMPARE(s.ordersStreamKey(), A + "|delivered|day");
        QVERIFY(w.listCount("DELIVERED", "DAY", "10", "0") >= 1);
    }

    // Delivered on All with its pages loaded, then Preparing, then Delivered:
    // Today again, from page 0, with the cached Today rows at once.
    void closedStageReturnsToTodayFromFirstPage()
    {
        LiveWorld w;
        w.addOrders("today", "DELIVERED", 12, 30);
        w.addOrders("old", "DELIVERED", 20, 3 * 24 * 60);
        LiveOrdersState& s = w.open();
        QVERIFY(w.waitReady());
        s.selectStage(AdminOrderBucket::delivered);
        QVERIFY(spinUntil([&] { return w.shownIds().size() == 12 && !s.terminalHasMore(); }));
        s.selectFilter(DeliveredFilter::all);
        QVERIFY(spinUntil([&] { return w.shownIds().size() == 32 && !s.terminalHasMore(); }));
        QCOMPARE(s.terminalNextPage(), 4); // pages 1, 2 and 3 loaded

        s.selectStage(AdminOrderBucket::preparing);
        s.selectStage(AdminOrderBucket::delivered);
        QCOMPARE(s.deliveredFilter(), DeliveredFilter::today);
        QCOMPARE(s.terminalNextPage(), 1);
        QVERIFY(s.terminalExtraRows().isEmpty());
        QCOMPARE(w.shownIds().size(), 10); // the cached first page of Today
    }

    // The Delivered tab resets Week to Today; the selected pill fetches nothing.
    void tabResetsPeriodAndSelectedPillDoesNothing()
    {
        LiveWorld w;
        LiveOrdersState& s = w.open();
        QVERIFY(w.waitReady());
        s.selectStage(AdminOrderBucket::delivered);
        s.selectFilter(DeliveredFilter::week);
        QCOMPARE(s.ordersStreamKey(), A + "|delivered|week");
        s.selectStage(AdminOrderBucket::delivered);
        QCOMPARE(s.deliveredFilter(), DeliveredFilter::today);
        QCOMPARE(s.ordersStreamKey(), A + "|delivered|day");
        QVERIFY(w.waitReady());
        QVERIFY(w.settle());

        // Counted are the requests the tap would send (a list of Delivered
        // Today or the counts), not the polls that may come meanwhile.
        OrderWatch* watch = s.orderWatch();
        const int before = w.listCount("DELIVERED", "DAY", "10");
        const qsizetype sentBefore = w.backend.requests().size();
        QSet<QByteArray> knownTargets;
        for (const auto& r : w.backend.requests())
            knownTargets.insert(r.target);
        QSignalSpy changed(&s, &LiveOrdersState::changed);
        s.selectFilter(DeliveredFilter::today);
        QVERIFY(!s.countsFlight().isRunning());
        QVERIFY(w.settle());
        QCOMPARE(s.orderWatch(), watch);
        QCOMPARE(w.listCount("DELIVERED", "DAY", "10"), before);
        // A poll that comes meanwhile repeats a query already sent; the pill
        // itself asks for nothing new.
        const auto after = w.backend.requests();
        for (qsizetype i = sentBefore; i < after.size(); ++i)
            QVERIFY2(knownTargets.contains(after.at(i).target), after.at(i).target.constData());
        QCOMPARE(changed.size(), 0);
        // Cancelled keeps a period of its own.
        s.selectStage(AdminOrderBucket::cancelled);
        s.selectFilter(DeliveredFilter::all);
        QCOMPARE(s.cancelledFilter(), DeliveredFilter::all);
        QCOMPARE(s.deliveredFilter(), DeliveredFilter::today);
    }

    // A new API branch clears counts and cache and restarts everything; the
    // first-branch fallback adopts a branch without clearing anything.
    void branchChangeAndFirstBranchFallback()
    {
        {
            LiveWorld w;
            w.addOrders("a", "PLACED", 2);
            LiveOrdersState& s = w.open();
            QVERIFY(w.waitReady());
            QVERIFY(spinUntil([&] { return !s.bucketCounts().isEmpty(); }));
            QSignalSpy checks(&s, &LiveOrdersState::incomingCheckRequested);
            const qsizetype sentBefore = w.backend.requestsTo("GET", "/api/v1/admin/orders").size();
            BranchService::instance().setSelectedBranchIdForApi(B);
            s.applyBranchList();
            QVERIFY(s.bucketCounts().isEmpty());
            QVERIFY(!s.rowsByStreamKey().contains(A + "|newOrders|all"));
            QVERIFY(!s.hasLoadedOrders());
            QCOMPARE(s.content().phase, StageContent::Phase::waiting);
            QCOMPARE(s.ordersStreamKey(), B + "|newOrders|all");
            QCOMPARE(checks.size(), 1);
            QVERIFY(spinUntil([&] { return w.listCount("NEW") > 0 && !s.bucketCounts().isEmpty(); }));
            // Among the lists asked for after the switch (an answer for the old
            // branch may still come in late), one is the new branch's.
            QVERIFY(spinUntil([&] {
                const auto lists = w.backend.requestsTo("GET", "/api/v1/admin/orders");
                for (qsizetype i = sentBefore; i < lists.size(); ++i)
                    if (lists.at(i).target.contains(B.toUtf8()))
                        return true;
                return false;
            }));
        }
        {
            LiveWorld w(true, QString()); // no branch selected
            LiveOrdersState& s = w.open();
            QVERIFY(spinUntil([&] { return s.selectedBranch().has_value(); }));
            QCOMPARE(s.branchId(), std::optional<QString>(A));
            QCOMPARE(BranchService::instance().selectedBranchIdForApi(), std::optional<QString>(A));
            QCOMPARE(s.ordersStreamKey(), A + "|newOrders|all");
            // The list of the blank branch stays cached: nothing was cleared.
            QVERIFY(spinUntil([&] { return s.hasLoadedOrders(); }));
        }
    }

    void subtitle_data()
    {
        QTest::addColumn<bool>("deliver");
        QTest::addColumn<bool>("emptyList");
        QTest::addColumn<QString>("expected");
        QTest::newRow("before the list") << false << false << "Loading...";
        QTest::newRow("empty list") << true << true << "No Branch";
        QTest::newRow("branch found") << true << false << "Ovenlark Central";
    }
    void subtitle()
    {
        QFETCH(bool, deliver);
        QFETCH(bool, emptyList);
        QFETCH(QString, expected);
        LiveWorld w(true, emptyList ? QString() : A);
        if (emptyList)
            w.noBranches();
        if (!deliver)
            w.answerBranches(FakeResponse::hang(), FakeResponse::hang());
        LiveOrdersState& s = w.open();
        QCOMPARE(s.subtitle(), QStringLiteral("Loading..."));
        if (deliver)
            QVERIFY2(spinUntil([&] { return s.subtitle() == expected; }), qPrintable(s.subtitle()));
        else
            QVERIFY(w.settle());
        QCOMPARE(s.subtitle(), expected);
    }

    // ---- paging ---------------------------------------------------------------------

    void firstPageDecidesPaging_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("pageOneRequested");
        QTest::newRow("10 rows") << 10 << true;
        QTest::newRow("9 rows") << 9 << false;
    }
    void firstPageDecidesPaging()
    {
        QFETCH(int, rows);
        QFETCH(bool, pageOneRequested);
        LiveWorld w;
        w.addOrders("d", "DELIVERED", rows);
        LiveOrdersState& s = w.open();
        QVERIFY(w.waitReady());
        s.selectStage(AdminOrderBucket::delivered);
        QVERIFY(w.waitReady());
        QVERIFY(w.settle());
        // A short first page ends the paging; a full one asks for the next,
        // whose empty answer ends it.
        QVERIFY(!s.terminalHasMore());
        QCOMPARE(w.listCount("DELIVERED", "DAY", "10", "1") > 0, pageOneRequested);
        QCOMPARE(w.shownIds().size(), rows);
    }

    // A list that does not fill the page loads page after page until a short one.
    void pagesLoadUntilShortPage()
    {
        LiveWorld w;
        w.addOrders("d", "DELIVERED", 25);
        LiveOrdersState& s = w.open();
        s.selectStage(AdminOrderBucket::delivered);
        QVERIFY(spinUntil([&] { return w.shownIds().size() == 25 && !s.terminalHasMore(); }));
        QVERIFY(w.settle());
        QCOMPARE(w.listCount("DELIVERED", "DAY", "10", "1"), 1);
        QCOMPARE(w.listCount("DELIVERED", "DAY", "10", "2"), 1);
        QCOMPARE(w.listCount("DELIVERED", "DAY", "10", "3"), 0);
        QCOMPARE(s.terminalNextPage(), 3);
    }

    // A list that fills the page waits for the user's scroll near its end.
    void fullPageWaitsForScroll()
    {
        LiveWorld tall;
        tall.addOrders("d", "DELIVERED", 25);
        tall.listEndShows = false;
        LiveOrdersState& t = tall.open();
        QVERIFY(tall.waitReady());
        t.selectStage(AdminOrderBucket::delivered);
        QVERIFY(tall.waitReady());
        QVERIFY(tall.settle());
        QCOMPARE(tall.listCount("DELIVERED", "DAY", "10", "1"), 0);
        t.scrolledNearEnd();
        QVERIFY2(spinUntil([&] { return tall.shownIds().size() == 20; }),
            qPrintable(QStringLiteral("%1 rows, page %2, more %3, loading %4").arg(tall.shownIds().size())
                           .arg(t.terminalNextPage()).arg(t.terminalHasMore()).arg(t.terminalLoadingMore())));
    }

    // One further page at a time; a page that comes after a tab change is dropped.
    void oneLoadAtATimeAndStaleResultsDropped()
    {
        LiveWorld w;
        w.addOrders("d", "DELIVERED", 25);
        w.listEndShows = false; // nothing loads by itself
        LiveOrdersState& s = w.open();
        s.selectStage(AdminOrderBucket::delivered);
        QVERIFY(w.waitReady());
        w.listDelayMs = 300;
        spawnDetached(s.loadMoreTerminalOrders());
        QVERIFY(s.terminalLoadingMore());
        QVERIFY(s.content().loadingMore);
        spawnDetached(s.loadMoreTerminalOrders());
        s.scrolledNearEnd();
        QVERIFY(spinUntil([&] { return !s.terminalLoadingMore(); }));
        QCOMPARE(w.listCount("DELIVERED", "DAY", "10", "1"), 1);
        QCOMPARE(s.terminalExtraRows().size(), 10);

        spawnDetached(s.loadMoreTerminalOrders()); // page 2, answered after the tab change
        s.selectStage(AdminOrderBucket::cancelled);
        QVERIFY(w.settle());
        QVERIFY(s.terminalExtraRows().isEmpty());
        QCOMPARE(s.terminalNextPage(), 1);
        QCOMPARE(s.terminalStreamKey(), A + "|cancelled|day");
    }

    // A failed page offers "Retry loading more"; the retry loads it.
    void failedPageOffersRetry()
    {
        LiveWorld w;
        w.addOrders("d", "DELIVERED", 15);
        w.failPageOnce(QStringLiteral("1"));
        LiveOrdersState& s = w.open();
        s.selectStage(AdminOrderBucket::delivered);
        QVERIFY(spinUntil([&] { return s.content().showRetry; }));
        QVERIFY(s.terminalLoadMoreError().has_value());
        QVERIFY(s.terminalHasMore());
        QCOMPARE(w.shownIds().size(), 10); // the shown rows stay
        testsupport::runTask(s.loadMoreTerminalOrders());
        QVERIFY(!s.content().showRetry);
        QCOMPARE(w.shownIds().size(), 15);
    }

    // The rows model changes by difference only, and follows cached details.
    void rowsModelByDifference()
    {
        LiveOrdersRowModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto row = [](const char* id, const char* status) { return Json{{"id", id}, {"status", status}}; };
        model.setRows({row("a", "PLACED"), row("b", "PLACED"), row("c", "PLACED")}, AdminOrderBucket::newOrders);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setRows({row("a", "PLACED"), row("b", "PLACED"), row("c", "PLACED")}, AdminOrderBucket::newOrders);
        QCOMPARE(inserted.size() + removed.size() + moved.size() + changed.size() + reset.size(), 0);
        // The same orders in the same order, one of them changed: one update, nothing else.
        model.setRows({row("a", "PLACED"), row("b", "ACCEPTED"), row("c", "PLACED")}, AdminOrderBucket::newOrders);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toModelIndex().row(), 1);
        QCOMPARE(model.rowAt(1)["status"], Json("ACCEPTED"));
        QCOMPARE(inserted.size() + removed.size() + moved.size() + reset.size(), 0);
        model.setRows({row("a", "PLACED"), row("b", "PLACED"), row("c", "PLACED")}, AdminOrderBucket::newOrders);
        changed.clear();

        QHash<QString, Json> details;
        details.insert("c", Json{{"id", "c"}, {"customerAddressLine", "Cached"}});
        model.setRows({row("d", "PLACED"), row("c", "ACCEPTED"), row("a", "PLACED"), Json{{"orderNumber", "9"}}},
            AdminOrderBucket::newOrders, details);
        QCOMPARE(removed.size(), 1); // b
        QCOMPARE(inserted.size(), 2); // d and the row without an id
        QCOMPARE(moved.size(), 1);
        QCOMPARE(changed.size(), 1); // c: new status, over its details
        QCOMPARE(reset.size(), 0);
        QStringList keys;
        for (int i = 0; i < model.rowCount(); ++i)
            keys << order_record::orderId(model.rowAt(i));
        QCOMPARE(keys, (QStringList{"d", "c", "a", ""}));
        QCOMPARE(model.rowAt(1)["customerAddressLine"], Json("Cached"));
        model.setRows({row("a", "DELIVERED")}, AdminOrderBucket::delivered);
        QCOMPARE(reset.size(), 1); // another stage
    }

    void mergeRowsById()
    {
        const Json streamCopy{{"id", "o1"}, {"status", "DELIVERED"}, {"v", "stream"}};
        const Json pageCopy{{"id", " o1 "}, {"status", "DELIVERED"}, {"v", "page"}};
        const Json noId1{{"orderNumber", "X"}};
        const Json noId2{{"orderNumber", "Y"}, {"id", ""}};
        const Json o2{{"id", "o2"}};
        const QList<Json> merged = LiveOrdersState::mergeRowsById({streamCopy, noId1}, {pageCopy, noId2, o2, noId1});
        QCOMPARE(merged.size(), 5);
        QCOMPARE(merged.at(0), streamCopy);
        QCOMPARE(merged.at(1), noId1);
        QCOMPARE(merged.at(2), noId2);
        QCOMPARE(merged.at(3), o2);
        QCOMPARE(merged.at(4), noId1);
        const QList<Json> first{streamCopy};
        QVERIFY(LiveOrdersState::mergeRowsById(first, {}).isSharedWith(first));
    }

    // ---- content ----------------------------------------------------------------------

    // Placeholders until the first result after opening or a branch change; a
    // stage opened later shows its header and empty message at once.
    void placeholdersOnlyUntilFirstResult()
    {
        LiveWorld w;
        w.addOrders("n", "PLACED", 2);
        w.listDelayMs = 200;
        LiveOrdersState& s = w.open();
        QCOMPARE(s.content().phase, StageContent::Phase::waiting);
        QVERIFY(w.waitReady());
        QCOMPARE(s.content().phase, StageContent::Phase::ready);
        s.selectStage(AdminOrderBucket::ready);
        QCOMPARE(s.content().phase, StageContent::Phase::ready);
        QCOMPARE(s.content().headerCount, 0);
        QCOMPARE(s.content().emptyMessage, QStringLiteral("No orders in this stage right now."));
        BranchService::instance().setSelectedBranchIdForApi(B);
        s.applyBranchList();
        QCOMPARE(s.content().phase, StageContent::Phase::waiting);
        QVERIFY(w.waitReady());
        s.selectStage(AdminOrderBucket::delivered);
        QVERIFY(w.waitReady());
        QCOMPARE(s.content().emptyMessage, QStringLiteral("No delivered orders for this filter."));
        s.selectStage(AdminOrderBucket::cancelled);
        QVERIFY(w.waitReady());
        QCOMPARE(s.content().emptyMessage, QStringLiteral("No cancelled orders for this filter."));
    }

    // A failed poll shows the error card even over cached rows; the 502 goes
    // to the view for the service-unavailable dialog.
    void failedPollShowsErrorCard()
    {
        LiveWorld w;
        w.addOrders("n", "PLACED", 2);
        Timings::current().orderWatchPeriodMs = 100;
        LiveOrdersState& s = w.open();
        QVERIFY(w.waitReady());
        QCOMPARE(w.shownIds().size(), 2);
        Reports reports(s);
        w.listOverride = [](const FakeRequest&) -> std::optional<FakeResponse> {
            return FakeResponse::json(502, {{"message", "Bad gateway"}});
        };
        QVERIFY(spinUntil([&] { return s.content().phase == StageContent::Phase::error; }));
        QVERIFY(s.rowsByStreamKey().value(s.ordersStreamKey()).size() == 2); // cache kept
        QVERIFY(spinUntil([&] { return !reports.failures.isEmpty(); }));
        const auto error = reports.failures.first();
        try {
            std::rethrow_exception(error);
        } catch (const AdminApiException& e) {
            QCOMPARE(e.kind(), AdminApiException::Kind::serviceUnavailable);
        }
        w.listOverride = nullptr;
        QVERIFY(spinUntil([&] { return s.content().phase == StageContent::Phase::ready; }));
        QCOMPARE(w.shownIds().size(), 2);
    }

    // Closed stages head with their count, open stages with their rows; an
    // open stage's tab follows the rows it shows at once.
    void headerAndTabCounts()
    {
        LiveWorld w;
        w.addOrders("d", "DELIVERED", 25);
        w.addOrders("n", "PLACED", 7);
        Timings::current().orderWatchPeriodMs = 150;
        LiveOrdersState& s = w.open();
        QVERIFY(spinUntil([&] { return s.bucketCounts().value(AdminOrderBucket::newOrders) == 7 && s.content().headerCount == 7; }));
        QCOMPARE(s.chipCountFor(AdminOrderBucket::newOrders), 7);

        int tabAtDelivery = -1;
        connect(&s, &LiveOrdersState::contentChanged, this, [&] {
            if (s.content().headerCount == 8 && tabAtDelivery < 0)
                tabAtDelivery = s.chipCountFor(AdminOrderBucket::newOrders);
        });
        w.addOrders("n8", "PLACED", 1);
        QVERIFY(spinUntil([&] { return s.content().headerCount == 8; }));
        QCOMPARE(tabAtDelivery, 8);
        QVERIFY(spinUntil([&] { return s.chipCountFor(AdminOrderBucket::newOrders) == 8; }, 1000));

        s.selectStage(AdminOrderBucket::delivered);
        QVERIFY(spinUntil([&] { return s.bucketCounts().value(AdminOrderBucket::delivered) == 25 && w.shownIds().size() >= 10; }));
        QCOMPARE(s.content().headerCount, 25);
        QCOMPARE(s.chipCountFor(AdminOrderBucket::delivered), 25);
    }

    void fullOpenStageTabCountsBeyondItsPage_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<AdminOrderBucket>("stage");
        QTest::addColumn<AdminOrderBucket>("shown");
        // The action that moves one order out of the full stage ("" none).
        QTest::addColumn<QString>("moveOut");
        QTest::addColumn<int>("tab");
        const auto n = AdminOrderBucket::newOrders;
        const auto p = AdminOrderBucket::preparing;
        QTest::newRow("new orders, shown") << "PLACED" << n << n << "" << 250;
        QTest::newRow("new orders, beside") << "PLACED" << n << p << "" << 250;
        QTest::newRow("preparing, beside") << "PREPARING" << p << n << "" << 250;
        QTest::newRow("ready, beside") << "READY" << AdminOrderBucket::ready << n << "" << 250;
        QTest::newRow("dispatched, beside") << "DISPATCHED" << AdminOrderBucket::dispatched << n << "" << 250;
        QTest::newRow("shown, one cancelled") << "PLACED" << n << n << "CANCEL" << 249;
        QTest::newRow("beside, one moved on") << "PREPARING" << p << n << "MARK_READY" << 249;
    }
    // An open stage with more orders than its page of 200 shows the page, and
    // its tab counts every order the backend has, not the rows shown, whether
    // the stage is shown or not; a move out of the stage counts down from there.
    void fullOpenStageTabCountsBeyondItsPage()
    {
        QFETCH(QString, status);
        QFETCH(AdminOrderBucket, stage);
        QFETCH(AdminOrderBucket, shown);
        QFETCH(QString, moveOut);
        QFETCH(int, tab);
        LiveWorld w;
        w.addOrders("o", status, 250);
        LiveOrdersState& s = w.open();
        s.selectStage(shown);
        QVERIFY(spinUntil([&] {
            return s.content().phase == StageContent::Phase::ready && s.bucketCounts().value(stage) == 200
                && s.chipCountFor(stage) == 250;
        }));
        if (stage == shown)
            QCOMPARE(s.content().headerCount, 200);
        // No counts on their way (a list of 200 is read off the event loop):
        // the move is the last word.
        QVERIFY(w.settle([&] { return !s.countsFlight().isRunning(); }));
        if (!moveOut.isEmpty()) {
            const QString id = QStringLiteral("o-000");
            s.applyOptimisticOrderTransition(moveOut, status, id, testsupport::OrderFixture::order(id, A, status));
        }
        QCOMPARE(s.chipCountFor(stage), tab);
        QVERIFY(w.settle());
        QCOMPARE(s.chipCountFor(stage), tab);
    }

    // The selected tab's count is the number of orders its list shows, from
    // the moment a switch shows the list (the rows kept from the last visit)
    // until the list's own answer, whatever the counts said meanwhile.
    void selectedTabCountsItsList()
    {
        LiveWorld w;
        w.addOrders("r", "READY", 2);
        LiveOrdersState& s = w.open();
        QVERIFY(w.waitReady());
        s.selectStage(AdminOrderBucket::ready);
        QVERIFY(spinUntil([&] { return s.content().phase == StageContent::Phase::ready && w.shownIds().size() == 2; }));
        s.selectStage(AdminOrderBucket::newOrders);
        QVERIFY(spinUntil([&] { return s.content().phase == StageContent::Phase::ready && w.shownIds().isEmpty(); }));
        w.addOrders("r3", "READY", 3);
        testsupport::runTask(s.refreshBucketCounts());
        QVERIFY(spinUntil([&] { return s.bucketCounts().value(AdminOrderBucket::ready) == 5; }));
        QStringList disagreements;
        const auto check = [&] {
            if (s.selectedBucket() == AdminOrderBucket::ready && s.content().phase == StageContent::Phase::ready
                && s.chipCountFor(AdminOrderBucket::ready) != int(w.shownIds().size()))
                disagreements << QStringLiteral("tab %1, list %2").arg(s.chipCountFor(AdminOrderBucket::ready)).arg(w.shownIds().size());
        };
        connect(&s, &LiveOrdersState::contentChanged, this, check);
        connect(&s, &LiveOrdersState::countsChanged, this, check);
        s.selectStage(AdminOrderBucket::ready);
        QCOMPARE(w.shownIds().size(), 2); // the rows kept from the last visit
        check();
        QVERIFY(spinUntil([&] { return w.shownIds().size() == 5; }));
        QVERIFY(w.settle());
        check();
        QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.join(QLatin1String("; "))));
        QCOMPARE(s.chipCountFor(AdminOrderBucket::ready), 5);
    }

    // ---- counts -------------------------------------------------------------------------

    void countsRunOneAtATimeWithOneRerun()
    {
        LiveWorld w;
        w.addOrders("p", "PREPARING", 250);
        w.listDelayMs = 250;
        LiveOrdersState& s = w.open(); // the start's refresh is running
        QVERIFY(s.countsFlight().isRunning());
        for (int i = 0; i < 3; ++i)
            spawnDetached(s.refreshBucketCounts());
        QVERIFY(spinUntil([&] { return !s.countsFlight().isRunning(); }, 5000));
        QVERIFY(w.settle());
        QCOMPARE(w.listCount("DELIVERED", "DAY", "200"), 2);
        QCOMPARE(s.countsFlight().generation(), 2);
        QCOMPARE(s.bucketCounts().value(AdminOrderBucket::preparing), 200);
        QCOMPARE(s.bucketCounts().size(), 6);
    }

    void failedOrEqualCountsChangeNothing()
    {
        LiveWorld w;
        w.addOrders("r", "READY", 3);
        LiveOrdersState& s = w.open();
        QVERIFY(spinUntil([&] { return s.bucketCounts().value(AdminOrderBucket::ready) == 3; }));
        QVERIFY(spinUntil([&] { return !s.countsFlight().isRunning(); }));
        QVERIFY(w.settle());
        QSignalSpy counts(&s, &LiveOrdersState::countsChanged);
        w.addOrders("r2", "READY", 2);
        w.listOverride = [](const FakeRequest& r) -> std::optional<FakeResponse> {
            if (query(r, "bucket") == "READY" && query(r, "size") == "200")
                return FakeResponse::json(500, {{"message", "boom"}});
            return std::nullopt;
        };
        testsupport::runTask(s.refreshBucketCounts());
        QCOMPARE(s.bucketCounts().value(AdminOrderBucket::ready), 3);
        QCOMPARE(counts.size(), 0);
        w.listOverride = nullptr;
        testsupport::runTask(s.refreshBucketCounts());
        QCOMPARE(s.bucketCounts().value(AdminOrderBucket::ready), 5);
        QCOMPARE(counts.size(), 1);
        testsupport::runTask(s.refreshBucketCounts());
        QCOMPARE(counts.size(), 1); // the same figures: no repaint
    }

    void weekOnDeliveredRefreshesCountsAtOnce()
    {
        LiveWorld w;
        w.addOrders("d", "DELIVERED", 2, 30);
        w.addOrders("dw", "DELIVERED", 3, 3 * 24 * 60);
        LiveOrdersState& s = w.open();
        s.selectStage(AdminOrderBucket::delivered);
        QVERIFY(spinUntil([&] { return s.bucketCounts().value(AdminOrderBucket::delivered) == 2; }));
        QVERIFY(spinUntil([&] { return !s.countsFlight().isRunning(); }));
        s.selectFilter(DeliveredFilter::week);
        QVERIFY(spinUntil([&] { return s.bucketCounts().value(AdminOrderBucket::delivered) == 5; }));
        QVERIFY(w.listCount("DELIVERED", "WEEK", "200") >= 1);
        QCOMPARE(w.listCount("CANCELLED", "WEEK", "200"), 0);
        QVERIFY(w.listCount("CANCELLED", "DAY", "200") >= 2);
    }

    void noBranchSendsNothing()
    {
        LiveWorld w(true, QString());
        w.noBranches();
        LiveOrdersState& s = w.open();
        testsupport::runTask(s.refreshBucketCounts());
        QVERIFY(w.settle());
        QCOMPARE(w.listRequests(), 0);
        // Only the shown stage's tab follows its (empty) list.
        QCOMPARE(s.bucketCounts().keys(), QList<AdminOrderBucket>{AdminOrderBucket::newOrders});
        QCOMPARE(s.subtitle(), QStringLiteral("No Branch"));
    }

    // Closing the page aborts its loads and polls (the backend sees them
    // given up), lets an order action already sent run to its end, drops
    // every result and stops both timers.
    void closeAbortsLoadsAndFinishesWrites()
    {
        testsupport::FakeClock clock(QDateTime::currentDateTimeUtc());
        LiveWorld w;
        w.addOrders("n", "PLACED", 2);
        Timings::current().incomingCheckPeriodMs = 60; // the alerts are off: a check reads nothing
        LiveOrdersState& s = w.open();
        QVERIFY(w.waitReady());
        QVERIFY(w.settle());
        FakeGate accepted; // the action runs while the page switches and closes
        w.orders.statusGate = accepted;
        const Json row = s.rowsModel()->rowAt(0);
        const QString id = order_record::orderId(row);
        bool acted = false;
        auto act = [&]() -> QCoro::Task<void> {
            co_await s.orderActions().handleStatusAction("ACCEPT", "PLACED", id, row);
            acted = true;
        };
        spawnDetached(act());
        QVERIFY(spinUntil([&] { return w.statusBodies(id).size() == 1; }));

        // The next loads never get an answer: a stage switch starts the
        // stream of the new stage and the counts.
        const quint64 mark = w.backend.requests().last().serial;
        w.listOverride = [](const FakeRequest&) -> std::optional<FakeResponse> { return FakeResponse::hang(); };
        s.selectStage(AdminOrderBucket::preparing);
        auto loadsSince = [&] {
            QList<FakeRequest> out;
            for (const FakeRequest& r : w.backend.requestsTo("GET", "/api/v1/admin/orders"))
                if (r.serial > mark)
                    out << r;
            return out;
        };
        QVERIFY(spinUntil([&] { return loadsSince().size() >= 5; }));
        QSignalSpy checks(&s, &LiveOrdersState::incomingCheckRequested);
        s.close();
        QVERIFY(s.isClosed());

        QVERIFY(spinUntil([&] {
            const QList<FakeRequest> loads = loadsSince();
            return std::all_of(loads.cbegin(), loads.cend(), [](const FakeRequest& r) { return r.aborted; });
        }));
        // The action completes on the backend; its result changes nothing here.
        QVERIFY(!acted);
        accepted.release();
        QVERIFY(spinUntil([&] { return acted; }));
        const auto puts = w.backend.requestsTo("PUT", "/api/v1/admin/orders/" + id.toUtf8() + "/status");
        QCOMPARE(puts.size(), 1);
        QVERIFY(puts.first().answered);
        QVERIFY(!puts.first().aborted);
        QCOMPARE(w.orders.statusOf(id), QStringLiteral("ACCEPTED"));
        QVERIFY(!s.actions().isBusy(id));

        // The closed page lists nothing more (its stream, counts and incoming
        // check all read the order lists); the receipt steps that follow the
        // acceptance may still read the order, and are not counted here.
        const qsizetype lists = w.backend.requestsTo("GET", "/api/v1/admin/orders").size();
        QVERIFY(w.settle());
        // Every period of the page's timers passes, the incoming check's many times.
        const Timings& t = Timings::current();
        clock.advance(qMax(t.orderWatchPeriodMs, t.countsRefreshPeriodMs) + 10 * t.incomingCheckPeriodMs);
        QVERIFY(w.settle());
        QCOMPARE(checks.size(), 0);
        QCOMPARE(w.backend.requestsTo("GET", "/api/v1/admin/orders").size(), lists);
    }
};

OVENLARK_TEST(TestLiveOrdersState)
#include "tst_live_orders_state.moc"
