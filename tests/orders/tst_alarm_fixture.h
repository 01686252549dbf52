#pragma once

#include "orders/orders_fixture.h"
#include "support/log_text.h"
#include "support/fake_desktop_notifier.h"

#include "services/order_alert_settings_service.h"
#include "services/new_order_alarm_service.h"
#include "helpers/app_logger.h"

#include <QFile>

namespace alarmtest {

using testsupport::admin_seed::branchId;
using testsupport::admin_seed::secondBranchId;

using testsupport::logText;

// One test's alarm: the orders world signed in as `role` (profile branch
// `profileBranch`, API selection `selectedBranch`), no seeded orders, both
// platform doubles, and a worker of its own (destroyed before the doubles).
struct AlarmWorld {
    orderstest::OrdersWorld world;
    testsupport::FakeDesktopNotifier notifier;
    testsupport::FakeAlarmSound sound;
    std::unique_ptr<NewOrderAlarmService> alarm = std::make_unique<NewOrderAlarmService>();

    explicit AlarmWorld(const QString& role = QStringLiteral("TENANT_OWNER"), const QString& profileBranch = QString(),
                        const QString& selectedBranch = branchId)
        : world(false, selectedBranch)
    {
        if (!role.isEmpty()) {
            sessiontest::storeSession(world.backend.issueToken({{"tenantId", "t-1"}}),
                                      world.backend.issueRefreshToken(),
                                      QDateTime::currentMSecsSinceEpoch() + 3600 * 1000,
                                      sessiontest::profileJsonFor(role, profileBranch));
            testsupport::runTask(AdminSession::instance().hydrateIfNeeded());
        }
    }
    ~AlarmWorld() { alarm.reset(); }

    void addPlaced(const QString& id, const QString& branch = branchId, qint64 ageMinutes = 5, qint64 total = 1200)
    {
        world.orders.add(testsupport::OrderFixture::order(id, branch, QStringLiteral("PLACED"), ageMinutes, total));
    }
    void enable() { testsupport::runTask(alarm->setEnabled(true)); }
    void check() { testsupport::runTask(alarm->refreshNow()); }

    // The branch ids of the list requests, in the order they came.
    QStringList fetchedBranches() const
    {
        QStringList ids;
        for (const auto& r : world.backend.requestsTo("GET", "/api/v1/admin/orders"))
            ids << testsupport::admin_seed::queryValue(r, QStringLiteral("branchId")).value_or(QString());
        return ids;
    }
};

} // namespace alarmtest
