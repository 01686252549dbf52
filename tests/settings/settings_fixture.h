#pragma once

// A signed-in owner over the fake backend with its two seeded branches
// (Ovenlark Central, active, and Ovenlark Harbour, inactive), and a settings
// controller whose prompts the test answers.

#include "orders/orders_fixture.h"
#include "support/fake_admin_routes.h"
#include "support/widget_driving.h"

#include "screens/settings/settings_controller.h"
#include "services/branch_service.h"

#include <QSignalSpy>

namespace settingstest {

using testsupport::FakeRequest;
using testsupport::FakeResponse;
using testsupport::runTask;
using testsupport::spinUntil;
namespace seed = testsupport::admin_seed;

struct SettingsWorld : orderstest::OrdersWorld {
    explicit SettingsWorld(bool signedIn = true, const QString& selected = seed::branchId)
        : orderstest::OrdersWorld(signedIn, selected)
    {
        BranchService::resetForTests();
    }

    QList<Json> bodies(const QByteArray& method, const QByteArray& path) const
    {
        QList<Json> list;
        for (const auto& r : backend.requestsTo(method, path))
            list << r.json().value_or(Json());
        return list;
    }
    QByteArray slotsPath(const QString& id = seed::branchId) const
    {
        return "/api/v1/admin/branches/" + id.toUtf8() + "/opening-slots";
    }
    QByteArray settingsPath(const QString& id = seed::branchId) const
    {
        return "/api/v1/admin/branches/" + id.toUtf8() + "/delivery-settings";
    }
};

// A controller started and loaded for the first branch; its messages recorded.
struct Loaded {
    // Declared first so that it outlives the controller.
    QList<UserMessage> messages;
    SettingsController state;

    Loaded()
    {
        QObject::connect(&state, &ScreenState::message, &state,
                         [this](const UserMessage& m) { messages << m; });
        state.start();
    }
    bool waitLoaded()
    {
        return spinUntil([&] {
            return state.selectedBranch() && state.loadedBranchId() && !state.isLoadingHours()
                && state.day(QStringLiteral("mon")).timeSlots.size() > 0;
        });
    }
    QString lastText() const { return messages.isEmpty() ? QString() : messages.last().text; }
};

// A payment card the test controls.
class FakePaymentCard : public SettingsController::PaymentCard {
public:
    using SettingsPaymentCard::SettingsPaymentCard;
    int saves = 0;
    bool result = true;
    bool loading = false;
    bool saving = false;
    QCoro::Task<bool> saveAll() override
    {
        ++saves;
        co_return result;
    }
    bool isLoading() const override { return loading; }
    bool isSaving() const override { return saving; }
};

} // namespace settingstest
