#pragma once

#include "models/admin_role.h"
#include "models/drawer_dest.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

// The screen registry: one row per screen that the named routes, the drawer
// and the sign-in gate open. Adding a screen is adding its row to the table
// in screen_registry.cpp.
enum class ScreenId {
    dashboard,
    liveOrders,
    feedback,
    deliveries,
    dispatch,
    menuStock,
    editMenu,
    settings,
    debugging,
    selectBranch,
    manageCategories,
};

struct ScreenEntry {
    ScreenId id;
    QString className;                  // "DashboardScreen", also the page's object name
    QString title;                      // the title of its app bar
    QString route;                      // its named route ("/dashboard")
    std::optional<DrawerDest> drawer;   // none for pages that are only pushed
    QList<AdminRole> roles;             // the roles that may open it (none: nobody)
    // Builds the page from the route's arguments; empty: not built yet, a
    // placeholder page opens.
    std::function<QWidget*(const QVariant& arguments)> factory;
};

// Every screen, in ScreenId order.
const QList<ScreenEntry>& screenTable();
const ScreenEntry& screenEntry(ScreenId id);
std::optional<ScreenId> screenOfRoute(const QString& route);

// The class name of a screen ("DashboardScreen", ...).
QString screenClassName(ScreenId id);
// The title a screen shows in its app bar ("Dashboard", ...).
QString screenTitle(ScreenId id);
QString screenRoute(ScreenId id);

// The drawer destination a screen stands for (none for pages that are only pushed).
std::optional<DrawerDest> drawerDestOf(ScreenId id);

// Whether `role` may open the screen.
bool screenAllows(ScreenId id, std::optional<AdminRole> role);

// Builds the page of a screen with its route's arguments. Screens that this
// build does not carry yet open as a page with the screen's name.
QWidget* createScreen(ScreenId id, const QVariant& arguments = {});

// A page that shows a screen's name in the console's page frame.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderScreen(ScreenId id, QWidget* parent = nullptr);
    ScreenId screenId() const { return m_id; }

private:
    ScreenId m_id;
};
