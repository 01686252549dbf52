#pragma once

// A signed-in owner over the fake backend whose accessible branches a test
// chooses, for the branch selection page and the deactivation dialog.

#include "orders/orders_fixture.h"
#include "support/widget_driving.h"

#include "models/branch.h"
#include "services/branch_service.h"

#include <QList>
#include <QString>

namespace branchestest {

struct BranchRow {
    QString id;
    QString name;
    bool active = true;
    double radiusKm = 8.0;
};

inline Json branchJson(const BranchRow& row)
{
    return Json{{"id", row.id.toStdString()}, {"name", row.name.toStdString()},
                {"address", ("Street of " + row.name.trimmed()).toStdString()}, {"active", row.active}};
}

// The world of one test: the backend answers the branch list with `rows`
// (changeable with setBranches) and each branch's radius from its row.
struct BranchWorld : orderstest::OrdersWorld {
    QList<BranchRow> rows;

    explicit BranchWorld(QList<BranchRow> initial = {})
        : orderstest::OrdersWorld(true, QString())
        , rows(std::move(initial))
    {
        backend.on("GET", "/api/v1/menu/branches/me", [this](const testsupport::FakeRequest&) {
            Json list = Json::array();
            for (const BranchRow& row : rows)
                list.push_back(branchJson(row));
            return testsupport::FakeResponse::json(200, {{"branches", list}});
        });
        backend.on("GET", "/api/v1/admin/branches/*/delivery-settings", [this](const testsupport::FakeRequest& r) {
            const QString id = r.pathSegments().value(4);
            double km = 8.0;
            for (const BranchRow& row : rows)
                if (row.id == id)
                    km = row.radiusKm;
            return testsupport::FakeResponse::json(200, {{"activeRadiusKm", km}, {"fixedFeeMinor", 0},
                                                         {"fixedFeeUptoKm", 3.0}, {"extraFeePerKmMinor", 0},
                                                         {"active", true}});
        });
    }

    // Publishes a new list through the branch service, as its periodic refresh does.
    void publish(QList<BranchRow> next)
    {
        rows = std::move(next);
        testsupport::spinUntil([] { return !BranchService::instance().isRefreshing(); });
        testsupport::runTask(BranchService::instance().refreshBranches());
    }
};

} // namespace branchestest
