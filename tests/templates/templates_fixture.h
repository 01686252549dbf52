#pragma once

// The world of one template test: a temporary home, the fake backend with
// the admin routes, and a signed-in tenant owner.

#include "session/session_fixture.h"
#include "support/signed_in.h"
#include "support/config_guard.h"
#include "support/fake_admin_routes.h"
#include "support/fake_backend.h"
#include "support/message_recorder.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "screens/templates/edit_template_state.h"
#include "screens/templates/template_list_state.h"
#include "services/admin_session.h"
#include "helpers/async.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>

namespace templatestest {

using testsupport::FakeRequest;
using testsupport::FakeGate;
using testsupport::FakeResponse;
using testsupport::runTask;
using testsupport::spinUntil;

struct World {
    testsupport::TempHome home;
    testsupport::FakeBackend backend;
    testsupport::UseBackend use{backend.baseUrl()};

    explicit World(bool signedIn = true)
    {
        sessiontest::resetSingletons();
        BuildConfig::current().apiBaseUrl = backend.baseUrl();
        backend.installAdminRoutes();
        if (signedIn)
            testsupport::signInToFakeBackend(backend);
        runTask(AdminSession::instance().hydrateIfNeeded());
    }

    // "METHOD /path" of every request received, in order.
    QStringList calls() const
    {
        QStringList list;
        for (const FakeRequest& r : backend.requests())
            list << QString::fromLatin1(r.method + ' ' + r.path);
        return list;
    }
    // Calls with their JSON bodies: "METHOD /path {body}".
    QStringList callsWithBodies() const { return callsOf(backend); }
    static QStringList callsOf(const testsupport::FakeBackend& backend)
    {
        QStringList list;
        for (const FakeRequest& r : backend.requests()) {
            QString line = QString::fromLatin1(r.method + ' ' + r.path);
            if (const auto body = r.json())
                line += ' ' + json::dump(*body);
            list << line;
        }
        return list;
    }
};

// The messages a state reported, in order.
using Messages = testsupport::MessageRecorder;

inline Json option(const char* id, const char* name, qint64 price, int order, Json attributes = Json::object())
{
    return Json{{"id", id}, {"name", name}, {"priceDelta", price}, {"displayOrder", order}, {"attributes", attributes}};
}

inline FakeResponse optionsAnswer(const Json& options) { return FakeResponse::json(200, {{"options", options}}); }

} // namespace templatestest
