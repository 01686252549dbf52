#pragma once

#include "session/session_fixture.h"
#include "support/signed_in.h"
#include "support/config_guard.h"
#include "support/fake_admin_routes.h"
#include "support/fake_backend.h"
#include "support/fake_orders.h"
#include "support/run_task.h"
#include "support/temp_home.h"

#include "platform/preference_store.h"
#include "services/admin_session.h"
#include "services/branch_service.h"
#include "helpers/clock.h"

#include <QDateTime>

namespace orderstest {

// One test's world: a fresh home, the fake backend with the admin routes and
// the order fixture over them, and a stored session of a tenant owner whose
// access token the backend issued. `selectedBranch` is stored as the API
// branch selection ("" stores none).
struct OrdersWorld {
    testsupport::TempHome home;
    testsupport::OrderFixture orders; // outlives the backend whose routes read it
    testsupport::FakeBackend backend;
    testsupport::UseBackend use{backend.baseUrl()};

    explicit OrdersWorld(bool signedIn = true, const QString& selectedBranch = testsupport::admin_seed::branchId)
    {
        testsupport::startAdminConsole(backend, signedIn, selectedBranch);
        // The fixture's routes go over the defaults (the route added last wins).
        orders.installOn(backend);
    }
    ~OrdersWorld() { Timings::reset(); }

    int count(const QByteArray& method, const QByteArray& pathPrefix) const
    {
        int n = 0;
        for (const auto& r : backend.requests()) {
            if (r.method == method && r.path.startsWith(pathPrefix))
                ++n;
        }
        return n;
    }
    int listRequests() const { return backend.requestsTo("GET", "/api/v1/admin/orders").size(); }
};

} // namespace orderstest
