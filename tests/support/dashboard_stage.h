#pragma once

// A shown navigator (1280 x 800) holding a dashboard page with its drawer:
// the stage over which the dialog renders are taken, in the tests and in
// tools/renders. The session and the update service start and end fresh.

#include "support/run_task.h"
#include "support/widget_driving.h"

#include "helpers/async.h"
#include "services/admin_session.h"
#include "services/update_service.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_drawer.h"
#include "widgets/app_navigator.h"

#include <QDialog>
#include <QLabel>

#include <memory>

namespace testsupport {

// The dashboard page's stand-in body: its name, centred.
inline QWidget* dashboardStageBody()
{
    auto* body = new QLabel(QStringLiteral("Dashboard"));
    body->setAlignment(Qt::AlignCenter);
    body->setFont(appFont(20, 800));
    return body;
}

class DashboardStage {
public:
    DashboardStage()
    {
        AdminSession::resetForTests();
        UpdateService::resetForTests();
        m_nav = std::make_unique<AppNavigator>();
        m_nav->resize(1280, 800);
        AppNavigator::setRoot(m_nav.get());
        m_nav->show();
        auto* page = new AdaptiveAdminScaffold(dashboardStageBody());
        page->setDrawerBuilder(
            AppDrawer::builderFor(DrawerDest::dashboard, {DrawerDest::dashboard, DrawerDest::liveOrders}));
        m_nav->push(page);
        m_nav->finishTransition();
    }
    ~DashboardStage()
    {
        closeDialogs();
        AppNavigator::setRoot(nullptr);
        m_nav.reset();
        AdminSession::resetForTests();
        UpdateService::resetForTests();
    }
    DashboardStage(const DashboardStage&) = delete;
    DashboardStage& operator=(const DashboardStage&) = delete;

    AppNavigator* nav() const { return m_nav.get(); }

    // Shows `dialog` over the page and waits for the barrier's fade.
    void showDialog(QDialog* dialog)
    {
        SharedTask<int> shown(m_nav->showDialog(dialog, false));
        waitDialogStill(m_nav.get());
    }

    void closeDialogs() { closeAllDialogs(m_nav.get()); }

private:
    std::unique_ptr<AppNavigator> m_nav;
};

} // namespace testsupport
