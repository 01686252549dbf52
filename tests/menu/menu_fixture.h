/*
 * Builds the setting each menu test runs in. World resets the shared singletons and points the
 * build config at a fake backend with the admin routes. It can store a signed-in session for a
 * role and a chosen API branch, then hydrates the admin session so tests start ready. Its members
 * read back what reached the backend, as request lists or one-line summaries, and install canned
 * menu reads. The free helpers build item JSON, collect names and read the log file.
 */
#pragma once

// The world of one menu test: a temporary home, the fake backend with the
// admin routes, a signed-in member of a role, and the console's stored
// branch choice.

#include "session/session_fixture.h"
#include "support/config_guard.h"
#include "support/fake_admin_routes.h"
#include "support/fake_backend.h"
#include "support/message_recorder.h"
#include "support/run_task.h"
#include "support/temp_home.h"
#include "support/test_registry.h"

#include "helpers/app_logger.h"
#include "helpers/async.h"
#include "platform/preference_store.h"
#include "screens/menu/edit_menu_state.h"
#include "screens/menu/menu_stock_state.h"
#include "services/admin_session.h"
#include "services/branch_service.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace menutest {

using testsupport::FakeRequest;
using testsupport::FakeGate;
using testsupport::FakeResponse;
using testsupport::runTask;
using testsupport::spinUntil;
namespace seed = testsupport::admin_seed;

// Defaults give a signed-in tenant owner with the seeded branch stored. Tests change single
// fields, e.g. World({.role = "BRANCH_MANAGER"}).
struct WorldOptions {
    QString role = QStringLiteral("TENANT_OWNER");
    bool signedIn = true;
    // The console's stored API branch ("" stores none).
    QString apiBranch = seed::branchId;
    QString restaurantId = QStringLiteral("t-1");
};

inline QString profileJson(const WorldOptions& o)
{
    // Only role and restaurant id vary. The profile's own branchId is always empty, so any branch
    // comes from the stored preference.
    return QStringLiteral("{\"uid\":\"u1\",\"email\":\"a@b.c\",\"isAdmin\":true,\"role\":\"%1\",\"restaurantId\":\"%2\","
                          "\"restaurantName\":\"Saffron\",\"branchId\":\"\"}")
        .arg(o.role, o.restaurantId);
}

struct World {
    testsupport::TempHome home;
    testsupport::FakeBackend backend;
    testsupport::UseBackend use{backend.baseUrl()};

    // The order matters. Singletons are reset before anything reads them. The base URL and routes
    // exist before the token is issued. The branch preference is written and invalidated before
    // hydrateIfNeeded runs, so hydration sees this session and branch.
    explicit World(WorldOptions options = {})
    {
        sessiontest::resetSingletons();
        BuildConfig::current().apiBaseUrl = backend.baseUrl();
        backend.installAdminRoutes();
        if (options.signedIn) {
            // The token's tenant claim is fixed at t-1 whatever restaurantId says. The stored
            // session expires one hour after now.
            const QString token = backend.issueToken({{"tenantId", "t-1"}});
            sessiontest::storeSession(token, backend.issueRefreshToken(),
                QDateTime::currentMSecsSinceEpoch() + 3600 * 1000, profileJson(options));
        }
        if (!options.apiBranch.isEmpty()) {
            PreferenceStore::instance().setString(BranchService::selectedApiBranchKey, options.apiBranch);
            PreferenceStore::instance().invalidate();
        }
        runTask(AdminSession::instance().hydrateIfNeeded());
    }

    // The requests to `path` with `method`, in order.
    QList<FakeRequest> sent(const QByteArray& method, const QByteArray& path) const
    {
        return backend.requestsTo(method, path);
    }
    // The number of matching requests, e.g. 0 when a guard stopped the save before any write.
    int count(const QByteArray& method, const QByteArray& path) const { return int(sent(method, path).size()); }
    // "METHOD /path?query {body}" of the requests whose path starts with `prefix`.
    QStringList calls(const QByteArray& prefix = "/api/v1/menu/items") const
    {
        QStringList list;
        for (const FakeRequest& r : backend.requests()) {
            if (!r.path.startsWith(prefix))
                continue;
            // target keeps the query, so a line reads like "GET /api/v1/menu/items/x?branchId=b".
            // A request without a JSON body gets no body part.
            QString line = QString::fromLatin1(r.method + ' ' + r.target);
            if (const auto body = r.json())
                line += ' ' + json::dump(*body);
            list << line;
        }
        return list;
    }
    // Serves `items` as the menu of every branch.
    void serveItems(const Json& items)
    {
        // Replaces the list route. The items are wrapped under "content", and no branch query is
        // matched.
        backend.on("GET", "/api/v1/menu/items", FakeResponse::json(200, {{"content", items}}));
    }
    void serveCategories(const Json& categories)
    {
        backend.on("GET", "/api/v1/menu/categories", FakeResponse::json(200, {{"categories", categories}}));
    }
};

// The messages a state reported, in order.
using Messages = testsupport::MessageRecorder;

inline Json item(const char* id, const char* name, const char* category, Json extra = Json::object())
{
    // Every item starts at basePrice 500. Keys in extra replace or add fields, e.g. {{"basePrice",
    // 300}} gives 300.
    Json map{{"id", id}, {"name", name}, {"categoryId", category}, {"basePrice", 500}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        map[it.key()] = it.value();
    return map;
}

inline QStringList names(const QList<MenuItemRecord>& items)
{
    QStringList out;
    for (const auto& i : items)
        out << i.name;
    return out;
}

inline QStringList names(const QList<MenuStockItem>& items)
{
    QStringList out;
    for (const auto& i : items)
        out << i.name;
    return out;
}

// The whole log file, "" when there is none.
inline QString logText()
{
    // With no log path, the empty name fails to open and "" is returned.
    QFile file(LogFileWriter::logFilePath().value_or(QString()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace menutest
