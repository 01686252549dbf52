#pragma once

#include "helpers/installable.h"

#include <QString>

// What services need of the application's root navigator. The application
// installs the real one at start-up; until then (and in tests without a UI)
// none is installed and callers treat that as "the navigator does not exist yet".
class RootNavigator : public InstallableHook<RootNavigator> {
public:
    virtual ~RootNavigator() = default;

    // Replaces the whole page stack with the sign-in screen. False when the
    // navigator cannot take pages yet.
    virtual bool showSignInReplacingAll() = 0;

    // Shows `notice` on the sign-in screen on top: why the person, who did
    // not ask to sign out, is asked to sign in. Nothing when none is on top.
    virtual void showSignInNotice(const QString& notice) {}

    // After the next frame, brings the page of the named route to the front:
    // nothing when it is on top already, back to it when it is lower in the
    // stack, else the route is pushed (through the route table and its role
    // check). False when the navigator cannot take pages yet (the default).
    virtual bool bringRouteToFront(const QString& name) { return false; }
};
