#include "live_orders/live_orders_fixture.h"
#include "support/fake_desktop_notifier.h"
#include "support/log_text.h"
#include "support/test_registry.h"

#include "services/backend_outage_log.h"
#include "services/new_order_alarm_service.h"
#include "services/order_list_budget.h"

#include <QRegularExpression>
#include <QTest>

using namespace livetest;

namespace {

// Two more branches of the owner, so that the alarm checks four.
const QString outageThirdBranch = QStringLiteral("6f1c2d3e-4b5a-4c7d-8e9f-0a1b2c3d4e5f");
const QString outageFourthBranch = QStringLiteral("7a2b3c4d-5e6f-4a8b-9c0d-1e2f3a4b5c6d");

// The first line of every entry of a piece of the log, in order.
QStringList outageEntryHeads(const QString& log)
{
    static const QRegularExpression header(QStringLiteral("^\\[[^\\n]*\\]\\[[^\\n]*\\]\\n([^\\n]*)"),
        QRegularExpression::MultilineOption);
    QStringList heads;
    for (auto it = header.globalMatch(log); it.hasNext();)
        heads << it.next().captured(1);
    return heads;
}

} // namespace

// While the backend is away every poller fails at its own pace; the log
// says so once when the first fails and once when the first is answered
// again. A refusal of one call is that call's own and keeps its lines.
class TestOutageLog : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { Timings::reset(); }

    void oneOutageIsTwoEntries_data()
    {
        QTest::addColumn<bool>("branchList");   // the branch list's own refresh runs
        QTest::addColumn<int>("alarmBranches"); // branches the alarm checks (0: alarm off)
        QTest::addColumn<int>("visits");        // visits to Live Orders while the backend is away
        QTest::addColumn<bool>("refuseSecond"); // the second branch's order lists are refused throughout
        QTest::addColumn<QStringList>("entries");

        const QString down = QStringLiteral("Backend not answering: ");
        const QString end = QStringLiteral("Backend not answering: \\d+ failures; working again");
        const QString alarm = QStringLiteral("Live order alarm branch check failed for ");
        QTest::newRow("branch list") << true << 0 << 0 << false
                                     << QStringList{down + "Branch list refresh failed", end};
        QTest::newRow("alarm, four branches") << false << 4 << 0 << false
                                              << QStringList{down + alarm + seed::branchId, end};
        // The first visit starts the branch list too, just before the
        // backend goes away; then its check asks again before the list does.
        QTest::newRow("four visits") << false << 0 << 4 << false
                                     << QStringList{down + "Incoming order check failed", end};
        QTest::newRow("all of them") << true << 4 << 4 << false
                                     << QStringList{down + "Incoming order check failed", end};
        // A refusal is its caller's own, before, during and after the outage:
        // the alarm logs its start and its end, a visit its start.
        QTest::newRow("one branch refused") << true << 2 << 2 << true
                                            << QStringList{alarm + seed::secondBranchId,
                                                   down + "Incoming order check failed",
                                                   "Incoming order check failed", end,
                                                   alarm + seed::secondBranchId + " \\d+ times in a row; working again"};
    }
    void oneOutageIsTwoEntries()
    {
        QFETCH(bool, branchList);
        QFETCH(int, alarmBranches);
        QFETCH(int, visits);
        QFETCH(bool, refuseSecond);
        QFETCH(QStringList, entries);

        testsupport::FakeClock clock(QDateTime::currentDateTimeUtc());
        LiveWorld w;
        Timings::current().incomingCheckPeriodMs = 5000;
        OrderListBudget::instance().reset();
        Json branches = seed::branches();
        if (alarmBranches > 2) {
            for (const QString& id : {outageThirdBranch, outageFourthBranch})
                branches.push_back({{"id", id.toStdString()}, {"name", "Branch " + id.left(4).toStdString()}});
        }
        w.backend.on("GET", "/api/v1/menu/branches/me", FakeResponse::json(200, {{"branches", branches}}));
        bool refusing = refuseSecond;
        w.listOverride = [&](const FakeRequest& r) -> std::optional<FakeResponse> {
            if (refusing && query(r, "branchId") == seed::secondBranchId)
                return FakeResponse::json(403, {{"message", "Not your branch"}});
            return std::nullopt;
        };
        testsupport::runTask(BranchService::instance().refreshBranches());

        const qsizetype logStart = testsupport::logText().size();
        const auto step = [&](int ms) {
            clock.advance(ms);
            return w.settle();
        };
        if (branchList)
            BranchService::instance().branchesStream();
        testsupport::FakeDesktopNotifier notifier;
        testsupport::FakeAlarmSound sound;
        auto alarm = std::make_unique<NewOrderAlarmService>();
        if (alarmBranches > 0)
            testsupport::runTask(alarm->setEnabled(true));
        QVERIFY(w.settle());

        // A visit that starts the branch list as well asks for it and for
        // the waiting orders at once, and which of two calls made together
        // fails first is the network's choice. So the first such visit comes
        // just before the backend goes away: both are answered, and each asks
        // again at its own pace on the test's clock, the visit's check (every
        // 5 seconds) before the branch list (every 30).
        const bool visitStartsTheList = visits > 0 && !branchList;
        if (visitStartsTheList) {
            w.state = std::make_unique<LiveOrdersState>();
            w.state->start();
            QVERIFY(w.settle());
            QVERIFY(Timings::current().incomingCheckPeriodMs < Timings::current().branchRefreshPeriodMs);
        }

        // Four minutes away; a visit of 20 seconds at the start of each minute.
        w.backend.setAnswering(false);
        const quint64 firstCut = w.backend.requests().isEmpty() ? 0 : w.backend.requests().last().serial;
        for (int second = 0; second < 240; second += 5) {
            const int minute = second / 60;
            if (second % 60 == 0 && minute < visits && !(second == 0 && visitStartsTheList)) {
                w.state = std::make_unique<LiveOrdersState>();
                w.state->start();
                QVERIFY(w.settle());
            }
            if (second % 60 == 20 && w.state)
                w.state.reset();
            QVERIFY(step(5000));
        }
        w.state.reset();
        int cut = 0;
        for (const FakeRequest& r : w.backend.requests())
            cut += r.serial > firstCut && r.cut ? 1 : 0;
        QVERIFY(cut >= 4);

        // Answering again: the next call answered ends the outage, whoever
        // made it (a visit, when only visits call).
        w.backend.setAnswering(true);
        if (visits > 0) {
            w.state = std::make_unique<LiveOrdersState>();
            w.state->start();
        }
        for (int second = 0; second < 120; second += 5)
            QVERIFY(step(5000));
        w.state.reset();
        if (refuseSecond) {
            refusing = false;
            QVERIFY(step(Timings::current().alarmPollPeriodMs));
        }
        QVERIFY(step(Timings::current().alarmPollPeriodMs));

        const QString log = testsupport::logText().mid(logStart);
        const QStringList heads = outageEntryHeads(log);
        bool same = heads.size() == entries.size();
        for (qsizetype i = 0; same && i < heads.size(); ++i)
            same = QRegularExpression(QRegularExpression::anchoredPattern(entries.at(i))).match(heads.at(i)).hasMatch();
        QVERIFY2(same, qPrintable(log));
        // The outage's first entry names the error that started it.
        QVERIFY2(log.contains(QRegularExpression(QStringLiteral("Backend not answering: [^\\n]*\\nerror: \\S"))), qPrintable(log));
        QVERIFY(!BackendOutageLog::instance().isDown());
        alarm.reset();
    }
};

OVENLARK_TEST(TestOutageLog)
#include "tst_outage_log.moc"
