#pragma once

#include <array>

// The destinations of the navigation drawer, in the order the drawer lists them.
enum class DrawerDest {
    dashboard,
    liveOrders,
    feedback,
    deliveries,
    menuStock,
    editMenu,
    dispatch,
    settings,
    debugging,
};

inline constexpr std::array<DrawerDest, 9> kAllDrawerDests = {
    DrawerDest::dashboard, DrawerDest::liveOrders, DrawerDest::feedback,
    DrawerDest::deliveries, DrawerDest::menuStock, DrawerDest::editMenu,
    DrawerDest::dispatch, DrawerDest::settings, DrawerDest::debugging,
};
