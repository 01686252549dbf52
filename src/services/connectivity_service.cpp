/*
 * Process-wide flags drive one offline dialog per outage: offlineNotified marks an outage already
 * announced, and dialogShowing marks an open dialog. Offline reports open the dialog only once. An
 * online report or an online check clears offlineNotified, and ensureConnected forces the dialog
 * even after an announcement.
 */
#include "services/connectivity_service.h"

#include "helpers/async.h"

namespace {

struct ConnectivityState {
    bool offlineNotified = false;
    bool dialogShowing = false;
};

ConnectivityState& state()
{
    static ConnectivityState s;
    return s;
}

} // namespace

void ConnectivityService::handleConnectivityResults(const ConnectivityResults& results)
{
    if (isOnline(results)) {
        // An open dialog stays until the user closes it.
        state().offlineNotified = false;
        return;
    }
    if (!state().offlineNotified)
        spawnDetached(showOfflineDialog());
}

QCoro::Task<void> ConnectivityService::showOfflineDialog(bool force)
{
    ConnectivityState& s = state();
    // force skips the announced-outage check but never opens a second dialog over an open one.
    // With no presenter, or nowhere to show it, the call returns without setting either flag.
    if (s.dialogShowing || (s.offlineNotified && !force))
        co_return;
    OfflineDialogPresenter* presenter = OfflineDialogPresenter::current();
    if (!presenter || !presenter->canShow())
        co_return;
    s.dialogShowing = true;
    // Both flags are set before awaiting, so reports that arrive while the dialog is open do not
    // queue another.
    s.offlineNotified = true;
    try {
        co_await presenter->show();
    } catch (...) {
        // Cleared on failure too; otherwise no dialog could open again.
        state().dialogShowing = false;
        throw;
    }
    state().dialogShowing = false;
}

QCoro::Task<bool> ConnectivityService::ensureConnected()
{
    const ConnectivityResults results = ConnectivityMonitor::current().checkConnectivity();
    if (isOnline(results)) {
        state().offlineNotified = false;
        co_return true;
    }
    co_await showOfflineDialog(true);
    co_return false;
}

QCoro::Task<void> ConnectivityService::onConnectPressed()
{
    // Cleared first, so an ensureConnected made while the settings open can show the dialog again;
    // offlineNotified is left set.
    state().dialogShowing = false;
    co_await InternetPanelService::open();
}

bool ConnectivityService::offlineNotified() { return state().offlineNotified; }
bool ConnectivityService::dialogShowing() { return state().dialogShowing; }
void ConnectivityService::resetForTests() { state() = ConnectivityState{}; }

// Fixed answers: no panel is opened, and battery optimisations always read as ignored.
QCoro::Task<bool> InternetPanelService::open() { co_return false; }

QCoro::Task<bool> AndroidKeepAliveService::isIgnoringBatteryOptimizations() { co_return true; }
