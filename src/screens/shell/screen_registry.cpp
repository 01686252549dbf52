/*
 * Keeps one static table with a row per screen (id, class name, title, route, drawer destination,
 * allowed roles and page factory) and answers every lookup by scanning it. screenEntry finds a row
 * by id, and the small accessors, screenAllows and createScreen all go through it, while
 * screenOfRoute maps a route string back to an id. createScreen calls the row's factory with the
 * route arguments, or builds a PlaceholderScreen when the factory is empty, then names the page
 * after the row's class name. PlaceholderScreen shows the screen's title centred inside the
 * scaffold, with a drawer button when the screen has a drawer destination and a back button
 * otherwise.
 */
#include "screens/shell/screen_registry.h"

#include "screens/dashboard/dashboard_screen.h"
#include "screens/shell/debugging_screen.h"
#include "screens/branches/branch_select_screen.h"
#include "screens/delivery/delivery_management_screen.h"
#include "screens/feedback/feedback_screen.h"
#include "screens/orders/dispatch_screen.h"
#include "screens/orders/live_orders_screen.h"
#include "screens/menu/edit_menu_screen.h"
#include "screens/menu/manage_category_screen.h"
#include "screens/menu/menu_stock_screen.h"
#include "screens/settings/settings_screen.h"
#include "theme/app_theme.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_back_button.h"
#include "widgets/app_buttons.h"
#include "widgets/app_nav.h"
#include "widgets/app_drawer.h"
#include "widgets/app_top_bar.h"
#include "widgets/plain_label.h"

#include <QVBoxLayout>

namespace {

// Role lists shared by the rows below; the staff list adds dispatcher, and only the Live Orders
// row uses it.
const QList<AdminRole> kOwnerOrManager = {AdminRole::tenantOwner, AdminRole::branchManager};
const QList<AdminRole> kStaff = {AdminRole::tenantOwner, AdminRole::branchManager, AdminRole::dispatcher};

// Turns a default-constructible screen into a factory that ignores the route arguments and builds
// a new page on each call.
template <typename T>
std::function<QWidget*(const QVariant&)> make()
{
    return [](const QVariant&) { return new T(); };
}

// Category management takes the opener's categories and items; opened
// without them, it fetches them itself.
QWidget* makeManageCategories(const QVariant& arguments)
{
    // An empty QVariant, or one holding some other type, falls through to the constructor without
    // arguments.
    if (arguments.canConvert<ManageCategoryArgs>())
        return new ManageCategoryScreen(arguments.value<ManageCategoryArgs>());
    return new ManageCategoryScreen();
}

} // namespace

// A function-local static, so it is built once on the first call and every caller gets the same
// list; the rows follow ScreenId order. The debugging row has an empty role list, so screenAllows
// refuses it for every role.
const QList<ScreenEntry>& screenTable()
{
    // id, class name, title, route, drawer destination, roles, factory
    static const QList<ScreenEntry> table = {
        {ScreenId::dashboard, "DashboardScreen", "Dashboard", "/dashboard", DrawerDest::dashboard, kOwnerOrManager,
         make<DashboardScreen>()},
        {ScreenId::liveOrders, "LiveOrdersScreen", "Live Orders", "/live-orders", DrawerDest::liveOrders, kStaff,
         make<LiveOrdersScreen>()},
        {ScreenId::feedback, "FeedbackScreen", "Feedback", "/feedback", DrawerDest::feedback, kOwnerOrManager,
         make<FeedbackScreen>()},
        {ScreenId::deliveries, "DeliveryManagementScreen", "Deliveries", "/deliveries", DrawerDest::deliveries,
         kOwnerOrManager, make<DeliveryManagementScreen>()},
        {ScreenId::dispatch, "DispatchScreen", "Dispatch", "/dispatch", DrawerDest::dispatch, kOwnerOrManager,
         make<DispatchScreen>()},
        {ScreenId::menuStock, "MenuStockScreen", "Menu & Stock", "/menu-stock", DrawerDest::menuStock, kOwnerOrManager,
         make<MenuStockScreen>()},
        {ScreenId::editMenu, "EditMenuScreen", "Edit Menu", "/edit-menu", DrawerDest::editMenu, kOwnerOrManager,
         make<EditMenuScreen>()},
        {ScreenId::settings, "SettingsScreen", "Settings", "/settings", DrawerDest::settings, kOwnerOrManager,
         make<SettingsScreen>()},
        {ScreenId::debugging, "DebuggingScreen", "Debugging", "/debugging", DrawerDest::debugging, {},
         make<DebuggingScreen>()},
        {ScreenId::selectBranch, "BranchSelectScreen", "Select Branch", "/select-branch", std::nullopt,
         kOwnerOrManager, make<BranchSelectScreen>()},
        {ScreenId::manageCategories, "ManageCategoryScreen", "Manage Categories", "/manage-categories", std::nullopt,
         kOwnerOrManager, makeManageCategories},
    };
    return table;
}

// Linear search by id; each ScreenId has a row, so the loop is expected to return. Q_UNREACHABLE
// marks falling out of it as impossible, and the return after it only supplies a reference on that
// path.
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

// Exact, case-sensitive match: "/dashboard" gives dashboard, while "/Dashboard" gives nullopt.
// Rows with an empty route are skipped, so an empty string never matches.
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

// A missing role (nullopt) is refused outright; otherwise the role must be in the row's list.
// Example: dispatcher passes for liveOrders but not for dashboard.
bool screenAllows(ScreenId id, std::optional<AdminRole> role)
{
    return role && screenEntry(id).roles.contains(*role);
}

QWidget* createScreen(ScreenId id, const QVariant& arguments)
{
    const ScreenEntry& entry = screenEntry(id);
    // A row with an empty factory gets a placeholder page. The placeholder also receives the row's
    // class name as its object name.
    QWidget* page = entry.factory ? entry.factory(arguments) : new PlaceholderScreen(id);
    page->setObjectName(entry.className);
    return page;
}

// The title sits between two equal stretches, so it is centred vertically; the body then goes into
// the scaffold under a top bar with the same title.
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
    bodyLayout->addStretch(1);

    auto* scaffold = new AdaptiveAdminScaffold(body);
    auto* bar = new AppTopBar(screenTitle(id));
    scaffold->setAppBar(bar);
    // Screens reached from the drawer get the drawer builder and a drawer button; screens that are
    // only pushed get a back button instead.
    if (const auto dest = drawerDestOf(id)) {
        scaffold->setDrawerBuilder(AppDrawer::builderFor(*dest));
        bar->setLeading(AdaptiveAdminScaffold::drawerLeading());
    } else {
        bar->setLeading(new AppBackButton());
    }
    layout->addWidget(scaffold);
}
