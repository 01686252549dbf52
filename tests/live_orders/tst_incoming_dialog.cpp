// The incoming-order check of the live orders page against the fake backend
// (which order is offered, when, and what each answer sends), the content of
// the incoming-order dialog, and the online payment review, driven by clicks.
// Renders go to /tmp/incoming-review/.

#include "live_orders/live_orders_fixture.h"
#include "support/test_metatypes.h"
#include "support/fake_url_launcher.h"
#include "support/fake_clock.h"
#include "support/log_text.h"
#include "support/test_registry.h"
#include "support/widget_driving.h"

#include "screens/orders/cancel_reason_dialog.h"
#include "screens/orders/incoming_order_dialog.h"
#include "screens/orders/live_orders_screen.h"
#include "screens/orders/online_payment_review_dialog.h"
#include "helpers/async.h"
#include "services/admin_session.h"
#include "services/order_alert_settings_service.h"
#include "widgets/elided_label.h"
#include "theme/app_theme.h"
#include "widgets/app_buttons.h"
#include "widgets/plain_label.h"
#include "widgets/zoomable_image_view.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <tuple>

using namespace livetest;
using testsupport::click;
using testsupport::runTask;

namespace {

const QString rejectReason = QStringLiteral("Rejected from incoming order dialog");

QString shotDir()
{
    const QString dir = QStringLiteral("/tmp/incoming-review");
    QDir().mkpath(dir);
    return dir;
}

// Every text the dialog shows, in layout order (selection lines by their full text).
QStringList shownTexts(QWidget* dialog)
{
    QStringList out;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        if (auto* line = qobject_cast<ui::ElidedLabel*>(w); line && w->objectName() == QLatin1String("selectionLine"))
            out << line->fullText();
        else if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty())
            out << label->text();
    }
    return out;
}

QByteArray pngBytes(int width, int height, const QColor& color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The orders world with the page's state whose dialogs are answered by the
// test: `answers` in turn (none when they run out), every offered dialog's
// content kept. While `hold` is set the dialog stays open.
struct IncomingWorld : LiveWorld {
    QList<IncomingOrderContent> offered;
    QList<IncomingOrderAnswer> answers;
    bool hold = false;
    // Waiting rows per branch answered to the page's NEW lists (none: the fixture answers).
    QHash<QString, QList<Json>> waiting;
    int failNewListsOf = 0; // the next n NEW lists of the second branch fail with 500
    struct Arrival {
        QString branch;
    };
    QList<Arrival> newListArrivals;

    IncomingWorld()
    {
        testsupport::runTask(AdminSession::instance().hydrateIfNeeded());
        listOverride = [this](const FakeRequest& r) -> std::optional<FakeResponse> {
            if (query(r, "bucket") != QLatin1String("NEW"))
                return std::nullopt;
            const QString branch = query(r, "branchId");
            newListArrivals.append({branch});
            if (branch == seed::secondBranchId && failNewListsOf > 0) {
                --failNewListsOf;
                return FakeResponse::json(500, {{"message", "list failed"}});
            }
            if (!waiting.contains(branch))
                return std::nullopt;
            Json content = Json::array();
            for (const Json& row : waiting.value(branch))
                content.push_back(row);
            if (listGate)
                return FakeResponse::json(200, {{"content", content}}).held(*listGate);
            return FakeResponse::json(200, {{"content", content}});
        };
    }

    LiveOrdersState& openIncoming()
    {
        state = std::make_unique<LiveOrdersState>();
        followListEnd(*state);
        installPrompt(*state);
        state->start();
        return *state;
    }
    void installPrompt(LiveOrdersState& s)
    {
        s.incoming().incomingPrompt = [this](IncomingOrderContent content) -> QCoro::Task<IncomingOrderAnswer> {
            offered.append(content);
            while (hold)
                co_await delayMs(5);
            co_return answers.isEmpty() ? IncomingOrderAnswer::none : answers.takeFirst();
        };
    }
    QStringList offeredNumbers() const
    {
        QStringList out;
        for (const IncomingOrderContent& c : offered)
            out << c.orderNumber;
        return out;
    }
    // Waits until no check runs and no dialog is open.
    bool idle(int limitMs = 5000)
    {
        return spinUntil([this] { return !state->incoming().incomingCheckRunning && !state->incoming().incomingDialogOpen; }, limitMs);
    }
    void addWaiting(const QString& branch, const QString& id, const QString& status, qint64 ageMinutes)
    {
        Json row = testsupport::OrderFixture::order(id, branch, status, ageMinutes);
        if (status.isEmpty())
            row.erase("status");
        waiting[branch].append(row);
        orders.add(row); // details and status changes
    }
};

// A cash order of twelve items, each with a note and add-ons.
Json twelveItemOrder()
{
    Json order{{"id", "o1"}, {"orderNumber", "1042"}, {"status", "PLACED"}, {"createdAt", "2026-03-05T19:45:00Z"},
        {"paymentMethod", "cod"}, {"total", 12000}, {"customerPhone", "+92 300 1234567"},
        {"deliveryAddress", {{"formattedAddress", "House 14, Street 7, Gulberg III, Lahore"}}}};
    Json items = Json::array();
    for (int i = 0; i < 12; ++i) {
        items.push_back(Json{{"name", QStringLiteral("Family Platter %1").arg(i + 1).toStdString()}, {"quantity", 1},
            {"unitPrice", 1000}, {"note", "Extra crispy, dips packed separately"},
            {"addOns", Json::array({Json{{"groupName", "Extra Toppings"}, {"selectedOptions", {"Olives", "Jalapenos"}}}})}});
    }
    order["items"] = items;
    return order;
}

// `w` is shown whole: nothing of it cut off or covered.
bool shownWhole(QWidget* w)
{
    return w && w->isVisible() && !w->visibleRegion().isEmpty() && w->visibleRegion().boundingRect() == w->rect();
}

} // namespace

class TestIncomingDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { applyAppTheme(buildAppTheme()); }
    void cleanup()
    {
        Timings::reset();
        AppFeedback::resetState();
    }

    // ---- the check -------------------------------------------------------------------------

    // Orders are offered newest first, the next one at once after an answer,
    // across both branches; ACCEPTED is never offered, a row without status
    // is. Closed dialogs are not offered again on this page, but are after
    // the page is opened anew.
    void offersNewestFirstAndOnlyOncePerPage()
    {
        IncomingWorld w;
        w.waiting[seed::branchId] = {};
        w.addWaiting(seed::branchId, "older", "PLACED", 30);
        w.addWaiting(seed::secondBranchId, "newest", " placed ", 2);
        w.addWaiting(seed::branchId, "nostatus", "", 90);
        w.addWaiting(seed::secondBranchId, "taken", "ACCEPTED", 1);
        LiveOrdersState& s = w.openIncoming();
        QVERIFY(spinUntil([&] { return w.offered.size() == 3; }));
        QVERIFY(w.idle());
        QCOMPARE(w.offeredNumbers(), (QStringList{"NEWEST", "OLDER", "NOSTATUS"}));
        QCOMPARE(w.offered.first().branchName, QStringLiteral("Ovenlark Harbour"));
        QCOMPARE(s.incoming().shownIncomingOrderIds, (QSet<QString>{"newest", "older", "nostatus"}));
        QVERIFY(w.backend.requestsTo("PUT", "/api/v1/admin/orders/newest/status").isEmpty());

        // Another check on this page offers nothing.
        runTask(s.incoming().checkAndShowIncomingOrderDialog());
        QCOMPARE(w.offered.size(), 3);

        // The page opened anew offers them again.
        w.state.reset();
        w.offered.clear();
        w.openIncoming();
        QVERIFY(spinUntil([&] { return w.offered.size() == 3; }));
        QCOMPARE(w.offered.first().orderNumber, QStringLiteral("NEWEST"));
    }

    // Both branches are asked at once: the second branch's list is asked
    // for while the first one's answer is still held, not after it.
    void branchesAreFetchedInParallel()
    {
        IncomingWorld w;
        testsupport::FakeClock clock(QDateTime::currentDateTimeUtc()); // no poll but the checks the test starts
        w.addWaiting(seed::branchId, "a", "PLACED", 3);
        w.addWaiting(seed::secondBranchId, "b", "PLACED", 4);
        LiveOrdersState& s = w.openIncoming();
        QVERIFY(w.waitReady());
        QVERIFY(spinUntil([&] { return w.offered.size() == 2; }));
        QVERIFY(w.idle());
        QVERIFY(w.settle());

        // From here only the check below asks for lists, and none is answered
        // until both branches' lists are in flight together.
        const qsizetype before = w.newListArrivals.size();
        w.listGate = FakeGate();
        const auto asked = [&](const QString& branch) {
            for (qsizetype i = before; i < w.newListArrivals.size(); ++i) {
                if (w.newListArrivals.at(i).branch == branch)
                    return true;
            }
            return false;
        };
        spawnDetached(s.incoming().checkAndShowIncomingOrderDialog());
        QVERIFY(spinUntil([&] { return asked(seed::branchId) && asked(seed::secondBranchId); }, 20000));
        QCOMPARE(w.listGate->holding(), 2);
        w.listGate->release();
        QVERIFY(w.idle(20000));
        QCOMPARE(w.offered.size(), 2); // both were offered already
    }

    // A list repeating its orders (within a branch and across branches)
    // offers each order once.
    void repeatedRowsOfferEachOrderOnce()
    {
        IncomingWorld w;
        for (int i = 0; i < 40; ++i) {
            w.addWaiting(seed::branchId, "twice-a", "PLACED", 3);
            w.addWaiting(seed::branchId, "twice-b", "PLACED", 4);
            w.addWaiting(seed::secondBranchId, "twice-a", "PLACED", 3);
        }
        w.openIncoming();
        QVERIFY(spinUntil([&] { return w.offered.size() >= 2; }));
        QVERIFY(w.idle());
        QVERIFY(w.settle());
        QCOMPARE(w.offeredNumbers(), (QStringList{"TWICE-A", "TWICE-B"}));
    }

    // With many branches, at most four order lists are in flight at once,
    // and a check that comes while one runs sends nothing.
    void manyBranchesAreAskedFourAtATime()
    {
        IncomingWorld w;
        Json list = Json::array({Json{{"id", seed::branchId.toStdString()}, {"name", "Main"}, {"isActive", true}}});
        QStringList others;
        for (int i = 0; i < 11; ++i) {
            const QString id = QStringLiteral("5b4e28ba-2fa1-41d2-883f-0016d3cca4%1").arg(i, 2, 10, QLatin1Char('0'));
            others << id;
            list.push_back(Json{{"id", id.toStdString()}, {"name", QStringLiteral("Branch %1").arg(i).toStdString()},
                                {"isActive", true}});
        }
        w.answerBranches(FakeResponse::json(200, {{"content", list}}), FakeResponse::json(200, {{"branches", list}}));
        runTask(BranchService::instance().refreshBranches());
        QCOMPARE(BranchService::instance().branches().size(), 12);
        // Every branch but the selected one keeps its answer.
        w.listOverride = [](const FakeRequest& r) -> std::optional<FakeResponse> {
            if (query(r, "bucket") == QLatin1String("NEW") && query(r, "branchId") != seed::branchId)
                return FakeResponse::hang();
            return std::nullopt;
        };
        LiveOrdersState& s = w.openIncoming();
        const auto othersAsked = [&] {
            int n = 0;
            for (const auto& r : w.backend.requestsTo("GET", "/api/v1/admin/orders"))
                n += others.contains(query(r, "branchId")) ? 1 : 0;
            return n;
        };
        QVERIFY(spinUntil([&] { return othersAsked() == 4; }));
        QVERIFY(s.incoming().incomingCheckRunning);
        runTask(s.incoming().checkAndShowIncomingOrderDialog()); // the next tick: skipped
        QVERIFY(w.settle());
        QCOMPARE(othersAsked(), 4);
        QVERIFY(w.offered.isEmpty());
    }

    void noDialogWhenAlertsAreOff_data()
    {
        QTest::addColumn<bool>("ringingOff");
        QTest::newRow("ringing off") << true;
        QTest::newRow("every branch muted") << false;
    }
    void noDialogWhenAlertsAreOff()
    {
        QFETCH(bool, ringingOff);
        IncomingWorld w;
        w.addWaiting(seed::branchId, "a", "PLACED", 3);
        w.addWaiting(seed::secondBranchId, "b", "PLACED", 4);
        OrderAlertSettingsService& alerts = OrderAlertSettingsService::instance();
        if (ringingOff) {
            runTask(alerts.setUserRingingEnabled(false));
        } else {
            runTask(alerts.setBranchRingingEnabled(seed::branchId, false));
            runTask(alerts.setBranchRingingEnabled(seed::secondBranchId, false));
        }
        LiveOrdersState& s = w.openIncoming();
        QVERIFY(w.waitReady());
        runTask(s.incoming().checkAndShowIncomingOrderDialog());
        QVERIFY(w.idle());
        QVERIFY(w.offered.isEmpty());
        bool askedSecond = false;
        for (const auto& a : w.newListArrivals)
            askedSecond = askedSecond || a.branch == seed::secondBranchId;
        QVERIFY(!askedSecond);
    }

    // Reject sends CANCEL with its reason; Accept sends ACCEPT and the order
    // moves only once the backend has answered. Each is told in a toast and
    // followed by a counts refresh.
    void answersAreSentAndTold_data()
    {
        QTest::addColumn<IncomingOrderAnswer>("answer");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("toast");
        QTest::newRow("accept") << IncomingOrderAnswer::accept << "ACCEPT" << "ACCEPTED" << "Order #O1 accepted.";
        QTest::newRow("reject") << IncomingOrderAnswer::reject << "CANCEL" << "CANCELLED" << "Order #O1 rejected.";
    }
    void answersAreSentAndTold()
    {
        QFETCH(IncomingOrderAnswer, answer);
        QFETCH(QString, action);
        QFETCH(QString, status);
        QFETCH(QString, toast);
        IncomingWorld w;
        w.addWaiting(seed::branchId, "o1", "PLACED", 3);
        w.answers = {answer};
        // The status change answers when the test lets it: the order must not move before it.
        FakeGate changed;
        w.backend.on("PUT", "/api/v1/admin/orders/*/status", [&w, changed](const FakeRequest& r) {
            const QString next = r.json().value_or(Json())["action"] == "ACCEPT" ? "ACCEPTED" : "CANCELLED";
            Json row = *w.orders.row("o1");
            row["status"] = next.toStdString();
            return FakeResponse::json(200, row).held(changed);
        });
        LiveOrdersState& s = w.openIncoming();
        QVERIFY(w.waitReady());
        Reports reports(s);
        QVERIFY(spinUntil([&] { return !w.backend.requestsTo("PUT", "/api/v1/admin/orders/o1/status").isEmpty(); }));
        auto shownStatus = [&] {
            for (int i = 0; i < s.rowsModel()->rowCount(); ++i) {
                if (order_record::orderId(s.rowsModel()->rowAt(i)) == "o1")
                    return order_record::statusOf(s.rowsModel()->rowAt(i));
            }
            return QStringLiteral("(gone)");
        };
        QVERIFY(s.optimisticTransitions().isEmpty());
        QCOMPARE(shownStatus(), QStringLiteral("PLACED"));
        const int countsBefore = w.listCount("PREPARING");
        changed.release();
        QVERIFY(spinUntil([&] { return reports.plain.size() == 1; }));
        QCOMPARE(reports.plain.first(), toast);
        // Accepted stays among the new orders with its new status; a rejected
        // order leaves them, held there by its pending move.
        if (action == "CANCEL") {
            QCOMPARE(shownStatus(), QStringLiteral("(gone)"));
            QCOMPARE(s.optimisticTransitions().value("o1").status, status);
        } else {
            QCOMPARE(shownStatus(), status);
        }
        QVERIFY(spinUntil([&] { return w.listCount("PREPARING") > countsBefore; }));

        const QList<Json> bodies = w.statusBodies("o1");
        QCOMPARE(bodies.size(), 1);
        QCOMPARE(bodies.first()["action"], Json(action.toStdString()));
        if (action == "CANCEL")
            QCOMPARE(bodies.first()["cancelReason"], Json(rejectReason.toStdString()));
        else
            QVERIFY(!bodies.first().contains("cancelReason"));
        QVERIFY(w.idle());
    }

    // A refused answer reports the generic failure, moves nothing and makes
    // the order eligible again: the next tick offers it once more.
    void failedAnswerOffersTheOrderAgain()
    {
        IncomingWorld w;
        Timings::current().incomingCheckPeriodMs = 100;
        w.addWaiting(seed::branchId, "o1", "PLACED", 3);
        w.answers = {IncomingOrderAnswer::accept, IncomingOrderAnswer::none};
        w.backend.onSequence("PUT", "/api/v1/admin/orders/*/status",
            {FakeResponse::json(500, {{"message", "database is down"}})});
        LiveOrdersState& s = w.openIncoming();
        Reports reports(s);
        QVERIFY(spinUntil([&] { return w.offered.size() == 2; }));
        QCOMPARE(reports.failures.size(), 1);
        QVERIFY(reports.plain.isEmpty());
        QVERIFY(s.optimisticTransitions().isEmpty());
        QCOMPARE(w.orders.statusOf("o1"), QStringLiteral("PLACED"));
        QVERIFY(s.incoming().shownIncomingOrderIds.contains("o1")); // closed the second time
    }

    // A failing branch list ends that check with the flags cleared; the next
    // tick offers the order.
    void failedFetchEndsOnlyThatCheck()
    {
        IncomingWorld w;
        Timings::current().incomingCheckPeriodMs = 100;
        w.addWaiting(seed::secondBranchId, "b1", "PLACED", 3);
        w.failNewListsOf = 1;
        LiveOrdersState& s = w.openIncoming();
        QVERIFY(spinUntil([&] { return w.offered.size() == 1; }));
        QCOMPARE(w.offered.first().orderNumber, QStringLiteral("B1"));
        int secondBranchLists = 0;
        for (const auto& a : w.newListArrivals)
            secondBranchLists += a.branch == seed::secondBranchId;
        QVERIFY(secondBranchLists >= 2);
        QVERIFY(w.idle());
        QVERIFY(!s.incoming().incomingCheckRunning);
    }

    // With the backend away every tick's check fails the same way: one line
    // in the log (nothing "unhandled"), and one more once a check works again.
    void unreachableBackendIsLoggedOnce()
    {
        IncomingWorld w;
        testsupport::FakeClock clock(QDateTime::currentDateTimeUtc());
        Timings::current().incomingCheckPeriodMs = 5000;
        w.addWaiting(seed::secondBranchId, "o1", "PLACED", 3);
        bool down = true;
        int refused = 0;
        const auto answer = w.listOverride;
        w.listOverride = [&, answer](const FakeRequest& r) -> std::optional<FakeResponse> {
            if (down && query(r, "bucket") == QLatin1String("NEW") && query(r, "branchId") == seed::secondBranchId) {
                ++refused;
                return FakeResponse::closeConnection();
            }
            return answer(r);
        };
        const qsizetype logStart = testsupport::logText().size();
        LiveOrdersState& s = w.openIncoming();
        int before = 0;
        for (int check = 0; check < 4; ++check) {
            if (check > 0)
                clock.advance(Timings::current().incomingCheckPeriodMs);
            QVERIFY(spinUntil([&] { return refused > before && !s.incoming().incomingCheckRunning; }));
            before = refused;
        }
        QString log = testsupport::logText().mid(logStart);
        QCOMPARE(log.count(QStringLiteral("Incoming order check failed")), qsizetype(1));
        QVERIFY2(!log.contains(QStringLiteral("Unhandled")), qPrintable(log));
        QVERIFY(w.offered.isEmpty());

        down = false;
        clock.advance(Timings::current().incomingCheckPeriodMs);
        QVERIFY(spinUntil([&] { return w.offered.size() == 1; }));
        log = testsupport::logText().mid(logStart);
        QVERIFY2(log.contains(QRegularExpression(QStringLiteral("Backend not answering: \\d+ failures; working again"))),
            qPrintable(log));
        QCOMPARE(log.count(QStringLiteral("Backend not answering: Incoming order check failed")), qsizetype(1));
        QCOMPARE(testsupport::logEntries(log), qsizetype(2));
    }

    // While a dialog is open the order list and the counts keep polling, and
    // the check's own ticks return at once.
    void pollingGoesOnUnderTheDialog()
    {
        IncomingWorld w;
        testsupport::FakeClock clock(QDateTime::currentDateTimeUtc());
        Timings::current().orderWatchPeriodMs = 60;
        Timings::current().countsRefreshPeriodMs = 60;
        Timings::current().incomingCheckPeriodMs = 60;
        w.addWaiting(seed::secondBranchId, "o1", "PLACED", 3);
        w.hold = true;
        LiveOrdersState& s = w.openIncoming();
        QVERIFY(spinUntil([&] { return w.offered.size() == 1; }));
        QVERIFY(s.incoming().incomingDialogOpen && s.incoming().incomingCheckRunning);
        const qsizetype arrivals = w.newListArrivals.size();
        const int counts = w.listCount("READY");
        int streamLists = 0, checks = 0;
        const auto countArrivals = [&] {
            streamLists = checks = 0;
            for (qsizetype i = arrivals; i < w.newListArrivals.size(); ++i) {
                streamLists += w.newListArrivals.at(i).branch == seed::branchId;
                checks += w.newListArrivals.at(i).branch == seed::secondBranchId;
            }
        };
        const auto allAnswered = [&] {
            const auto all = w.backend.requests();
            return std::all_of(all.begin(), all.end(), [](const FakeRequest& r) { return r.answered || r.aborted; });
        };
        // Three periods, each one's lists answered before the next begins.
        for (int period = 1; period <= 3; ++period) {
            clock.advance(60);
            QVERIFY(spinUntil([&] {
                countArrivals();
                return streamLists >= period && w.listCount("READY") >= counts + period && allAnswered()
                    && !s.countsFlight().isRunning();
            }));
        }
        countArrivals();
        QVERIFY(w.listCount("READY") >= counts + 3);
        QVERIFY(streamLists >= 3);
        QCOMPARE(checks, 0); // the check's ticks returned at once
        QCOMPARE(w.offered.size(), 1);
        w.hold = false;
        QVERIFY(w.idle());
    }

    // ---- the dialog's content --------------------------------------------------------------

    void content_data()
    {
        QTest::addColumn<Json>("source");
        QTest::addColumn<Json>("candidate");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        const Json base{{"id", "o1"}, {"orderNumber", "1042"}, {"status", "PLACED"},
            {"createdAt", "2026-03-05T19:45:00Z"}, {"paymentMethod", "cod"}, {"total", 850},
            {"items", Json::array({Json{{"name", "Naan"}, {"quantity", "2"}, {"unitPrice", 125}}})}};
        const Json candidate{{"id", "o1"}, {"_dialogBranchName", "Ovenlark Central"}};

        Json noPhone = base;
        QTest::newRow("cash without phone")
            << noPhone << candidate
            << QStringList{"New Order", "#1042", "05 Mar 26  7:45 PM", "Ovenlark Central", "+92*********",
                   "Payment: Cash", "Items (1)", "2 X Naan", "PKR 125 each \u2022 PKR 250", "Total: PKR 850",
                   "Status: PLACED"}
            << QStringList{IncomingPaymentNotice::readyText, IncomingPaymentNotice::missingText};

        Json offset = base;
        offset["createdAt"] = "2026-03-05T14:45:00-05:00";
        offset["customerPhone"] = " 0300 1234567 ";
        offset["bill"] = {{"total", "1,0"}};
        QTest::newRow("offset time, phone, unreadable bill total")
            << offset << candidate << QStringList{"05 Mar 26  7:45 PM", "0300 1234567", "Total: PKR 0"}
            << QStringList{"+92*********"};

        Json nothing = base;
        nothing.erase("items");
        nothing.erase("orderNumber");
        QTest::newRow("no items anywhere")
            << nothing << Json{{"id", "o1"}} << QStringList{"#--", "Items (1)", "Order items unavailable"}
            << QStringList{"Ovenlark Central"};

        Json names = nothing;
        QTest::newRow("names of the row")
            << names << Json{{"id", "o1"}, {"orderNumber", "77"}, {"itemNames", {"A", " ", "B", "C", "D", "E"}}}
            << QStringList{"#77", "Items (4)", "A", "B", "C", "+1 more"} << QStringList{"D", "Items (5)"};

        Json many = base;
        Json seven{{"name", "Platter"}, {"unitPrice", 0}, {"lineTotal", 0},
            {"selections", {{"s1", "a"}, {"s2", "b"}, {"s3", "c"}, {"s4", "d"}, {"s5", "e"}, {"s6", "f"}, {"s7", "g"}}}};
        many["items"] = Json::array({seven, Json{{"title", "Tea"}, {"unitPrice", 0}, {"totalPrice", 300}},
            Json{{"name", "Soup"}, {"qty", 3}, {"unitPrice", 200}, {"subtotal", 550}}, Json{{"name", "Kheer"}},
            Json{{"name", "Water"}}, "not an item", Json{{"title", ""}}});
        QTest::newRow("five items, seven selections")
            << many << candidate
            << QStringList{"Items (5)", "1 X Platter", "S1: a", "S5: e", "+2 more selections", "1 X Tea", "PKR 300",
                   "3 X Soup", "PKR 200 each \u2022 PKR 550", "+2 more"}
            << QStringList{"S6: f", "1 X Kheer", "PKR 0"};

        Json online = base;
        online["paymentMethod"] = "Bank-Transfer";
        online["paymentProofUrl"] = " https://img.example/p.png ";
        QTest::newRow("online with proof")
            << online << candidate << QStringList{"Payment: Online Payment", IncomingPaymentNotice::readyText}
            << QStringList{IncomingPaymentNotice::missingText};

        Json unproven = base;
        unproven["paymentMethod"] = "online";
        QTest::newRow("online without proof")
            << unproven << candidate << QStringList{IncomingPaymentNotice::missingText}
            << QStringList{IncomingPaymentNotice::readyText};
    }
    void content()
    {
        QFETCH(Json, source);
        QFETCH(Json, candidate);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const IncomingOrderContent c = incoming_order::readContent(source, candidate, QDateTime::currentDateTime());
        IncomingOrderDialog dialog(c, 1440);
        const QStringList texts = shownTexts(&dialog);
        for (const QString& text : present)
            QVERIFY2(texts.contains(text), qPrintable(text + " not in " + texts.join(" | ")));
        for (const QString& text : absent)
            QVERIFY2(!texts.contains(text), qPrintable(text + " shown"));
        QCOMPARE(dialog.primaryButton()->text(), c.onlinePayment ? QStringLiteral("Review Payment") : QStringLiteral("Accept"));
    }

    // The buttons answer; Escape and a tap outside do nothing.
    void dialogAnswersOnlyThroughItsButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<IncomingOrderAnswer>("expected");
        QTest::newRow("Close answers nothing") << "closeButton" << IncomingOrderAnswer::none;
        QTest::newRow("Reject rejects") << "rejectButton" << IncomingOrderAnswer::reject;
        QTest::newRow("Accept accepts") << "primaryButton" << IncomingOrderAnswer::accept;
    }
    void dialogAnswersOnlyThroughItsButtons()
    {
        QFETCH(QString, button);
        QFETCH(IncomingOrderAnswer, expected);
        testsupport::NavigatorWindow window(1440, 900);
        const Json order{{"id", "o1"}, {"orderNumber", "9"}, {"paymentMethod", "cash"}};
        const IncomingOrderContent c = incoming_order::readContent(order, order, QDateTime::currentDateTime());
        SharedTask<IncomingOrderAnswer> asked(IncomingOrderDialog::ask(window.nav->currentPage(), c));
        QVERIFY(spinUntil([&] { return window.nav->topDialog() != nullptr; }));
        auto* dialog = qobject_cast<IncomingOrderDialog*>(window.nav->topDialog());
        QVERIFY(graceOver(dialog));
        QVERIFY(dialog);
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::mouseClick(window.nav.get(), Qt::LeftButton, {}, QPoint(5, 5));
        testsupport::flushEvents();
        QVERIFY(!asked.isDone());
        click(dialog->findChild<QWidget*>(button));
        QVERIFY(spinUntil([&] { return asked.isDone(); }));
        QCOMPARE(asked.resultNow(), expected);
        QVERIFY(spinUntil([&] { return window.nav->openDialogCount() == 0; }));
    }

    // Tab goes round the dialog's own buttons, each a control that draws its
    // focus, and Return on the focused Accept accepts.
    void tabGoesRoundTheButtonsAndReturnAccepts()
    {
        testsupport::NavigatorWindow window(1280, 720);
        // An order as the counter sees it: address, phone, several items and
        // their choices, enough for the items to scroll.
        Json items = Json::array();
        for (int i = 0; i < 6; ++i)
            items.push_back(Json{{"name", "Chicken Tikka Pizza " + std::to_string(i)}, {"quantity", "2"},
                                 {"unitPrice", 1450}, {"selectedOptions", Json::array({Json{{"groupName", "Size"}, {"name", "Large"}}})}});
        const Json order{{"id", "o1"}, {"orderNumber", "1040"}, {"status", "PLACED"},
            {"createdAt", "2026-03-05T19:45:00Z"}, {"paymentMethod", "cod"}, {"total", 17400},
            {"customerPhone", "+92 300 9235760"},
            {"deliveryAddress", {{"formattedAddress", "House 14, Street 7, Gulberg III, Lahore"}}}, {"items", items}};
        const IncomingOrderContent c = incoming_order::readContent(order, order, QDateTime::currentDateTime());
        // A control of the page under the dialog, which comes after the
        // dialog's own in the window's focus chain.
        auto* under = new AppTextButton(QStringLiteral("Under"), [] {}, window.nav->currentPage());
        under->show();
        SharedTask<IncomingOrderAnswer> asked(IncomingOrderDialog::ask(window.nav->currentPage(), c));
        QVERIFY(spinUntil([&] { return window.nav->topDialog() != nullptr; }));
        auto* dialog = qobject_cast<IncomingOrderDialog*>(window.nav->topDialog());
        QVERIFY(dialog);
        QVERIFY(graceOver(dialog));
        QStringList stops;
        QHash<QWidget*, QImage> focusedLooks;
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            QVERIFY2(dialog->isAncestorOf(focused), focused->metaObject()->className());
            QVERIFY2(qobject_cast<AppButtonBase*>(focused) && focused->isVisible(),
                     qPrintable(QString::fromLatin1(focused->metaObject()->className()) + QLatin1Char(' ')
                                + focused->objectName()));
            stops << focused->objectName();
            focusedLooks.insert(focused, focused->grab().toImage());
        }
        // Each stop looks different while it has the focus.
        QWidget* last = QApplication::focusWidget();
        for (auto it = focusedLooks.cbegin(); it != focusedLooks.cend(); ++it) {
            if (it.key() != last)
                QVERIFY2(it.key()->grab().toImage() != it.value(), qPrintable(it.key()->objectName()));
        }
        for (const char* name : {"closeButton", "rejectButton", "primaryButton"})
            QVERIFY2(stops.contains(QLatin1String(name)), qPrintable(stops.join(QLatin1Char(','))));
        auto* accept = dialog->findChild<AppButtonBase*>(QStringLiteral("primaryButton"));
        while (QApplication::focusWidget() != accept)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(accept, Qt::Key_Return);
        QVERIFY(spinUntil([&] { return asked.isDone(); }));
        QCOMPARE(asked.resultNow(), IncomingOrderAnswer::accept);
    }

    // ---- the payment review ----------------------------------------------------------------

    // Without a screenshot: its text, a disabled Accept, and Back and Close
    // both answer false. The phone button calls and leaves the dialog open.
    void reviewWithoutScreenshot_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Back answers false") << "backButton";
        QTest::newRow("Close answers false") << "closeButton";
    }
    void reviewWithoutScreenshot()
    {
        QFETCH(QString, button);
        testsupport::NavigatorWindow window(1440, 900);
        int calls = 0;
        SharedTask<bool> asked(OnlinePaymentReviewDialog::ask(
            window.nav->currentPage(), [&calls] { ++calls; }, "1042", "Online Payment", "  ", 850));
        QVERIFY(spinUntil([&] { return window.nav->topDialog() != nullptr; }));
        auto* dialog = qobject_cast<OnlinePaymentReviewDialog*>(window.nav->topDialog());
        QVERIFY(dialog);
        QCOMPARE(dialog->message(), OnlinePaymentReviewDialog::missingText);
        QCOMPARE(dialog->imageState(), OnlinePaymentReviewDialog::ImageState::none);
        QVERIFY(!dialog->acceptButton()->isEnabled());
        // The amount is kept whole on its line (a no-break space inside it).
        QCOMPARE(dialog->subtitle(), QStringLiteral("#1042 \u2022 Online Payment \u2022 PKR\u00A0850"));
        click(dialog->callButton());
        testsupport::flushEvents();
        QCOMPARE(calls, 1);
        QVERIFY(!asked.isDone());
        QCOMPARE(window.nav->openDialogCount(), 1);
        click(dialog->findChild<QWidget*>(button));
        QVERIFY(spinUntil([&] { return asked.isDone(); }));
        QCOMPARE(asked.resultNow(), false);
        QVERIFY(spinUntil([&] { return window.nav->openDialogCount() == 0; }));
    }

    // The screenshot is read from its address as it is: a picture shows in
    // the zoomable view; a failing one, a file: and a storage path show the
    // failure text with Accept still enabled, and nothing is read from disk.
    void reviewScreenshot_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<bool>("loads");
        QTest::newRow("picture") << "/shots/ok.png" << true;
        QTest::newRow("missing picture") << "/shots/missing.png" << false;
        QTest::newRow("not a picture") << "/shots/text" << false;
        QTest::newRow("file") << "file:" << false;
        QTest::newRow("storage path") << "payments/o-1.png" << false;
    }
    void reviewScreenshot()
    {
        QFETCH(QString, reference);
        QFETCH(bool, loads);
        testsupport::FakeBackend backend;
        backend.on("GET", "/shots/ok.png", FakeResponse::text(200, pngBytes(600, 900, QColor(0x2E, 0x7D, 0x32)), "image/png"));
        backend.on("GET", "/shots/missing.png", FakeResponse::status(404));
        backend.on("GET", "/shots/text", FakeResponse::text(200, "hello"));
        QTemporaryDir dir;
        const QString file = dir.filePath("shot.png");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(pngBytes(40, 40, Qt::red));
        }
        QString address = reference;
        if (reference.startsWith('/'))
            address = backend.baseUrl() + reference;
        else if (reference == "file:")
            address = QUrl::fromLocalFile(file).toString();

        testsupport::NavigatorWindow window(1440, 900);
        SharedTask<bool> asked(
            OnlinePaymentReviewDialog::ask(window.nav->currentPage(), nullptr, "7", "Online Payment", address, 100));
        QVERIFY(spinUntil([&] { return window.nav->topDialog() != nullptr; }));
        auto* dialog = qobject_cast<OnlinePaymentReviewDialog*>(window.nav->topDialog());
        QVERIFY(spinUntil([&] { return dialog->imageState() != OnlinePaymentReviewDialog::ImageState::loading; }));
        if (loads) {
            QCOMPARE(dialog->imageState(), OnlinePaymentReviewDialog::ImageState::shown);
            QCOMPARE(dialog->imageView()->image().size(), QSize(600, 900));
            QVERIFY(dialog->imageView()->isVisible());
            const int h = dialog->findChild<QWidget*>("screenshotArea")->height();
            QVERIFY2(h >= 220 && h <= int(900 * 0.56), qPrintable(QString::number(h)));
        } else {
            QCOMPARE(dialog->message(), OnlinePaymentReviewDialog::failedText);
            QVERIFY(dialog->imageView()->image().isNull());
        }
        QVERIFY(dialog->acceptButton()->isEnabled());
        click(dialog->acceptButton());
        QVERIFY(spinUntil([&] { return asked.isDone(); }));
        QCOMPARE(asked.resultNow(), true);
    }

    // From the incoming dialog's Review Payment: Back sends nothing and the
    // order is not offered again; Accept in the review sends ACCEPT.
    void reviewDecidesTheIncomingAnswer()
    {
        IncomingWorld w;
        Json row = testsupport::OrderFixture::order("on1", seed::branchId, "PLACED", 3, 850);
        row["orderNumber"] = "1042";
        row["paymentMethod"] = "bank_transfer";
        row["paymentScreenshotUrl"] = "https://img.example/proof.png";
        row["customerPhone"] = "(0300) 123-45 67";
        w.waiting[seed::branchId] = {row};
        w.orders.add(row);
        QStringList reviews;
        bool accept = false;
        std::function<void()> call;
        auto open = [&] {
            w.answers = {IncomingOrderAnswer::reviewPayment};
            w.state = std::make_unique<LiveOrdersState>();
            w.installPrompt(*w.state);
            w.state->orderActions().reviewPrompt = [&](std::function<void()> callCustomer, QString number, QString payment,
                                        QString proof, qint64 total) -> QCoro::Task<bool> {
                call = callCustomer;
                reviews << OnlinePaymentReviewDialog::subtitleText(number, payment, total) + " " + proof;
                co_return accept;
            };
            w.state->start();
            return w.state.get();
        };

        LiveOrdersState* s = open();
        QVERIFY(spinUntil([&] { return reviews.size() == 1; }));
        QVERIFY(w.idle());
        QCOMPARE(reviews.first(), QStringLiteral("#1042 \u2022 Online Payment \u2022 PKR 850 https://img.example/proof.png"));
        QVERIFY(call);
        {
            // The review's phone button dials the order's customer.
            testsupport::FakeUrlLauncher links;
            call();
            QVERIFY(spinUntil([&] { return links.opened.size() == 1; }));
            QCOMPARE(links.opened.first(), QUrl("tel:03001234567"));
        }
        QVERIFY(w.statusBodies("on1").isEmpty());
        runTask(s->incoming().checkAndShowIncomingOrderDialog());
        QCOMPARE(reviews.size(), 1); // not offered again

        // On a new page the review accepts.
        accept = true;
        w.state.reset();
        s = open();
        Reports reports(*s);
        QVERIFY(spinUntil([&] { return reports.plain.size() == 1; }));
        QCOMPARE(reports.plain.first(), QStringLiteral("Order #1042 accepted."));
        QCOMPARE(w.statusBodies("on1").size(), 1);
        QCOMPARE(w.statusBodies("on1").first()["action"], Json("ACCEPT"));
    }

    // ---- on the page -----------------------------------------------------------------------

    // The page pops the dialog up for a waiting order; Accept is a click and
    // the toast follows.
    void pagePopsTheDialogUp()
    {
        IncomingWorld w;
        w.addWaiting(seed::branchId, "o9", "PLACED", 3);
        testsupport::NavigatorWindow window(1440, 900);
        auto* page = window.pushPage(new LiveOrdersScreen);
        QVERIFY(spinUntil([&] { return qobject_cast<IncomingOrderDialog*>(window.nav->topDialog()) != nullptr; }));
        auto* dialog = qobject_cast<IncomingOrderDialog*>(window.nav->topDialog());
        QVERIFY(graceOver(dialog));
        click(dialog->primaryButton());
        QVERIFY(spinUntil([] { return testsupport::toastText() == QStringLiteral("Order #O9 accepted."); }));
        QCOMPARE(w.orders.statusOf("o9"), QStringLiteral("ACCEPTED"));
        QVERIFY(spinUntil([&] { return !page->state()->incoming().incomingCheckRunning; }));
        window.closeNavigator();
    }

    // A double click on the dialog's Accept sends one action; so does one on
    // the payment review's Accept, reached from the card's Review Payment.
    void doubleClickOnTheDialogsSendsOneAction()
    {
        IncomingWorld w;
        w.addWaiting(seed::branchId, "o9", "PLACED", 3);
        Json online = testsupport::OrderFixture::order("on1", seed::branchId, "PLACED", 40);
        online["paymentMethod"] = "bank_transfer";
        online["paymentScreenshotUrl"] = "https://img.example/p.png";
        w.waiting[seed::branchId].append(online);
        w.orders.add(online);
        FakeGate accepted; // the acceptance runs while the second press comes
        w.orders.statusGate = accepted;
        testsupport::NavigatorWindow window(1440, 900);
        auto* page = window.pushPage(new LiveOrdersScreen);
        QVERIFY(spinUntil([&] { return qobject_cast<IncomingOrderDialog*>(window.nav->topDialog()) != nullptr; }));
        auto* dialog = qobject_cast<IncomingOrderDialog*>(window.nav->topDialog());
        QVERIFY(graceOver(dialog));
        testsupport::doubleClick(dialog->primaryButton());
        accepted.release();
        QVERIFY(spinUntil([] { return testsupport::toastText() == QStringLiteral("Order #O9 accepted."); }));
        QCOMPARE(w.statusBodies("o9").size(), 1);
        // The online order is answered from its card.
        page->state()->incoming().incomingPrompt = {};
        if (auto* offered = qobject_cast<IncomingOrderDialog*>(window.nav->topDialog())) {
            QVERIFY(graceOver(offered));
            click(offered->closeButton());
        }
        QVERIFY(spinUntil([&] { return window.nav->openDialogCount() == 0; }));

        // When the first click of a double click closes the dialog, its second
        // press lands on what lies under it: on the accepted order's own card,
        // "Start Cooking". That press starts nothing.
        auto cardOf = [&](const char* id) {
            LiveOrderCard* found = nullptr;
            for (LiveOrderCard* c : page->grid()->cards())
                if (c->view().id == id)
                    found = c;
            return found;
        };
        QVERIFY(spinUntil([&] { return cardOf("o9") && cardOf("o9")->primaryButton()->text() == QStringLiteral("Start Cooking"); }));
        QAbstractButton* next = cardOf("o9")->primaryButton();
        testsupport::secondPressOfDoubleClick(next);
        QVERIFY(!page->state()->actions().isBusy("o9")); // an action would be under way at once
        testsupport::flushEvents();
        QCOMPARE(w.statusBodies("o9").size(), 1);
        QCOMPARE(w.orders.statusOf("o9"), QStringLiteral("ACCEPTED"));

        LiveOrderCard* card = nullptr;
        QVERIFY(spinUntil([&] {
            for (LiveOrderCard* c : page->grid()->cards())
                if (c->view().id == "on1")
                    card = c;
            return card != nullptr;
        }));
        QCOMPARE(card->primaryButton()->text(), QStringLiteral("Review Payment"));
        click(card->primaryButton());
        QVERIFY(spinUntil([&] { return qobject_cast<OnlinePaymentReviewDialog*>(window.nav->topDialog()) != nullptr; }));
        QVERIFY(card->primaryButton()->isBusy()); // busy while its review is open
        auto* review = qobject_cast<OnlinePaymentReviewDialog*>(window.nav->topDialog());
        testsupport::doubleClick(review->acceptButton());
        QVERIFY(spinUntil([&] { return w.statusBodies("on1").size() == 1 && !page->state()->actions().isBusy("on1"); }));
        QCOMPARE(w.statusBodies("on1").first()["action"], Json("ACCEPT"));
        QCOMPARE(w.orders.statusOf("on1"), QStringLiteral("ACCEPTED"));
        window.closeNavigator();
    }

    // The answer buttons of a long order stay in view and answer a real
    // click, from the console's default window down to 700 x 600.
    void answerButtonsStayInView_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<IncomingOrderAnswer>("expected");
        for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{700, 600}}) {
            QTest::addRow("cash, Accept at %dx%d", width, height) << width << height << "cash" << IncomingOrderAnswer::accept;
            QTest::addRow("online with proof, Review at %dx%d", width, height)
                << width << height << "online_proof" << IncomingOrderAnswer::reviewPayment;
            QTest::addRow("online without proof, Review at %dx%d", width, height)
                << width << height << "online_no_proof" << IncomingOrderAnswer::reviewPayment;
        }
    }
    void answerButtonsStayInView()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, kind);
        QFETCH(IncomingOrderAnswer, expected);
        Json source = twelveItemOrder();
        if (kind != "cash") {
            source["paymentMethod"] = "bank_transfer";
            if (kind == "online_proof")
                source["paymentScreenshotUrl"] = "https://img.example/p.png";
        }
        testsupport::NavigatorWindow window(width, height);
        const IncomingOrderContent c = incoming_order::readContent(source, source, QDateTime::currentDateTime());
        SharedTask<IncomingOrderAnswer> asked(IncomingOrderDialog::ask(window.nav->currentPage(), c));
        QVERIFY(spinUntil([&] { return qobject_cast<IncomingOrderDialog*>(window.nav->topDialog()) != nullptr; }));
        auto* dialog = qobject_cast<IncomingOrderDialog*>(window.nav->topDialog());
        QVERIFY(graceOver(dialog));
        QVERIFY(spinUntil([&] { return shownWhole(dialog->primaryButton()); }));
        QVERIFY(shownWhole(dialog->rejectButton()));
        QVERIFY(window.nav->rect().contains(dialog->primaryButton()->mapTo(window.nav.get(), dialog->primaryButton()->rect().bottomRight())));
        QVERIFY(testsupport::waitDialogStill(window.nav.get())); // render only
        QVERIFY(window.nav->grab().toImage().save(
            QStringLiteral("%1/incoming_12_items_%2_%3x%4.png").arg(shotDir(), kind).arg(width).arg(height)));
        click(dialog->primaryButton());
        QVERIFY(spinUntil([&] { return asked.isDone(); }));
        QCOMPARE(asked.resultNow(), expected);
    }

    // So do those of the payment review.
    void reviewButtonsStayInView_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1280x720") << 1280 << 720;
        QTest::newRow("700x600") << 700 << 600;
    }
    void reviewButtonsStayInView()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        testsupport::NavigatorWindow window(width, height);
        SharedTask<bool> asked(OnlinePaymentReviewDialog::ask(
            window.nav->currentPage(), [] {}, "1042", "Online Payment", "https://img.example/p.png", 12000));
        QVERIFY(spinUntil([&] { return qobject_cast<OnlinePaymentReviewDialog*>(window.nav->topDialog()) != nullptr; }));
        auto* review = qobject_cast<OnlinePaymentReviewDialog*>(window.nav->topDialog());
        QVERIFY(spinUntil([&] { return shownWhole(review->acceptButton()); }));
        QVERIFY(shownWhole(review->backButton()));
        click(review->acceptButton());
        QVERIFY(spinUntil([&] { return asked.isDone(); }));
        QVERIFY(asked.resultNow());
    }

    // ---- an order handled meanwhile ------------------------------------------------------------

    // The dialog's first read of an order is answered once the person has
    // begun handling that order on its card: its payment review, its cancel,
    // or its acceptance (whose answer is still on its way). The dialog is
    // not offered, neither then nor by the next check once the card has
    // moved the order on; only the card's action reaches the backend.
    void orderHandledOnItsCardIsNotOffered_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("status");
        QTest::newRow("payment reviewed and accepted") << "review" << "ACCEPT" << "ACCEPTED";
        QTest::newRow("cancelled") << "cancel" << "CANCEL" << "CANCELLED";
        QTest::newRow("accepted, in flight") << "accept" << "ACCEPT" << "ACCEPTED";
    }
    void orderHandledOnItsCardIsNotOffered()
    {
        QFETCH(QString, way);
        QFETCH(QString, action);
        QFETCH(QString, status);
        LiveWorld w;
        testsupport::FakeClock clock(QDateTime::currentDateTimeUtc());
        Timings::current().incomingCheckPeriodMs = 5000;
        testsupport::runTask(AdminSession::instance().hydrateIfNeeded());
        testsupport::runTask(OrderAlertSettingsService::instance().setUserRingingEnabled(true));
        Json row = testsupport::OrderFixture::order("o1", seed::branchId, "PLACED", 3);
        if (way == "review") {
            row["paymentMethod"] = "bank_transfer";
            row["paymentScreenshotUrl"] = "https://img.example/p.png";
        }
        w.orders.add(row);
        testsupport::FakeGate firstRead;
        int reads = 0;
        w.backend.on("GET", "/api/v1/admin/orders/o1", [&](const FakeRequest&) {
            FakeResponse answer = FakeResponse::json(200, *w.orders.row("o1"));
            return ++reads == 1 ? std::move(answer).held(firstRead) : answer;
        });
        // The card's acceptance is answered when the test says; the status
        // changes as it arrives.
        testsupport::FakeGate statusAnswer;
        if (way == "accept") {
            w.backend.on("PUT", "/api/v1/admin/orders/o1/status", [&](const FakeRequest&) {
                Json changed = *w.orders.row("o1");
                changed["status"] = "ACCEPTED";
                w.orders.remove("o1");
                w.orders.add(changed);
                return FakeResponse::json(200, changed).held(statusAnswer);
            });
        }
        testsupport::NavigatorWindow window(1280, 720);
        auto* page = window.pushPage(new LiveOrdersScreen);
        LiveOrdersState& s = *page->state();
        QVERIFY(spinUntil([&] { return reads == 1; })); // the check found the order
        LiveOrderCard* card = nullptr;
        QVERIFY(spinUntil([&] { return (card = page->grid()->revealCard("o1")) != nullptr; }));
        if (way == "cancel") {
            click(card->cancelButton());
            QVERIFY(spinUntil([&] { return qobject_cast<CancelReasonDialog*>(window.nav->topDialog()) != nullptr; }));
        } else {
            click(card->primaryButton());
            if (way == "review")
                QVERIFY(spinUntil([&] { return qobject_cast<OnlinePaymentReviewDialog*>(window.nav->topDialog()) != nullptr; }));
            else
                QVERIFY(spinUntil([&] { return w.backend.requestsTo("PUT", "/api/v1/admin/orders/o1/status").size() == 1; }));
        }
        QVERIFY(s.actions().isBusy("o1"));

        firstRead.release();
        QVERIFY(spinUntil([&] { return !s.incoming().incomingCheckRunning; }));
        QVERIFY(!s.incoming().shownIncomingOrderIds.contains("o1")); // offered later only if it still waits
        if (way == "cancel")
            click(qobject_cast<CancelReasonDialog*>(window.nav->topDialog())->confirmButton());
        else if (way == "review")
            click(qobject_cast<OnlinePaymentReviewDialog*>(window.nav->topDialog())->acceptButton());
        else
            statusAnswer.release();
        QVERIFY(spinUntil([&] { return w.orders.statusOf("o1") == status && !s.actions().isBusy("o1"); }));

        // The next check finds the order moved on.
        const int lists = w.listCount("NEW");
        clock.advance(5000);
        QVERIFY(spinUntil([&] {
            return w.listCount("NEW") > lists && !s.incoming().incomingCheckRunning && w.backend.allExchangesEnded();
        }));
        QCOMPARE(window.nav->openDialogCount(), 0);
        const QList<Json> bodies = w.statusBodies("o1");
        QCOMPARE(bodies.size(), 1);
        QCOMPARE(json::textAt(bodies.first(), {"action"}), action);
        QVERIFY(json::textAt(bodies.first(), {"cancelReason"}) != rejectReason);
        window.closeNavigator();
    }

    // An order that another console takes while the person uses a dialog of
    // their own is read again once that dialog closes, and not offered.
    void orderTakenWhileThePersonsDialogIsOpenIsNotOffered()
    {
        LiveWorld w;
        testsupport::FakeClock clock(QDateTime::currentDateTimeUtc());
        Timings::current().incomingCheckPeriodMs = 5000;
        testsupport::runTask(AdminSession::instance().hydrateIfNeeded());
        testsupport::runTask(OrderAlertSettingsService::instance().setUserRingingEnabled(true));
        w.orders.add(testsupport::OrderFixture::order("a-1", seed::branchId, "ACCEPTED", 8));
        testsupport::NavigatorWindow window(1280, 720);
        auto* page = window.pushPage(new LiveOrdersScreen);
        LiveOrdersState& s = *page->state();
        LiveOrderCard* card = nullptr;
        QVERIFY(spinUntil([&] { return (card = page->grid()->revealCard("a-1")) != nullptr; }));
        QVERIFY(spinUntil([&] { return !s.incoming().incomingCheckRunning; }));
        click(card->cancelButton());
        QVERIFY(spinUntil([&] { return qobject_cast<CancelReasonDialog*>(window.nav->topDialog()) != nullptr; }));
        auto* cancel = qobject_cast<CancelReasonDialog*>(window.nav->topDialog());

        Json row = testsupport::OrderFixture::order("o1", seed::branchId, "PLACED", 1);
        w.orders.add(row);
        clock.advance(5000);
        QVERIFY(spinUntil([&] { return s.incoming().waitingForDialogs; }));
        row["status"] = "ACCEPTED"; // another console accepts it
        w.orders.remove("o1");
        w.orders.add(row);
        click(cancel->backButton());
        QVERIFY(spinUntil([&] { return !s.incoming().incomingCheckRunning && w.backend.allExchangesEnded(); }));
        QCOMPARE(window.nav->openDialogCount(), 0);
        QVERIFY(s.incoming().shownIncomingOrderIds.contains("o1"));
        QVERIFY(w.statusBodies("o1").isEmpty());
        QVERIFY(w.statusBodies("a-1").isEmpty());
        window.closeNavigator();
    }

    // The dialog stood open while another console took the order: the
    // person's answer sends nothing (a Reject would cancel an accepted
    // order) and says so; the card shows the order as it now is.
    void answerOnAnOrderTakenElsewhereSendsNothing_data()
    {
        QTest::addColumn<IncomingOrderAnswer>("answer");
        QTest::addColumn<QString>("takenAs");
        QTest::newRow("reject after another console accepted") << IncomingOrderAnswer::reject << "ACCEPTED";
        QTest::newRow("accept after another console cancelled") << IncomingOrderAnswer::accept << "CANCELLED";
    }
    void answerOnAnOrderTakenElsewhereSendsNothing()
    {
        QFETCH(IncomingOrderAnswer, answer);
        QFETCH(QString, takenAs);
        IncomingWorld w;
        w.addWaiting(seed::branchId, "o1", "PLACED", 3);
        w.hold = true;
        w.answers = {answer};
        LiveOrdersState& s = w.openIncoming();
        Reports reports(s);
        QVERIFY(spinUntil([&] { return w.offered.size() == 1; }));
        Json taken = *w.orders.row("o1");
        taken["status"] = takenAs.toStdString();
        w.orders.remove("o1");
        w.orders.add(taken);
        w.hold = false;
        QVERIFY(spinUntil([&] { return reports.plain.size() == 1; }));
        QCOMPARE(reports.plain.first(), QStringLiteral("Order #O1 was already handled. Nothing was sent."));
        QVERIFY(reports.failures.isEmpty());
        QVERIFY(spinUntil([&] { return w.idle() && w.backend.allExchangesEnded(); }));
        QVERIFY(w.statusBodies("o1").isEmpty());
        QCOMPARE(w.orders.statusOf("o1"), takenAs);
    }

    // An answer on an order this page's card has moved on while the dialog
    // stood open sends nothing and says so, even when the order cannot be
    // read again: what the page did is looked at before the answer takes
    // the order's turn.
    void answerOnAnOrderMovedOnThisPageSendsNothing()
    {
        IncomingWorld w;
        testsupport::FakeClock clock(QDateTime::currentDateTimeUtc()); // no poll settles the move meanwhile
        w.addWaiting(seed::branchId, "o1", "PLACED", 3);
        w.hold = true;
        w.answers = {IncomingOrderAnswer::reject};
        LiveOrdersState& s = w.openIncoming();
        Reports reports(s);
        QVERIFY(spinUntil([&] { return w.offered.size() == 1; }));
        // While the dialog shows, the order's card accepts it.
        spawnDetached(s.orderActions().handleStatusAction("ACCEPT", "PLACED", "o1", *w.orders.row("o1")));
        QVERIFY(spinUntil([&] { return w.statusBodies("o1").size() == 1 && !s.actions().isBusy("o1"); }));
        w.backend.on("GET", "/api/v1/admin/orders/o1", FakeResponse::json(500, {{"message", "database is down"}}));
        reports.plain.clear();
        w.hold = false;
        QVERIFY(spinUntil([&] { return !reports.plain.isEmpty(); }));
        QCOMPARE(reports.plain.last(), QStringLiteral("Order #O1 was already handled. Nothing was sent."));
        QVERIFY(spinUntil([&] { return w.idle() && w.backend.allExchangesEnded(); }));
        QCOMPARE(w.statusBodies("o1").size(), 1); // the card's alone: no CANCEL went out
    }

    // An answer given while an action of the page on the same order still
    // runs sends nothing and is told. The order is offered again by a later
    // check only if it still waits once that action has ended.
    void answerDuringACardActionIsTold_data()
    {
        QTest::addColumn<bool>("cardSucceeds");
        QTest::newRow("the card's action succeeds") << true;
        QTest::newRow("the card's action fails") << false;
    }
    void answerDuringACardActionIsTold()
    {
        QFETCH(bool, cardSucceeds);
        IncomingWorld w;
        testsupport::FakeClock clock(QDateTime::currentDateTimeUtc());
        Timings::current().incomingCheckPeriodMs = 5000;
        w.addWaiting(seed::branchId, "o1", "PLACED", 3);
        testsupport::FakeGate cardAnswer;
        w.backend.on("PUT", "/api/v1/admin/orders/o1/status", [&](const FakeRequest&) {
            if (!cardSucceeds)
                return FakeResponse::json(500, {{"message", "database is down"}}).held(cardAnswer);
            Json changed = *w.orders.row("o1");
            changed["status"] = "ACCEPTED";
            w.orders.remove("o1");
            w.orders.add(changed);
            w.waiting[seed::branchId] = {changed};
            return FakeResponse::json(200, changed).held(cardAnswer);
        });
        w.hold = true;
        w.answers = {IncomingOrderAnswer::accept, IncomingOrderAnswer::none};
        LiveOrdersState& s = w.openIncoming();
        Reports reports(s);
        QVERIFY(spinUntil([&] { return w.offered.size() == 1; }));
        // While the dialog shows, the order's card sends its acceptance.
        spawnDetached(s.orderActions().handleStatusAction("ACCEPT", "PLACED", "o1", *w.orders.row("o1")));
        QVERIFY(spinUntil([&] { return w.backend.requestsTo("PUT", "/api/v1/admin/orders/o1/status").size() == 1; }));
        w.hold = false;
        QVERIFY(spinUntil([&] { return reports.plain.size() == 1; }));
        QCOMPARE(reports.plain.first(), QStringLiteral("Order #O1 is being updated."));
        QVERIFY(w.idle());
        QCOMPARE(w.offered.size(), 1); // not offered again while the card's action runs
        cardAnswer.release();
        QVERIFY(spinUntil([&] { return !s.actions().isBusy("o1") && w.backend.allExchangesEnded(); }));

        // Counted before the clock moves: the check's list can reach the
        // backend while the clock's move is still settling.
        const int lists = w.listCount("NEW");
        clock.advance(5000);
        if (cardSucceeds) {
            QVERIFY(spinUntil([&] { return w.listCount("NEW") > lists && w.idle() && w.backend.allExchangesEnded(); }));
            QCOMPARE(w.offered.size(), 1);
        } else {
            QVERIFY(spinUntil([&] { return w.offered.size() == 2; }));
            QCOMPARE(w.offered.last().orderNumber, QStringLiteral("O1"));
        }
        QCOMPARE(w.statusBodies("o1").size(), 1); // the card's alone
    }

    // ---- renders ---------------------------------------------------------------------------

    void renders_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1440x900") << 1440 << 900;
        QTest::newRow("700x1000") << 700 << 1000;
    }
    void renders()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        const Json base{{"id", "o1"}, {"orderNumber", "1042"}, {"status", "PLACED"},
            {"createdAt", "2026-03-05T19:45:00Z"}, {"paymentMethod", "cod"}, {"total", 3850},
            {"customerPhone", "+92 300 1234567"},
            {"deliveryAddress", {{"formattedAddress", "House 14, Street 7, Gulberg III, Lahore"}}},
            {"items",
                Json::array({Json{{"name", "Chicken Tikka Pizza"}, {"quantity", 2}, {"unitPrice", 1450},
                                 {"variation", {{"groupTitle", "Size"}, {"optionName", "Large"}}},
                                 {"note", "Half with olives only, extra crispy crust and the dips packed separately"}},
                    Json{{"name", "Garlic Bread"}, {"unitPrice", 450}}})}};
        const Json candidate{{"id", "o1"}, {"_dialogBranchName", "Ovenlark Central"}};
        Json online = base;
        online["paymentMethod"] = "bank_transfer";
        online["paymentScreenshotUrl"] = "https://img.example/p.png";
        Json unproven = online;
        unproven.erase("paymentScreenshotUrl");
        unproven.erase("customerPhone");
        Json many = base;
        Json seven{{"name", "Family Platter"}, {"quantity", 1}, {"unitPrice", 4200},
            {"selections", {{"bread", "Naan"}, {"rice", "Pulao"}, {"drink", "Mint margarita"}, {"dessert", "Kheer"},
                               {"salad", "Kachumber"}, {"raita", "Mint"}, {"sauce", "Chilli garlic"}}}};
        many["items"] = Json::array({seven, Json{{"name", "Tea"}, {"quantity", 3}, {"unitPrice", 120}},
            Json{{"name", "Soup"}}, Json{{"name", "Kheer"}}, Json{{"name", "Water"}}});

        testsupport::FakeBackend backend;
        backend.on("GET", "/shots/ok.png", FakeResponse::text(200, pngBytes(720, 1280, QColor(0x1E, 0x88, 0xE5)), "image/png"));
        backend.on("GET", "/shots/slow.png", FakeResponse::hang());
        backend.on("GET", "/shots/missing.png", FakeResponse::status(404));

        for (const auto& [name, source] :
            std::initializer_list<std::pair<const char*, Json>>{
                {"cash", base}, {"online_proof", online}, {"online_no_proof", unproven}, {"many_items", many}}) {
            testsupport::NavigatorWindow window(width, height);
            const IncomingOrderContent c = incoming_order::readContent(source, candidate, QDateTime::currentDateTime());
            SharedTask<IncomingOrderAnswer> asked(IncomingOrderDialog::ask(window.nav->currentPage(), c));
            QVERIFY(spinUntil([&] { return window.nav->topDialog() != nullptr; }));
            QVERIFY(testsupport::waitDialogStill(window.nav.get()));
            QVERIFY(window.nav->grab().toImage().save(
                QStringLiteral("%1/incoming_%2_%3.png").arg(shotDir(), name).arg(width)));
            QVERIFY(graceOver(window.nav->topDialog()));
            click(qobject_cast<IncomingOrderDialog*>(window.nav->topDialog())->closeButton());
            QVERIFY(spinUntil([&] { return asked.isDone(); }));
        }
        for (const auto& [name, reference] : std::initializer_list<std::pair<const char*, QString>>{
                 {"loading", backend.baseUrl() + "/shots/slow.png"}, {"image", backend.baseUrl() + "/shots/ok.png"},
                 {"failed", backend.baseUrl() + "/shots/missing.png"}, {"none", QString()}}) {
            testsupport::NavigatorWindow window(width, height);
            SharedTask<bool> asked(OnlinePaymentReviewDialog::ask(
                window.nav->currentPage(), [] {}, "1042", "Online Payment", reference, 850));
            QVERIFY(spinUntil([&] { return window.nav->topDialog() != nullptr; }));
            auto* review = qobject_cast<OnlinePaymentReviewDialog*>(window.nav->topDialog());
            if (QByteArray(name) != "loading") // the picture has come, or failed
                QVERIFY(spinUntil([&] { return review->imageState() != OnlinePaymentReviewDialog::ImageState::loading; }));
            QVERIFY(testsupport::waitDialogStill(window.nav.get()));
            QVERIFY(window.nav->grab().toImage().save(
                QStringLiteral("%1/review_%2_%3.png").arg(shotDir(), name).arg(width)));
            click(review->backButton());
            QVERIFY(spinUntil([&] { return asked.isDone(); }));
        }
    }
};

OVENLARK_TEST(TestIncomingDialog)
#include "tst_incoming_dialog.moc"
