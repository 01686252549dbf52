#pragma once

#include "models/drawer_dest.h"

#include <QString>
#include <QWidget>

#include <optional>

// The screen registry: every screen that the named routes and the sign-in gate
// open, its title, its drawer destination and the function that builds it.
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
};

// The class name of a screen ("DashboardScreen", ...).
QString screenClassName(ScreenId id);
// The title a screen shows in its app bar ("Dashboard", ...).
QString screenTitle(ScreenId id);

// The drawer destination a screen stands for (none for pages that are only pushed).
std::optional<DrawerDest> drawerDestOf(ScreenId id);

// Builds the page of a screen. Screens that this build does not carry yet
// open as a page with the screen's name.
QWidget* createScreen(ScreenId id);

// A page that shows a screen's name in the console's page frame.
class PlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderScreen(ScreenId id, QWidget* parent = nullptr);
    ScreenId screenId() const { return m_id; }

private:
    ScreenId m_id;
};
