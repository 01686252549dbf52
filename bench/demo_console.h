#pragma once

// What the benchmarks that run the whole console share: a temporary home, and
// signing a demo account in through the sign-in screen.

#include "app/main.h"
#include "screens/shell/admin_auth_gate.h"
#include "screens/shell/admin_login_screen.h"
#include "widgets/app_buttons.h"
#include "widgets/app_navigator.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QTemporaryDir>

namespace bench {

template <typename F>
bool waitFor(F condition, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return condition();
}

// Points the per-user folders at `home`; offscreen when there is no display.
inline void useTemporaryHome(const QTemporaryDir& home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toUtf8());
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Signs `email` in (the demo password) and waits until the gate shows the
// page named `firstScreen`. False when either step does not happen in time.
inline bool signInOnDemo(OvenlarkAdminApp& window, const QString& email, const QString& firstScreen)
{
    AdminLoginScreen* login = nullptr;
    if (!waitFor([&] { return (login = window.findChild<AdminLoginScreen*>()) != nullptr; }, 10000))
        return false;
    login->emailField()->setText(email);
    login->passwordField()->setText(QStringLiteral("demo1234"));
    login->signInButton()->click();
    return waitFor(
        [&] {
            auto* gate = qobject_cast<AdminAuthGate*>(window.navigator()->currentPage());
            return gate && !gate->isLoading() && gate->content()->objectName() == firstScreen;
        },
        15000);
}

} // namespace bench
