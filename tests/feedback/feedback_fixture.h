/*
 * Sets up one feedback test: a temporary home, a fake backend the app is pointed at, a message
 * recorder and, from the constructor, a started admin console that is optionally signed in with a
 * branch selected. Tests stub the reviews endpoint with answerReviews() and build its rows with
 * review(). They then read what the page asked for with reviewRequests() and lastReviewsPath(),
 * which both scan the backend's recorded requests.
 */
#pragma once

// The feedback world of one test: a fresh home, the fake backend with the
// admin routes, a signed-in tenant owner and a selected branch, and reviews
// built with the keys the page reads.

#include "session/session_fixture.h"
#include "support/signed_in.h"
#include "support/config_guard.h"
#include "support/fake_admin_routes.h"
#include "support/fake_backend.h"
#include "support/message_recorder.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_metatypes.h"

#include "helpers/clock.h"
#include "services/screen_state.h"

#include <QDateTime>
#include <QTest>

namespace feedbacktest {

namespace seed = testsupport::admin_seed;
using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::runTask;
using testsupport::spin;
using testsupport::spinUntil;

// The wildcard form is for stubbing routes; the prefix below matches recorded request paths, which
// carry the branch id after it.
inline const QByteArray kReviewsPattern = "/api/v1/admin/reviews/branches/*";
inline const QByteArray kReviewsPrefix = "/api/v1/admin/reviews/branches/";

// A null food or rider leaves that key out entirely. Extra keys are copied last, so they replace
// defaults: {"orderId", " ord-0996 "} overrides "o-" + id.
inline Json review(const QString& id, const Json& food, const Json& rider, const Json& extra = Json::object())
{
    Json r{{"id", id.toStdString()}, {"orderId", ("o-" + id).toStdString()}, {"orderNumber", 1000},
        {"customerName", "Customer " + id.toStdString()}, {"customerPhone", "+923001234567"},
        {"createdAt", "2026-03-05T14:45:00Z"}};
    if (!food.is_null())
        r["food"] = Json{{"rating", food}, {"text", "Tasty"}};
    if (!rider.is_null())
        r["rider"] = Json{{"rating", rider}, {"text", "Quick"}};
    for (const auto& [k, v] : extra.items())
        r[k] = v;
    return r;
}

struct FeedbackWorld {
    testsupport::TempHome home;
    testsupport::FakeBackend backend;
    // Declared after backend because members are built in declaration order and this reads
    // backend.baseUrl().
    testsupport::UseBackend use{backend.baseUrl()};
    testsupport::MessageRecorder messages;

    explicit FeedbackWorld(bool signedIn = true, const QString& selectedBranch = seed::branchId)
    {
        testsupport::startAdminConsole(backend, signedIn, selectedBranch);
    }
    ~FeedbackWorld() { Timings::reset(); }

    void watch(ScreenState& state) { messages.watch(state); }
    void answerReviews(const Json& content)
    {
        backend.on("GET", kReviewsPattern, FakeResponse::json(200, {{"content", content}}));
    }
    int reviewRequests() const
    {
        int n = 0;
        for (const FakeRequest& r : backend.requests()) {
            if (r.method == "GET" && r.path.startsWith(kReviewsPrefix))
                ++n;
        }
        return n;
    }
    QByteArray lastReviewsPath() const
    {
        QByteArray path;
        // Each match overwrites path, so the latest matching GET wins; the result is empty when
        // none was made.
        for (const FakeRequest& r : backend.requests()) {
            if (r.method == "GET" && r.path.startsWith(kReviewsPrefix))
                path = r.path;
        }
        return path;
    }
};

} // namespace feedbacktest
