#pragma once

// Tells the user at once when the machine has no network: one blocking
// offline dialog per outage, shown again when a page is opened while still
// offline. Reacts to the platform's connectivity reports; no timer.

#include "platform/connectivity_monitor.h"
#include "helpers/installable.h"

#include <QCoro/QCoroTask>

// Shows the offline dialog; the UI layer installs one at start-up.
class OfflineDialogPresenter : public InstallableHook<OfflineDialogPresenter> {
public:
    virtual ~OfflineDialogPresenter() = default;
    // False when there is no root navigator on screen to show it on.
    virtual bool canShow() = 0;
    // Shows the dialog; completes when it has closed.
    virtual QCoro::Task<void> show() = 0;
};

class ConnectivityService {
public:
    static inline const QString titleText = QStringLiteral("No internet connection");
    static inline const QString messageText = QStringLiteral("Please connect to internet to continue.");
    static inline const QString buttonText = QStringLiteral("Connect to Internet");

    static void handleConnectivityResults(const ConnectivityResults& results);
    // Completes when the dialog has closed, or at once when none is shown.
    static QCoro::Task<void> showOfflineDialog(bool force = false);
    // True when online; when offline, false once the dialog has been closed.
    static QCoro::Task<bool> ensureConnected();

    // "Connect to Internet": the dialog is closed by the presenter; this
    // clears the flag and opens the system's network settings.
    static QCoro::Task<void> onConnectPressed();

    static bool offlineNotified();
    static bool dialogShowing();
    static void resetForTests();
};

// Opens the system's network settings. The Windows console has none to open:
// it answers false and does nothing.
class InternetPanelService {
public:
    static QCoro::Task<bool> open();
};

// Battery-optimisation query of the settings screen; fixed on the desktop.
class AndroidKeepAliveService {
public:
    static QCoro::Task<bool> isIgnoringBatteryOptimizations();
};
