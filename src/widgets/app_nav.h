#pragma once

// The navigation steps behind the drawer: switching to a drawer destination
// with its access check, pushing a page with the console's transition, the
// sign-out from a screen, and the short navigation guard that drops repeated
// navigation requests (for 500 ms after a guarded navigation).

#include "models/drawer_dest.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>

#include <functional>

class AppNavigator;
class QWidget;

class AppNav {
public:
    static inline const QString noAccessPrefix = QStringLiteral("You don't have access to ");

    // The drawer's selection step; `context` is a widget of the screen.
    static void onDrawerSelect(QWidget* context, DrawerDest dest, DrawerDest current);

    // Pushes `page` on the nearest navigator of `context` (the navigator
    // takes it) and completes with what it is closed with. When the guard
    // drops the request it completes at once with an invalid QVariant and
    // deletes `page`.
    static QCoro::Task<QVariant> pushWithTransition(QWidget* context, QWidget* page);

    // The sign-out of a screen: closes the slide-in drawer, signs out and
    // leaves only the sign-in screen on the root navigator.
    static QCoro::Task<void> handleLogout(QWidget* context);
    // The same from the drawer's logout entry, without waiting.
    static void logoutFromDrawer(QWidget* context);

    // Runs `action` unless the guard is set; false when it was dropped. An
    // action that throws clears the guard and passes the failure on.
    static bool guarded(const std::function<void()>& action);
    static bool isNavigating();

    // Closes the slide-in drawer of the nearest page frame when it is open.
    static void closeDrawerIfOpen(QWidget* context, AppNavigator* navigator);

    // Clears the guard at once (tests only).
    static void resetForTests();
};
