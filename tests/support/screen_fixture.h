#pragma once

// One screen test's world: a fresh home, the fake backend with every admin
// route seeded, a signed-in session of the given role whose token the backend
// issued, and a shown window of the given width with the console's navigator.
// The screen is pushed as the user would reach it; tests then click, type
// and press keys on it for real (widget_driving.h).
//
//     testsupport::ScreenFixture world(1440);
//     auto* screen = world.show(new PrinterManagementScreen);
//     world.click(world.find<QAbstractButton>("addPrinterButton"));
//     QCOMPARE(world.count("POST", "/api/v1/admin/printers"), 1);

#include "support/config_guard.h"
#include "support/fake_admin_routes.h"
#include "support/fake_backend.h"
#include "support/run_task.h"
#include "support/temp_home.h"

#include "client/admin_api_exception.h"
#include "support/widget_driving.h"

#include "helpers/build_config.h"
#include "helpers/clock.h"
#include "platform/preference_store.h"
#include "services/admin_session.h"
#include "services/branch_service.h"
#include "services/live_order_alarm_service.h"
#include "services/restaurant_info.h"
#include "services/root_navigator.h"
#include "widgets/app_feedback.h"
#include "widgets/app_nav.h"
#include "widgets/app_navigator.h"

#include <QDateTime>
#include <QDir>
#include <QTest>

#include <memory>

namespace testsupport {

struct ScreenFixtureOptions {
    QString role = QStringLiteral("TENANT_OWNER");
    // Stored as the console's branch choice ("" stores none).
    QString selectedBranch = admin_seed::branchId;
    bool signedIn = true;
    int height = 900;
};

class ScreenFixture {
public:
    TempHome home;
    FakeBackend backend;
    UseBackend use{backend.baseUrl()};
    std::unique_ptr<NavigatorWindow> window;

    explicit ScreenFixture(int width = 1280, ScreenFixtureOptions options = {})
    {
        AdminSession::resetForTests();
        BranchService::resetForTests();
        RestaurantInfo::resetForTests();
        LiveOrderAlarmService::installWorker(nullptr);
        RootNavigator::install(nullptr);
        PreferenceStore::instance().invalidate();
        BuildConfig::current().apiBaseUrl = backend.baseUrl();
        backend.installAdminRoutes();
        if (options.signedIn) {
            auto& store = PreferenceStore::instance();
            store.setString(AdminSession::accessTokenKey, backend.issueToken({{"tenantId", "t-1"}}));
            store.setString(AdminSession::refreshTokenKey, backend.issueRefreshToken());
            store.setString(AdminSession::tenantIdKey, QStringLiteral("t-1"));
            store.setInt(AdminSession::expiresAtKey, QDateTime::currentMSecsSinceEpoch() + 3600 * 1000);
            store.setString(AdminSession::profileJsonKey,
                            QStringLiteral("{\"uid\":\"u1\",\"email\":\"staff@example.com\",\"isAdmin\":true,"
                                           "\"role\":\"%1\",\"restaurantId\":\"t-1\",\"restaurantName\":\"Saffron\","
                                           "\"branchId\":\"%2\"}")
                                .arg(options.role, admin_seed::branchId));
        }
        if (!options.selectedBranch.isEmpty())
            PreferenceStore::instance().setString(BranchService::selectedApiBranchKey, options.selectedBranch);
        PreferenceStore::instance().invalidate();
        if (options.signedIn)
            runTask(AdminSession::instance().hydrateIfNeeded());
        window = std::make_unique<NavigatorWindow>(width, options.height);
    }
    ~ScreenFixture()
    {
        window.reset(); // the pages go before the backend and the home
        Timings::reset();
    }

    AppNavigator* nav() const { return window->nav.get(); }

    // Pushes `screen` over the window's first page and waits until it shows.
    template <typename T>
    T* show(T* screen)
    {
        return window->pushPage(screen);
    }

    // Resizes the window (a narrow or wide layout).
    void resize(int width, int height = -1)
    {
        nav()->resize(width, height < 0 ? nav()->height() : height);
        waitResized(nav());
    }

    // The visible widget of type T named `name` in the window (the top
    // dialog first); nullptr when there is none.
    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        if (QDialog* dialog = nav()->topDialog()) {
            for (T* w : dialog->findChildren<T*>(name)) {
                if (w->isVisible())
                    return w;
            }
        }
        for (T* w : nav()->findChildren<T*>(name)) {
            if (w->isVisible())
                return w;
        }
        return nullptr;
    }

    // Waits for a dialog of type T on top.
    template <typename T>
    T* topDialog(int limitMs = 5000) const
    {
        spinUntil([&] { return qobject_cast<T*>(nav()->topDialog()) != nullptr; }, limitMs);
        return qobject_cast<T*>(nav()->topDialog());
    }

    static void click(QWidget* w) { testsupport::click(w); }
    static void typeInto(QWidget* field, const QString& text) { testsupport::typeInto(field, text); }
    static void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(w, key, modifiers);
    }

    // The requests the backend saw with `method` whose path starts with `pathPrefix`.
    int count(const QByteArray& method, const QByteArray& pathPrefix) const
    {
        int n = 0;
        for (const auto& r : backend.requests()) {
            if (r.method == method && r.path.startsWith(pathPrefix))
                ++n;
        }
        return n;
    }

    // Waits until the window stands still (see testsupport::waitStill).
    bool waitStill(int limitMs = 5000) const { return testsupport::waitStill(nav(), limitMs); }

    // Saves the window (dialogs included) as renders/<name>.png.
    void save(const QString& name) const { testsupport::saveRender(nav(), name); }
};

} // namespace testsupport
