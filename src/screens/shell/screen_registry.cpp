#include "screens/shell/screen_registry.h"

#include "screens/dashboard/dashboard_screen.h"
#include "screens/shell/debugging_screen.h"
#include "screens/branches/branch_deactivate_dialog.h"
#include "screens/branches/branch_select_screen.h"
#include "screens/delivery/delivery_management_screen.h"
#include "screens/orders/dispatch_screen.h"
#include "screens/orders/live_orders_screen.h"
#include "screens/menu/edit_menu_screen.h"
#include "screens/menu/menu_stock_screen.h"
#include "screens/printing/printer_management_screen.h"
#include "screens/promotions/promotions_screen.h"
#include "screens/settings/tax_management_screen.h"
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

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QList<AdminRole> kOwnerOrManager = {AdminRole::tenantOwner, AdminRole::branchManager};
const QList<AdminRole> kStaff = {AdminRole::tenantOwner, AdminRole::branchManager, AdminRole::dispatcher};

template <typename T>
std::function<QWidget*()> make()
{
    return [] { return new T(); };
}

} // namespace

const QList<ScreenEntry>& screenTable()
{
    // id, class name, title, route, drawer destination, roles, factory
    static const QList<ScreenEntry> table = {
        {ScreenId::dashboard, "DashboardScreen", "Dashboard", "/dashboard", DrawerDest::dashboard, kOwnerOrManager,
         make<DashboardScreen>()},
        {ScreenId::liveOrders, "LiveOrdersScreen", "Live Orders", "/live-orders", DrawerDest::liveOrders, kStaff,
         make<LiveOrdersScreen>()},
        {ScreenId::feedback, "FeedbackScreen", "Feedback", "/feedback", DrawerDest::feedback, kOwnerOrManager, {}},
        {ScreenId::deliveries, "DeliveryManagementScreen", "Deliveries", "/deliveries", DrawerDest::deliveries,
         kOwnerOrManager, make<DeliveryManagementScreen>()},
        {ScreenId::dispatch, "DispatchScreen", "Dispatch", "/dispatch", DrawerDest::dispatch, kOwnerOrManager,
         make<DispatchScreen>()},
        {ScreenId::menuStock, "MenuStockScreen", "Menu & Stock", "/menu-stock", DrawerDest::menuStock, kOwnerOrManager,
         make<MenuStockScreen>()},
        {ScreenId::editMenu, "EditMenuScreen", "Edit Menu", "/edit-menu", DrawerDest::editMenu, kOwnerOrManager,
         make<EditMenuScreen>()},
        {ScreenId::settings, "SettingsScreen", "Settings", "/settings", DrawerDest::settings, kOwnerOrManager, {}},
        {ScreenId::debugging, "DebuggingScreen", "Debugging", "/debugging", DrawerDest::debugging, {},
         make<DebuggingScreen>()},
        {ScreenId::selectBranch, "BranchSelectScreen", "Select Branch", "/select-branch", std::nullopt,
         kOwnerOrManager, make<BranchSelectScreen>()},
    };
    return table;
}

const ScreenEntry& screenEntry(ScreenId id)
{
    const QList<ScreenEntry>& table = screenTable();
    for (const ScreenEntry& e : table) {
        if (e.id == id)
            return e;
    }
    Q_UNREACHABLE();
    return table.first();
}

std::optional<ScreenId> screenOfRoute(const QString& route)
{
    for (const ScreenEntry& e : screenTable()) {
        if (!e.route.isEmpty() && e.route == route)
            return e.id;
    }
    return std::nullopt;
}

QString screenClassName(ScreenId id) { return screenEntry(id).className; }
QString screenTitle(ScreenId id) { return screenEntry(id).title; }
QString screenRoute(ScreenId id) { return screenEntry(id).route; }
std::optional<DrawerDest> drawerDestOf(ScreenId id) { return screenEntry(id).drawer; }

bool screenAllows(ScreenId id, std::optional<AdminRole> role)
{
    return role && screenEntry(id).roles.contains(*role);
}

QWidget* createScreen(ScreenId id)
{
    const ScreenEntry& entry = screenEntry(id);
    QWidget* page = entry.factory ? entry.factory() : new PlaceholderScreen(id);
    page->setObjectName(entry.className);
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
        auto* promotions = new AppOutlinedButton(QStringLiteral("Manage Promotions"), [self] {
            if (self)
                spawnDetached(AppNav::pushWithTransition(self, new PromotionsScreen()));
        });
        promotions->setObjectName(QStringLiteral("managePromotionsButton"));
        promotions->setAppIcon(AppGlyph::Picture);
        auto* taxes = new AppOutlinedButton(QStringLiteral("Manage Taxes"), [self] {
            if (self)
                spawnDetached(AppNav::pushWithTransition(
                    self, new TaxManagementScreen(BranchService::instance().selectedBranchIdForApi())));
        });
        taxes->setObjectName(QStringLiteral("manageTaxesButton"));
        taxes->setAppIcon(AppGlyph::Receipt);
        auto* links = new QHBoxLayout;
        links->setSpacing(10);
        links->addStretch(1);
        links->addWidget(printers);
        links->addWidget(promotions);
        links->addWidget(taxes);
        links->addStretch(1);
        bodyLayout->addSpacing(16);
        bodyLayout->addLayout(links);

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
