#pragma once

#include "orders/orders_fixture.h"
#include "support/signed_in.h"
#include "support/fake_clock.h"
#include "support/widget_driving.h"

#include "screens/orders/live_orders_screen.h"
#include "services/admin_session.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_navigator.h"

#include "screens/orders/live_orders_state.h"
#include "services/order_alert_settings_service.h"
#include "services/order_service.h"
#include "platform/http_client.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QSignalSpy>
#include <QTimer>
#include <QVariantAnimation>
#include <QUrlQuery>

#include <functional>

namespace livetest {

namespace seed = testsupport::admin_seed;
using testsupport::FakeRequest;
using testsupport::FakeGate;
using testsupport::FakeResponse;
using testsupport::spin;
using testsupport::spinUntil;

using testsupport::graceOver;

inline QString query(const FakeRequest& r, const char* key)
{
    return seed::queryValue(r, key).value_or(QString());
}

// What a page's state reported (its message signal): texts shown as they
// are, texts shown as the generic failure sentence, and the failures behind.
struct Reports {
    QObject context;
    QList<UserMessage> all;
    QStringList plain;
    QStringList hidden;
    QList<std::exception_ptr> failures;
    // "text|type|plain" or "text|type|sensitive", in order.
    QStringList lines;

    explicit Reports(ScreenState& s)
    {
        QObject::connect(&s, &ScreenState::message, &context, [this](const UserMessage& m) {
            all << m;
            if (m.error)
                failures << m.error;
            if (m.text.isEmpty())
                return;
            (m.hideText ? hidden : plain) << m.text;
            lines << QStringLiteral("%1|%2|%3").arg(m.text).arg(int(m.type)).arg(m.hideText ? "sensitive" : "plain");
        });
    }
};

// The orders world of one test, with a state of the live orders page over it.
// Periods are long unless a test shortens them: only the first poll comes.
struct LiveWorld : orderstest::OrdersWorld {
    // Answers a list request before the fixture does (a delay, a failure);
    // none lets the fixture answer.
    std::function<std::optional<FakeResponse>(const FakeRequest&)> listOverride;
    int listDelayMs = 0;
    // When set, lists are answered only once it is released.
    std::optional<FakeGate> listGate;
    std::unique_ptr<LiveOrdersState> state;
    // Plays the page's list for the state: while set, the list's end shows
    // after every change of the stage content (a list shorter than the page).
    bool listEndShows = true;

    explicit LiveWorld(bool signedIn = true, const QString& selectedBranch = seed::branchId)
        : OrdersWorld(signedIn, selectedBranch)
    {
        Timings::current().orderWatchPeriodMs = 600000;
        Timings::current().countsRefreshPeriodMs = 600000;
        Timings::current().incomingCheckPeriodMs = 600000;
        backend.on("GET", "/api/v1/admin/orders", [this](const FakeRequest& r) {
            if (listOverride) {
                if (auto answer = listOverride(r))
                    return std::move(*answer);
            }
            const QList<Json> matching
                = orders.select(query(r, "branchId"), query(r, "bucket"), seed::queryValue(r, "time").value_or("ALL"));
            const int page = qMax(0, query(r, "page").toInt());
            const int size = qMax(1, seed::queryValue(r, "size").value_or("20").toInt());
            Json content = Json::array();
            for (qsizetype i = qsizetype(page) * size; i < matching.size() && i < qsizetype(page + 1) * size; ++i)
                content.push_back(matching.at(i));
            const Json answer = {{"content", content}, {"totalElements", matching.size()}};
            if (listGate)
                return FakeResponse::json(200, answer).held(*listGate);
            return FakeResponse::json(200, answer).after(listDelayMs);
        });
        testsupport::runTask(BranchService::instance().ensureSelectedBranchLoaded());
    }
    ~LiveWorld() { state.reset(); }

    // Opens the page with the alerts switched off (see withoutIncomingCheck):
    // tests of the incoming dialog open their own.
    LiveOrdersState& open()
    {
        withoutIncomingCheck();
        state = std::make_unique<LiveOrdersState>();
        followListEnd(*state);
        state->start();
        return *state;
    }

    void followListEnd(LiveOrdersState& s)
    {
        QObject::connect(&s, &LiveOrdersState::contentChanged, &s, [this, &s] {
            QTimer::singleShot(0, &s, [this, &s] {
                if (listEndShows)
                    s.endInView();
            });
        });
    }

    // Switches the alerts off, so the page's incoming check offers nothing
    // and reads no order of its own while a test counts requests.
    void withoutIncomingCheck()
    {
        testsupport::runTask(AdminSession::instance().hydrateIfNeeded());
        testsupport::runTask(OrderAlertSettingsService::instance().setUserRingingEnabled(false));
    }

    // Waits until the shown stage has had its first answer.
    bool waitReady(int limitMs = 5000)
    {
        return spinUntil([this] { return state->hasStreamResult(); }, limitMs);
    }
    // The branch list the backend answers.
    void answerBranches(const FakeResponse& list, const FakeResponse& mine)
    {
        backend.on("GET", "/api/v1/menu/branches", list);
        backend.on("GET", "/api/v1/menu/branches/me", mine);
    }
    void noBranches()
    {
        answerBranches(FakeResponse::json(200, {{"content", Json::array()}}),
            FakeResponse::json(200, {{"branches", Json::array()}}));
    }
    // Waits until the page has taken in every answer it asked for: each
    // exchange the backend received has ended (those told to hang aside:
    // they never do), the client holds no other request open, `alsoDone`
    // holds (work of the page outside the backend, such as a stand-in
    // printer's), and the events those answers posted have run without
    // sending anything new. False when that is not so within `limitMs`.
    //
    // Only requests to this backend count: a call that an earlier test left
    // running elsewhere is not this page's.
    //
    // A held exchange keeps its request open in the client until the client
    // gives it up; the backend learns of that a moment later, and until then
    // the two counts differ and the wait goes on.
    bool settle(const std::function<bool()>& alsoDone = {}, int limitMs = 20000)
    {
        const auto quiet = [&] {
            return backend.allExchangesEnded() && HttpClient::api().openRequests(QUrl(backend.baseUrl())) == backend.heldOpen()
                && (!alsoDone || alsoDone());
        };
        const QDeadlineTimer deadline(limitMs);
        for (;;) {
            if (!spinUntil(quiet, int(qMax<qint64>(0, deadline.remainingTime())))) {
                reportUnsettled(alsoDone);
                return false;
            }
            const qsizetype seen = backend.requests().size();
            testsupport::flushEvents();
            if (backend.requests().size() == seen && quiet())
                return true;
        }
    }

    // Why settle() gave up: what is still open, and the latest requests.
    void reportUnsettled(const std::function<bool()>& alsoDone) const
    {
        qWarning("settle: %d requests open in the client (%d elsewhere), %lld held by the backend, other work %s",
            HttpClient::api().openRequests(QUrl(backend.baseUrl())),
            HttpClient::api().openRequests() - HttpClient::api().openRequests(QUrl(backend.baseUrl())),
            qlonglong(backend.heldOpen()),
            !alsoDone ? "none" : alsoDone() ? "done" : "running");
        const QList<FakeRequest>& all = backend.requests();
        for (qsizetype i = qMax<qsizetype>(0, all.size() - 8); i < all.size(); ++i) {
            const FakeRequest& r = all.at(i);
            qWarning("  #%llu %s %s: %s", r.serial, r.method.constData(), r.target.constData(),
                r.answered ? "answered" : r.aborted ? "aborted" : r.cut ? "cut" : r.held ? "held" : "pending");
        }
    }

    // List requests matching bucket (wire value), time, size and page ("" = any).
    int listCount(const QString& bucket, const QString& time = {}, const QString& size = {}, const QString& page = {}) const
    {
        int n = 0;
        for (const auto& r : backend.requestsTo("GET", "/api/v1/admin/orders")) {
            if (!bucket.isEmpty() && query(r, "bucket") != bucket)
                continue;
            if (!time.isEmpty() && query(r, "time") != time)
                continue;
            if (!size.isEmpty() && query(r, "size") != size)
                continue;
            if (!page.isEmpty() && seed::queryValue(r, "page").value_or("0") != page)
                continue;
            ++n;
        }
        return n;
    }

    // The bodies of the status changes sent for order `id`.
    QList<Json> statusBodies(const QString& id) const
    {
        QList<Json> out;
        for (const auto& r : backend.requestsTo("PUT", QByteArray("/api/v1/admin/orders/") + id.toUtf8() + "/status"))
            out << r.json().value_or(Json());
        return out;
    }

    QStringList shownIds() const
    {
        QStringList ids;
        LiveOrdersRowModel* m = state->rowsModel();
        for (int i = 0; i < m->rowCount(); ++i)
            ids << order_record::orderId(m->rowAt(i));
        return ids;
    }

    // The first request for the list's page `page` fails with a server
    // error; the later ones are answered.
    void failPageOnce(const QString& page)
    {
        auto failures = std::make_shared<int>(1);
        listOverride = [failures, page](const FakeRequest& r) -> std::optional<FakeResponse> {
            if (query(r, "page") == page && (*failures)-- > 0)
                return FakeResponse::json(500, {{"message", "boom"}});
            return std::nullopt;
        };
    }

    void addOrders(const QString& prefix, const QString& status, int n, qint64 ageMinutes = 30)
    {
        for (int i = 0; i < n; ++i)
            orders.add(testsupport::OrderFixture::order(QStringLiteral("%1-%2").arg(prefix).arg(i, 3, 10, QLatin1Char('0')),
                seed::branchId, status, ageMinutes + i));
    }
};

// A world with the page open in a window of `width`.
struct ScreenWorld : LiveWorld {
    std::unique_ptr<AppNavigator> nav;
    QPointer<LiveOrdersScreen> screen;

    explicit ScreenWorld(const QString& role = "TENANT_OWNER")
        : LiveWorld(true)
    {
        if (role != "TENANT_OWNER") {
            testsupport::signInToFakeBackend(backend, role);
            AdminSession::resetForTests();
        }
        testsupport::runTask(AdminSession::instance().hydrateIfNeeded());
        AppFeedback::resetState();
        // A push within the navigation guard of the previous test's push is refused.
        AppNav::resetForTests();
    }
    ~ScreenWorld()
    {
        AppNavigator::setRoot(nullptr);
        nav.reset();
    }
    // Opens the page with the alerts switched off: an incoming-order dialog
    // would otherwise open over the page at a moment of its own choosing.
    LiveOrdersScreen& show(int width, int height = 900)
    {
        withoutIncomingCheck();
        nav = std::make_unique<AppNavigator>();
        nav->resize(width, height);
        AppNavigator::setRoot(nav.get());
        nav->show();
        screen = new LiveOrdersScreen;
        nav->replaceAll(screen);
        nav->finishTransition();
        testsupport::flushEvents();
        testsupport::flushLayouts();
        return *screen;
    }
    LiveOrdersState& s() { return *screen->state(); }
    bool ready() { return spinUntil([&] { return s().content().phase != StageContent::Phase::waiting; }); }
    // The card of order `id`, the list scrolled to it (cards exist only near the view).
    LiveOrderCard* card(const QString& id) { return screen->grid()->revealCard(id); }
    void save(const QString& name)
    {
        testsupport::waitStill(nav.get());
        // The picture shows the content at rest, not halfway through a switch.
        spinUntil([&] { return screen->stageTransition()->state() != QAbstractAnimation::Running; }, 1000);
        QVERIFY(nav->grab().toImage().save(QDir(testsupport::renderDir()).filePath(name + ".png")));
    }
};

} // namespace livetest
