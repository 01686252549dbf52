#pragma once

#include "models/drawer_dest.h"

#include <QList>
#include <QString>

// The access rules of the console, read from the current session's profile at
// the moment they are asked. Without a profile no role rule answers yes.
class AdminAccess {
public:
    static QString initialRoute();
    static bool canAccessRoute(const QString& name);
    static bool canSelectBranch();
    // Whether the member's branch list is every branch of the business (the
    // owner's); a manager's list is their own branches.
    static bool seesEveryBranch();
    static bool canAccessDest(DrawerDest dest);
    static QList<DrawerDest> allowedDrawerDests();
};
