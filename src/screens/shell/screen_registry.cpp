#include "screens/shell/screen_registry.h"

#include "screens/shell/debugging_screen.h"
#include "screens/branches/branch_deactivate_dialog.h"
#include "screens/branches/branch_select_screen.h"
#include "screens/orders/dispatch_screen.h"
#include "screens/orders/live_orders_screen.h"
#include "screens/printing/printer_management_screen.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_back_button.h"
#include "widgets/app_buttons.h"
#include "widgets/app_nav.h"
#include "widgets/app_drawer.h"
#include "widgets/app_feedback.h"
#include "services/branch_service.h"
#include "widgets/app_top_bar.h"
#include "widgets/plain_label.h"

#include <QVBoxLayout>

QString screenClassName(ScreenId id)
{
    switch (id) {
    case ScreenId::dashboard: return QStringLiteral("DashboardScreen");
    case ScreenId::liveOrders: return QStringLiteral("LiveOrdersScreen");
    case ScreenId::feedback: return QStringLiteral("FeedbackScreen");
    case ScreenId::deliveries: return QStringLiteral("DeliveryManagementScreen");
    case ScreenId::dispatch: return QStringLiteral("DispatchScreen");
    case ScreenId::menuStock: return QStringLiteral("MenuStockScreen");
    case ScreenId::editMenu: return QStringLiteral("EditMenuScreen");
    case ScreenId::settings: return QStringLiteral("SettingsScreen");
    case ScreenId::debugging: return QStringLiteral("DebuggingScreen");
    case ScreenId::selectBranch: return QStringLiteral("BranchSelectScreen");
    }
    return {};
}

QString screenTitle(ScreenId id)
{
    switch (id) {
    case ScreenId::dashboard: return QStringLiteral("Dashboard");
    case ScreenId::liveOrders: return QStringLiteral("Live Orders");
    case ScreenId::feedback: return QStringLiteral("Feedback");
    case ScreenId::deliveries: return QStringLiteral("Deliveries");
    case ScreenId::dispatch: return QStringLiteral("Dispatch");
    case ScreenId::menuStock: return QStringLiteral("Menu & Stock");
    case ScreenId::editMenu: return QStringLiteral("Edit Menu");
    case ScreenId::settings: return QStringLiteral("Settings");
    case ScreenId::debugging: return QStringLiteral("Debugging");
    case ScreenId::selectBranch: return QStringLiteral("Select Branch");
    }
    return {};
}

std::optional<DrawerDest> drawerDestOf(ScreenId id)
{
    switch (id) {
    case ScreenId::dashboard: return DrawerDest::dashboard;
    case ScreenId::liveOrders: return DrawerDest::liveOrders;
    case ScreenId::feedback: return DrawerDest::feedback;
    case ScreenId::deliveries: return DrawerDest::deliveries;
    case ScreenId::dispatch: return DrawerDest::dispatch;
    case ScreenId::menuStock: return DrawerDest::menuStock;
    case ScreenId::editMenu: return DrawerDest::editMenu;
    case ScreenId::settings: return DrawerDest::settings;
    case ScreenId::debugging: return DrawerDest::debugging;
    case ScreenId::selectBranch: return std::nullopt;
    }
    return std::nullopt;
}

QWidget* createScreen(ScreenId id)
{
    QWidget* page = nullptr;
    if (id == ScreenId::debugging)
        page = new DebuggingScreen();
    else if (id == ScreenId::dispatch)
        page = new DispatchScreen();
    else if (id == ScreenId::liveOrders)
        page = new LiveOrdersScreen();
    else if (id == ScreenId::selectBranch)
        page = new BranchSelectScreen();
    else
        page = new PlaceholderScreen(id);
    page->setObjectName(screenClassName(id));
    return page;
}

namespace {

QCoro::Task<void> placeholderSelectBranch(QPointer<QWidget> self)
{
    const QVariant chosen = co_await AppNav::pushWithTransition(
        self, new BranchSelectScreen(BranchService::instance().selectedBranchIdForApi()));
    if (!self || !chosen.canConvert<Branch>())
        co_return;
    AppFeedback::showToast(self, chosen.value<Branch>().name(), AppToastType::success);
}

QCoro::Task<void> placeholderDeactivateBranch(QPointer<QWidget> self)
{
    const BranchService& service = BranchService::instance();
    const std::optional<QString> selected = service.selectedBranchIdForApi();
    QString name = QStringLiteral("this branch");
    for (const Branch& branch : service.branches()) {
        if (selected && branch.id() == *selected)
            name = branch.name();
    }
    const std::optional<QString> reason = co_await showBranchDeactivateDialog(self, name);
    if (!self || !reason)
        co_return;
    AppFeedback::showToast(self, *reason, AppToastType::info);
}

} // namespace

PlaceholderScreen::PlaceholderScreen(ScreenId id, QWidget* parent)
    : QWidget(parent)
    , m_id(id)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* body = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->addStretch(1);
    auto* name = new PlainLabel(screenTitle(id));
    name->setAlignment(Qt::AlignCenter);
    name->setFont(appFont(22, 800));
    bodyLayout->addWidget(name);
    if (id == ScreenId::settings) {
        // Until the settings page lands, the printers are reached from here.
        QPointer<QWidget> self(this);
        auto* printers = new AppOutlinedButton(QStringLiteral("Manage Printers"), [self] {
            if (self)
                spawnDetached(AppNav::pushWithTransition(self, new PrinterManagementScreen()));
        });
        printers->setObjectName(QStringLiteral("managePrintersButton"));
        printers->setAppIcon(AppGlyph::Printer);
        bodyLayout->addSpacing(16);
        bodyLayout->addWidget(printers, 0, Qt::AlignHCenter);

        // The branch choice and the deactivation reason, reachable until the
        // settings page applies them.
        auto* select = new AppOutlinedButton(QStringLiteral("Select Branch"), [self] {
            if (self)
                spawnDetached(placeholderSelectBranch(self));
        });
        select->setObjectName(QStringLiteral("selectBranchButton"));
        select->setAppIcon(AppGlyph::Storefront);
        auto* deactivate = new AppOutlinedButton(QStringLiteral("Deactivate Branch"), [self] {
            if (self)
                spawnDetached(placeholderDeactivateBranch(self));
        });
        deactivate->setObjectName(QStringLiteral("deactivateBranchButton"));
        deactivate->setAppIcon(AppGlyph::Ban);
        bodyLayout->addSpacing(10);
        bodyLayout->addWidget(select, 0, Qt::AlignHCenter);
        bodyLayout->addSpacing(10);
        bodyLayout->addWidget(deactivate, 0, Qt::AlignHCenter);
    }
    bodyLayout->addStretch(1);

    auto* scaffold = new AdaptiveAdminScaffold(body);
    auto* bar = new AppTopBar(screenTitle(id));
    scaffold->setAppBar(bar);
    if (const auto dest = drawerDestOf(id)) {
        scaffold->setDrawerBuilder(AppDrawer::builderFor(*dest));
        bar->setLeading(AdaptiveAdminScaffold::drawerLeading());
    } else {
        bar->setLeading(new AppBackButton());
    }
    layout->addWidget(scaffold);
}
