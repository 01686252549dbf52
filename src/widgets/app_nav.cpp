/*
 * Runs the console's navigation actions: drawer selection, page pushes and logout. A process-wide
 * guard flag blocks a second navigation while one is under way. beginGuarded sets it; a one-shot
 * ClockTimer clears it after the guard period, or it is cleared at once when the guarded action
 * throws. Drawer selection drops the current destination and ones the role cannot open before
 * pushing a named route. Logout marks the session, closes the drawer and replaces the root stack
 * with the sign-in screen, falling back to the session's own sign-out when that fails.
 */
#include "widgets/app_nav.h"

#include "services/admin_access.h"
#include "services/admin_session.h"
#include "services/root_navigator.h"
#include "helpers/async.h"
#include "helpers/clock.h"
#include "widgets/adaptive_admin_scaffold.h"
#include "widgets/app_drawer.h"
#include "widgets/app_feedback.h"
#include "widgets/app_navigator.h"

#include <QApplication>
#include <QPointer>
#include "helpers/clock_timer.h"

#include <QTimer>

namespace {

// Process-wide, never freed: the navigation-in-progress flag and its reset timer.
struct GuardState {
    bool navigating = false;
    ClockTimer* timer = nullptr;
};

// Built on first use and never freed. The timer's timeout clears the flag, so every guard ends
// even when nothing clears it explicitly.
GuardState& guardState()
{
    static GuardState s;
    if (!s.timer) {
        s.timer = new ClockTimer;
        s.timer->setSingleShot(true);
        QObject::connect(s.timer, &ClockTimer::timeout, [] { guardState().navigating = false; });
    }
    return s;
}

// The guard's steps before the action: false when it is set.
bool beginGuarded()
{
    GuardState& s = guardState();
    if (s.navigating)
        return false;
    // The focus leaves the page (ending any text editing) as the navigator
    // hands it to the new page: keyboard_habits decides where it goes, and
    // keeps where it was for the way back.
    s.navigating = true;
    // Restarting gives each navigation the full guard period.
    s.timer->stop();
    s.timer->start(Timings::current().navigationGuardMs);
    return true;
}

void clearGuard()
{
    GuardState& s = guardState();
    s.timer->stop();
    s.navigating = false;
}

AppNavigator* navigatorOf(QWidget* context)
{
    // The nearest navigator holding context, else the root one.
    AppNavigator* nav = AppNavigator::of(context);
    return nav ? nav : AppNavigator::root();
}

// Replaces the whole stack of the root navigator by the sign-in screen.
bool showSignInScreen()
{
    RootNavigator* root = RootNavigator::current();
    if (!root)
        return false;
    try {
        return root->showSignInReplacingAll();
    } catch (...) {
        // Any exception counts as failure, so the caller falls back to the session's sign-out.
        return false;
    }
}

AppNavigator* logoutNavigator(QWidget* context)
{
    AppNavigator* nav = AppNavigator::root();
    if (!nav && context)
        nav = AppNavigator::of(context);
    // Only a visible navigator counts; otherwise logout takes the session's fallback.
    return nav && nav->isVisible() ? nav : nullptr;
}

} // namespace

bool AppNav::isNavigating() { return guardState().navigating; }

void AppNav::resetForTests() { clearGuard(); }

bool AppNav::guarded(const std::function<void()>& action)
{
    if (!beginGuarded())
        return false;
    try {
        // An exception clears the guard at once, so later navigation is not blocked for the whole
        // period; on success the timer ends the guard.
        action();
    } catch (...) {
        clearGuard();
        throw;
    }
    return true;
}

void AppNav::closeDrawerIfOpen(QWidget* context, AppNavigator*)
{
    AdaptiveAdminScaffold* scaffold = AdaptiveAdminScaffold::of(context);
    if (scaffold && scaffold->isDrawerOpen())
        scaffold->closeDrawer();
}

void AppNav::onDrawerSelect(QWidget* context, DrawerDest dest, DrawerDest current)
{
    // While a navigation is under way, drawer taps are dropped entirely; the drawer is not even
    // closed.
    if (isNavigating())
        return;
    QPointer<QWidget> ctx(context);
    AppNavigator* nav = navigatorOf(context);
    if (dest == current) {
        closeDrawerIfOpen(context, nav);
        return;
    }
    if (!AdminAccess::canAccessDest(dest)) {
        closeDrawerIfOpen(context, nav);
        // The toast names the destination by its valueName, followed by a period.
        AppFeedback::showSnackBar(nav ? static_cast<QWidget*>(nav) : context,
                                  noAccessPrefix + AppDrawer::valueName(dest) + QLatin1Char('.'), false,
                                  AppToastType::info);
        return;
    }
    if (!nav)
        return;
    QPointer<AppNavigator> navigator(nav);
    guarded([&] {
        // Both pointers are checked again, since either widget may be gone by the time the action
        // runs.
        if (ctx)
            closeDrawerIfOpen(ctx, navigator);
        if (navigator)
            navigator->pushNamedAndRemoveUntilFirst(AppDrawer::routeFor(dest));
    });
}

QCoro::Task<QVariant> AppNav::pushWithTransition(QWidget* context, QWidget* page)
{
    AppNavigator* nav = context ? AppNavigator::of(context) : nullptr;
    if (!nav)
        nav = AppNavigator::root();
    // With no navigator or a navigation under way, the page is never shown; it is deleted later
    // and the caller gets an empty QVariant.
    if (!nav || !beginGuarded()) {
        if (page)
            page->deleteLater();
        co_return QVariant();
    }
    QCoro::Task<QVariant> pushed = nav->push(page);
    // The guard is not cleared here; its timer ends it.
    co_return co_await std::move(pushed);
}

QCoro::Task<void> AppNav::handleLogout(QWidget* context)
{
    QPointer<QWidget> ctx(context);
    if (ctx && navigatorOf(ctx))
        closeDrawerIfOpen(ctx, navigatorOf(ctx));
    AdminSession::instance().beginSignOutForNavigation();
    // Falls back to the session's full sign-out when there is no visible navigator or the sign-in
    // screen cannot replace the stack.
    if (!logoutNavigator(ctx) || !showSignInScreen())
        co_await AdminSession::instance().signOutAndNavigateToAuthGate();
}

void AppNav::logoutFromDrawer(QWidget* context)
{
    QPointer<QWidget> ctx(context);
    AdminSession::instance().beginSignOutForNavigation();
    if (ctx && navigatorOf(ctx))
        closeDrawerIfOpen(ctx, navigatorOf(ctx));
    if (!logoutNavigator(ctx) || !showSignInScreen())
        spawnDetached(AdminSession::instance().signOutAndNavigateToAuthGate());
}
